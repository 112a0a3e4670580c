// The lookup dialog's load: settings, query, list, initial filter, reloads and
// the record set's life.
#include "lookup/dialog/Lib_FrmCons3.h"
#include "support/twips.h"
#include "lookup/listview/listview.h"
#include "tests/common/scriptedprompts.h"
#include "tests/dialog/fixture.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QScrollBar>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using vqts::testing::ScriptedPrompts;

namespace {

QStringList clientesTable()
{
    return {u"CREATE TABLE CLIENTES (CODIGO VARCHAR(6), NOMBRE VARCHAR(30), CIUDAD VARCHAR(20))"_s,
            u"INSERT INTO CLIENTES VALUES ('3', 'Carla', 'Cusco'), ('1', 'Ana', 'Lima'), "
            "('2', 'Berta', 'Quito')"_s,
            configRow(u"MostrarStockenConsultas"_s, u"SI"_s),
            configRow(u"Stk_Nivel1"_s, u"255"_s),
            configRow(u"Stk_Nivel3"_s, u"16711680"_s)};
}

QStringList mainTexts(const vqts::ListView &list)
{
    QStringList texts;
    for (int position = 0; position < list.rowCount(); ++position)
        texts.append(list.text(position));
    return texts;
}

} // namespace

class TestDialogLoad : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadFillsTheList();
    void emptyResult();
    void initialFilter_data();
    void initialFilter();
    void secondLoad();
    void sortedAfterLoad_data();
    void sortedAfterLoad();
    void failingQuery();
    void failingReloadIgnored();
    void abandonedLoadClosesRecordSet();
};

void TestDialogLoad::loadFillsTheList()
{
    FixtureDatabase db(clientesTable());
    ScriptedPrompts prompts;
    Lib_FrmCons3 dialog;
    QAbstractItemModelTester tester(dialog.ListView1->model());
    dialog.SQL = u"SELECT * FROM CLIENTES"_s;
    dialog.CheckBoxes = true;
    dialog.Form_Load();

    QVERIFY(prompts.calls.isEmpty());
    QCOMPARE(dialog.MostrarStock, u"SI"_s);
    QCOMPARE(dialog.StkNivel1, QVariant(u"255"_s));
    QCOMPARE(dialog.StkNivel2, QVariant(u" "_s)); // no such key
    QCOMPARE(dialog.StkNivel3, QVariant(u"16711680"_s));
    QVERIFY(!dialog.EsArticulos);
    QVERIFY(dialog.Valores && dialog.Valores->isEmpty());
    QVERIFY(dialog.Cantidades && dialog.Cantidades->isEmpty());
    QCOMPARE(dialog.SQLBase, dialog.SQL);
    QCOMPARE(dialog.SQLSinOrden, dialog.SQL);
    QVERIFY(!dialog.RsConsulta);
    QVERIFY(dialog.ListView1->checkBoxes());
    QCOMPARE(dialog.ListView1->columnCount(), 3);
    QCOMPARE(dialog.CmbSearch.size(), 3);
    QCOMPARE(mainTexts(*dialog.ListView1), (QStringList{u"3"_s, u"1"_s, u"2"_s}));
}

void TestDialogLoad::emptyResult()
{
    FixtureDatabase db(clientesTable());
    ScriptedPrompts prompts;
    Lib_FrmCons3 dialog;
    dialog.SQL = u"SELECT * FROM CLIENTES WHERE 1 = 0"_s;
    dialog.Form_Load();

    QVERIFY(prompts.calls.isEmpty());
    QCOMPARE(dialog.ListView1->rowCount(), 0);
    QCOMPARE(dialog.ListView1->columnCount(), 3);
    QCOMPARE(dialog.CmbSearch.size(), 3);
    int total = 0;
    for (int column = 0; column < 3; ++column)
        total += dialog.ListView1->columnWidth(column);
    QVERIFY(total > 0);
    QCOMPARE(dialog.HScroll1->maximum(), qRound((total + 360 + 480) * 0.6));
    // The dialog's width, to the pixel.
    QVERIFY(qAbs(dialog.outerWidth() - (total + 360 + 280)) < vqts::twips::PerPixel);
}

void TestDialogLoad::initialFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<int>("selected");
    // The list selects its first row as it is filled.
    QTest::newRow("none") << QString() << u"antes"_s << 0;
    QTest::newRow("blanks only") << u"   "_s << u"antes"_s << 0;
    QTest::newRow("text, untrimmed") << u" 2 "_s << u" 2 "_s << 2;
    QTest::newRow("no such row") << u"9"_s << u"9"_s << 0;
}

void TestDialogLoad::initialFilter()
{
    QFETCH(QString, filter);
    QFETCH(QString, boxText);
    QFETCH(int, selected);
    FixtureDatabase db(clientesTable());
    ScriptedPrompts prompts;
    Lib_FrmCons3 dialog;
    dialog.CmbSearch[0]->setEditText(u"antes"_s);
    dialog.SQL = u"CLIENTES"_s;
    dialog.FiltroInicial = filter;
    dialog.Form_Load();
    QCOMPARE(dialog.CmbSearch[0]->currentText(), boxText);
    // The text placed in the box searches the loaded rows.
    QCOMPARE(dialog.ListView1->selectedPosition(), selected);
}

