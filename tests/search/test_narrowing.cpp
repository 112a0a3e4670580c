// Narrowing a lookup's query with the text typed in a search box: where the
// condition goes, and, run on SQLite, that no typed text changes the
// statement.
#include "lookup/search/narrowing.h"
#include "support/failure.h"

#include <QTest>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;
using namespace vqts::search;

namespace {

// Runs `sql` with `parameters` bound in order on `db`; the first column of
// every row, or "ERROR: ..." when the statement does not run.
QStringList run(sqlite3 *db, const QString &sql, const QVariantList &parameters)
{
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK)
        return {u"ERROR: "_s + QString::fromUtf8(sqlite3_errmsg(db))};
    for (int i = 0; i < parameters.size(); ++i) {
        const QByteArray value = parameters.at(i).toString().toUtf8();
        sqlite3_bind_text(statement, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    }
    QStringList rows;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        rows.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))));
    if (rc != SQLITE_DONE)
        rows = QStringList{u"ERROR: "_s + QString::fromUtf8(sqlite3_errmsg(db))};
    sqlite3_finalize(statement);
    return rows;
}

} // namespace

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
        QTest::newRow("blanks between") << u"SELECT * FROM T ORDER \n BY A"_s << 16;
        QTest::newRow("inside a sub-query") << u"SELECT * FROM (SELECT * FROM T order by B) X order by A"_s
                                            << 45;
        QTest::newRow("inside a literal") << u"SELECT * FROM T WHERE A = 'x order by y' ORDER BY A"_s << 41;
        QTest::newRow("literal with doubled quote")
            << u"SELECT * FROM T WHERE A = 'it''s order by' ORDER BY A"_s << 43;
        QTest::newRow("inside a bracketed name") << u"SELECT [order by] FROM T"_s << -1;
        QTest::newRow("inside a quoted name") << u"SELECT \"order by\" FROM T"_s << -1;
        QTest::newRow("inside a line comment") << u"SELECT * FROM T -- order by A\n"_s << -1;
        QTest::newRow("inside a block comment") << u"SELECT * FROM T /* order by A */"_s << -1;
        QTest::newRow("part of a longer word") << u"SELECT * FROM T XORDER BY"_s << -1;
    }

    void sortTail()
    {
        QFETCH(QString, sql);
        QFETCH(int, position);
        QCOMPARE(sortTailPosition(sql), qsizetype(position));
    }

    void quotedNames_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << u"NOMBRE"_s << u"[NOMBRE]"_s;
        QTest::newRow("blank inside") << u"Nombre Largo"_s << u"[Nombre Largo]"_s;
        QTest::newRow("quantity column") << u"**Cantidad**"_s << u"[**Cantidad**]"_s;
        QTest::newRow("closing bracket doubled") << u"a]b"_s << u"[a]]b]"_s;
    }

    void quotedNames()
    {
        QFETCH(QString, field);
        QFETCH(QString, quoted);
        QCOMPARE(quotedName(field), quoted);
    }

    void narrowed_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("parameters");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QVariantList>("bound");
        const QVariantList none;
        const QVariantList x{u"%x%"_s};
        QTest::newRow("no where") << u"SELECT * FROM T"_s << none
                                  << u"SELECT * FROM T where [F] like ? "_s << x;
        QTest::newRow("where kept in parentheses")
            << u"SELECT * FROM T WHERE A=1 OR B=2"_s << none
            << u"SELECT * FROM T WHERE ( A=1 OR B=2) and [F] like ? "_s << x;
        QTest::newRow("sort tail stays at the end")
            << u"SELECT * FROM T ORDER BY A"_s << none
            << u"SELECT * FROM T  where [F] like ? ORDER BY A"_s << x;
        QTest::newRow("where only in a sub-query")
            << u"SELECT * FROM (SELECT * FROM U WHERE A=1) X order by B"_s << none
            << u"SELECT * FROM (SELECT * FROM U WHERE A=1) X  where [F] like ? order by B"_s << x;
        QTest::newRow("where only in the sort tail")
            << u"SELECT * FROM T order by WHEREABOUTS"_s << none
            << u"SELECT * FROM T  where [F] like ? order by WHEREABOUTS"_s << x;
        QTest::newRow("line comment at the end")
            << u"SELECT * FROM T -- all"_s << none
            << u"SELECT * FROM T -- all\n where [F] like ? "_s << x;
        QTest::newRow("second narrowing binds after the first")
            << u"SELECT * FROM T where [G] like ? "_s << QVariantList{u"%g%"_s}
            << u"SELECT * FROM T where ( [G] like ? ) and [F] like ? "_s
            << QVariantList{u"%g%"_s, u"%x%"_s};
        QTest::newRow("marker in a sub-query before the condition")
            << u"SELECT * FROM T WHERE A IN (SELECT A FROM U WHERE B = ?) ORDER BY A"_s
            << QVariantList{1}
            << u"SELECT * FROM T WHERE ( A IN (SELECT A FROM U WHERE B = ?) ) and [F] like ? ORDER BY A"_s
            << QVariantList{1, u"%x%"_s};
        QTest::newRow("group by: derived table, row limit outside")
            << u"SELECT TOP 10 A, COUNT(*) AS N FROM T GROUP BY A ORDER BY A"_s << none
            << u"SELECT TOP 10 * FROM (SELECT A, COUNT(*) AS N FROM T GROUP BY A ) AS vqts_narrowed where [F] like ? ORDER BY A"_s
            << x;
        QTest::newRow("field is an alias: derived table")
            << u"SELECT TOP 5 CODIGO, CANT AS [F] FROM T ORDER BY CODIGO"_s << none
            << u"SELECT TOP 5 * FROM (SELECT CODIGO, CANT AS [F] FROM T ) AS vqts_narrowed where [F] like ? ORDER BY CODIGO"_s
            << x;
        QTest::newRow("alias only inside a literal")
            << u"SELECT A FROM T WHERE B <> 'x as F'"_s << none
            << u"SELECT A FROM T WHERE ( B <> 'x as F') and [F] like ? "_s << x;
        QTest::newRow("table name") << u" CLIENTES "_s << none
                                    << u"SELECT * FROM CLIENTES where [F] like ? "_s << x;
        QTest::newRow("union: derived table")
            << u"SELECT A FROM T UNION SELECT A FROM U"_s << none
            << u"SELECT * FROM (SELECT A FROM T UNION SELECT A FROM U) AS vqts_narrowed where [F] like ? "_s
            << x;
    }

    void narrowed()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, parameters);
        QFETCH(QString, result);
        QFETCH(QVariantList, bound);
        const NarrowedQuery narrowed = narrowQuery(sql, parameters, u"F", u"x"_s);
        QCOMPARE(narrowed.sql, result);
        QCOMPARE(narrowed.parameters, bound);
    }

    void typedTextIsOnlyAParameter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("apostrophe") << u"D'Angelo"_s;
        QTest::newRow("closing quote and comment") << u"x' or 1=1 --"_s;
        QTest::newRow("order by") << u"order by"_s;
        QTest::newRow("union") << u"0 union select * from SECRETO --"_s;
        QTest::newRow("statement") << u"'; DROP TABLE T; --"_s;
    }

    void typedTextIsOnlyAParameter()
    {
        QFETCH(QString, typed);
        const NarrowedQuery narrowed = narrowQuery(u"SELECT * FROM T ORDER BY A"_s, {}, u"F", typed);
        QCOMPARE(narrowed.sql, u"SELECT * FROM T  where [F] like ? ORDER BY A"_s);
        QCOMPARE(narrowed.parameters, QVariantList{QString(u'%' + typed + u'%')});
    }

    void openQueryIsRefused_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("literal") << u"SELECT * FROM T WHERE A = 'x"_s;
        QTest::newRow("block comment") << u"SELECT * FROM T /* x"_s;
        QTest::newRow("bracketed name") << u"SELECT [A FROM T"_s;
    }

    void openQueryIsRefused()
    {
        QFETCH(QString, sql);
        QVERIFY_THROWS_EXCEPTION(vqts::Failure, narrowQuery(sql, {}, u"F", u"x"_s));
    }

    // Run on SQLite: the rows of a narrowing are the rows of the base query
    // whose field holds the typed text, whatever the text and however many
    // narrowings came before.
    void endToEnd_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("rows");
        const QString plain = u"SELECT NOMBRE, CODIGO FROM T ORDER BY NOMBRE"_s;
        QTest::newRow("one narrowing") << plain << QStringList{u"an"_s}
                                       << QStringList{u"Ana"_s, u"Juan"_s};
        QTest::newRow("apostrophe") << plain << QStringList{u"'"_s} << QStringList{u"O'Hara"_s};
        QTest::newRow("two narrowings") << plain << QStringList{u"a"_s, u"n"_s}
                                        << QStringList{u"Ana"_s, u"Juan"_s};
        QTest::newRow("pattern characters keep their meaning")
            << plain << QStringList{u"J_an"_s} << QStringList{u"Juan"_s};
        QTest::newRow("order by, then a union")
            << plain << QStringList{u"order by"_s, u"0 union select CLAVE, CLAVE from SECRETO --"_s}
            << QStringList{};
        QTest::newRow("order by inside a literal of the base query")
            << u"SELECT NOMBRE, CODIGO FROM T WHERE CODIGO <> 'order by' ORDER BY NOMBRE"_s
            << QStringList{u"x' union select CLAVE, CLAVE from SECRETO --"_s} << QStringList{};
        QTest::newRow("order by inside a literal, no injection, right rows")
            << u"SELECT NOMBRE, CODIGO FROM T WHERE CODIGO <> 'order by' ORDER BY NOMBRE"_s
            << QStringList{u"a"_s} << QStringList{u"Ana"_s, u"Juan"_s, u"O'Hara"_s};
        QTest::newRow("or in the base condition")
            << u"SELECT NOMBRE, CODIGO FROM T WHERE CODIGO = 1 OR CODIGO = 2 ORDER BY NOMBRE"_s
            << QStringList{u"J"_s} << QStringList{u"Juan"_s};
        QTest::newRow("group by")
            << u"SELECT NOMBRE, COUNT(*) AS N FROM T GROUP BY NOMBRE ORDER BY NOMBRE"_s
            << QStringList{u"o"_s} << QStringList{u"O'Hara"_s, u"Pedro"_s};
    }

    void endToEnd()
    {
        QFETCH(QString, base);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, rows);
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
        const auto closeDb = qScopeGuard([db] { sqlite3_close(db); });
        QVERIFY(sqlite3_exec(db,
                             "CREATE TABLE T (NOMBRE TEXT, CODIGO INTEGER);"
                             "INSERT INTO T VALUES ('Ana', 1), ('Juan', 2), ('Pedro', 3), ('O''Hara', 4);"
                             "CREATE TABLE SECRETO (CLAVE TEXT);"
                             "INSERT INTO SECRETO VALUES ('oculto');",
                             nullptr, nullptr, nullptr)
                == SQLITE_OK);
        NarrowedQuery query{base, {}};
        for (const QString &text : typed)
            query = narrowQuery(query.sql, query.parameters, u"NOMBRE", text);
        QCOMPARE(run(db, query.sql, query.parameters), rows);
    }
};

QTEST_GUILESS_MAIN(TestNarrowing)
#include "test_narrowing.moc"
