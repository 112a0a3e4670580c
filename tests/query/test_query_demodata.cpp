// The demo database and masks file that the build writes into <build>/demo.
#include "lookup/query/cfg.h"
#include "lookup/query/composition.h"
#include "support/db/database.h"
#include "tests/common/scriptedprompts.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using vqts::testing::ScriptedPrompts;

namespace {

// Appends the name to the demo directory under the path in VQTS_BINARY_DIR. If the variable is
// unset, the result starts at "/demo/" at the filesystem root.
QString demoFile(const QString &name)
{
    return qEnvironmentVariable("VQTS_BINARY_DIR") + u"/demo/"_s + name;
}

// Every value of the first column of `sql`.
QStringList column(const QString &sql)
{
    // Reads the first field of each row as text and closes the record set before returning. A
    // query with no rows gives an empty list, so the callers' value(0).toInt() then yields 0 and
    // their checks fail.
    QStringList out;
    vqts::db::RecordSetPtr records = vqts::db::openQuery(sql);
    for (; !records->eof(); records->moveNext())
        out.append(records->text(0));
    vqts::db::closeRecordSet(records);
    return out;
}

} // namespace

class TestDemoData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One connection serves every test function in this class and is released in cleanupTestCase.
    // Each test relies on it already being open.
    void initTestCase() { vqts::db::setConnection(demoFile(u"vqts-demo.sqlite"_s)); }
    void cleanupTestCase() { vqts::db::closeConnection(); }

    void configuration()
    {
        // The test requires that reading these configuration keys records no call on the scripted
        // prompts, as checked at the end.
        ScriptedPrompts prompts;
        QCOMPARE(vqts::Cfg(u"TopConsArt"_s), u"300"_s);
        QCOMPARE(vqts::Cfg(u"MostrarStockenConsultas"_s), u"SI"_s);
        for (const QString &key : {u"Stk_Nivel1"_s, u"Stk_Nivel2"_s, u"Stk_Nivel3"_s, u"Stk_Nivel4"_s}) {
            bool number = false;
            // Each stock colour must parse as an unsigned number that fits in 24 bits. For
            // example, "16777215" passes and "16777216" fails.
            const uint colour = vqts::Cfg(key).toUInt(&number);
            QVERIFY2(number && colour <= 0xFFFFFF, qPrintable(key));
        }
        QCOMPARE(prompts.calls.size(), 0);
    }

    void tables_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("flag");
        QTest::newRow("customers") << u"VT_CLIENTES"_s << u"Dada_De_Baja"_s;
        QTest::newRow("suppliers") << u"VT_PROVEEDORES"_s << u"Dada_De_Baja"_s;
        QTest::newRow("articles") << u"V_MA_ARTICULOS"_s << u"SUSPENDIDO"_s;
    }

    // A few hundred rows, some of them struck off, with Spanish accents.
    void tables()
    {
        QFETCH(QString, table);
        QFETCH(QString, flag);
        const QString from = u" FROM "_s + table;
        // The table needs at least 100 rows, with some marked 1 and some marked 0 in the flag
        // column.
        QVERIFY(column(u"SELECT COUNT(*)"_s + from).value(0).toInt() >= 100);
        QVERIFY(column(u"SELECT COUNT(*)"_s + from + u" WHERE "_s + flag + u" = 1"_s).value(0).toInt() > 0);
        QVERIFY(column(u"SELECT COUNT(*)"_s + from + u" WHERE "_s + flag + u" = 0"_s).value(0).toInt() > 0);
        // Articles keep their names in DESCRIPCION, and the other two tables keep them in NOMBRE.
        const QString names = column(u"SELECT "_s + (table == u"V_MA_ARTICULOS" ? u"DESCRIPCION"_s : u"NOMBRE"_s)
                                     + from).join(u'\n');
        int accents = 0;
        // Counts how many of the twelve accented letters appear at least once in all names joined
        // together. At least four distinct ones are required.
        for (const QChar accented : u"áéíóúñÁÉÍÓÚÑ")
            accents += names.contains(accented) ? 1 : 0;
        QVERIFY(accents >= 4);
    }

    // Every stock colour shows up among the articles.
    void stockLevels()
    {
        // Worked cases: PUNTOPEDIDO 0 and Stock 5 gives 1. PUNTOPEDIDO 10 gives 2 with Stock 15
        // and 3 with Stock 5. Stock equal to PUNTOPEDIDO, or PUNTOPEDIDO 0 with no stock, falls to
        // 4. DISTINCT with ORDER BY makes the list exactly 1 to 4 only when all four occur.
        const QStringList levels = column(uR"(
            SELECT DISTINCT CASE
                WHEN PUNTOPEDIDO = 0 AND Stock > 0 THEN 1
                WHEN PUNTOPEDIDO > 0 AND Stock > PUNTOPEDIDO THEN 2
                WHEN PUNTOPEDIDO > 0 AND Stock < PUNTOPEDIDO THEN 3
                ELSE 4 END AS NIVEL
            FROM V_MA_ARTICULOS ORDER BY NIVEL)"_s);
        QCOMPARE(levels, (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    }

    // Each demo lookup, with the demo masks and without them, composes a
    // query that runs and respects the row limit.
    void lookups_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("useMasks");
        QTest::addColumn<QString>("firstColumn");

        QTest::newRow("customers, mask") << u"VT_CLIENTES"_s << true << u"CODIGO"_s;
        QTest::newRow("customers, columns") << u"VT_CLIENTES"_s << false << u"Dada_De_Baja"_s;
        QTest::newRow("suppliers, mask") << u"VT_PROVEEDORES"_s << true << u"NOMBRE"_s;
        QTest::newRow("articles, mask") << u"V_MA_ARTICULOS"_s << true << u"DESCRIPCION"_s;
        QTest::newRow("articles, columns") << u"V_MA_ARTICULOS"_s << false << u"SUSPENDIDO"_s;
        QTest::newRow("articles with quantities, mask") << u"V_MA_ARTICULOS_PEDIDO"_s << true << u"DESCRIPCION"_s;
        QTest::newRow("articles in stock, mask") << u"MA_ARTICULOS"_s << true << u"PRECIO_VENTA"_s;
    }

    void lookups()
    {
        QFETCH(QString, table);
        QFETCH(bool, useMasks);
        QFETCH(QString, firstColumn);
        ScriptedPrompts prompts;

        // composeQuery fills searchColumn and buffer as outputs, and the test requires
        // searchColumn to end up non-empty.
        QString searchColumn;
        vqts::MascaraConsulta buffer;
        const QString query =
            vqts::composeQuery(table, searchColumn, useMasks, demoFile(u"MASCARAS.DAT"_s), buffer);
        QVERIFY2(query.startsWith(u"SELECT TOP 300 "_s), qPrintable(query));
        QVERIFY(!searchColumn.isEmpty());

        vqts::db::RecordSetPtr records = vqts::db::openQuery(query);
        // With masks, the first column comes from the mask in MASCARAS.DAT. Without them, it is
        // the first column the table yields.
        QCOMPARE(records->fieldName(0), firstColumn);
        int rows = 0;
        for (; !records->eof(); records->moveNext())
            ++rows;
        vqts::db::closeRecordSet(records);
        // More than 50 rows proves the query really returns data, and at most 300 matches the TOP
        // clause checked above.
        QVERIFY(rows > 50 && rows <= 300);
        QCOMPARE(prompts.calls.size(), 0);
    }

    void quantityColumn()
    {
        QString searchColumn;
        vqts::MascaraConsulta buffer;
        vqts::db::RecordSetPtr records = vqts::db::openQuery(vqts::composeQuery(
            u"V_MA_ARTICULOS_PEDIDO"_s, searchColumn, true, demoFile(u"MASCARAS.DAT"_s), buffer));
        // The quantity column is the last one, and no moveNext has run, so the text read is from
        // the first row.
        QCOMPARE(records->fieldName(records->fieldCount() - 1), u"**Cantidad**"_s);
        QCOMPARE(records->text(records->fieldCount() - 1), u"0.00"_s);
        vqts::db::closeRecordSet(records);
    }
};

QTEST_GUILESS_MAIN(TestDemoData)
#include "test_query_demodata.moc"
