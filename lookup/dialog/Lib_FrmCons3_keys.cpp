// List keys, double-click and quantity entry; the events of
// the list and the search boxes reach their handlers here.
#include "lookup/dialog/Lib_FrmCons3.h"

#include "lookup/listview/listview.h"
#include "lookup/search/keys.h"
#include "lookup/search/search.h"
#include "support/prompts.h"
#include "support/steps.h"
#include "support/twips.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHash>
#include <QKeyEvent>
#include <QScrollBar>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>

using namespace Qt::Literals::StringLiterals;
using vqts::keys::ListKeyAction;

namespace {

// Index of the search box that `object` is, or whose edit field it is; -1.
int searchBoxIndex(const QList<QComboBox *> &boxes, const QObject *object)
{
    for (int i = 0; i < boxes.size(); ++i) {
        if (boxes.at(i) == object || boxes.at(i)->lineEdit() == object)
            return i;
    }
    return -1;
}

// Offers the distinct values of the box's column in its drop-down list, as
// the list shows them (dates in their order). The text in the box, and so
// the search, stays as it is.
void fillWithPossibleValues(QComboBox *box, const vqts::ListRowsModel &rows, int column)
{
    QStringList values = vqts::search::possibleValues(
        rows.rows(), [&](int position) { return rows.text(position, column); });
    for (QString &value : values)
        value = rows.shownValue(column, value);
    const QSignalBlocker blocker(box);
    const QString text = box->currentText();
    box->clear();
    box->addItems(values);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

} // namespace

void Lib_FrmCons3::ListView1_KeyDown(int &KeyCode, int &Shift)
{
    const int selected = ListView1->selectedPosition();
    switch (vqts::keys::listKeyAction(KeyCode, Shift, m_session.options().quantities)) {
    case ListKeyAction::Accept: {
        auto steps = vqts::Steps::reportAndAsk(u"ListView1_KeyDown"_s);
        steps([&] { CmdAceptar_Click(); });
        break;
    }
    case ListKeyAction::QuantityPrompt:
        m_session.promptQuantity(selected);
        break;
    case ListKeyAction::AddOne:
        m_session.addOne(selected);
        break;
    case ListKeyAction::TakeOne:
        m_session.takeOne(selected);
        break;
    case ListKeyAction::Forward: {
        // Typing goes on in the search box that last had the focus, whose
        // incremental search follows it.
        auto steps = vqts::Steps::reportAndAsk(u"ListView1_KeyDown"_s);
        steps([&] {
            QComboBox *box = searchBox(m_lastSearchBox);
            const std::optional<QString> text = vqts::keys::forwardedText(box->currentText(), KeyCode);
            if (!text)
                return;
            box->setEditText(*text);
            box->setFocus();
        });
        break;
    }
    case ListKeyAction::Nothing:
        break;
    }
}

void Lib_FrmCons3::ListView1_DblClick()
{
    CmdAceptar_Click();
}

void Lib_FrmCons3::MNU_Llena_Click()
{
    // The box the menu was opened on; without one, the box that last had the
    // focus. Search box i belongs to the list's column i.
    const QVariant opened = MNU_Llena->data();
    const int index = opened.isValid() ? opened.toInt() : m_lastSearchBox;
    vqts::tryStep([&] { fillWithPossibleValues(searchBox(index), m_session.rows(), index); });
}

void Lib_FrmCons3::installSearchAndKeyHandling()
{
    ListView1->installEventFilter(this);
    ListView1->viewport()->installEventFilter(this);
    HScroll1->installEventFilter(this);
    connect(MNU_Llena, &QAction::triggered, this, [this] { MNU_Llena_Click(); });
}

void Lib_FrmCons3::showSearchBox(int index)
{
    // The panel slides so that the whole box is in the window.
    vqts::tryStep([&] {
        const QComboBox *box = CmbSearch.at(index);
        const int left = vqts::twips::left(box);
        const int right = left + vqts::twips::width(box);
        const int shown = HScroll1->value();
        const int visible = vqts::twips::width(this);
        if (left < shown)
            HScroll1->setValue(left);
        else if (right > shown + visible)
            HScroll1->setValue(std::min(left, right - visible));
    });
}

bool Lib_FrmCons3::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ListView1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        int code = vqts::keys::keyCode(key->key(), key->modifiers());
        int shift = vqts::keys::shiftState(key->modifiers());
        const ListKeyAction action =
            vqts::keys::listKeyAction(code, shift, m_session.options().quantities);
        vqts::ListRowsModel &rows = m_session.rows();
        if (code == vqts::keys::Space && rows.checkBoxes()) {
            // Space ticks the row the person is on. The blank it also types
            // into the search box selects another row (a blank search finds
            // the first one), so the tick comes first and the list's own
            // handling, which would tick the newly selected row, is skipped.
            vqts::tryStep([&] {
                const int position = ListView1->selectedPosition();
                if (position >= 0)
                    rows.setChecked(position, !rows.isChecked(position));
            });
            ListView1_KeyDown(code, shift);
            return true;
        }
        // Left and Right move the list sideways, with the window's scroll
        // bar (the list has none of its own).
        if ((key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)
            && key->modifiers() == Qt::NoModifier) {
            ListView1_KeyDown(code, shift);
            HScroll1->triggerAction(key->key() == Qt::Key_Left
                                        ? QAbstractSlider::SliderSingleStepSub
                                        : QAbstractSlider::SliderSingleStepAdd);
            return true;
        }
        ListView1_KeyDown(code, shift);
        // The list keeps its own handling of every other key (arrows, pages,
        // Space for the check box); Enter has been the accept, and what was
        // typed into a search box is not typed into the list as well.
        return action == ListKeyAction::Accept
               || (action == ListKeyAction::Forward && code != vqts::keys::Space
                   && vqts::keys::forwardedText(QString(), code).has_value());
    }
    if (watched == HScroll1 && event->type() == QEvent::KeyPress) {
        // The scroll bar's keys, as a list's own scroll bar takes them.
        static const QHash<int, QAbstractSlider::SliderAction> actions{
            {Qt::Key_Left, QAbstractSlider::SliderSingleStepSub},
            {Qt::Key_Right, QAbstractSlider::SliderSingleStepAdd},
            {Qt::Key_PageUp, QAbstractSlider::SliderPageStepSub},
            {Qt::Key_PageDown, QAbstractSlider::SliderPageStepAdd},
            {Qt::Key_Home, QAbstractSlider::SliderToMinimum},
            {Qt::Key_End, QAbstractSlider::SliderToMaximum}};
        const auto *key = static_cast<QKeyEvent *>(event);
        const auto action = actions.constFind(key->key());
        if (action == actions.constEnd() || key->modifiers() != Qt::NoModifier)
            return false;
        HScroll1->triggerAction(*action);
        return true;
    }
    if (watched == ListView1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            ListView1_DblClick();
        return false;
    }

    const int index = searchBoxIndex(CmbSearch, watched);
    if (index < 0)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        if (watched == CmbSearch.at(index)) {
            showSearchBox(index);
            CmbSearch_GotFocus(index);
        }
        break;
    case QEvent::KeyPress:
        if (watched == CmbSearch.at(index)) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const int code = vqts::keys::keyCode(key->key(), key->modifiers());
            CmbSearch_KeyDown(index, code, vqts::keys::shiftState(key->modifiers()));
            // F5 and the keys that moved to the list are done with; the box
            // must not also step through its drop-down list.
            return code == vqts::keys::F5 || vqts::keys::isListNavigationKey(code);
        }
        break;
    case QEvent::ContextMenu:
        MNU_Llena->setData(index);
        MNU_Emergente->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
