/*
 * Checks the two search helpers. PrefixMatch is a predicate used with std::find_if to find the
 * first cell that starts with the typed text. possibleValues builds a box's list of distinct cell
 * values from a row count and a function that returns each cell. The data table pins down blanks,
 * case, accents and empty input for the match.
 */
#include "lookup/search/search.h"

#include <QTest>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

class TestSearch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void prefixMatch_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");

        // Position 0 never matches "ab", so each row shows which later cell gets picked: the
        // leading blanks of "  abeto" are dropped, case is ignored, and "Ábaco" at 4 only matches
        // accented text.
        const QStringList names{u"Zapatos"_s, u"  abeto"_s, u"Abedul"_s, u"ab"_s, u"Ábaco"_s};
        QTest::newRow("lower case") << names << u"ab"_s << 1;
        QTest::newRow("upper case") << names << u"AB"_s << 1;
        QTest::newRow("blanks around the text") << names << u"  ab  "_s << 1;
        QTest::newRow("cell blanks do not count") << names << u"abeto"_s << 1;
        QTest::newRow("longer prefix") << names << u"abed"_s << 2;
        QTest::newRow("cell shorter than the text") << QStringList{u"a"_s, u"ab"_s} << u"ab"_s << 1;
        QTest::newRow("text longer than every cell") << names << u"abetos"_s << -1;
        QTest::newRow("accented letters ignore case") << names << u"ábA"_s << 4;
        QTest::newRow("no match") << names << u"x"_s << -1;
        QTest::newRow("inner blank counts") << QStringList{u"ab c"_s, u"abc"_s} << u"abc"_s << 1;
        // Text that is blank after trimming matches any cell, so the first row is found; with no
        // rows, nothing is found.
        QTest::newRow("blank text matches the first row") << names << u"   "_s << 0;
        QTest::newRow("empty text matches the first row") << names << QString() << 0;
        QTest::newRow("empty list") << QStringList{} << QString() << -1;
        QTest::newRow("blank cell") << QStringList{u"   "_s, u"a"_s} << u"a"_s << 1;
    }

    // The first cell that matches, as the dialog's search walks its rows.
    void prefixMatch()
    {
        QFETCH(QStringList, cells);
        QFETCH(QString, text);
        QFETCH(int, position);
        const auto found = std::find_if(cells.cbegin(), cells.cend(), vqts::search::PrefixMatch(text));
        // find_if stops at the first match, and the end iterator is mapped to -1.
        QCOMPARE(found == cells.cend() ? -1 : int(found - cells.cbegin()), position);
    }

    void possibleValues()
    {
        const QStringList cells{u"Rosario"_s, u"  córdoba "_s, u""_s, u"Rosario"_s,
                                u"   "_s,      u"Azul"_s,        u"Córdoba"_s, u"rosario"_s};
        // Of the eight cells, the empty and blank ones drop out, "  córdoba " is trimmed, and the
        // repeated "Rosario" is kept once, which leaves five.
        const QStringList values = vqts::search::possibleValues(
            int(cells.size()), [&](int i) { return cells.at(i); });
        QCOMPARE(values.size(), 5);
        QCOMPARE(values.first(), u"Azul"_s);
        // Distinct as written; equal ignoring case sort together.
        QCOMPARE(QStringList(values.mid(1, 2)).join(u'|').toLower(), u"córdoba|córdoba"_s);
        QCOMPARE(values.mid(3), (QStringList{u"Rosario"_s, u"rosario"_s}));
    }

    void possibleValuesOfNothing()
    {
        QVERIFY(vqts::search::possibleValues(0, [](int) { return QString(); }).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSearch)
#include "test_search.moc"
