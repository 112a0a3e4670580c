// Narrowing a lookup's query with the text typed in a search box: where the
// condition goes, and, run on SQLite, that no typed text changes the
// statement.
#include "lookup/search/narrowing.h"
#include "support/db/sqlserverdialect.h"
#include "support/db/database.h"
#include "support/failure.h"
#include "tests/db/fixture.h"

#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;
using namespace vqts::search;

namespace {

// Every row of a query through the database layer, its cells joined by "|".
QStringList rowsOf(const QString &sql, const QVariantList &parameters)
{
    // The query goes to whichever connection was last chosen through vqts::db::setConnection;
    // shapes() sets it just before calling here, so both the reference and the narrowed query run
    // on the same engine.
    vqts::db::RecordSetPtr rs = vqts::db::openQuery(sql, parameters);
    QStringList rows;
    for (; !rs->eof(); rs->moveNext()) {
        QStringList cells;
        // Every cell is read in column order, so two result lists compare equal only when every
        // column of every row matches, not just the first column.
        for (int i = 0; i < rs->fieldCount(); ++i)
            cells.append(rs->text(i));
        // Rows are appended in the order the record set yields them, so comparing two lists also
        // checks the order of the rows.
        rows.append(cells.join(u'|'));
    }
    return rows;
}

// Runs `sql` with `parameters` bound in order on `db`; the first column of
// every row, or "ERROR: ..." when the statement does not run.
QStringList run(sqlite3 *db, const QString &sql, const QVariantList &parameters)
{
    // The statement handle stays null until prepare succeeds. It is finalized only on the path
    // where prepare worked.
    sqlite3_stmt *statement = nullptr;
    // The UTF-8 bytes live in `text` for the whole prepare call. Their length is passed
    // explicitly, so SQLite reads exactly that many bytes.
    const QByteArray text = sql.toUtf8();
    // A statement that does not compile becomes a single "ERROR: ..." row instead of an early test
    // failure, so the QCOMPARE in endToEnd shows the message next to the expected rows.
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK)
        return {u"ERROR: "_s + QString::fromUtf8(sqlite3_errmsg(db))};
    // SQLite numbers its "?" markers from 1, so parameter i binds to position i + 1. The order of
    // the list must match the order of the markers in the text.
    for (int i = 0; i < parameters.size(); ++i) {
        // Every value is bound as text through toString(). An integer 1, for example, is bound as
        // "1".
        const QByteArray value = parameters.at(i).toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `value` is
        // destroyed at the end of each pass of the loop.
        sqlite3_bind_text(statement, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    }
    QStringList rows;
    // Stepping stops at the first result other than SQLITE_ROW. Only the first column of each row
    // is kept.
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        rows.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))));
    // Any end other than SQLITE_DONE throws away the rows gathered so far and reports the error
    // instead, so a statement that fails partway never looks like a shorter, valid result.
    if (rc != SQLITE_DONE)
        rows = QStringList{u"ERROR: "_s + QString::fromUtf8(sqlite3_errmsg(db))};
    sqlite3_finalize(statement);
    return rows;
}

} // namespace

// Each test hands narrowQuery a query text and checks the rewritten SQL, the bound parameters, or
// the rows that come back. A file database and an in-memory database each supply the rows.
class TestNarrowing : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // This is the SQLite file shared by every shapes row. initTestCase fills it in before any data
    // function runs, and shapes_data reads it.
    QString m_path;

