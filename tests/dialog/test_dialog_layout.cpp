// The lookup dialog's window, its resize rules, the sizing after a load, and
// closing it.
#include "lookup/dialog/Lib_FrmCons3.h"
#include "support/twips.h"
#include "lookup/listview/listview.h"
#include "support/steps.h"
#include "tests/common/scriptedprompts.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
namespace twips = vqts::twips;
using vqts::testing::ScriptedPrompts;

namespace {

struct Sizes
{
    int list, panel, scrollWidth, scrollMaximum, dialog;
};

Sizes sizesOf(const Lib_FrmCons3 &dialog)
{
    return {twips::width(dialog.ListView1), twips::width(dialog.picFields),
            twips::width(dialog.HScroll1), dialog.HScroll1->maximum(), dialog.outerWidth()};
}

void addColumns(Lib_FrmCons3 &dialog, const QList<int> &widths)
{
    for (int width : widths)
        dialog.ListView1->addColumn(u"C%1"_s.arg(dialog.ListView1->columnCount()), width);
    while (dialog.CmbSearch.size() < widths.size())
        dialog.CmbSearch.append(new QComboBox(dialog.picFields));
}

} // namespace

class TestDialogLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void window();
    void resizeRules_data();
    void resizeRules();
    void tinyDialogStaysUsable();
    void sizingAfterLoad_data();
    void sizingAfterLoad();
    void searchBoxesFollowColumns();
    void closingEmptiesList();
};

void TestDialogLayout::window()
{
    Lib_FrmCons3 dialog;
    QCOMPARE(dialog.windowTitle(), u"Consulta..."_s);
    const Qt::WindowFlags flags = dialog.windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(dialog.CmbSearch.size(), 1);
    QVERIFY(dialog.CmbSearch[0]->currentText().isEmpty());
    QVERIFY(dialog.CmdAceptar->isDefault());
    QCOMPARE(dialog.CmdAceptar->text(), u"&Aceptar"_s);
    QCOMPARE(dialog.CmdCancelar->text(), u"&Cancelar"_s);
    QCOMPARE(dialog.CmdNueva->text(), u"&Nueva Busqueda"_s);
    QCOMPARE(dialog.MNU_Emergente->actions(),
             (QList<QAction *>{dialog.MNU_Llena, dialog.MNU_Separador, dialog.MNU_Cancelar}));
    QCOMPARE(dialog.MNU_Llena->text(), u"Llenar Con Posibles Valores"_s);
    QVERIFY(dialog.MNU_Separador->isSeparator());
    QCOMPARE(dialog.MNU_Cancelar->text(), u"Cancelar"_s);
}

void TestDialogLayout::resizeRules_data()
{
    QTest::addColumn<int>("width");  // outer, twips
    QTest::addColumn<int>("height"); // outer, twips
    QTest::addColumn<QList<int>>("expected");
    // picFields height, ListView1 height, picFields width, ListView1 width,
    // Frame1 top, HScroll1 top, HScroll1 width, Frame1 left.
    QTest::newRow("designed size")
        << 7260 << 4530 << QList<int>{3795, 2940, 7140, 7120, 3855, 3420, 7140, 23};
    QTest::newRow("after a load of 2000")
        << 2640 << 4530 << QList<int>{3795, 2940, 2520, 2500, 3855, 3420, 2520, -2287};
    QTest::newRow("taller")
        << 9000 << 6000 << QList<int>{5265, 4410, 8880, 8860, 5325, 4890, 8880, 893};
}

void TestDialogLayout::resizeRules()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QList<int>, expected);
    Lib_FrmCons3 dialog;
    dialog.resize(twips::toPixels(width), twips::toPixels(height));
    dialog.Form_Resize();
    const QList<int> actual{twips::height(dialog.picFields), twips::height(dialog.ListView1),
                            twips::width(dialog.picFields),  twips::width(dialog.ListView1),
                            twips::top(dialog.Frame1),       twips::top(dialog.HScroll1),
                            twips::width(dialog.HScroll1),   twips::left(dialog.Frame1)};
    QCOMPARE(actual, expected);
}

