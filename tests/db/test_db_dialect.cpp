// The pieces of the database services that need no database: SQL Server's
// dialect brought to SQLite, LIKE matching, password hiding and currency.

#include "support/db/database.h"
#include "support/db/likepattern.h"
#include "support/db/sqlserverdialect.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace vqts::db;

class TestDbDialect : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void topBecomesLimit_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("adapted");
        QTest::newRow("top n") << u"SELECT TOP 5 * FROM t"_s << u"SELECT * FROM t LIMIT 5"_s;
        QTest::newRow("order by stays before limit")
            << u"SELECT TOP 50 a, b FROM t WHERE a > 1 ORDER BY b DESC"_s
            << u"SELECT a, b FROM t WHERE a > 1 ORDER BY b DESC LIMIT 50"_s;
        QTest::newRow("distinct") << u"SELECT DISTINCT TOP 3 a FROM t"_s << u"SELECT DISTINCT a FROM t LIMIT 3"_s;
        QTest::newRow("parenthesised") << u"SELECT TOP (7) a FROM t"_s << u"SELECT a FROM t LIMIT 7"_s;
        QTest::newRow("parenthesised, no blank") << u"select top(7)* from t"_s << u"select * from t LIMIT 7"_s;
        QTest::newRow("lower case") << u"select top 1 * from V_MA_ARTICULOS"_s
                                    << u"select * from V_MA_ARTICULOS LIMIT 1"_s;
        QTest::newRow("blanks and line ends") << u"  Select\r\n  Top   2\ta\r\nFrom t ;  \r\n"_s
                                              << u"  Select\r\n  a\r\nFrom t LIMIT 2"_s;
        QTest::newRow("column named topic") << u"SELECT topic FROM t"_s << u"SELECT topic FROM t"_s;
        QTest::newRow("column named top1") << u"SELECT top1 FROM t"_s << u"SELECT top1 FROM t"_s;
        QTest::newRow("percent left to the engine") << u"SELECT TOP 10 PERCENT a FROM t"_s
                                                    << u"SELECT TOP 10 PERCENT a FROM t"_s;
        QTest::newRow("with ties left to the engine") << u"SELECT TOP 3 WITH TIES a FROM t ORDER BY a"_s
                                                      << u"SELECT TOP 3 WITH TIES a FROM t ORDER BY a"_s;
        QTest::newRow("top not leading") << u"SELECT a FROM (SELECT TOP 3 a FROM t)"_s
                                         << u"SELECT a FROM (SELECT TOP 3 a FROM t)"_s;
        QTest::newRow("no top") << u"SELECT a FROM t"_s << u"SELECT a FROM t"_s;
    }
    void topBecomesLimit()
    {
        QFETCH(QString, sql);
        QFETCH(QString, adapted);
        QCOMPARE(dialect::topToLimit(sql), adapted);
    }

    void bareNames_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("runs");
        QTest::newRow("table") << u"VT_CLIENTES"_s << u"SELECT * FROM VT_CLIENTES"_s;
        QTest::newRow("blanks around") << u"  V_MA_ARTICULOS "_s << u"SELECT * FROM V_MA_ARTICULOS"_s;
        QTest::newRow("bracketed") << u"[Mis Clientes]"_s << u"SELECT * FROM [Mis Clientes]"_s;
        QTest::newRow("schema.name") << u"dbo.VT_CLIENTES"_s << u"SELECT * FROM dbo.VT_CLIENTES"_s;
        QTest::newRow("bracketed parts") << u"[dbo].[VT_CLIENTES]"_s << u"SELECT * FROM [dbo].[VT_CLIENTES]"_s;
        QTest::newRow("accented") << u"AÑOS"_s << u"SELECT * FROM AÑOS"_s;
        QTest::newRow("query") << u"SELECT * FROM t"_s << u"SELECT * FROM t"_s;
        QTest::newRow("two words") << u"VT CLIENTES"_s << u"VT CLIENTES"_s;
        QTest::newRow("statement end") << u"t;"_s << u"t;"_s;
        QTest::newRow("leading digit") << u"1t"_s << u"1t"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void bareNames()
    {
        QFETCH(QString, sql);
        QFETCH(QString, runs);
        QCOMPARE(dialect::expandBareName(sql), runs);
    }

    void passwordsHidden_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("hidden");
        const QString conn = u"Driver=FreeTDS;Server=h;UID=sa;PWD=Cl4ve!"_s;
        QTest::newRow("assignment echoed") << u"bad string: Driver=FreeTDS;UID=sa;PWD=Cl4ve!;X=1"_s << conn
                                           << u"bad string: Driver=FreeTDS;UID=sa;PWD=****;X=1"_s;
        QTest::newRow("value alone") << u"Login failed ('Cl4ve!')"_s << conn << u"Login failed ('****')"_s;
        QTest::newRow("password key, braces")
            << u"Password={a;b} rejected: a;b"_s << u"DSN=x;Password={a;b}"_s << u"Password=**** rejected: ****"_s;
        QTest::newRow("braces escaped inside braces")
            << u"bad: DSN=x;PWD={a}}b;c};UID=sa / a}b;c"_s << u"DSN=x;PWD={a}}b;c};UID=sa"_s
            << u"bad: DSN=x;PWD=****;UID=sa / ****"_s;
        QTest::newRow("any case") << u"pwd = Cl4ve!"_s << u"dsn=x;pWd=Cl4ve!"_s << u"pwd = ****"_s;
        QTest::newRow("no password") << u"Server not found"_s << u"DSN=x"_s << u"Server not found"_s;
    }
    void passwordsHidden()
    {
        QFETCH(QString, message);
        QFETCH(QString, connection);
        QFETCH(QString, hidden);
        QCOMPARE(dialect::scrubPasswords(message, connection), hidden);
    }

    void likeMatching_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escape");
        QTest::addColumn<bool>("matches");
        QTest::newRow("exact") << u"abc"_s << u"abc"_s << QString() << true;
        QTest::newRow("ascii case") << u"ABC"_s << u"abc"_s << QString() << true;
        QTest::newRow("accented case") << u"%árbol%"_s << u"ÁRBOL"_s << QString() << true;
        QTest::newRow("eñe") << u"ñandú"_s << u"ÑANDÚ"_s << QString() << true;
        QTest::newRow("accents still count") << u"arbol"_s << u"árbol"_s << QString() << false;
        QTest::newRow("underscore is one letter") << u"_rbol"_s << u"Árbol"_s << QString() << true;
        QTest::newRow("underscore needs a letter") << u"abc_"_s << u"abc"_s << QString() << false;
        QTest::newRow("percent empty") << u"abc%"_s << u"abc"_s << QString() << true;
        QTest::newRow("percent only") << u"%"_s << QString() << QString() << true;
        QTest::newRow("empty pattern") << QString() << u"a"_s << QString() << false;
        QTest::newRow("backtracking") << u"%ab%ac"_s << u"xxabyabzac"_s << QString() << true;
        QTest::newRow("backtracking fails") << u"%ab%ac"_s << u"xxabyabzab"_s << QString() << false;
        QTest::newRow("prefix only") << u"pi%"_s << u"xpiña"_s << QString() << false;
        QTest::newRow("escaped percent") << u"%50!%"_s << u"CAFÉ 50%"_s << u"!"_s << true;
        QTest::newRow("escaped percent is literal") << u"50!%"_s << u"50 kilos"_s << u"!"_s << false;
        QTest::newRow("escaped underscore") << u"a!_b"_s << u"a_b"_s << u"!"_s << true;
        QTest::newRow("escaped underscore is literal") << u"a!_b"_s << u"axb"_s << u"!"_s << false;
        QTest::newRow("letter escape") << u"x%"_s << u"%"_s << u"X"_s << true;
        QTest::newRow("accented escape") << u"%ñ%%"_s << u"a%b"_s << u"Ñ"_s << true;
    }
    void likeMatching()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(QString, escape);
        QFETCH(bool, matches);
        std::optional<char32_t> escapeChar;
        if (!escape.isEmpty())
            escapeChar = escape.toUcs4().front();
        QCOMPARE(likeMatches(pattern.toUtf8(), text.toUtf8(), escapeChar), matches);
    }

    void toCurrency_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("currency");
        QTest::newRow("null") << QVariant() << qint64(0);
        QTest::newRow("empty text") << QVariant(QString()) << qint64(0);
        QTest::newRow("whole number") << QVariant(qint64(-7)) << qint64(-70000);
        QTest::newRow("decimal") << QVariant(12.5) << qint64(125000);
        QTest::newRow("fifth decimal rounds") << QVariant(1.23456) << qint64(12346);
        QTest::newRow("text") << QVariant(u"30.25"_s) << qint64(302500);
        QTest::newRow("text with leading number") << QVariant(u"  -3.5 kg"_s) << qint64(-35000);
        QTest::newRow("text without number") << QVariant(u"n/a"_s) << qint64(0);
    }
    void toCurrency()
    {
        QFETCH(QVariant, value);
        QFETCH(qint64, currency);
        QCOMPARE(vqts::db::toCurrency(value), currency);
    }

    void toCurrencyOverflow_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("huge real") << QVariant(1e300);
        QTest::newRow("huge whole number") << QVariant(qint64(1) << 62);
    }
    void toCurrencyOverflow()
    {
        QFETCH(QVariant, value);
        QVERIFY_THROWS_EXCEPTION(vqts::Failure, vqts::db::toCurrency(value));
    }
};

QTEST_GUILESS_MAIN(TestDbDialect)
#include "test_db_dialect.moc"