private Q_SLOTS:
    void initTestCase()
    {
        // Nothing can be written if the temporary directory could not be made, so the whole run
        // stops here.
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(u"articulos.db"_s);
        // Every group has its own count and every article its own price, so
        // each order below is total.
        QVERIFY(vqts::testing::createSqliteDatabase(
            m_path,
            u"CREATE TABLE ARTICULOS (CODIGO INTEGER, DESCRIPCION TEXT, RUBRO TEXT, PRECIO REAL);"
            u"INSERT INTO ARTICULOS VALUES (1, 'Tornillo 3mm', 'Herrajes', 0.10), (2, 'Tuerca M3', 'Herrajes', 0.05),"
            u" (3, 'Pintura blanca', 'Pinturas', 12.5), (4, 'Pintura roja', 'Pinturas', 13.0),"
            u" (5, 'Brocha fina', 'Pinturas', 3.2), (6, 'Tablero pino', 'Maderas', 25),"
            u" (7, 'Liston roble', 'Maderas', 8.75), (8, 'Cable 2,5mm', 'Electrico', 1.1),"
            u" (9, 'Serrin fino', 'Maderas', 4.4), (10, 'Bisagra laton', 'Herrajes', 2.3),"
            u" (11, 'Barniz mate', 'Pinturas', 9.9), (12, 'Taco nylon', 'Herrajes', 0.02),"
            u" (13, 'Clavo acero', 'Herrajes', 0.01);"
            u"CREATE TABLE RUBROS (RUBRO TEXT, DESCRIPCION TEXT);"
            u"INSERT INTO RUBROS VALUES ('Herrajes', 'Ferreteria menuda'), ('Pinturas', 'Pinturas y barnices'),"
            u" ('Maderas', 'Tableros y listones'), ('Electrico', 'Material electrico');"_s));
    }

    // This closes the connection that shapes() opened through setConnection, after the last test.
    void cleanupTestCase() { vqts::db::closeConnection(); }

    // Every shape of query a lookup is written with, narrowed one F5 after
    // another, against the same question written by hand: the same rows in
    // the same order, on SQLite and through the SQLite ODBC driver. The
    // rewrite itself is SQL Server's text, checked as such; the shapes that
    // SQLite cannot run (TOP n PERCENT, WITH TIES, alias = expression) are
    // checked as text only.
    void shapes_data()
    {
        // Holds either the SQLite file path or an ODBC connection string built from that same
        // file, so one shape is checked through two drivers.
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("field");
        // Each entry is fed to narrowQuery in turn. A shape with two texts therefore carries two
        // conditions and two bound patterns.
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("reference"); // one "?" per typed text; empty: text only
        QTest::addColumn<QString>("rewrite");   // the base narrowed once

        // Mirrors the columns above, so each shape is written once and added for both engines.
        struct Shape
        {
            const char *name;
            QString base;
            QString field;
            QStringList typed;
            QString reference;
            QString rewrite;
        };
        // Uses a table alias, so the rewrite must keep the qualified T.RUBRO. The expected text
        // puts the condition in HAVING after GROUP BY.
        const QString grouped = u"SELECT T.RUBRO, COUNT(*) AS N FROM ARTICULOS T GROUP BY T.RUBRO ORDER BY T.RUBRO"_s;
        // Orders by an aggregate. The field RUBRO is a grouped column, while the field N used
        // below is only an alias of COUNT(*).
        const QString byCount = u"SELECT RUBRO, COUNT(*) AS N FROM ARTICULOS GROUP BY RUBRO ORDER BY COUNT(*) DESC"_s;
        // Narrowing a window function's query in WHERE would change its numbering. The expected
        // rewrite wraps it in a derived table and carries PRECIO out as vqts_sort1 for the final
        // order.
        const QString ranked = u"SELECT CODIGO, DESCRIPCION, ROW_NUMBER() OVER (ORDER BY PRECIO DESC) AS PUESTO "
                               u"FROM ARTICULOS ORDER BY PRECIO DESC"_s;
        // The trailing blank lets this prefix be joined directly to each body. SQLite references
        // inline the CTE as the equivalent WHERE PRECIO > 1.
        const QString cte = u"WITH C AS (SELECT RUBRO, PRECIO FROM ARTICULOS WHERE PRECIO > 1) "_s;
        // References spell each question in SQLite's own terms: TOP n becomes LIMIT n, CTEs are
        // inlined, and the join is replaced by its result. RUBROS descriptions containing "y" are
        // only those of Pinturas and Maderas, hence IN ('Pinturas', 'Maderas'). In "the count
        // itself", groups count 5, 4, 3 and 1, so the pattern %4% keeps Pinturas alone.
        const Shape shapes[] = {
            {"group by qualified name, order by it", grouped, u"RUBRO"_s, {u"a"_s},
             u"SELECT T.RUBRO, COUNT(*) AS N FROM ARTICULOS T WHERE T.RUBRO LIKE ? GROUP BY T.RUBRO ORDER BY T.RUBRO"_s,
             u"SELECT T.RUBRO, COUNT(*) AS N FROM ARTICULOS T GROUP BY T.RUBRO  having T.RUBRO like ? COLLATE Latin1_General_CI_AI ORDER BY T.RUBRO"_s},
            {"group by, two narrowings", grouped, u"RUBRO"_s, {u"a"_s, u"s"_s},
             u"SELECT T.RUBRO, COUNT(*) AS N FROM ARTICULOS T WHERE T.RUBRO LIKE ? AND T.RUBRO LIKE ? "
             u"GROUP BY T.RUBRO ORDER BY T.RUBRO"_s,
             u"SELECT T.RUBRO, COUNT(*) AS N FROM ARTICULOS T GROUP BY T.RUBRO  having T.RUBRO like ? COLLATE Latin1_General_CI_AI ORDER BY T.RUBRO"_s},
            {"order by count(*) desc", byCount, u"RUBRO"_s, {u"e"_s},
             u"SELECT RUBRO, COUNT(*) AS N FROM ARTICULOS WHERE RUBRO LIKE ? GROUP BY RUBRO ORDER BY COUNT(*) DESC"_s,
             u"SELECT RUBRO, COUNT(*) AS N FROM ARTICULOS GROUP BY RUBRO  having [RUBRO] like ? COLLATE Latin1_General_CI_AI ORDER BY COUNT(*) DESC"_s},
            {"the count itself", byCount, u"N"_s, {u"4"_s},
             u"SELECT RUBRO, COUNT(*) AS N FROM ARTICULOS GROUP BY RUBRO HAVING COUNT(*) LIKE ? ORDER BY COUNT(*) DESC"_s,
             u"SELECT RUBRO, COUNT(*) AS N FROM ARTICULOS GROUP BY RUBRO  having (COUNT(*)) like ? COLLATE Latin1_General_CI_AI ORDER BY COUNT(*) DESC"_s},
            {"row limit of a grouped query",
             u"SELECT TOP 2 RUBRO, COUNT(*) AS N FROM ARTICULOS GROUP BY RUBRO ORDER BY COUNT(*) DESC"_s, u"RUBRO"_s,
             {u"r"_s},
             u"SELECT RUBRO, COUNT(*) AS N FROM ARTICULOS WHERE RUBRO LIKE ? GROUP BY RUBRO ORDER BY COUNT(*) DESC LIMIT 2"_s,
             u"SELECT TOP 2 RUBRO, COUNT(*) AS N FROM ARTICULOS GROUP BY RUBRO  having [RUBRO] like ? COLLATE Latin1_General_CI_AI ORDER BY COUNT(*) DESC"_s},
            {"aggregates without group by",
             u"SELECT COUNT(*) AS N, MAX(PRECIO) AS MAXIMO FROM ARTICULOS"_s, u"N"_s, {u"3"_s},
             u"SELECT COUNT(*) AS N, MAX(PRECIO) AS MAXIMO FROM ARTICULOS HAVING COUNT(*) LIKE ?"_s,
             u"SELECT COUNT(*) AS N, MAX(PRECIO) AS MAXIMO FROM ARTICULOS having (COUNT(*)) like ? COLLATE Latin1_General_CI_AI "_s},
            {"alias, order by the column it names",
             u"SELECT CODIGO, DESCRIPCION AS NOMBRE FROM ARTICULOS ORDER BY DESCRIPCION"_s, u"NOMBRE"_s,
             {u"in"_s}, u"SELECT CODIGO, DESCRIPCION FROM ARTICULOS WHERE DESCRIPCION LIKE ? ORDER BY DESCRIPCION"_s,
             u"SELECT CODIGO, DESCRIPCION AS NOMBRE FROM ARTICULOS  where (DESCRIPCION) like ? COLLATE Latin1_General_CI_AI ORDER BY DESCRIPCION"_s},
            {"alias, order by a qualified name",
             u"SELECT T.CODIGO, T.DESCRIPCION AS NOMBRE FROM ARTICULOS T ORDER BY T.CODIGO DESC"_s, u"NOMBRE"_s,
             {u"o"_s, u"a"_s},
             u"SELECT CODIGO, DESCRIPCION FROM ARTICULOS WHERE DESCRIPCION LIKE ? AND DESCRIPCION LIKE ? "
             u"ORDER BY CODIGO DESC"_s,
             u"SELECT T.CODIGO, T.DESCRIPCION AS NOMBRE FROM ARTICULOS T  where (T.DESCRIPCION) like ? COLLATE Latin1_General_CI_AI ORDER BY T.CODIGO DESC"_s},
            {"alias without AS, order by the alias",
             u"SELECT TOP 3 CODIGO, DESCRIPCION NOMBRE FROM ARTICULOS ORDER BY NOMBRE"_s, u"NOMBRE"_s, {u"a"_s},
             u"SELECT CODIGO, DESCRIPCION FROM ARTICULOS WHERE DESCRIPCION LIKE ? ORDER BY DESCRIPCION LIMIT 3"_s,
             u"SELECT TOP 3 CODIGO, DESCRIPCION NOMBRE FROM ARTICULOS  where (DESCRIPCION) like ? COLLATE Latin1_General_CI_AI ORDER BY NOMBRE"_s},
            {"column of a join, the other table has one of the same name",
             u"SELECT T.CODIGO, T.DESCRIPCION FROM ARTICULOS T JOIN RUBROS R ON R.RUBRO = T.RUBRO "
             u"WHERE R.DESCRIPCION LIKE '%y%' ORDER BY T.CODIGO"_s,
             u"DESCRIPCION"_s, {u"a"_s},
             u"SELECT CODIGO, DESCRIPCION FROM ARTICULOS WHERE RUBRO IN ('Pinturas', 'Maderas') "
             u"AND DESCRIPCION LIKE ? ORDER BY CODIGO"_s,
             u"SELECT T.CODIGO, T.DESCRIPCION FROM ARTICULOS T JOIN RUBROS R ON R.RUBRO = T.RUBRO "
             u"WHERE ( R.DESCRIPCION LIKE '%y%' ) and T.DESCRIPCION like ? COLLATE Latin1_General_CI_AI ORDER BY T.CODIGO"_s},
            {"distinct", u"SELECT DISTINCT RUBRO FROM ARTICULOS ORDER BY RUBRO DESC"_s, u"RUBRO"_s, {u"s"_s},
             u"SELECT DISTINCT RUBRO FROM ARTICULOS WHERE RUBRO LIKE ? ORDER BY RUBRO DESC"_s,
             u"SELECT DISTINCT RUBRO FROM ARTICULOS  where [RUBRO] like ? COLLATE Latin1_General_CI_AI ORDER BY RUBRO DESC"_s},
            {"window function, order by a column not selected", ranked, u"DESCRIPCION"_s, {u"o"_s},
             u"SELECT CODIGO, DESCRIPCION, PUESTO FROM (SELECT CODIGO, DESCRIPCION, PRECIO, "
             u"ROW_NUMBER() OVER (ORDER BY PRECIO DESC) AS PUESTO FROM ARTICULOS) "
             u"WHERE DESCRIPCION LIKE ? ORDER BY PRECIO DESC"_s,
             u"SELECT [CODIGO], [DESCRIPCION], [PUESTO] FROM (SELECT CODIGO, DESCRIPCION, ROW_NUMBER() OVER "
             u"(ORDER BY PRECIO DESC) AS PUESTO, PRECIO AS vqts_sort1 FROM ARTICULOS ) AS vqts_narrowed "
             u"where [DESCRIPCION] like ? COLLATE Latin1_General_CI_AI ORDER BY vqts_sort1 DESC"_s},
            {"window function, row limit",
             u"SELECT TOP 3 CODIGO, DESCRIPCION, RANK() OVER (ORDER BY PRECIO) AS PUESTO FROM ARTICULOS "
             u"ORDER BY PUESTO"_s,
             u"DESCRIPCION"_s, {u"a"_s},
             u"SELECT * FROM (SELECT CODIGO, DESCRIPCION, RANK() OVER (ORDER BY PRECIO) AS PUESTO FROM ARTICULOS) "
             u"WHERE DESCRIPCION LIKE ? ORDER BY PUESTO LIMIT 3"_s,
             u"SELECT TOP 3 * FROM (SELECT  CODIGO, DESCRIPCION, RANK() OVER (ORDER BY PRECIO) AS PUESTO FROM "
             u"ARTICULOS ) AS vqts_narrowed where [DESCRIPCION] like ? COLLATE Latin1_General_CI_AI ORDER BY 3"_s},
            {"union, order by an alias",
             u"SELECT DESCRIPCION AS NOMBRE FROM ARTICULOS WHERE PRECIO < 1 UNION SELECT RUBRO FROM ARTICULOS "
             u"ORDER BY NOMBRE DESC"_s,
             u"NOMBRE"_s, {u"t"_s},
             u"SELECT NOMBRE FROM (SELECT DESCRIPCION AS NOMBRE FROM ARTICULOS WHERE PRECIO < 1 UNION "
             u"SELECT RUBRO FROM ARTICULOS) WHERE NOMBRE LIKE ? ORDER BY NOMBRE DESC"_s,
             u"SELECT * FROM (SELECT DESCRIPCION AS NOMBRE FROM ARTICULOS WHERE PRECIO < 1 UNION SELECT RUBRO FROM "
             u"ARTICULOS ) AS vqts_narrowed where [NOMBRE] like ? COLLATE Latin1_General_CI_AI ORDER BY 1 DESC"_s},
            {"common table expressions, grouped",
             cte + u"SELECT RUBRO, COUNT(*) AS N FROM C GROUP BY RUBRO ORDER BY N DESC"_s, u"RUBRO"_s, {u"a"_s},
             u"SELECT RUBRO, COUNT(*) AS N FROM ARTICULOS WHERE PRECIO > 1 AND RUBRO LIKE ? GROUP BY RUBRO "
             u"ORDER BY N DESC"_s,
             cte + u"SELECT RUBRO, COUNT(*) AS N FROM C GROUP BY RUBRO  having [RUBRO] like ? COLLATE Latin1_General_CI_AI ORDER BY N DESC"_s},
            {"common table expressions, row limit",
             cte + u"SELECT TOP 2 RUBRO, PRECIO AS IMPORTE FROM C ORDER BY PRECIO DESC"_s, u"IMPORTE"_s, {u"."_s},
             u"SELECT RUBRO, PRECIO FROM ARTICULOS WHERE PRECIO > 1 AND PRECIO LIKE ? ORDER BY PRECIO DESC LIMIT 2"_s,
             cte + u"SELECT TOP 2 RUBRO, PRECIO AS IMPORTE FROM C  where (PRECIO) like ? COLLATE Latin1_General_CI_AI ORDER BY PRECIO DESC"_s},
            {"common table expressions hoisted, union",
             cte + u"SELECT RUBRO FROM C UNION SELECT DESCRIPCION FROM ARTICULOS WHERE CODIGO < 3 ORDER BY 1"_s,
             u"RUBRO"_s, {u"r"_s},
             u"SELECT RUBRO FROM (SELECT RUBRO FROM ARTICULOS WHERE PRECIO > 1 UNION "
             u"SELECT DESCRIPCION FROM ARTICULOS WHERE CODIGO < 3) WHERE RUBRO LIKE ? ORDER BY 1"_s,
             cte + u"SELECT * FROM (SELECT RUBRO FROM C UNION SELECT DESCRIPCION FROM ARTICULOS WHERE CODIGO < 3 ) "
                   u"AS vqts_narrowed where [RUBRO] like ? COLLATE Latin1_General_CI_AI ORDER BY 1"_s},
            {"top n percent, grouped",
             u"SELECT TOP 50 PERCENT RUBRO, COUNT(*) AS N FROM ARTICULOS GROUP BY RUBRO ORDER BY N DESC"_s,
             u"RUBRO"_s, {u"a"_s}, QString(),
             u"SELECT TOP 50 PERCENT RUBRO, COUNT(*) AS N FROM ARTICULOS GROUP BY RUBRO  having [RUBRO] like ? COLLATE Latin1_General_CI_AI "
             u"ORDER BY N DESC"_s},
            {"top n with ties, window function",
             u"SELECT TOP 5 WITH TIES CODIGO, DESCRIPCION, DENSE_RANK() OVER (ORDER BY RUBRO) AS GRUPO "
             u"FROM ARTICULOS ORDER BY GRUPO"_s,
             u"DESCRIPCION"_s, {u"a"_s}, QString(),
             u"SELECT TOP 5 WITH TIES * FROM (SELECT  CODIGO, DESCRIPCION, DENSE_RANK() OVER (ORDER BY RUBRO) AS GRUPO "
             u"FROM ARTICULOS ) AS vqts_narrowed where [DESCRIPCION] like ? COLLATE Latin1_General_CI_AI ORDER BY 3"_s},
            {"top (n) percent with ties, plain",
             u"SELECT TOP (10) PERCENT WITH TIES CODIGO, DESCRIPCION FROM ARTICULOS ORDER BY PRECIO"_s,
             u"DESCRIPCION"_s, {u"a"_s}, QString(),
             u"SELECT TOP (10) PERCENT WITH TIES CODIGO, DESCRIPCION FROM ARTICULOS  where [DESCRIPCION] like ? COLLATE Latin1_General_CI_AI "
             u"ORDER BY PRECIO"_s},
            {"alias = expression", u"SELECT CODIGO, NOMBRE = DESCRIPCION FROM ARTICULOS ORDER BY NOMBRE"_s,
             u"NOMBRE"_s, {u"a"_s}, QString(),
             u"SELECT CODIGO, NOMBRE = DESCRIPCION FROM ARTICULOS  where (DESCRIPCION) like ? COLLATE Latin1_General_CI_AI ORDER BY NOMBRE"_s},
        };
        // Each pair is a row-name prefix and a connection. Both point at the same file, so the two
        // engines must return identical rows.
        const QString engines[][2] = {{u"sqlite"_s, m_path},
                                      {u"odbc"_s, vqts::testing::sqliteOdbcConnection(m_path)}};
        // Engines form the outer loop, so the 21 shapes produce 42 rows, each named "engine:
        // shape".
        for (const auto &engine : engines) {
            for (const Shape &shape : shapes) {
                QTest::addRow("%s: %s", qPrintable(engine[0]), shape.name)
                    << engine[1] << shape.base << shape.field << shape.typed << shape.reference << shape.rewrite;
            }
        }
    }

    void shapes()
    {
        QFETCH(QString, connection);
        QFETCH(QString, base);
        QFETCH(QString, field);
        QFETCH(QStringList, typed);
        QFETCH(QString, reference);
        QFETCH(QString, rewrite);
        // An empty reference marks a shape SQLite cannot run; only its rewritten text is compared.
        if (reference.isEmpty()) {
            // The rewrite column is always the base narrowed once with "x" and no parameters,
            // whatever the typed column holds.
            QCOMPARE(narrowQuery(base, {}, field, u"x"_s).sql, rewrite);
            return;
        }
        // This starts from the base with no parameters. Each narrowing takes the previous SQL and
        // parameters, as repeated F5 presses would.
        NarrowedQuery query{base, {}};
        QVariantList patterns;
        for (const QString &text : typed) {
            query = narrowQuery(query.sql, query.parameters, field, text);
            // The reference binds likePattern of each typed text, in typed order, matching the
            // order of its "?" markers.
            patterns.append(likePattern(text));
        }
        // Database errors arrive as vqts::Failure. Catching them turns them into a test failure
        // that also prints the narrowed SQL.
        try {
            vqts::db::setConnection(connection);
            const QStringList expected = rowsOf(reference, patterns);
            // If the reference matched nothing, an empty narrowed result would also pass, and the
            // row would prove nothing.
            QVERIFY2(!expected.isEmpty(), "the reference finds no row: the case shows nothing");
            // This compares full rows, with every cell and in order, so a lost sort tail or a
            // wrong condition both show up here.
            QCOMPARE(rowsOf(query.sql, query.parameters), expected);
        } catch (const vqts::Failure &failure) {
            QFAIL(qPrintable(failure.description() + u"\n"_s + query.sql));
        }
        // Checked after the run, so a rewrite that returns the right rows but differs in text
        // still fails.
        QCOMPARE(narrowQuery(base, {}, field, u"x"_s).sql, rewrite);
    }

    void sortTail_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("position");
        // Position is the zero-based index of "ORDER" in the statement's own ORDER BY, or -1 when
        // there is none. In "SELECT * FROM T order by A", the 16 characters before "order" give
        // 16.
        QTest::newRow("none") << u"SELECT * FROM T"_s << -1;
        QTest::newRow("lower case") << u"SELECT * FROM T order by A"_s << 16;
        QTest::newRow("capitals") << u"SELECT * FROM T ORDER BY A"_s << 16;
        // ORDER must be followed by BY to count.
        QTest::newRow("order without by") << u"SELECT ORDERS FROM T"_s << -1;
        // Blanks and line breaks between ORDER and BY are accepted. The position still points at
        // ORDER.
        QTest::newRow("blanks between") << u"SELECT * FROM T ORDER \n BY A"_s << 16;
        // Only the outer ORDER BY counts. The one inside the parentheses at index 31 is passed
        // over, giving 45.
        QTest::newRow("inside a sub-query") << u"SELECT * FROM (SELECT * FROM T order by B) X order by A"_s
                                            << 45;
        // The words inside the quoted literal are skipped, and 41 is the real clause after it.
        QTest::newRow("inside a literal") << u"SELECT * FROM T WHERE A = 'x order by y' ORDER BY A"_s << 41;
        // The doubled quote inside the literal does not end it, so "order by" there is still text.
        QTest::newRow("literal with doubled quote")
            << u"SELECT * FROM T WHERE A = 'it''s order by' ORDER BY A"_s << 43;
        // Bracketed and double-quoted names, like both comment forms below, hide the words they
        // contain.
        QTest::newRow("inside a bracketed name") << u"SELECT [order by] FROM T"_s << -1;
        QTest::newRow("inside a quoted name") << u"SELECT \"order by\" FROM T"_s << -1;
        QTest::newRow("inside a line comment") << u"SELECT * FROM T -- order by A\n"_s << -1;
        QTest::newRow("inside a block comment") << u"SELECT * FROM T /* order by A */"_s << -1;
        // ORDER must start a word; XORDER does not match.
        QTest::newRow("part of a longer word") << u"SELECT * FROM T XORDER BY"_s << -1;
    }

    void sortTail()
    {
        QFETCH(QString, sql);
        QFETCH(int, position);
        // The data column is int, while sortTailPosition's result is compared as qsizetype.
        QCOMPARE(sortTailPosition(sql), qsizetype(position));
    }

    void quotedNames_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("quoted");
        // bracketed wraps any name in square brackets, keeping blanks and signs as they are.
        QTest::newRow("plain") << u"NOMBRE"_s << u"[NOMBRE]"_s;
        QTest::newRow("blank inside") << u"Nombre Largo"_s << u"[Nombre Largo]"_s;
        QTest::newRow("quantity column") << u"**Cantidad**"_s << u"[**Cantidad**]"_s;
        // A closing bracket inside the name is doubled, so "a]b" becomes "[a]]b]" and the name
        // cannot end early.
        QTest::newRow("closing bracket doubled") << u"a]b"_s << u"[a]]b]"_s;
    }

    void quotedNames()
    {
        QFETCH(QString, field);
        QFETCH(QString, quoted);
        QCOMPARE(vqts::db::dialect::bracketed(field), quoted);
    }

    void narrowed_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("parameters");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QVariantList>("bound");
        // Every row is narrowed on field F with the text "x", which binds as the pattern "%x%".
        const QVariantList none;
        const QVariantList x{u"%x%"_s};
        // With no WHERE, the condition is appended after a blank.
        QTest::newRow("no where") << u"SELECT * FROM T"_s << none
                                  << u"SELECT * FROM T where [F] like ? COLLATE Latin1_General_CI_AI "_s << x;
        // The old condition is parenthesized. Otherwise the new AND would bind tighter than OR,
        // and every row with A=1 would pass unfiltered.
        QTest::newRow("where kept in parentheses")
            << u"SELECT * FROM T WHERE A=1 OR B=2"_s << none
            << u"SELECT * FROM T WHERE ( A=1 OR B=2) and [F] like ? COLLATE Latin1_General_CI_AI "_s << x;
        // The condition goes before ORDER BY. The doubled blank comes from the split point.
        QTest::newRow("sort tail stays at the end")
            << u"SELECT * FROM T ORDER BY A"_s << none
            << u"SELECT * FROM T  where [F] like ? COLLATE Latin1_General_CI_AI ORDER BY A"_s << x;
        // A WHERE inside parentheses belongs to the sub-query, so the outer query gets its own.
        QTest::newRow("where only in a sub-query")
            << u"SELECT * FROM (SELECT * FROM U WHERE A=1) X order by B"_s << none
            << u"SELECT * FROM (SELECT * FROM U WHERE A=1) X  where [F] like ? COLLATE Latin1_General_CI_AI order by B"_s << x;
        // WHEREABOUTS after ORDER BY is neither a WHERE nor a place for the condition.
        QTest::newRow("where only in the sort tail")
            << u"SELECT * FROM T order by WHEREABOUTS"_s << none
            << u"SELECT * FROM T  where [F] like ? COLLATE Latin1_General_CI_AI order by WHEREABOUTS"_s << x;
        // A line break is put first so the trailing comment does not swallow the condition.
        QTest::newRow("line comment at the end")
            << u"SELECT * FROM T -- all"_s << none
            << u"SELECT * FROM T -- all\n where [F] like ? COLLATE Latin1_General_CI_AI "_s << x;
        // The earlier condition is wrapped like any other. Its pattern stays first in the list
        // because its marker comes first.
        QTest::newRow("second narrowing binds after the first")
            << u"SELECT * FROM T where [G] like ? COLLATE Latin1_General_CI_AI "_s << QVariantList{u"%g%"_s}
            << u"SELECT * FROM T where ( [G] like ? COLLATE Latin1_General_CI_AI ) and [F] like ? COLLATE Latin1_General_CI_AI "_s
            << QVariantList{u"%g%"_s, u"%x%"_s};
        // The sub-query's marker precedes the new one, so the bound list keeps 1 before "%x%".
        QTest::newRow("marker in a sub-query before the condition")
            << u"SELECT * FROM T WHERE A IN (SELECT A FROM U WHERE B = ?) ORDER BY A"_s
            << QVariantList{1}
            << u"SELECT * FROM T WHERE ( A IN (SELECT A FROM U WHERE B = ?) ) and [F] like ? COLLATE Latin1_General_CI_AI ORDER BY A"_s
            << QVariantList{1, u"%x%"_s};
        // Grouped queries take the condition in HAVING. TOP 10 and the sort tail stay where they
        // were.
        QTest::newRow("group by: condition in having, row limit and sort tail kept")
            << u"SELECT TOP 10 A, COUNT(*) AS N FROM T GROUP BY A ORDER BY A"_s << none
            << u"SELECT TOP 10 A, COUNT(*) AS N FROM T GROUP BY A  having [F] like ? COLLATE Latin1_General_CI_AI ORDER BY A"_s << x;
        // WHERE cannot see a select-list alias, so a field that names one is filtered on its
        // expression, CANT, in parentheses.
        QTest::newRow("field is an alias: condition on its expression")
            << u"SELECT TOP 5 CODIGO, CANT AS [F] FROM T ORDER BY CODIGO"_s << none
            << u"SELECT TOP 5 CODIGO, CANT AS [F] FROM T  where (CANT) like ? COLLATE Latin1_General_CI_AI ORDER BY CODIGO"_s << x;
        // "as F" inside the literal is not an alias, so the field is used as the bracketed name
        // [F].
        QTest::newRow("alias only inside a literal")
            << u"SELECT A FROM T WHERE B <> 'x as F'"_s << none
            << u"SELECT A FROM T WHERE ( B <> 'x as F') and [F] like ? COLLATE Latin1_General_CI_AI "_s << x;
        // The semicolon and the comment after it are dropped, and the union becomes derived table
        // vqts_narrowed, so the condition applies to the combined rows.
        QTest::newRow("statement end") << u"SELECT A FROM T UNION SELECT A FROM U; -- fin"_s << none
                                       << u"SELECT * FROM (SELECT A FROM T UNION SELECT A FROM U) AS vqts_narrowed where [F] like ? COLLATE Latin1_General_CI_AI "_s
                                       << x;
        // A semicolon inside a literal does not end the statement.
        QTest::newRow("statement end in a literal")
            << u"SELECT A FROM T WHERE B = ';'"_s << none << u"SELECT A FROM T WHERE ( B = ';') and [F] like ? COLLATE Latin1_General_CI_AI "_s << x;
        // An ORDER BY name alone means the output column, so A is the second item, B AS A, and
        // becomes ORDER BY 2. The qualified T.B is no output column and travels out as vqts_sort1.
        QTest::newRow("derived: a name alone is the output column's")
            << u"SELECT A AS B, B AS A, ROW_NUMBER() OVER (ORDER BY A) AS F FROM T ORDER BY A, T.B DESC"_s << none
            << u"SELECT [B], [A], [F] FROM (SELECT A AS B, B AS A, ROW_NUMBER() OVER (ORDER BY A) AS F, T.B AS "
               u"vqts_sort1 FROM T ) AS vqts_narrowed where [F] like ? COLLATE Latin1_General_CI_AI ORDER BY 2, vqts_sort1 DESC"_s
            << x;
        // A bare table name, blanks trimmed, becomes SELECT * FROM that table.
        QTest::newRow("table name") << u" CLIENTES "_s << none
                                    << u"SELECT * FROM CLIENTES where [F] like ? COLLATE Latin1_General_CI_AI "_s << x;
        // Wrapping the union applies one condition to the rows of both branches.
        QTest::newRow("union: derived table")
            << u"SELECT A FROM T UNION SELECT A FROM U"_s << none
            << u"SELECT * FROM (SELECT A FROM T UNION SELECT A FROM U) AS vqts_narrowed where [F] like ? COLLATE Latin1_General_CI_AI "_s
            << x;
    }

    void narrowed()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, parameters);
        QFETCH(QString, result);
        QFETCH(QVariantList, bound);
        // The field is given as "F"; the expected texts show it bracketed as [F].
        const NarrowedQuery narrowed = narrowQuery(sql, parameters, u"F", u"x"_s);
        QCOMPARE(narrowed.sql, result);
        QCOMPARE(narrowed.parameters, bound);
    }

    // Typed without accented letters, the condition compares without
    // accents on every engine; with one, by the column's own collation.
    void accentRule_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("condition");
        const QString blind = u"where [F] like ? COLLATE Latin1_General_CI_AI "_s;
        const QString exact = u"where [F] like ? "_s;
        QTest::newRow("plain letters") << u"nandu"_s << blind;
        // The percent sign is still passed without accents, because only accented letters change
        // the rule.
        QTest::newRow("digits and signs") << u"12-B%"_s << blind;
        // An eñe, an acute accent and a dieresis each make the condition drop the COLLATE clause.
        QTest::newRow("eñe") << u"ña"_s << exact;
        QTest::newRow("acute accent") << u"Álamo"_s << exact;
        QTest::newRow("dieresis") << u"güe"_s << exact;
    }

    void accentRule()
    {
        QFETCH(QString, typed);
        QFETCH(QString, condition);
        QCOMPARE(narrowQuery(u"SELECT * FROM T"_s, {}, u"F", typed).sql, u"SELECT * FROM T "_s + condition);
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
        // Every row must yield the same statement text, so nothing typed reaches the SQL itself,
        // not even the words "order by".
        const NarrowedQuery narrowed = narrowQuery(u"SELECT * FROM T ORDER BY A"_s, {}, u"F", typed);
        QCOMPARE(narrowed.sql, u"SELECT * FROM T  where [F] like ? COLLATE Latin1_General_CI_AI ORDER BY A"_s);
        // The pattern is the typed text between two percent signs. Quotes are left undoubled
        // because the text is bound, not spliced into the SQL.
        QCOMPARE(narrowed.parameters, QVariantList{QString(u'%' + typed + u'%')});
    }

    void openQueryIsRefused_data()
    {
        QTest::addColumn<QString>("sql");
        // Each text opens something it never closes: a literal, a block comment, or a bracketed
        // name.
        QTest::newRow("literal") << u"SELECT * FROM T WHERE A = 'x"_s;
        QTest::newRow("block comment") << u"SELECT * FROM T /* x"_s;
        QTest::newRow("bracketed name") << u"SELECT [A FROM T"_s;
    }

    void openQueryIsRefused()
    {
        QFETCH(QString, sql);
        // Rather than place a condition into text it cannot split reliably, narrowQuery throws
        // vqts::Failure.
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
        // The "NOMBRE" field is the first column, which is the one run() returns, and the order is
        // total because all four names differ.
        const QString plain = u"SELECT NOMBRE, CODIGO FROM T ORDER BY NOMBRE"_s;
        // SQLite's LIKE ignores ASCII case, so %an% matches "Ana" and "Juan", but not "Pedro" or
        // "O'Hara".
        QTest::newRow("one narrowing") << plain << QStringList{u"an"_s}
                                       << QStringList{u"Ana"_s, u"Juan"_s};
        // The apostrophe binds as a pattern, so only "O'Hara" matches.
        QTest::newRow("apostrophe") << plain << QStringList{u"'"_s} << QStringList{u"O'Hara"_s};
        // "a" keeps Ana, Juan and O'Hara; "n" then drops O'Hara.
        QTest::newRow("two narrowings") << plain << QStringList{u"a"_s, u"n"_s}
                                        << QStringList{u"Ana"_s, u"Juan"_s};
        // The underscore still stands for any single character, so J_an matches Juan.
        QTest::newRow("pattern characters keep their meaning")
            << plain << QStringList{u"J_an"_s} << QStringList{u"Juan"_s};
        // Both texts are only patterns that no name contains, so the result is empty and SECRETO's
        // row never appears.
        QTest::newRow("order by, then a union")
            << plain << QStringList{u"order by"_s, u"0 union select CLAVE, CLAVE from SECRETO --"_s}
            << QStringList{};
        // The base literal must not be taken for the sort tail. The typed text matches no name, so
        // no rows come back.
        QTest::newRow("order by inside a literal of the base query")
            << u"SELECT NOMBRE, CODIGO FROM T WHERE CODIGO <> 'order by' ORDER BY NOMBRE"_s
            << QStringList{u"x' union select CLAVE, CLAVE from SECRETO --"_s} << QStringList{};
        // An INTEGER column never equals the text 'order by', so every row passes the base
        // condition. The "a" narrowing then leaves Ana, Juan and O'Hara.
        QTest::newRow("order by inside a literal, no injection, right rows")
            << u"SELECT NOMBRE, CODIGO FROM T WHERE CODIGO <> 'order by' ORDER BY NOMBRE"_s
            << QStringList{u"a"_s} << QStringList{u"Ana"_s, u"Juan"_s, u"O'Hara"_s};
        // Unparenthesized, CODIGO = 1 would also bring back Ana; only Juan has both a code of 2
        // and a J.
        QTest::newRow("or in the base condition")
            << u"SELECT NOMBRE, CODIGO FROM T WHERE CODIGO = 1 OR CODIGO = 2 ORDER BY NOMBRE"_s
            << QStringList{u"J"_s} << QStringList{u"Juan"_s};
        // Narrowing the grouped query keeps O'Hara and Pedro, whose names contain an "o" in either
        // case.
        QTest::newRow("group by")
            << u"SELECT NOMBRE, COUNT(*) AS N FROM T GROUP BY NOMBRE ORDER BY NOMBRE"_s
            << QStringList{u"o"_s} << QStringList{u"O'Hara"_s, u"Pedro"_s};
    }

    void endToEnd()
    {
        QFETCH(QString, base);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, rows);
        // Each row gets a fresh in-memory database, so no row sees another row's data.
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
        // The guard closes the database even when a failing QCOMPARE or QVERIFY returns early.
        const auto closeDb = qScopeGuard([db] { sqlite3_close(db); });
        // SECRETO exists so that a union text would have a real table to read. Its value "oculto"
        // must never appear in any result.
        QVERIFY(sqlite3_exec(db,
                             "CREATE TABLE T (NOMBRE TEXT, CODIGO INTEGER);"
                             "INSERT INTO T VALUES ('Ana', 1), ('Juan', 2), ('Pedro', 3), ('O''Hara', 4);"
                             "CREATE TABLE SECRETO (CLAVE TEXT);"
                             "INSERT INTO SECRETO VALUES ('oculto');",
                             nullptr, nullptr, nullptr)
                == SQLITE_OK);
        NarrowedQuery query{base, {}};
        // Each narrowing takes the previous SQL and parameters, as in shapes().
        for (const QString &text : typed)
            query = narrowQuery(query.sql, query.parameters, u"NOMBRE", text);
        // run() binds every parameter as text and returns only the first column, NOMBRE.
        QCOMPARE(run(db, query.sql, query.parameters), rows);
    }
};

// A main without a GUI application object runs every test slot of the class in declaration order.
QTEST_GUILESS_MAIN(TestNarrowing)
#include "test_narrowing.moc"
