/*
 * Checks the quantity helpers in vqts::search: readQuantity turns a cell's text into a double,
 * formatQuantity writes a double with a fixed count of decimals, and promptedQuantity turns a
 * typed answer into the text a cell gets. Each data-driven case sets QLocale's default before
 * calling them, and cleanup puts the C locale back, so no case leaks its locale into the next. A
 * round-trip case checks that reading what was written gives the same value. A last case expects a
 * Failure for values too large to show.
 */
#include "lookup/search/quantity.h"

#include "support/failure.h"

#include <QLocale>
#include <QTest>

#include <limits>

using namespace Qt::Literals::StringLiterals;
using namespace vqts::search;

// Every case runs under a locale whose decimal mark is "." (C) and one whose
// mark is "," (es_AR, which groups digits with ".").
class TestQuantity : public QObject
{
    Q_OBJECT
private:
    // Changes the process-wide default locale, which the helpers are expected to follow; cleanup
    // undoes it after every test function.
    static void setLocale(const QString &name) { QLocale::setDefault(QLocale(name)); }

private Q_SLOTS:
    // Runs after every test function, so each one starts again from the C locale.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void read_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<double>("value");
        // Each cell has two expected values, one per locale. A point is read as a decimal mark
        // under both, so "1.234,5" stops at the comma and gives 1.234 even under es_AR, where the
        // point groups digits. A comma is a mark only under es_AR, so "2,5" reads 2 under C.
        // Leading blanks, a sign set apart by a blank and trailing text are accepted, and text
        // with no number reads 0.
        const struct { const char16_t *cell; double c; double comma; } cases[] = {
            {u"2.00", 2, 2},
            {u"2.5", 2.5, 2.5},
            {u"2,5", 2, 2.5},
            {u"  -3.25 kg", -3.25, -3.25},
            {u"- 1", -1, -1},
            {u"+4", 4, 4},
            {u"", 0, 0},
            {u"abc", 0, 0},
            {u"-", 0, 0},
            {u".5", 0.5, 0.5},
            {u"7.", 7, 7},
            {u"1.234,5", 1.234, 1.234},
        };
        for (const auto &c : cases) {
            const QString cell = QString::fromUtf16(c.cell);
            // Row names carry the locale and the cell, so the two rows made from one cell stay
            // apart.
            QTest::addRow("C \"%s\"", qPrintable(cell)) << u"C"_s << cell << c.c;
            QTest::addRow("es_AR \"%s\"", qPrintable(cell)) << u"es_AR"_s << cell << c.comma;
        }
    }

    void read()
    {
        QFETCH(QString, locale);
        QFETCH(QString, cell);
        QFETCH(double, value);
        setLocale(locale);
        QCOMPARE(readQuantity(cell), value);
    }

    void format_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("two decimals") << u"C"_s << 5.0 << 2 << u"5.00"_s;
        QTest::newRow("one decimal") << u"C"_s << 3.0 << 1 << u"3.0"_s;
        QTest::newRow("rounded") << u"C"_s << 2.346 << 2 << u"2.35"_s;
        QTest::newRow("below one") << u"C"_s << 0.5 << 1 << u"0.5"_s;
        QTest::newRow("negative") << u"C"_s << -3.0 << 2 << u"-3.00"_s;
        QTest::newRow("no grouping") << u"C"_s << 1234567.0 << 1 << u"1234567.0"_s;
        QTest::newRow("regional mark") << u"es_AR"_s << 2.5 << 2 << u"2,50"_s;
        QTest::newRow("regional, no grouping") << u"es_AR"_s << 1234.5 << 1 << u"1234,5"_s;
    }

    void format()
    {
        QFETCH(QString, locale);
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        setLocale(locale);
        QCOMPARE(formatQuantity(value, decimals), text);
    }

    void readsBackWhatItWrites_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("C") << u"C"_s;
        QTest::newRow("es_AR") << u"es_AR"_s;
        QTest::newRow("de_DE") << u"de_DE"_s;
        QTest::newRow("sv_SE (regional minus sign)") << u"sv_SE"_s;
    }

    void readsBackWhatItWrites()
    {
        QFETCH(QString, locale);
        setLocale(locale);
        // Every value has at most two decimals, so writing it with 2 and reading it back must give
        // it exactly; sv_SE is listed for its regional minus sign in the negative values.
        for (double value : {2.5, -0.5, -3.0, 1234.75, 0.0})
            QCOMPARE(readQuantity(formatQuantity(value, 2)), value);
    }

    void tooLargeToShow()
    {
        QVERIFY_THROWS_EXCEPTION(vqts::Failure,
                                 formatQuantity(std::numeric_limits<double>::infinity(), 1));
        // 400 digits lie beyond the largest finite double (about 1.8e308); the case expects that
        // value plus one still to be too large for formatQuantity.
        const QString huge = QString(400, u'9');
        QVERIFY_THROWS_EXCEPTION(vqts::Failure, formatQuantity(readQuantity(huge) + 1, 1));
    }

    void prompted_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << u"C"_s << u"5"_s << u"5.00"_s;
        QTest::newRow("fraction") << u"C"_s << u"2.5"_s << u"2.50"_s;
        QTest::newRow("negative") << u"C"_s << u"-3"_s << u"-3.00"_s;
        QTest::newRow("blanks around") << u"C"_s << u" 4 "_s << u"4.00"_s;
        QTest::newRow("nothing") << u"C"_s << QString() << u"0.00"_s;
        QTest::newRow("zero") << u"C"_s << u"0"_s << u"0.00"_s;
        QTest::newRow("no leading number") << u"C"_s << u"abc"_s << u"0.00"_s;
        // Letters after the number keep the answer exactly as typed, while text with no leading
        // number gives zero.
        QTest::newRow("letters after the number") << u"C"_s << u"3abc"_s << u"3abc"_s;
        QTest::newRow("regional answer") << u"es_AR"_s << u"2,5"_s << u"2,50"_s;
        QTest::newRow("point answer, regional comma") << u"es_AR"_s << u"2.5"_s << u"2,50"_s;
        // Zero comes back as "0.00" with a point even under es_AR, unlike other values, which take
        // the regional mark.
        QTest::newRow("regional zero") << u"es_AR"_s << u"0,0"_s << u"0.00"_s;
    }

    void prompted()
    {
        QFETCH(QString, locale);
        QFETCH(QString, answer);
        QFETCH(QString, text);
        setLocale(locale);
        QCOMPARE(promptedQuantity(answer), text);
    }
};

// No widgets are used, so a core application is enough.
QTEST_GUILESS_MAIN(TestQuantity)
#include "test_quantity.moc"
