// The lookup dialog's search boxes, "&Nueva Busqueda", F5, the list's keys and
// quantities, driven through real key and mouse events on a dialog loaded
// from a small SQLite database.
#include "lookup/dialog/Lib_FrmCons3.h"

#include "lookup/listview/listview.h"
#include "tests/common/scriptedprompts.h"
#include "tests/dialog/fixture.h"
#include "tests/dialog/options.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using vqts::testing::ScriptedPrompts;

namespace {

// The third column is aliased [**Cantidad**]; the quantity cases work on it, and a server search
// on it is expected to name the CANT expression rather than the alias.
const QString Items = u"SELECT CODIGO, NOMBRE, CANT AS [**Cantidad**] FROM T_ITEMS"_s;

// List order: CODIGO (main text), NOMBRE (sub-item 1), quantity (sub-item 2).
const QStringList Fixture{
    u"CREATE TABLE T_ITEMS (CODIGO VARCHAR(10), NOMBRE VARCHAR(30), CANT VARCHAR(12))"_s,
    u"INSERT INTO T_ITEMS VALUES ('A01', 'Zapato', '2.00')"_s,
    u"INSERT INTO T_ITEMS VALUES ('A02', '  abeto', '1.0')"_s,
    u"INSERT INTO T_ITEMS VALUES ('A03', 'Abedul', '0.00')"_s,
    u"INSERT INTO T_ITEMS VALUES ('A04', 'Zapato', '')"_s,
    u"INSERT INTO T_ITEMS VALUES ('B01', 'D''Angelo', '')"_s,
    u"INSERT INTO T_ITEMS VALUES ('B02', 'Zapatilla', '5')"_s,
};

// A loaded, shown and active lookup dialog over the fixture.
struct Lookup
{
    // Declared before the dialog, so the database is built before the dialog and destroyed after
    // it.
    FixtureDatabase db{Fixture};
    Lib_FrmCons3 dialog;
    // A reference to the dialog's pointer member, so it reads whichever list the dialog holds when
    // it is used.
    vqts::ListView *&list = dialog.ListView1;
    vqts::ListRowsModel &rows() { return dialog.session().rows(); }

    // Loads `sql` and shows the dialog; false when the window never became
    // active (focus cannot be checked then).
    bool open(const QString &sql)
    {
        // The query must be set before Form_Load, which loads the list from the session; a failing
        // load is reported under FORM_LOAD.
        dialog.session().setQuery(sql);
        dialog.Form_Load();
        dialog.show();
        // Focus checks need an active window; callers wrap this in QVERIFY, so a window that never
        // activates stops the case early.
        return QTest::qWaitForWindowActive(&dialog);
    }
    QComboBox *box(int index) const { return dialog.CmbSearch.at(index); }
    // Gives box `index` the focus, so the list's keys go to it.
    void focusBox(int index)
    {
        box(index)->setFocus();
        // Delivers the pending focus change, so the dialog sees which box had the focus before the
        // next key arrives.
        QApplication::processEvents();
    }
};

// Packs each key and modifier pair into one int, so a key sequence fits a QList<int> data column;
// press unpacks it.
QList<int> keys(std::initializer_list<QKeyCombination> combinations)
{
    QList<int> out;
    for (QKeyCombination c : combinations)
        out.append(c.toCombined());
    return out;
}

void press(QWidget *widget, int combined)
{
    const QKeyCombination c = QKeyCombination::fromCombined(combined);
    QTest::keyClick(widget, c.key(), c.keyboardModifiers());
}

// Returns the widget with the keyboard focus, giving the combo box instead of its inner line edit
// so that it compares equal to box(i).
QWidget *focused()
{
    QWidget *widget = QApplication::focusWidget();
    // An editable box's edit field stands for the box.
    if (widget && qobject_cast<QComboBox *>(widget->parentWidget()))
        return widget->parentWidget();
    return widget;
}

} // namespace

class TestSearchDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void incrementalSearch_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("selectedBefore");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("found"); // what Busqueda returns: 1-based, 0 for none
        QTest::addColumn<int>("selected");
        // The fixture's rows in list order are 0 A01 Zapato, 1 A02 "  abeto", 2 A03 Abedul, 3 A04
        // Zapato, 4 B01 D'Angelo and 5 B02 Zapatilla. Box 1 searches NOMBRE and box 0 CODIGO;
        // found is selected plus one.
        QTest::newRow("ab") << 1 << 0 << u"ab"_s << 2 << 1;
        QTest::newRow("AB") << 1 << 0 << u"AB"_s << 2 << 1;
        QTest::newRow("ab with blanks around") << 1 << 0 << u"  ab  "_s << 2 << 1;
        QTest::newRow("longer prefix") << 1 << 0 << u"abed"_s << 3 << 2;
        // Starting from row 5, "zapato" still lands on row 0: the search walks down from the top
        // rather than from the selection, and stops at the first of the two Zapato rows.
        QTest::newRow("first of equal rows") << 1 << 5 << u"zapato"_s << 1 << 0;
        QTest::newRow("near the end") << 1 << 0 << u"Zapati"_s << 6 << 5;
        QTest::newRow("main text column") << 0 << 0 << u"b0"_s << 5 << 4;
        // A failed search returns 0 and leaves the earlier selection on row 3.
        QTest::newRow("no match keeps the selection") << 1 << 3 << u"xyz"_s << 0 << 3;
        QTest::newRow("blank selects the first row") << 1 << 3 << u"   "_s << 1 << 0;
    }

    void incrementalSearch()
    {
        QFETCH(int, box);
        QFETCH(int, selectedBefore);
        QFETCH(QString, text);
        QFETCH(int, found);
        QFETCH(int, selected);
        ScriptedPrompts prompts;
        Lookup lookup;
        QVERIFY(lookup.open(Items));
        lookup.list->setSelectedPosition(selectedBefore);

        // Setting the edit text alone runs the search, through the box's change handling.
        lookup.box(box)->setEditText(text);

        QCOMPARE(lookup.list->selectedPosition(), selected);
        // Busqueda is called again directly to check its 1-based return for the same text.
        QCOMPARE(lookup.dialog.Busqueda(box, text), found);
        QVERIFY(prompts.calls.isEmpty());
    }

    void typingSearches()
    {
        ScriptedPrompts prompts;
        Lookup lookup;
        QVERIFY(lookup.open(Items));
        lookup.focusBox(1);
        // Typed key by key into the box's edit field, so each keystroke searches on the text typed
        // so far.
        QTest::keyClicks(focused(), u"zapati"_s);
        QCOMPARE(lookup.list->selectedPosition(), 5);
        // The dialog records which box searched last.
        QCOMPARE(lookup.dialog.lastSearchBox(), 1);
    }

    void noMatchShowsInTheBox()
    {
        ScriptedPrompts prompts;
        Lookup lookup;
        QVERIFY(lookup.open(Items));
        QComboBox *box = lookup.box(1);
        const QColor plain = box->lineEdit()->palette().color(QPalette::Base);
        // No row starts with "zapatix", so the box gets a different background colour and a
        // no-match tooltip.
        box->setEditText(u"zapatix"_s);
        // The selection stays on the last row found; the box says so.
        QCOMPARE(lookup.list->selectedPosition(), 0);
        QVERIFY(box->lineEdit()->palette().color(QPalette::Base) != plain);
        QCOMPARE(box->toolTip(), u"Sin coincidencias"_s);
        // A matching text brings back the plain colour and the F5 hint tooltip.
        box->setEditText(u"zapati"_s);
        QCOMPARE(lookup.list->selectedPosition(), 5);
        QCOMPARE(box->lineEdit()->palette().color(QPalette::Base), plain);
        QCOMPARE(box->toolTip(), u"F5 realiza nueva busqueda"_s);
        QVERIFY(prompts.calls.isEmpty());
    }

    void failedSearchSelectsNothing()
    {
        ScriptedPrompts prompts;
        Lookup lookup;
        QVERIFY(lookup.open(Items));
        lookup.list->setSelectedPosition(2);
        // Box index 7 is expected to make Busqueda throw a Failure when it is called directly.
        QVERIFY_THROWS_EXCEPTION(vqts::Failure, lookup.dialog.Busqueda(7, u"a"_s));
        // The box's handler takes a failure as no match, silently.
        lookup.dialog.CmbSearch_Change(7);
        // The selection set before stays, and no prompt is shown.
        QCOMPARE(lookup.list->selectedPosition(), 2);
        QVERIFY(prompts.calls.isEmpty());
    }

    void newSearchOnTheServer_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("narrowed");
        QTest::addColumn<int>("rows");
        // An empty modifiers value, meaning F5 is pressed alone.
        const Qt::KeyboardModifiers none;
        // The typed text goes to the database only as the bound pattern
        // '%' + text + '%'.
        const QString nombre = u" where [NOMBRE] like ? COLLATE Latin1_General_CI_AI "_s;
        // Three names contain "pat": the two Zapato rows and Zapatilla.
        QTest::newRow("no where") << Items << 1 << u"pat"_s << none << Items + nombre << 3;
        // An existing WHERE is wrapped in parentheses and joined to the new condition with "and";
        // of the A rows only abeto and Abedul contain "e", which gives 2.
        QTest::newRow("with where")
            << Items + u" WHERE CODIGO LIKE 'A%'"_s << 1 << u"e"_s << none
            << Items + u" WHERE ( CODIGO LIKE 'A%') and [NOMBRE] like ? COLLATE Latin1_General_CI_AI "_s << 2;
        // The condition goes before ORDER BY, in capitals or lower case, and ORDER BY stays last;
        // B01 and B02 match "B".
        QTest::newRow("ORDER BY in capitals")
            << Items + u" ORDER BY NOMBRE DESC"_s << 0 << u"B"_s << none
            << Items + u"  where [CODIGO] like ? COLLATE Latin1_General_CI_AI ORDER BY NOMBRE DESC"_s << 2;
        QTest::newRow("lower-case order by")
            << Items + u" order by NOMBRE"_s << 0 << u"B"_s << none
            << Items + u"  where [CODIGO] like ? COLLATE Latin1_General_CI_AI order by NOMBRE"_s << 2;
        // "border" holds "order" without "by", so the condition still goes at the end; A01 to A04
        // match "A0".
        QTest::newRow("order without order by")
            << Items + u" WHERE NOMBRE <> 'border'"_s << 0 << u"A0"_s << none
            << Items + u" WHERE ( NOMBRE <> 'border') and [CODIGO] like ? COLLATE Latin1_General_CI_AI "_s << 4;
        // An "order by" inside a quoted literal is not taken as the clause, and the typed text,
        // though it looks like SQL, is only a bound pattern that matches no name.
        QTest::newRow("order by inside a literal")
            << Items + u" WHERE NOMBRE <> 'order by'"_s << 1 << u"x' union select 1, 2, 3 --"_s
            << none << Items + u" WHERE ( NOMBRE <> 'order by') and [NOMBRE] like ? COLLATE Latin1_General_CI_AI "_s
            << 0;
        // Shift and Control held down with F5 still start the server search.
        QTest::newRow("any shift state") << Items << 1 << u"pat"_s
                                         << (Qt::ShiftModifier | Qt::ControlModifier)
                                         << Items + nombre << 3;
        // An empty box binds "%%", which matches all six names.
        QTest::newRow("empty box keeps every row")
            << Items << 1 << QString() << none << Items + nombre << 6;
        // The apostrophe needs no quoting because the text is bound, and only D'Angelo matches.
        QTest::newRow("apostrophe") << Items << 1 << u"D'Ang"_s << none << Items + nombre
                                    << 1;
        QTest::newRow("apostrophe cannot end the text")
            << Items << 1 << u"x' OR '1'='1"_s << none << Items + nombre << 0;
        // The underscore stays a LIKE wildcard for one character, so "%Zapat_l%" matches Zapatilla
        // only. In the next row, of the quantities 2.00, 1.0, 0.00, empty and 5, only "1.0"
        // contains "1".
        QTest::newRow("pattern characters keep their meaning")
            << Items << 1 << u"Zapat_l"_s << none << Items + nombre << 1;
        // The quantity column is an alias of the select list: the condition
        // is written on the expression it names.
        QTest::newRow("quantity column")
            << Items << 2 << u"1"_s << none << Items + u" where (CANT) like ? COLLATE Latin1_General_CI_AI "_s << 1;
    }

    void newSearchOnTheServer()
    {
        QFETCH(QString, sql);
        QFETCH(int, box);
        QFETCH(QString, typed);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, narrowed);
        QFETCH(int, rows);
        ScriptedPrompts prompts;
        Lookup lookup;
        QVERIFY(lookup.open(sql));
        lookup.focusBox(box);
        lookup.box(box)->setEditText(typed);

        // F5 is sent to the combo box itself, after its focus was set, so the dialog knows which
        // box asked.
        QTest::keyClick(lookup.box(box), Qt::Key_F5, modifiers);

        const vqts::LookupSession &session = lookup.dialog.session();
        QCOMPARE(session.query(), narrowed);
        // Exactly one value is bound: the typed text between % signs.
        QCOMPARE(session.parameters(), QVariantList{QString(u'%' + typed + u'%')});
        // The base query is kept apart from the narrowed one, so a new search can restore it.
        QCOMPARE(session.baseQuery(), sql);
        // The box is emptied once its text has become a server condition.
        QCOMPARE(lookup.box(box)->currentText(), QString());
        QCOMPARE(lookup.rows().rows(), rows);
        // No failure was reported to the person.
        QCOMPARE(prompts.reportedProcedures(), QStringList());
    }

    void typedSqlNeverRuns()
    {
        // "order by" first, then a union: the second narrowing would once have
        // been pasted after the typed "order by" and run as SQL.
        ScriptedPrompts prompts;
        Lookup lookup;
        QVERIFY(lookup.open(Items + u" ORDER BY CODIGO"_s));
        lookup.box(1)->setEditText(u"order by"_s);
        // The first narrowing binds "%order by%" as a value; the text does not become a clause.
        QTest::keyClick(lookup.box(1), Qt::Key_F5);
        lookup.box(1)->setEditText(u"0 union select 'X', 'Y', 'Z' from T_ITEMS --"_s);
        // The second narrowing adds a second bound condition, and no name contains the union text,
        // so no row remains.
        QTest::keyClick(lookup.box(1), Qt::Key_F5);

        QCOMPARE(lookup.rows().rows(), 0);
        QVERIFY(!lookup.dialog.session().query().contains(u"union"_s));
        QCOMPARE(prompts.reportedProcedures(), QStringList());

        // "&Nueva Busqueda" drops the conditions and their values.
        lookup.dialog.CmdNueva->click();
        // The original query, ORDER BY included, is back, both bound values are gone, and all six
        // rows return.
        QCOMPARE(lookup.dialog.session().query(), Items + u" ORDER BY CODIGO"_s);
        QVERIFY(lookup.dialog.session().parameters().isEmpty());
        QCOMPARE(lookup.rows().rows(), 6);
    }

    void conditionsAccumulateUntilNuevaBusqueda()
    {
        ScriptedPrompts prompts;
        Lookup lookup;
        // With initialFilter "B", the load puts "B" into box 0, whose search selects B01 at row 4.
        lookup.dialog.session().setOptions(with(lookup.dialog.session().options(), &Options::initialFilter, u"B"_s));
        QVERIFY(lookup.open(Items));
        QCOMPARE(lookup.list->selectedPosition(), 4);

        lookup.box(1)->setEditText(u"a"_s);
        // Each F5 nests the current WHERE in parentheses and appends one more condition, and its
        // value joins the parameters in the same order.
        QTest::keyClick(lookup.box(1), Qt::Key_F5);
        lookup.box(0)->setEditText(u"A0"_s);
        QTest::keyClick(lookup.box(0), Qt::Key_F5);
        // The same condition again is not merged with the first one; it is added a second time.
        lookup.box(0)->setEditText(u"A0"_s);
        QTest::keyClick(lookup.box(0), Qt::Key_F5);
        QCOMPARE(lookup.dialog.session().query(),
                 Items + u" where ( ( [NOMBRE] like ? COLLATE Latin1_General_CI_AI ) and [CODIGO] like ? COLLATE Latin1_General_CI_AI ) and [CODIGO] like ? COLLATE Latin1_General_CI_AI "_s);
        QCOMPARE(lookup.dialog.session().parameters(),
                 (QVariantList{u"%a%"_s, u"%A0%"_s, u"%A0%"_s}));
        // Every name contains "a", and "A0" leaves A01 to A04, so four rows remain.
        QCOMPARE(lookup.rows().rows(), 4);

        lookup.box(0)->setEditText(u"A0"_s);
        // The focus is left on box 1, to show that the reload moves it to box 0.
        lookup.focusBox(1);
        lookup.dialog.CmdNueva->click();
        QCOMPARE(lookup.dialog.session().query(), Items);
        QCOMPARE(lookup.rows().rows(), 6);
        QCOMPARE(focused(), lookup.box(0));
        // The reload places the initial filter again.
        QCOMPARE(lookup.box(0)->currentText(), u"B"_s);
        QCOMPARE(lookup.list->selectedPosition(), 4);
        QCOMPARE(prompts.reportedProcedures(), QStringList());
    }

    void initialFilterSelectsItsRowAfterEveryLoad()
    {
        ScriptedPrompts prompts;
        Lookup lookup;
        lookup.dialog.session().setOptions(with(lookup.dialog.session().options(), &Options::initialFilter, u"B"_s));
        QVERIFY(lookup.open(Items));
        // Box 1's "abe" selects abeto at row 1; no F5 is pressed, so box 0 keeps "B".
        lookup.box(1)->setEditText(u"abe"_s);
        QCOMPARE(lookup.list->selectedPosition(), 1);

        // Box 0 still holds the initial filter when the load places it again.
        lookup.dialog.CmdNueva->click();

        QCOMPARE(lookup.box(0)->currentText(), u"B"_s);
        // The reload searches box 0's "B" again and selects row 4, replacing the selection that
        // box 1 made.
        QCOMPARE(lookup.list->selectedPosition(), 4);
    }

    void rejectedNarrowingIsReportedByTheLoad()
    {
        ScriptedPrompts prompts;
        Lookup lookup;
        QVERIFY(lookup.open(Items));
        // A field the table does not have: the database rejects the query.
        lookup.box(1)->setProperty("Tag", u"NO_EXISTE"_s);
        lookup.box(1)->setEditText(u"1"_s);
        QTest::keyClick(lookup.box(1), Qt::Key_F5);
        // The rejected query shows up as a failure of the reload, reported once under FORM_LOAD.
        QCOMPARE(prompts.reportedProcedures(), QStringList{u"FORM_LOAD"_s});
        // Its report answered "Anular": the query and the rows stay as they were.
        QCOMPARE(lookup.dialog.session().query(), Items);
        QVERIFY(lookup.dialog.session().parameters().isEmpty());
        QCOMPARE(lookup.rows().rows(), 6);
        // The list still shows its earlier three columns and six rows.
        QCOMPARE(lookup.dialog.ListView1->columnCount(), 3);
    }

    void navigationKeysMoveTheFocusOnly_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Down") << int(Qt::Key_Down);
        QTest::newRow("Up") << int(Qt::Key_Up);
        QTest::newRow("Page Down") << int(Qt::Key_PageDown);
        QTest::newRow("Page Up") << int(Qt::Key_PageUp);
    }

    void navigationKeysMoveTheFocusOnly()
    {
        QFETCH(int, key);
        ScriptedPrompts prompts;
        Lookup lookup;
        QVERIFY(lookup.open(Items));
        // Possible values in the box, which the key must not step through.
        lookup.box(1)->addItems({u"Abedul"_s, u"Zapato"_s});
        // No item is current, so the edit text "abe" stands alone and selects row 1.
        lookup.box(1)->setCurrentIndex(-1);
        lookup.box(1)->setEditText(u"abe"_s);
        QCOMPARE(lookup.list->selectedPosition(), 1);
        lookup.focusBox(1);

        // The key moves the focus from the box to the list without changing the selection or
        // picking an item.
        QTest::keyClick(lookup.box(1), Qt::Key(key));

        QCOMPARE(focused(), lookup.list);
        QCOMPARE(lookup.list->selectedPosition(), 1);
        QCOMPARE(lookup.box(1)->currentText(), u"abe"_s);
        QVERIFY(prompts.calls.isEmpty());
    }

    void spaceTicksTheRowThePersonIsOn()
    {
        ScriptedPrompts prompts;
        Lookup lookup;
        // checkBoxes gives each row a tick box, and Space on the list ticks the current row.
        lookup.dialog.session().setOptions(with(lookup.dialog.session().options(), &Options::checkBoxes, true));
        QVERIFY(lookup.open(Items));
        lookup.list->setSelectedPosition(3);
        lookup.list->setFocus();
        QApplication::processEvents();

        QTest::keyClick(lookup.list, Qt::Key_Space);

        QVERIFY(lookup.rows().isChecked(3));
        QVERIFY(!lookup.rows().isChecked(0));
        // The blank still reaches the search box, whose search selects the first row.
        QCOMPARE(lookup.box(0)->currentText(), u" "_s);
        QCOMPARE(focused(), lookup.box(0));
        // The blank, once trimmed, matches any CODIGO, so the search selects row 0 and moves off
        // the ticked row.
        QCOMPARE(lookup.list->selectedPosition(), 0);
    }

    void keysTypedInTheListGoToTheSearchBox_data()
    {
        QTest::addColumn<int>("box"); // -1: no box has had the focus
        QTest::addColumn<QString>("before");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("forwarded");
        QTest::addColumn<int>("selected");
        // Box 1 searches NOMBRE: "AB" matches abeto at row 1, with its leading blanks ignored.
        QTest::newRow("A and B") << 1 << QString() << keys({Qt::Key_A, Qt::Key_B}) << u"AB"_s
                                 << true << 1;
        QTest::newRow("Shift+A is a capital")
            << 1 << QString() << keys({Qt::ShiftModifier | Qt::Key_A, Qt::Key_B}) << u"AB"_s
            << true << 1;
        // No box has had the focus, so the keys go to box 0 (CODIGO), and "B0" selects B01 at row
        // 4.
        QTest::newRow("before any focus: box 0")
            << -1 << QString() << keys({Qt::Key_B, Qt::Key_0}) << u"B0"_s << true << 4;
        // "Z " is trimmed before the search, so Zapato at row 0 is found.
        QTest::newRow("blank") << 1 << u"Z"_s << keys({Qt::Key_Space}) << u"Z "_s
                                          << true << 0;
        // Keypad digits type their digit, so "A03" selects row 2.
        QTest::newRow("keypad digits")
            << 0 << u"A"_s << keys({Qt::KeypadModifier | Qt::Key_0, Qt::KeypadModifier | Qt::Key_3})
            << u"A03"_s << true << 2;
        // Backspace edits the box too: "A0" matches A01 first, at row 0.
        QTest::newRow("Backspace removes the last character")
            << 0 << u"A03"_s << keys({Qt::Key_Backspace}) << u"A0"_s << true << 0;
        // Keys that type no character stay with the list, leaving box text, focus and selection
        // alone; row 4 comes from the "B" set beforehand.
        QTest::newRow("function key types nothing")
            << 0 << u"B"_s << keys({Qt::Key_F5}) << u"B"_s << false << 4;
        QTest::newRow("keypad operator types nothing")
            << 0 << u"B"_s << keys({Qt::KeypadModifier | Qt::Key_Plus}) << u"B"_s << false << 4;
        // Insert and Delete change quantities only when that option is on; here they do nothing at
        // all.
        QTest::newRow("Insert outside quantity mode types nothing")
            << 0 << u"B"_s << keys({Qt::Key_Insert, Qt::Key_Delete}) << u"B"_s << false << 4;
    }

    void keysTypedInTheListGoToTheSearchBox()
    {
        QFETCH(int, box);
        QFETCH(QString, before);
        QFETCH(QList<int>, keys);
        QFETCH(QString, after);
        QFETCH(bool, forwarded);
        QFETCH(int, selected);
        ScriptedPrompts prompts;
        Lookup lookup;
        QVERIFY(lookup.open(Items));
        // A box value of -1 is mapped to box 0, the box the keys are expected to reach.
        const int target = box < 0 ? 0 : box;
        if (box >= 0)
            lookup.focusBox(box);
        // Setting the text already searches, so the selection starts where the "before" text
        // leads.
        lookup.box(target)->setEditText(before);
        lookup.list->setFocus();
        QApplication::processEvents();
        // Every key is sent to the list, which must hold the focus first.
        QCOMPARE(focused(), lookup.list);

        for (int key : keys)
            press(lookup.list, key);

        QCOMPARE(lookup.box(target)->currentText(), after);
        // A forwarded key moves the focus into the box, and one that types nothing leaves it on
        // the list.
        QCOMPARE(focused(), forwarded ? static_cast<QWidget *>(lookup.box(target)) : lookup.list);
        QCOMPARE(lookup.list->selectedPosition(), selected);
        QVERIFY(prompts.calls.isEmpty());
    }

    void quantities_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("checkedBefore");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QStringList>("answers"); // a null answer cancels the prompt
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("checked");
        const QString c = u"C"_s;
        const QStringList none;
        // Shift+Insert asks for a quantity instead of adding one.
        const auto shiftInsert = Qt::ShiftModifier | Qt::Key_Insert;

        // Every case works on row 1, whose quantity cell starts as "before". Insert adds one and
        // ticks the row: 2 becomes "3.0", written with one decimal.
        QTest::newRow("Insert") << c << u"2.00"_s << false << keys({Qt::Key_Insert}) << none
                                << u"3.0"_s << true;
        QTest::newRow("Insert, Delete") << c << u"2.00"_s << false
                                        << keys({Qt::Key_Insert, Qt::Key_Delete}) << none
                                        << u"2.0"_s << true;
        // Reaching zero writes "0.00" and unticks the row.
        QTest::newRow("Delete to zero") << c << u"1.0"_s << true << keys({Qt::Key_Delete})
                                        << none << u"0.00"_s << false;
        // The quantity never goes below zero: from 0.00 it stays 0.00 and unticked.
        QTest::newRow("Delete below zero") << c << u"0.00"_s << true << keys({Qt::Key_Delete})
                                           << none << u"0.00"_s << false;
        // A fraction survives: 2.5 minus 1 gives "1.5", and the row stays ticked.
        QTest::newRow("Delete keeps a fraction") << c << u"2.5"_s << true
                                                 << keys({Qt::Key_Delete}) << none << u"1.5"_s
                                                 << true;
        // An empty cell counts as zero, so Insert gives "1.0".
        QTest::newRow("Insert on an empty cell") << c << QString() << false
                                                 << keys({Qt::Key_Insert}) << none << u"1.0"_s
                                                 << true;
        // A prompted answer is written with two decimals and ticks the row.
        QTest::newRow("prompt 5") << c << u"2.00"_s << false << keys({shiftInsert})
                                  << QStringList{u"5"_s} << u"5.00"_s << true;
        QTest::newRow("prompt 2.5") << c << u"2.00"_s << false << keys({shiftInsert})
                                    << QStringList{u"2.5"_s} << u"2.50"_s << true;
        QTest::newRow("prompt -3") << c << u"2.00"_s << false << keys({shiftInsert})
                                   << QStringList{u"-3"_s} << u"-3.00"_s << true;
        QTest::newRow("prompt empty") << c << u"2.00"_s << false << keys({shiftInsert})
                                      << QStringList{u""_s} << u"0.00"_s << true;
        // Cancelling the prompt writes "0.00", yet the row stays ticked, unlike Delete reaching
        // zero.
        QTest::newRow("prompt cancelled") << c << u"2.00"_s << false << keys({shiftInsert})
                                          << QStringList{QString()} << u"0.00"_s << true;
        QTest::newRow("prompt without a number") << c << u"2.00"_s << false
                                                 << keys({shiftInsert})
                                                 << QStringList{u"abc"_s} << u"0.00"_s << true;
        // Letters after the number keep the answer as typed, as promptedQuantity does.
        QTest::newRow("prompt with letters after the number")
            << c << u"2.00"_s << false << keys({shiftInsert}) << QStringList{u"3abc"_s}
            << u"3abc"_s << true;
        // Insert with Control, and Delete with Shift or Alt, touch neither the cell nor the tick.
        QTest::newRow("Ctrl+Insert") << c << u"2.00"_s << false
                                     << keys({Qt::ControlModifier | Qt::Key_Insert}) << none
                                     << u"2.00"_s << false;
        QTest::newRow("Ctrl+Shift+Insert")
            << c << u"2.00"_s << false
            << keys({Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Insert}) << none
            << u"2.00"_s << false;
        QTest::newRow("Shift+Delete") << c << u"2.00"_s << true
                                      << keys({Qt::ShiftModifier | Qt::Key_Delete}) << none
                                      << u"2.00"_s << true;
        QTest::newRow("Alt+Delete") << c << u"2.00"_s << true
                                    << keys({Qt::AltModifier | Qt::Key_Delete}) << none
                                    << u"2.00"_s << true;

        // Where the decimal mark is a comma, quantities are written and read
        // back with it.
        const QString ar = u"es_AR"_s;
        // Under es_AR, 2 + 1 + 1 - 1 is written "3,0".
        QTest::newRow("comma: Insert, Insert, Delete")
            << ar << u"2.00"_s << false
            << keys({Qt::Key_Insert, Qt::Key_Insert, Qt::Key_Delete}) << none << u"3,0"_s
            << true;
        // The prompted "2,5" becomes "2,50", and reading it back with the comma mark lets Insert
        // give "3,5".
        QTest::newRow("comma: prompt 2,5 then Insert")
            << ar << u"2.00"_s << false << keys({shiftInsert, Qt::Key_Insert})
            << QStringList{u"2,5"_s} << u"3,5"_s << true;
        // 0,5 minus 1 would be -0,5; it is held at zero and written "0.00" with a point.
        QTest::newRow("comma: Delete from 0,5") << ar << u"0,5"_s << true
                                                << keys({Qt::Key_Delete}) << none << u"0.00"_s
                                                << false;
    }

    void quantities()
    {
        QFETCH(QString, locale);
        QFETCH(QString, before);
        QFETCH(bool, checkedBefore);
        QFETCH(QList<int>, keys);
        QFETCH(QStringList, answers);
        QFETCH(QString, after);
        QFETCH(bool, checked);
        QLocale::setDefault(QLocale(locale));
        ScriptedPrompts prompts;
        // A null answer is queued as std::nullopt, which stands for a cancelled prompt.
        for (const QString &answer : answers)
            prompts.inputAnswers.append(answer.isNull() ? std::nullopt : std::optional(answer));
        Lookup lookup;
        lookup.dialog.session().setOptions(with(lookup.dialog.session().options(), &Options::checkBoxes, true));
        // Quantity mode together with tick boxes makes Insert and Delete edit sub-item 2, the
        // quantity column.
        lookup.dialog.session().setOptions(with(lookup.dialog.session().options(), &Options::quantities, true));
        QVERIFY(lookup.open(Items));
        lookup.list->setSelectedPosition(1);
        // Row 1 starts from the case's "before" text and tick state.
        lookup.rows().setText(1, 2, before);
        lookup.rows().setChecked(1, checkedBefore);
        lookup.list->setFocus();

        for (int key : keys)
            press(lookup.list, key);

        QCOMPARE(lookup.rows().text(1, 2), after);
        QCOMPARE(lookup.rows().isChecked(1), checked);
        // Other rows and the search boxes are left alone.
        QCOMPARE(lookup.rows().text(0, 2), u"2.00"_s);
        QVERIFY(!lookup.rows().isChecked(0));
        // Quantity keys do not reach the search box.
        QCOMPARE(lookup.box(0)->currentText(), QString());
        QCOMPARE(focused(), lookup.list);

        const auto inputs = prompts.callsOf(ScriptedPrompts::Kind::Input);
        // One prompt per queued answer, so every answer given is used.
        QCOMPARE(inputs.size(), answers.size());
        if (!inputs.isEmpty()) {
            QCOMPARE(inputs.first().text, u"Ingrese la Cantidad del Articulo..."_s);
            QCOMPARE(inputs.first().title, u"Carga de Datos"_s);
            // The prompt offers the cell's current text as its default.
            QCOMPARE(inputs.first().defaultText, before);
        }
        QCOMPARE(prompts.reportedProcedures(), QStringList());
    }

    void quantityFailuresAreReported_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("key");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("reports");
        QTest::addColumn<bool>("checked");
        // Shift+Insert, packed into one int like the other keys.
        const int shiftInsert = (Qt::ShiftModifier | Qt::Key_Insert).toCombined();
        // An empty result, so the quantity steps have no row to work on.
        const QString empty = Items + u" WHERE 1 = 0"_s;
        // A query with no quantity column, so the step that writes the quantity fails.
        const QString noQuantity = u"SELECT CODIGO, NOMBRE FROM T_ITEMS"_s;
        // Each error answer is used by one report, in order, so the expected report count equals
        // the answers used.
        QTest::newRow("empty list, abort") << empty << shiftInsert << QList<int>{3} << 1 << false;
        // Ignoring each failure lets the next step run and fail, which makes three reports in all.
        QTest::newRow("empty list, ignore each step")
            << empty << shiftInsert << QList<int>{5, 5, 5} << 3 << false;
        QTest::newRow("empty list, retry then abort")
            << empty << shiftInsert << QList<int>{4, 3} << 2 << false;
        QTest::newRow("no quantity column, abort")
            << noQuantity << int(Qt::Key_Insert) << QList<int>{3} << 1 << false;
        // Nothing is rolled back: the step after the failing one still runs.
        QTest::newRow("no quantity column, ignore")
            << noQuantity << int(Qt::Key_Insert) << QList<int>{5} << 1 << true;
    }

    void quantityFailuresAreReported()
    {
        QFETCH(QString, sql);
        QFETCH(int, key);
        QFETCH(QList<int>, answers);
        QFETCH(int, reports);
        QFETCH(bool, checked);
        ScriptedPrompts prompts;
        prompts.errorAnswers = answers;
        // An answer is queued for the input prompt, yet every case expects the prompt never to be
        // shown.
        prompts.inputAnswers = {u"7"_s};
        Lookup lookup;
        lookup.dialog.session().setOptions(with(lookup.dialog.session().options(), &Options::checkBoxes, true));
        lookup.dialog.session().setOptions(with(lookup.dialog.session().options(), &Options::quantities, true));
        QVERIFY(lookup.open(sql));
        const int rows = lookup.rows().rows();
        // The empty-result cases have no row to select.
        if (rows > 0)
            lookup.list->setSelectedPosition(0);

        press(lookup.list, key);

        // Every report names ListView1_KeyDown as the failing procedure.
        QCOMPARE(prompts.reportedProcedures(), QStringList(reports, u"ListView1_KeyDown"_s));
        QVERIFY(prompts.callsOf(ScriptedPrompts::Kind::Input).isEmpty());
        QCOMPARE(lookup.rows().rows(), rows);
        if (rows > 0) {
            QCOMPARE(lookup.rows().text(0, 1), u"Zapato"_s);
            // In the ignore case the tick step still runs after the quantity step failed.
            QCOMPARE(lookup.rows().isChecked(0), checked);
        }
    }

    void acceptFromTheList_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Enter") << u"Enter"_s;
        QTest::newRow("keypad Enter") << u"keypad Enter"_s;
        QTest::newRow("double click") << u"double click"_s;
        QTest::newRow("Enter in a search box") << u"box Enter"_s;
    }

    void acceptFromTheList()
    {
        QFETCH(QString, how);
        ScriptedPrompts prompts;
        Lookup lookup;
        lookup.dialog.session().setOptions(with(lookup.dialog.session().options(), &Options::checkBoxes, true));
        // returnedColumn names the column whose values come back for the ticked rows.
        lookup.dialog.session().setOptions(with(lookup.dialog.session().options(), &Options::returnedColumn, u"NOMBRE"_s));
        QVERIFY(lookup.open(Items));
        lookup.rows().setChecked(0, true);
        lookup.rows().setChecked(2, true);
        // The selected row is one of the ticked ones; the values come back in row order, Zapato
        // then Abedul.
        lookup.list->setSelectedPosition(2);
        lookup.list->setFocus();

        if (how == u"Enter") {
            QTest::keyClick(lookup.list, Qt::Key_Return);
        } else if (how == u"keypad Enter") {
            // The keypad's Enter arrives as Key_Enter with the keypad modifier, which is distinct
            // from Return.
            QTest::keyClick(lookup.list, Qt::Key_Enter, Qt::KeypadModifier);
        } else if (how == u"box Enter") {
            lookup.focusBox(1);
            // Return in a search box accepts the dialog too.
            QTest::keyClick(lookup.box(1), Qt::Key_Return);
        } else {
            const QRect cell = lookup.list->visualRect(lookup.list->model()->index(2, 1));
            // A double click on row 2's second cell accepts the dialog.
            QTest::mouseDClick(lookup.list->viewport(), Qt::LeftButton, {}, cell.center());
        }

        QVERIFY(!lookup.dialog.isVisible());
        QCOMPARE(lookup.dialog.result(), int(QDialog::Accepted));
        // Accepted once: each checked row's value is there once.
        QCOMPARE(*lookup.dialog.session().result().values, (QVariantList{u"Zapato"_s, u"Abedul"_s}));
        QCOMPARE(prompts.reportedProcedures(), QStringList());
    }

    void failedAcceptFromTheListRunsOnce()
    {
        ScriptedPrompts prompts; // answers Abort
        Lookup lookup;
        lookup.dialog.session().setOptions(with(lookup.dialog.session().options(), &Options::checkBoxes, true));
        // NO_EXISTE is not a column of the result, so accepting fails.
        lookup.dialog.session().setOptions(with(lookup.dialog.session().options(), &Options::returnedColumn, u"NO_EXISTE"_s));
        QVERIFY(lookup.open(Items));
        lookup.rows().setChecked(0, true);
        lookup.list->setFocus();

        QTest::keyClick(lookup.list, Qt::Key_Return);

        // Enter is the list's accept only, not the default button's as well.
        QCOMPARE(prompts.reportedProcedures(), QStringList{u"CmdAceptar_Click"_s});
        // The aborted failure leaves the dialog open.
        QVERIFY(lookup.dialog.isVisible());
    }

    void quantitiesComeBack()
    {
        ScriptedPrompts prompts;
        prompts.inputAnswers = {u"2.5"_s};
        Lookup lookup;
        lookup.dialog.session().setOptions(with(lookup.dialog.session().options(), &Options::checkBoxes, true));
        lookup.dialog.session().setOptions(with(lookup.dialog.session().options(), &Options::quantities, true));
        lookup.dialog.session().setOptions(with(lookup.dialog.session().options(), &Options::returnedColumn, u"CODIGO"_s));
        QVERIFY(lookup.open(Items));
        lookup.list->setFocus();
        // Insert on B02 turns its 5 into 6 and ticks the row.
        lookup.list->setSelectedPosition(5);
        QTest::keyClick(lookup.list, Qt::Key_Insert);
        lookup.list->setSelectedPosition(0);
        // Shift+Insert on A01 takes the queued "2.5" answer.
        QTest::keyClick(lookup.list, Qt::Key_Insert, Qt::ShiftModifier);
        lookup.rows().setChecked(3, true); // checked by hand: no quantity

        QTest::keyClick(lookup.list, Qt::Key_Return);

        // Values and quantities come back in row order, A01 then A04 then B02, and A04's empty
        // quantity gives 0.
        QCOMPARE(*lookup.dialog.session().result().values, (QVariantList{u"A01"_s, u"A04"_s, u"B02"_s}));
        QCOMPARE(*lookup.dialog.session().result().quantities, (QVariantList{2.5, 0.0, 6.0}));
    }

    void labelsAreNotEdited()
    {
        ScriptedPrompts prompts;
        Lookup lookup;
        QVERIFY(lookup.open(Items));
        // F2 and a slow second click on the selected row open no editor.
        lookup.list->setSelectedPosition(1);
        lookup.list->setFocus();
        // F2 is the usual edit key of item views.
        QTest::keyClick(lookup.list, Qt::Key_F2);
        const QPoint row = lookup.list->visualRect(lookup.list->model()->index(1, 0)).center();
        QTest::mouseClick(lookup.list->viewport(), Qt::LeftButton, {}, row);
        // Waiting past the double-click interval keeps the two clicks from counting as a double
        // click, which would accept the dialog.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(lookup.list->viewport(), Qt::LeftButton, {}, row);
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        // An open editor would be a child widget of the viewport.
        QVERIFY(lookup.list->viewport()->findChildren<QWidget *>().isEmpty());
        QCOMPARE(lookup.rows().text(1, 0), u"A02"_s);
        QVERIFY(lookup.dialog.isVisible());
    }

    void possibleValues()
    {
        ScriptedPrompts prompts;
        Lookup lookup;
        QVERIFY(lookup.open(Items));
        lookup.box(1)->setEditText(u"ab"_s);
        lookup.list->setSelectedPosition(3);

        // A right-click on the box opens the menu; its first entry fills the
        // box's list with the distinct values of its column, sorted.
        QLineEdit *edit = lookup.box(1)->lineEdit();
        // A synthetic right-click at the edit field's corner, with the global position a real
        // click would carry.
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(edit, &click);
        // The event shows the menu, so the test waits until the menu is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(lookup.dialog.MNU_Emergente));
        lookup.dialog.MNU_Llena->trigger();
        // Triggering the action does not close the menu, so it is hidden by hand.
        lookup.dialog.MNU_Emergente->hide();

        QStringList items;
        for (int i = 0; i < lookup.box(1)->count(); ++i)
            items << lookup.box(1)->itemText(i);
        // Six names give five values: the two Zapato rows merge, "  abeto" is trimmed, and case is
        // ignored in the sort.
        QCOMPARE(items, (QStringList{u"Abedul"_s, u"abeto"_s, u"D'Angelo"_s, u"Zapatilla"_s,
                                     u"Zapato"_s}));
        // The box's text and the selection stay.
        QCOMPARE(lookup.box(1)->currentText(), u"ab"_s);
        QCOMPARE(lookup.list->selectedPosition(), 3);
        // Only the box the menu came from is filled.
        QCOMPARE(lookup.box(0)->count(), 0);

        // Picking a value searches for it.
        lookup.box(1)->setCurrentIndex(3);
        // setCurrentIndex does not emit activated, which Qt sends only when a user picks an item,
        // so the signal is emitted by hand.
        Q_EMIT lookup.box(1)->activated(3);
        // "Zapatilla" is found at row 5.
        QCOMPARE(lookup.list->selectedPosition(), 5);
        QVERIFY(prompts.calls.isEmpty());
    }

    // Dates are offered as the list shows them, in date order.
    void possibleDatesAsShown()
    {
        // Spain's short date format writes day/month/year.
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        ScriptedPrompts prompts;
        Lookup lookup;
        // A01 and every row after A03 share 2024-01-31, so the six rows give three distinct dates.
        QVERIFY(lookup.open(u"SELECT CODIGO, CASE CODIGO WHEN 'A01' THEN '2024-01-31' WHEN 'A02' THEN '2023-12-05' "
                            u"WHEN 'A03' THEN '2024-02-01' ELSE '2024-01-31' END AS FECHA FROM T_ITEMS"_s));
        lookup.box(1)->setFocus();
        lookup.dialog.MNU_Llena->trigger();
        QStringList items;
        for (int i = 0; i < lookup.box(1)->count(); ++i)
            items << lookup.box(1)->itemText(i);
        // Sorted by date; as plain text, 01/02/2024 would come first.
        QCOMPARE(items, (QStringList{u"05/12/2023"_s, u"31/01/2024"_s, u"01/02/2024"_s}));
        // Picking one finds its row.
        lookup.box(1)->setCurrentIndex(2);
        // 01/02/2024 belongs only to A03.
        Q_EMIT lookup.box(1)->activated(2);
        QCOMPARE(lookup.rows().text(lookup.list->selectedPosition(), 0), u"A03"_s);
        QVERIFY(prompts.calls.isEmpty());
    }

    void possibleValuesMenuCancelled()
    {
        ScriptedPrompts prompts;
        Lookup lookup;
        QVERIFY(lookup.open(Items));
        QLineEdit *edit = lookup.box(0)->lineEdit();
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(edit, &click);
        QMenu *menu = lookup.dialog.MNU_Emergente;
        QVERIFY(QTest::qWaitForWindowExposed(menu));

        // Clicks the Cancelar entry at its place in the menu.
        QTest::mouseClick(menu, Qt::LeftButton, {},
                          menu->actionGeometry(lookup.dialog.MNU_Cancelar).center());

        // The menu hides only after the click's events are handled, so the check is retried.
        QTRY_VERIFY(!menu->isVisible());
        QCOMPARE(lookup.box(0)->count(), 0);
    }
};

// QTEST_MAIN builds a QApplication, which the dialog's widgets need.
QTEST_MAIN(TestSearchDialog)
#include "test_search_dialog.moc"
