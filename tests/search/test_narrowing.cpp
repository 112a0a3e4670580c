#include "lookup/search/narrowing.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace vqts::search;

class TestNarrowing : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sortTail_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("position");
        QTest::newRow("none") << u"SELECT * FROM T"_s << -1;
        QTest::newRow("lower case") << u"SELECT * FROM T order by A"_s << 16;
        QTest::newRow("capitals") << u"SELECT * FROM T ORDER BY A"_s << 16;
        QTest::newRow("order without by") << u"SELECT ORDERS FROM T"_s << -1;
        QTest::newRow("two blanks are not order by") << u"SELECT * FROM T ORDER  BY A"_s << -1;
        QTest::newRow("first one") << u"SELECT * FROM (SELECT * FROM T order by B) X order by A"_s
                                   << 31;
    }

    void sortTail()
    {
        QFETCH(QString, sql);
        QFETCH(int, position);
        QCOMPARE(sortTailPosition(sql), qsizetype(position));
    }

    void likeCondition_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("condition");
        QTest::newRow("plain") << u"pez"_s << u"NOMBRE like '%pez%' "_s;
        QTest::newRow("kept as typed") << u" Pez "_s << u"NOMBRE like '% Pez %' "_s;
        QTest::newRow("empty") << QString() << u"NOMBRE like '%%' "_s;
        QTest::newRow("apostrophe doubled") << u"D'Angelo"_s << u"NOMBRE like '%D''Angelo%' "_s;
        QTest::newRow("cannot end the quoted text")
            << u"x' or 1=1 --"_s << u"NOMBRE like '%x'' or 1=1 --%' "_s;
        QTest::newRow("two apostrophes") << u"''"_s << u"NOMBRE like '%''''%' "_s;
        QTest::newRow("pattern characters kept") << u"50%_a"_s << u"NOMBRE like '%50%_a%' "_s;
    }

    void likeCondition()
    {
        QFETCH(QString, typed);
        QFETCH(QString, condition);
        QCOMPARE(vqts::search::likeCondition(u"NOMBRE", typed), condition);
    }

    void narrowedQuery_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("withoutOrder");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("result");
        QTest::newRow("no where") << u"SELECT * FROM T"_s << u"SELECT * FROM T"_s << QString()
                                  << u"SELECT * FROM T where F like '%x%' "_s;
        QTest::newRow("with where")
            << u"SELECT * FROM T WHERE A=1"_s << u"SELECT * FROM T WHERE A=1"_s << QString()
            << u"SELECT * FROM T WHERE A=1 and F like '%x%' "_s;
        QTest::newRow("sort tail stays at the end")
            << u"SELECT * FROM T ORDER BY A"_s << u"SELECT * FROM T "_s << u"ORDER BY A"_s
            << u"SELECT * FROM T  where F like '%x%' ORDER BY A"_s;
        QTest::newRow("where only in the sort tail")
            << u"SELECT * FROM T order by WHEREABOUTS"_s << u"SELECT * FROM T "_s
            << u"order by WHEREABOUTS"_s
            << u"SELECT * FROM T  and F like '%x%' order by WHEREABOUTS"_s;
    }

    void narrowedQuery()
    {
        QFETCH(QString, sql);
        QFETCH(QString, withoutOrder);
        QFETCH(QString, order);
        QFETCH(QString, result);
        QCOMPARE(vqts::search::narrowedQuery(sql, withoutOrder, order, u"F", u"x"), result);
    }
};

QTEST_GUILESS_MAIN(TestNarrowing)
#include "test_narrowing.moc"