void TestDialogLoad::secondLoad()
{
    FixtureDatabase db(clientesTable());
    ScriptedPrompts prompts;
    Lib_FrmCons3 dialog;
    dialog.SQL = u"SELECT CODIGO, NOMBRE FROM CLIENTES"_s;
    dialog.Form_Load();
    dialog.Valores->append(u"1"_s);
    const vqts::CollectionRef firstValores = dialog.Valores;
    const vqts::CollectionRef firstCantidades = dialog.Cantidades;
    const QList<QComboBox *> firstBoxes = dialog.CmbSearch;

    dialog.SQL = u"SELECT * FROM CLIENTES WHERE CODIGO <> '2'"_s;
    dialog.Form_Load();
    QVERIFY(prompts.calls.isEmpty());
    QVERIFY(dialog.Valores && dialog.Valores->isEmpty());
    QVERIFY(dialog.Valores != firstValores);
    QVERIFY(dialog.Cantidades && dialog.Cantidades != firstCantidades);
    QCOMPARE(dialog.SQLBase, u"SELECT CODIGO, NOMBRE FROM CLIENTES"_s);
    QCOMPARE(dialog.SQLSinOrden, dialog.SQL);
    QCOMPARE(dialog.CmbSearch.mid(0, 2), firstBoxes);
    QCOMPARE(dialog.CmbSearch.size(), 3);
    QCOMPARE(mainTexts(*dialog.ListView1), (QStringList{u"3"_s, u"1"_s}));
}

void TestDialogLoad::sortedAfterLoad_data()
{
    QTest::addColumn<bool>("ordenar");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("query's order") << false << QStringList{u"3"_s, u"1"_s, u"2"_s};
    QTest::newRow("list's own sort") << true << QStringList{u"1"_s, u"2"_s, u"3"_s};
}

void TestDialogLoad::sortedAfterLoad()
{
    QFETCH(bool, ordenar);
    QFETCH(QStringList, rows);
    FixtureDatabase db(clientesTable());
    ScriptedPrompts prompts;
    Lib_FrmCons3 dialog;
    QAbstractItemModelTester tester(dialog.ListView1->model());
    dialog.SQL = u"CLIENTES"_s;
    dialog.OrdenarPorLwv = ordenar;
    dialog.Form_Load();
    QCOMPARE(dialog.ListView1->isSorted(), ordenar);
    QCOMPARE(mainTexts(*dialog.ListView1), rows);
}

void TestDialogLoad::failingQuery()
{
    FixtureDatabase db(clientesTable());
    ScriptedPrompts prompts;
    Lib_FrmCons3 dialog;
    dialog.SQL = u"SELECT * FROM NO_EXISTE"_s;
    dialog.Form_Load(); // the report is answered with Abort
    QCOMPARE(prompts.reportedProcedures(), QStringList{u"FORM_LOAD"_s});
    QVERIFY(prompts.messages().isEmpty());
    QCOMPARE(dialog.ListView1->columnCount(), 0);
    QCOMPARE(dialog.SQLBase, dialog.SQL);
}

void TestDialogLoad::failingReloadIgnored()
{
    FixtureDatabase db(clientesTable());
    ScriptedPrompts prompts;
    Lib_FrmCons3 dialog;
    dialog.SQL = u"CLIENTES"_s;
    dialog.Form_Load();
    QCOMPARE(dialog.ListView1->columnCount(), 3);

    // A new search the database rejects, its report answered with Ignore: the
    // columns are built from nothing, so none of the first query's stay.
    dialog.SQL = u"SELECT * FROM CLIENTES WHERE NO_EXISTE = 1"_s;
    prompts.errorAnswers = {5};
    dialog.Form_Load();
    QCOMPARE(prompts.reportedProcedures(), (QStringList{u"FORM_LOAD"_s, u"Leer"_s}));
    const auto messages = prompts.callsOf(ScriptedPrompts::Kind::Message);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().title, vqts::appTitle());
    QCOMPARE(dialog.ListView1->columnCount(), 0);
    QCOMPARE(dialog.ListView1->rowCount(), 0);
    QVERIFY(!dialog.RsConsulta);

    // The first query brings them back.
    dialog.CmdNueva_Click();
    QCOMPARE(dialog.ListView1->columnCount(), 3);
    QCOMPARE(dialog.ListView1->rowCount(), 3);
}

void TestDialogLoad::abandonedLoadClosesRecordSet()
{
    // A column of size 0 makes its search box 50 twips narrower than nothing:
    // lining the boxes up fails after the query was opened.
    FixtureDatabase db({u"CREATE TABLE T (A VARCHAR(0), B VARCHAR(10))"_s,
                        u"INSERT INTO T VALUES ('x', 'y')"_s});
    ScriptedPrompts prompts;
    Lib_FrmCons3 dialog;
    dialog.SQL = u"T"_s;
    dialog.Form_Load();
    QCOMPARE(prompts.reportedProcedures(), QStringList{u"FORM_LOAD"_s});
    QCOMPARE(dialog.ListView1->rowCount(), 1);
    QVERIFY(!dialog.RsConsulta);
    // Nothing holds the database: it can be changed at once.
    db.run({u"DROP TABLE T"_s});

    // Answered with Ignore, the load goes on to the end.
    db.run({u"CREATE TABLE T (A VARCHAR(0), B VARCHAR(10))"_s});
    prompts.errorAnswers = {5};
    dialog.Form_Load();
    QCOMPARE(prompts.reportedProcedures().size(), 2);
    QCOMPARE(vqts::twips::width(dialog.CmbSearch[1]), dialog.ListView1->columnWidth(1) - 50);
}

QTEST_MAIN(TestDialogLoad)
#include "test_dialog_load.moc"
