// A keystroke's incremental search in a lookup list of 100,000 rows, next to a
// bare scan of the same column held in a QStringList with the same
// comparison. The list is the dialog's real one (offscreen); the search is
// the dialog's own Busqueda.
// Prints the time per keystroke of both and, last, ratio = Busqueda / bare
// scan (target: at most 1.5).

#include "lookup/dialog/Lib_FrmCons3.h"
#include "lookup/listview/listview.h"
#include "lookup/search/search.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int Rows = 100000;
constexpr int Runs = 15;
constexpr int Column = 1; // searched: the first sub-item (box 1)

// What a person types, a keystroke at a time: a word whose only row stands
// near the end of the list, then one letter more, which matches no row.
const QString Word = u"zanahorias"_s;

// Words of the other rows, none of which begins with the typed word's first
// letter, so that every keystroke walks the list as far as the end.
QString randomName(QRandomGenerator &random)
{
    static const QStringList words{u"Tornillo"_s, u"Arandela"_s, u"Bulón"_s, u"Tuerca"_s,
                                   u"Clavo"_s,    u"Grampa"_s,   u"Perno"_s, u"Remache"_s,
                                   u"Ménsula"_s,  u"Bisagra"_s,  u"Escuadra"_s};
    return words.at(random.bounded(int(words.size()))) + u' '
           + QString::number(random.bounded(1, 500)) + u" mm";
}

// Times one pass over every keystroke with each search in turn, `Runs`
// times, interleaved so that both meet the same machine; the best pass of
// each, in ms.
std::vector<double> bestPasses(const QStringList &keystrokes,
                               const std::vector<std::function<int(const QString &)>> &searches,
                               int &checksum)
{
    std::vector<double> best(searches.size(), 1e300);
    for (int run = 0; run < Runs; ++run) {
        for (size_t s = 0; s < searches.size(); ++s) {
            QElapsedTimer timer;
            timer.start();
            for (const QString &typed : keystrokes)
                checksum += searches[s](typed);
            best[s] = std::min(best[s], timer.nsecsElapsed() / 1e6);
        }
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    Lib_FrmCons3 dialog;
    vqts::ListView &list = *dialog.ListView1;
    list.addColumn(u"CODIGO"_s, 1500);
    list.addColumn(u"DESCRIPCION"_s, 3000);
    list.addColumn(u"FAMILIA"_s, 1500);
    QRandomGenerator random(20240601);
    QStringList column;
    column.reserve(Rows);
    QElapsedTimer fill;
    fill.start();
    for (int row = 0; row < Rows; ++row) {
        QString name = row == Rows - 10 ? u"  Zanahoria rallada"_s : randomName(random);
        column.append(name);
        dialog.session().rows().addRow(QStringList{u"ART%1"_s.arg(row, 6, 10, QChar(u'0')), std::move(name),
                                u"Familia %1"_s.arg(row % 37)});
    }
    const double fillMs = fill.nsecsElapsed() / 1e6;
    dialog.show();
    QApplication::processEvents();

    QStringList keystrokes;
    for (qsizetype n = 1; n <= Word.size(); ++n)
        keystrokes.append(Word.left(n));

    int checksum = 0;
    const auto best = bestPasses(
        keystrokes,
        {[&](const QString &typed) { return dialog.Busqueda(Column, typed); },
         [&](const QString &typed) {
             const QStringView wanted = vqts::search::trimmedView(typed);
             for (qsizetype i = 0; i < column.size(); ++i) {
                 if (vqts::search::beginsWith(column.at(i), wanted))
                     return int(i) + 1;
             }
             return 0;
         }},
        checksum);
    const double busqueda = best[0];
    const double bare = best[1];

    const double perKey = double(keystrokes.size());
    std::printf("rows: %d, keystrokes per pass: %lld (\"%s\", found at row %d until the last)\n",
                Rows, static_cast<long long>(keystrokes.size()), qPrintable(Word), Rows - 10 + 1);
    std::printf("list fill: %.1f ms\n", fillMs);
    std::printf("Busqueda per keystroke: %.3f ms\n", busqueda / perKey);
    std::printf("bare QStringList scan per keystroke: %.3f ms\n", bare / perKey);
    std::printf("checksum: %d\n", checksum);
    std::printf("ratio=%.2f\n", busqueda / bare);
    return 0;
}
