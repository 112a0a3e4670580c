// The dialog's load: the session opens the query and reads the rows; the
// window builds the search boxes and fits its sizes to the columns. It runs
// for the first show and again for every new search.
#include "lookup/dialog/Lib_FrmCons3.h"

#include "lookup/listview/listview.h"
#include "support/steps.h"
#include "support/text.h"
#include "support/twips.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>

#include <memory>

using namespace Qt::Literals::StringLiterals;
namespace twips = vqts::twips;

void Lib_FrmCons3::Form_Load()
{
    // The record set is closed however the load ends, also when a failing
    // step leaves it early.
    const auto closeOnExit = qScopeGuard([this] { m_session.close(); });

    auto steps = vqts::Steps::reportAndAsk(u"FORM_LOAD"_s);
    m_session.open(steps);
    steps([&] { Encolumnar(); });
    steps([&] { readRowsShowingProgress(); });
    fitToColumns(steps);
    steps([&] { m_session.applyListSort(); });
    steps([&] {
        const QString &filter = m_session.options().initialFilter;
        if (vqts::text::isBlank(filter))
            return;
        // The box runs its search on a change of text; a reload that finds the
        // filter there already must still select the filter's row.
        QComboBox *box = searchBox(0);
        if (box->currentText() == filter)
            CmbSearch_Change(0);
        else
            box->setEditText(filter);
    });
}

void Lib_FrmCons3::readRowsShowingProgress()
{
    // After a quiet moment the load shows a busy cursor and a progress
    // window; Esc or "Detener" there stops reading and keeps the rows read
    // so far.
    QElapsedTimer clock;
    clock.start();
    bool stopped = false; // outlives the progress window, which may still tell it
    std::unique_ptr<QProgressDialog> progress;
    // The window is brought up to date a few times a second, not for every
    // batch of rows: painting it would cost more than reading them.
    constexpr qint64 UpdateMilliseconds = 100;
    qint64 updated = 0;
    const auto restore = qScopeGuard([&] {
        if (progress)
            QApplication::restoreOverrideCursor();
    });
    m_session.readRows([&](int rowsRead) {
        if (!progress) {
            if (clock.elapsed() < m_quietMilliseconds)
                return true;
            QApplication::setOverrideCursor(Qt::BusyCursor);
            progress = std::make_unique<QProgressDialog>(
                QString(), u"&Detener"_s, 0, 0, isVisible() ? this : nullptr);
            progress->setWindowTitle(u"Consulta..."_s);
            progress->setWindowModality(Qt::ApplicationModal);
            progress->setMinimumDuration(0);
            // "Detener" cancels; Esc rejects the window.
            connect(progress.get(), &QProgressDialog::canceled, this, [&] { stopped = true; });
            connect(progress.get(), &QDialog::rejected, this, [&] { stopped = true; });
            progress->show();
        } else if (clock.elapsed() - updated < UpdateMilliseconds) {
            return true;
        }
        updated = clock.elapsed();
        progress->setLabelText(
            u"Cargando filas: %1 leídas.\nPulse Esc para detener la carga y ver las leídas."_s.arg(
                rowsRead));
        QCoreApplication::processEvents(); // lets the window paint and take Esc
        return !stopped;
    });
}

void Lib_FrmCons3::fitToColumns(vqts::Steps &steps)
{
    // Numbers and dates get the width of their widest value.
    steps([&] {
        const QList<int> letters = m_session.columnLettersForValues();
        const QFontMetrics metrics(font());
        for (int i = 0; i < letters.size() && i < ListView1->columnCount(); ++i) {
            const int width = metrics.horizontalAdvance(QString(letters.at(i), u'X'))
                * twips::PerPixel;
            if (width > ListView1->columnWidth(i))
                ListView1->setColumnWidth(i, width);
        }
    });

    // Search boxes lined up with the columns.
    const int columns = ListView1->columnCount();
    int total = 0;
    for (int i = 1; i <= columns && !steps.left(); ++i) {
        steps([&] { twips::setLeft(searchBox(i - 1), ListView1->columnLeft(i - 1)); });
        steps([&] { twips::setWidth(searchBox(i - 1), ListView1->columnWidth(i - 1) - 50); });
        steps([&] { total += ListView1->columnWidth(i - 1); });
    }
    m_columnsWidth = total;

    steps([&] { twips::setWidth(ListView1, total + 360); });
    steps([&] { twips::setWidth(picFields, int(vqts::text::roundHalfEven(total)) + 360); });
    steps([&] { twips::setWidth(HScroll1, total); });
    steps([&] {
        const int screenWidth = screen()->geometry().width() * twips::PerPixel;
        const int list = twips::width(ListView1);
        setDialogWidth(list + 360 < screenWidth ? list + 280 : screenWidth - 480);
        Form_Resize();
    });
}
