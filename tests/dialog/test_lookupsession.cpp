// The lookup without its window: loading, stopping a long load, narrowing and
// the results, on a small SQLite database. This test links no Qt Widgets.
#include "lookup/engine/lookupsession.h"
#include "support/steps.h"
#include "tests/common/scriptedprompts.h"
#include "tests/dialog/fixture.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using vqts::LookupSession;
using vqts::testing::ScriptedPrompts;

namespace {

QStringList clientes(int rows)
{
    QStringList statements{u"CREATE TABLE CLIENTES (CODIGO INTEGER, NOMBRE VARCHAR(30))"_s};
    for (int i = 1; i <= rows; ++i)
        statements.append(u"INSERT INTO CLIENTES VALUES (%1, 'Cliente %1')"_s.arg(i));
    return statements;
}

// A whole load as the window runs it; false when a step was left.
bool load(LookupSession &session, const std::function<bool(int)> &progress = {})
{
    auto steps = vqts::Steps::reportAndAsk(u"FORM_LOAD"_s);
    session.open(steps);
    steps([&] { session.buildColumns(); });
    steps([&] { session.readRows(progress); });
    session.applyListSort();
    session.close();
    return !steps.left();
}

} // namespace

class TestLookupSession : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loadsRowsAndColumns()
    {
        FixtureDatabase db(clientes(3));
        ScriptedPrompts prompts;
        LookupSession session;
        session.setQuery(u"SELECT NOMBRE, CODIGO FROM CLIENTES ORDER BY CODIGO DESC"_s);
        QVERIFY(load(session));
        QCOMPARE(session.rows().rows(), 3);
        QCOMPARE(session.rows().text(0, 0), u"Cliente 3"_s);
        QCOMPARE(session.columns().size(), 2);
        QCOMPARE(session.columns().at(0).name, u"NOMBRE"_s);
        QCOMPARE(session.columns().at(0).letters, 30);
        // The number column is as wide as its widest value, the text column
        // keeps its size.
        QCOMPARE(session.columnLettersForValues(), (QList<int>{30, 4}));
        QVERIFY(session.values() && session.values()->isEmpty());
        QCOMPARE(session.baseQuery(), session.query());
        QVERIFY(!session.openFailure());
        QVERIFY(prompts.calls.isEmpty());
    }

    void stoppedLoadKeepsTheRowsRead()
    {
        FixtureDatabase db(clientes(1000));
        ScriptedPrompts prompts;
        LookupSession session;
        session.setQuery(u"SELECT CODIGO, NOMBRE FROM CLIENTES ORDER BY CODIGO"_s);
        QList<int> told;
        QVERIFY(load(session, [&](int rows) {
            told.append(rows);
            return rows < 512;
        }));
        QVERIFY(session.readStopped());
        QCOMPARE(told, (QList<int>{256, 512}));
        QCOMPARE(session.rows().rows(), 512);
        QCOMPARE(session.rows().text(511, 0), u"512"_s);

        // A load that is let run reads them all.
        QVERIFY(load(session, [](int) { return true; }));
        QVERIFY(!session.readStopped());
        QCOMPARE(session.rows().rows(), 1000);
    }

    void queryThatDoesNotOpen()
    {
        FixtureDatabase db(clientes(1));
        ScriptedPrompts prompts; // answers Abort
        LookupSession session;
        session.setQuery(u"SELECT * FROM NO_EXISTE"_s);
        QVERIFY(!load(session));
        QVERIFY(session.openFailure());
        QCOMPARE(session.openFailure()->number(), vqts::errors::Database);
        QVERIFY(session.openFailure()->description().contains(u"NO_EXISTE"_s));
        QCOMPARE(prompts.reportedProcedures(), QStringList{u"FORM_LOAD"_s});
    }

    void narrowingAndBack()
    {
        FixtureDatabase db(clientes(12));
        ScriptedPrompts prompts;
        LookupSession session;
        const QString base = u"SELECT CODIGO, NOMBRE FROM CLIENTES ORDER BY CODIGO"_s;
        session.setQuery(base);
        QVERIFY(load(session));

        session.narrow(u"NOMBRE"_s, u"e 1"_s);
        QVERIFY(load(session));
        QCOMPARE(session.rows().rows(), 4); // 1, 10, 11, 12
        session.narrow(u"CODIGO"_s, u"2"_s);
        QVERIFY(load(session));
        QCOMPARE(session.rows().rows(), 1);
        QCOMPARE(session.rows().text(0, 0), u"12"_s);
        QCOMPARE(session.parameters(), (QVariantList{u"%e 1%"_s, u"%2%"_s}));
        QCOMPARE(session.sortTail(), u"ORDER BY CODIGO"_s);
        QCOMPARE(session.baseQuery(), base);

        session.restoreBaseQuery();
        QCOMPARE(session.query(), base);
        QVERIFY(session.parameters().isEmpty());
        QVERIFY(load(session));
        QCOMPARE(session.rows().rows(), 12);
        QVERIFY(prompts.calls.isEmpty());
    }

    void results_data()
    {
        QTest::addColumn<bool>("checkBoxes");
        QTest::addColumn<QString>("returnedColumn");
        QTest::addColumn<QVariant>("returnedValue");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("selected row") << false << u"nombre"_s << QVariant(u"Cliente 2"_s)
                                      << QStringList{u"2"_s};
        QTest::newRow("checked rows") << true << QString() << QVariant()
                                      << QStringList{u"1"_s, u"3"_s};
    }

    void results()
    {
        QFETCH(bool, checkBoxes);
        QFETCH(QString, returnedColumn);
        QFETCH(QVariant, returnedValue);
        QFETCH(QStringList, values);
        FixtureDatabase db(clientes(3));
        ScriptedPrompts prompts;
        LookupSession session;
        session.options().checkBoxes = checkBoxes;
        session.options().returnedColumn = returnedColumn;
        session.options().returnedColumns = std::make_shared<vqts::Collection>(
            vqts::Collection{u"CODIGO"_s});
        session.setQuery(u"SELECT CODIGO, NOMBRE FROM CLIENTES ORDER BY CODIGO"_s);
        QVERIFY(load(session));
        session.rows().setChecked(0, true);
        session.rows().setChecked(2, true);

        QVERIFY(session.accept(1));
        QCOMPARE(session.returnedValue(), returnedValue);
        QCOMPARE(*session.values(), QVariantList(values.begin(), values.end()));

        session.cancel();
        QVERIFY(!session.values());
        QVERIFY(!session.options().returnedColumns);
        QCOMPARE(session.returnedValue(), QVariant(QString()));
    }
};

QTEST_GUILESS_MAIN(TestLookupSession)
#include "test_lookupsession.moc"