void TestDialogLayout::tinyDialogStaysUsable()
{
    Lib_FrmCons3 dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const int panelHeight = twips::height(dialog.picFields);
    // Too low for the rules: the computed heights are negative and are
    // skipped, while the widths still follow.
    dialog.resize(20, 20);
    dialog.Form_Resize();
    QVERIFY(dialog.outerHeight() < 735);
    QCOMPARE(twips::height(dialog.picFields), panelHeight);
    QCOMPARE(twips::width(dialog.picFields), dialog.outerWidth() - 120);
    dialog.resize(twips::toPixels(7260), twips::toPixels(4530));
    dialog.Form_Resize();
    QCOMPARE(twips::height(dialog.picFields), dialog.outerHeight() - 735);
    QCOMPARE(twips::height(dialog.ListView1), dialog.outerHeight() - 735 - 855);
    QCOMPARE(twips::width(dialog.picFields), dialog.outerWidth() - 120);
}

void TestDialogLayout::sizingAfterLoad_data()
{
    QTest::addColumn<QList<int>>("columns");     // widths, twips
    QTest::addColumn<int>("startWidth");         // the dialog's outer width before, twips
    QTest::addColumn<QList<int>>("expected");    // list, panel, scroll width, maximum, dialog

    const int screen = QGuiApplication::primaryScreen()->geometry().width() * 15;
    // The list's width stands while the dialog already had the width the
    // load gives it; otherwise the resize rules take over at once.
    QTest::newRow("2000, same width") << QList<int>{1000, 600, 400} << 2640
                                      << QList<int>{2360, 2360, 2000, 1704, 2640};
    QTest::newRow("2000, resized") << QList<int>{1000, 600, 400} << 7260
                                   << QList<int>{2500, 2520, 2520, 1704, 2640};
    QTest::newRow("as wide as the screen") << QList<int>{screen - 720} << 7260
                                           << QList<int>{screen - 620, screen - 600, screen - 600,
                                                         int(((screen - 360) + 480) * 0.6),
                                                         screen - 480};
    QTest::newRow("panel above 32700") << QList<int>{20000, 13000} << 7260
                                       << QList<int>{screen - 620, screen - 600, screen - 600,
                                                     32700, screen - 480};
}

void TestDialogLayout::sizingAfterLoad()
{
    QFETCH(QList<int>, columns);
    QFETCH(int, startWidth);
    QFETCH(QList<int>, expected);
    ScriptedPrompts prompts;
    Lib_FrmCons3 dialog;
    dialog.resize(twips::toPixels(startWidth), dialog.height());
    addColumns(dialog, columns);
    auto steps = vqts::Steps::reportAndAsk(u"FORM_LOAD"_s);
    dialog.fitToColumns(steps);
    const Sizes s = sizesOf(dialog);
    QCOMPARE((QList<int>{s.list, s.panel, s.scrollWidth, s.scrollMaximum, s.dialog}), expected);
    QVERIFY(prompts.calls.isEmpty());
}

void TestDialogLayout::searchBoxesFollowColumns()
{
    Lib_FrmCons3 dialog;
    addColumns(dialog, {1000, 600, 400});
    auto steps = vqts::Steps::reportAndAsk(u"FORM_LOAD"_s);
    dialog.fitToColumns(steps);
    QList<int> lefts, widths;
    for (QComboBox *box : dialog.CmbSearch) {
        lefts.append(twips::left(box));
        widths.append(twips::width(box));
    }
    QCOMPARE(lefts, (QList<int>{0, 1000, 1600}));
    QCOMPARE(widths, (QList<int>{950, 550, 350}));
}

void TestDialogLayout::closingEmptiesList()
{
    Lib_FrmCons3 dialog;
    dialog.ListView1->addColumn(u"A"_s, 500);
    dialog.ListView1->addRow(u"uno"_s);
    dialog.ListView1->addRow(u"dos"_s);
    dialog.Valores = vqts::newCollection();
    dialog.Valores->append(u"uno"_s);
    dialog.ValorDevuelto = u"uno"_s;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    dialog.close();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.ListView1->rowCount(), 0);
    // Closing the window is neither accept nor cancel.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(dialog.Valores);
    QCOMPARE(*dialog.Valores, QVariantList{u"uno"_s});
    QCOMPARE(dialog.ValorDevuelto, QVariant(u"uno"_s));
}

QTEST_MAIN(TestDialogLayout)
#include "test_dialog_layout.moc"
