// A keystroke's incremental search in a lookup list of 100,000 and of
// 1,000,000 rows, next to a bare scan of the same column held in a
// QStringList with the same comparison. The list is the dialog's real one
// (offscreen); a keystroke is the search box's own change of text: the
// search and the selection moved to the row found.
// Prints, per size, the time per keystroke of both for a plain word, for a
// word with accents and for a date typed as shown (dd/mm/yyyy, over dates
// stored as yyyy-mm-dd), side by side; targets: at most 5 ms at 100,000 rows
// and 16 ms (one frame) at 1,000,000.

#include "lookup/dialog/Lib_FrmCons3.h"
#include "lookup/listview/listview.h"
#include "lookup/search/search.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int Runs = 5;
constexpr int NameColumn = 1; // the first sub-item (box 1)
constexpr int DateColumn = 3;

// What a person types, a keystroke at a time: a word whose only row stands
// near the end of the list.
const QString Word = u"zanahorias"_s;

// What a person types: a text, in the search box of a column.
struct Typed
{
    QString text;
    int column;
};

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

// Dates of the other rows: none in 1999, so that a date of it typed as shown
// walks the list as far as the end.
QString randomDate(QRandomGenerator &random)
{
    return QDate(2000, 1, 1).addDays(random.bounded(9000)).toString(Qt::ISODate);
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

struct Figures
{
    double keystroke = 0; // ms per keystroke through the search box
    double bare = 0;      // ms per keystroke of the bare scan
};

// Types each text a keystroke at a time into its search box, in a list of
// `rows` rows whose only row that begins with the text stands near the end.
std::vector<Figures> measure(int rows, const QList<Typed> &typed)
{
    Lib_FrmCons3 dialog;
    vqts::ListView &list = *dialog.ListView1;
    list.addColumn(u"CODIGO"_s, 1500);
    list.addColumn(u"DESCRIPCION"_s, 3000);
    list.addColumn(u"FAMILIA"_s, 1500);
    list.addColumn(u"FECHA"_s, 1500);
    for (int box = 0; box < 4; ++box)
        dialog.addSearchBox();
    QRandomGenerator random(20240601);
    const int found = rows - 10; // the row of the wanted texts
    for (int row = 0; row < rows; ++row) {
        dialog.session().rows().addRow(QStringList{
            u"ART%1"_s.arg(row, 7, 10, QChar(u'0')),
            row >= found && row - found < typed.size() ? u"  "_s + typed.at(row - found).text + u" rallada"_s
                                                       : randomName(random),
            u"Familia %1"_s.arg(row % 37),
            row == found ? u"1999-12-31"_s : randomDate(random)});
    }
    dialog.session().rows().findDateColumns();
    dialog.show();
    QApplication::processEvents();

    std::vector<Figures> figures;
    int checksum = 0;
    for (const Typed &text : typed) {
        QComboBox *box = dialog.CmbSearch[text.column];
        // What the column shows, for the bare scan.
        QStringList column;
        column.reserve(rows);
        for (int row = 0; row < rows; ++row)
            column.append(dialog.session().rows().shownText(row, text.column));
        // The text, then one letter more, which matches no row.
        QStringList keystrokes;
        for (qsizetype n = 1; n <= text.text.size() + 1; ++n)
            keystrokes.append(QString(text.text + u'x').left(n));
        const auto best = bestPasses(
            keystrokes,
            {[&](const QString &typed) {
                 box->setEditText(typed);
                 return list.selectedPosition();
             },
             [&](const QString &typed) {
                 const QStringView wanted = vqts::search::trimmedView(typed);
                 for (qsizetype i = 0; i < column.size(); ++i) {
                     if (vqts::search::beginsWith(column.at(i), wanted))
                         return int(i) + 1;
                 }
                 return 0;
             }},
            checksum);
        figures.push_back({best[0] / double(keystrokes.size()), best[1] / double(keystrokes.size())});
        box->setEditText(QString());
    }
    std::printf("(checksum %d)\n", checksum);
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    const QList<Typed> words{{Word, NameColumn}, {u"ñandú"_s, NameColumn}, {u"31/12/1999"_s, DateColumn}};
    const std::vector<Figures> small = measure(100000, words);
    const std::vector<Figures> large = measure(1000000, words);
    std::printf("ms per keystroke (search and selection)    100,000 rows   1,000,000 rows\n");
    for (qsizetype w = 0; w < words.size(); ++w) {
        std::printf("  \"%s\" search box                     %10.3f      %10.3f\n",
                    qPrintable(words.at(w).text), small[w].keystroke, large[w].keystroke);
        std::printf("  \"%s\" bare QStringList scan          %10.3f      %10.3f\n",
                    qPrintable(words.at(w).text), small[w].bare, large[w].bare);
    }
    std::printf("targets: <= 5 ms at 100,000 rows, <= 16 ms at 1,000,000\n");
    double worstSmall = 0;
    double worstLarge = 0;
    for (qsizetype w = 0; w < words.size(); ++w) {
        worstSmall = std::max(worstSmall, small[w].keystroke);
        worstLarge = std::max(worstLarge, large[w].keystroke);
    }
    std::printf("keystroke_100k=%.3f\nkeystroke_1m=%.3f\n", worstSmall, worstLarge);
    return 0;
}
