/*
 * Tests ListView, a table widget over a ListRowsModel, through its own API and through simulated
 * mouse and key input. Most tests build a Fixture, which fills and shows a three-column list, then
 * drive the view or the model and check what the other reports, while a QAbstractItemModelTester
 * watches the model. Column widths are set and read in twips, while the header works in pixels.
 * Failures surface as vqts::Failure exceptions, and failureNumber turns them into numbers a test
 * can compare. The last test grabs the list and a plain QTreeView over the same model and requires
 * identical images.
 */
#include "lookup/listview/listrowsmodel.h"
#include "lookup/listview/listview.h"
#include "support/failure.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTreeView>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using vqts::ListView;

namespace {

// Exposes what a test needs to find a row's check box on the screen.
class Probe : public ListView
{
public:
    using ListView::initViewItemOption;
    // True while an item editor is open; noLabelEditing uses it to show that no way of starting an
    // edit succeeds.
    bool editing() const { return state() == EditingState; }
};

// A shown list with columns "Codigo", "Nombre", "Precio" and `rows` rows
// ("r0", "n0", "p0"), ...
struct Fixture
{
    Probe view;
    // Declared after view, so it is built once the view and its model exist and destroyed before
    // them; it checks each model change the tests make and fails the running test on a broken
    // model contract.
    QAbstractItemModelTester tester{view.rowsModel(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest};

    // Widths are in twips: 1500, 3000 and 1200 give header sections of 100, 200 and 80 pixels.
    explicit Fixture(int rows = 3)
    {
        view.addColumn(u"Codigo"_s, 1500);
        view.addColumn(u"Nombre"_s, 3000);
        view.addColumn(u"Precio"_s, 1200);
        for (int i = 0; i < rows; ++i) {
            const QString n = QString::number(i);
            view.rowsModel()->addRow({u"r"_s + n, u"n"_s + n, u"p"_s + n});
        }
        view.resize(400, 200);
        view.show();
        QCoreApplication::processEvents(); // the views hear of the rows
    }

    vqts::ListRowsModel &rows() { return *view.rowsModel(); }

    // Model index for a row position and column, column 0 being the main text.
    QModelIndex index(int position, int column = 0) const
    {
        return view.rowsModel()->index(position, column);
    }

    // Builds the style option the view itself would use for the cell, forces the check indicator
    // feature on and asks the style where it draws the indicator; because the feature is forced,
    // the point is the same whether or not the model shows check boxes, which the last click in
    // checkBoxByMouse relies on.
    QPoint checkBoxCentre(int position)
    {
        QStyleOptionViewItem option;
        view.initViewItemOption(&option);
        option.rect = view.visualRect(index(position));
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        return view.style()
            ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &view)
            .center();
    }
};

// Runs call and returns the number of the vqts::Failure it throws, or 0 when it returns normally,
// so comparing with an expected code fails both when no failure is raised and when a different one
// is; exceptions of other types are not caught here.
template<typename Call>
int failureNumber(Call call)
{
    try {
        call();
    } catch (const vqts::Failure &failure) {
        return failure.number();
    }
    return 0;
}

} // namespace

// QTEST_MAIN runs each private slot as one test, and a _data slot supplies rows of values to the
// slot of the same name.
class TestListView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void setUp();
    void showsAModelItDoesNotOwn();
    void widthsInTwips_data();
    void widthsInTwips();
    void draggedWidthReadsBackInTwips();
    void columnsCleared();
    void firstRowIsSelected();
    void selection();
    void selectionFollowsItsRowWhenSorted();
    void selectRightAfterLoad();
    void ensurePositionVisible();
    void headerClickOnlySignals();
    void headerShowsTheSort();
    void sortKeepsTheSelectedRowInSight();
    void checkBoxByMouse();
    void checkBoxBySpace_data();
    void checkBoxBySpace();
    void noLabelEditing();
    void keysReachFilterAndView();
    void noTypeAhead();
    void drawnAsAReportTree_data();
    void drawnAsAReportTree();
};

void TestListView::setUp()
{
    // A bare view with no columns or rows, checked for its defaults: no grid, a hidden
    // fixed-height row header, no built-in sorting, single whole-row selection, no horizontal
    // scroll bar, nothing selected and its own model installed.
    ListView view;
    QVERIFY(!view.showGrid());
    QVERIFY(view.verticalHeader()->isHidden());
    QCOMPARE(view.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    QVERIFY(!view.isSortingEnabled());
    QCOMPARE(view.selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(view.selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(view.selectedPosition(), -1);
    QCOMPARE(view.model(), view.rowsModel());
}

void TestListView::showsAModelItDoesNotOwn()
{
    // The model is made outside the inner block so the view is destroyed first; the final check
    // reads the model after that.
    vqts::ListRowsModel rows;
    rows.addColumn(u"Codigo"_s);
    rows.addColumn(u"Nombre"_s);
    {
        ListView view;
        view.setRowsModel(&rows);
        QCOMPARE(view.model(), &rows);
        QCOMPARE(view.columnCount(), 2);
        // A column added through the model alone has width 0 in the view; with column 0 at width
        // 0, column 1 also starts at 0.
        QCOMPARE(view.columnWidth(1), 0);
        view.setColumnWidth(1, 1500);
        QCOMPARE(view.columnLeft(1), 0);
        rows.addRow({u"a"_s, u"b"_s});
        // Adding the first row to an empty list selects it, as firstRowIsSelected also checks.
        QCOMPARE(view.selectedPosition(), 0);
        rows.addColumn(u"Precio"_s);
        // Adding a column keeps the width set earlier and gives the new column width 0.
        QCOMPARE(view.columnWidth(1), 1500);
        QCOMPARE(view.columnWidth(2), 0);
    }
    // The model outlives the view.
    QCOMPARE(rows.rows(), 1);
}

void TestListView::widthsInTwips_data()
{
    // The expected pixels match dividing twips by 15 and rounding to nearest: 7/15 ≈ 0.47 gives 0,
    // 8/15 ≈ 0.53 gives 1, 1234/15 ≈ 82.3 gives 82, and 1815/15 is exactly 121.
    QTest::addColumn<int>("twips");
    QTest::addColumn<int>("pixels");
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("under half a pixel") << 7 << 0;
    QTest::newRow("half a pixel rounds up") << 8 << 1;
    QTest::newRow("one pixel") << 15 << 1;
    QTest::newRow("not a whole number of pixels") << 1234 << 82;
    QTest::newRow("design width") << 1815 << 121;
}

void TestListView::widthsInTwips()
{
    QFETCH(int, twips);
    QFETCH(int, pixels);
    ListView view;
    QCOMPARE(view.addColumn(u"A"_s, 1000), 0);
    QCOMPARE(view.addColumn(u"B"_s, twips), 1);
    QCOMPARE(view.addColumn(u"C"_s, twips), 2);

    // The twips value is kept as set rather than recomputed from pixels, so 1234 reads back as
    // 1234 and not as 82 × 15 = 1230.
    QCOMPARE(view.columnWidth(1), twips); // read back exactly as set
    QCOMPARE(view.header()->sectionSize(1), pixels);
    QCOMPARE(view.columnLeft(0), 0);
    // columnLeft sums the twips widths of the columns before it, giving 1000 + twips for column 2.
    QCOMPARE(view.columnLeft(2), 1000 + twips);

    view.setColumnWidth(0, twips);
    QCOMPARE(view.columnWidth(0), twips);
    QCOMPARE(view.header()->sectionSize(0), pixels);
    QCOMPARE(view.columnLeft(2), 2 * twips);
}

void TestListView::draggedWidthReadsBackInTwips()
{
    Fixture f;
    // A width set in pixels through the header reads back as 100 × 15 = 1500 twips; columns 0 and
    // 2 keep their own widths.
    f.view.header()->resizeSection(1, 100); // what dragging the divider does
    QCOMPARE(f.view.columnWidth(1), 1500);
    QCOMPARE(f.view.columnLeft(2), 1500 + 1500);
    QCOMPARE(f.view.columnWidth(0), 1500);
}

void TestListView::columnsCleared()
{
    Fixture f;
    QCOMPARE(f.view.columnCount(), 3);
    QCOMPARE(f.rows().columnCaption(1), u"Nombre"_s);
    // Column 3 is one past the last of the three columns, and a negative width is refused.
    QCOMPARE(failureNumber([&] { f.view.columnWidth(3); }), vqts::ListRowsModel::IndexOutOfBounds);
    QCOMPARE(failureNumber([&] { f.view.addColumn(u"X"_s, -1); }),
             vqts::ListRowsModel::InvalidPropertyValue);

    // After clearing, no column exists, so even column 0 is out of bounds; the next added column
    // gets index 0 again.
    f.view.clearColumns();
    QCOMPARE(f.view.columnCount(), 0);
    QCOMPARE(failureNumber([&] { f.view.columnLeft(0); }), vqts::ListRowsModel::IndexOutOfBounds);
    QCOMPARE(f.view.addColumn(u"Otra"_s, 900), 0);
    QCOMPARE(f.view.columnWidth(0), 900);
    // 900 twips / 15 = 60 pixels.
    QCOMPARE(f.view.header()->sectionSize(0), 60);
}

void TestListView::firstRowIsSelected()
{
    Fixture f(0);
    QCOMPARE(f.view.selectedPosition(), -1);
    QCOMPARE(f.rows().addRow({u"uno"_s}), 0);
    QCOMPARE(f.view.selectedPosition(), 0);
    // Clearing the selection while rows exist means the next added row is not selected.
    f.view.setSelectedPosition(-1);
    f.rows().addRow({u"dos"_s});
    QCOMPARE(f.view.selectedPosition(), -1); // only the first row of an empty list
    // Emptying the list clears the selection and makes the list empty again, so the next row added
    // is selected.
    f.rows().clearRows();
    QCOMPARE(f.view.selectedPosition(), -1);
    f.rows().addRow({u"tres"_s, u"x"_s});
    QCOMPARE(f.view.selectedPosition(), 0);
}

void TestListView::selection()
{
    // Five rows give positions 0 to 4; position 5 is one past the end and is refused, with the
    // selection left on 3.
    Fixture f(5);
    f.view.setSelectedPosition(3);
    QCOMPARE(f.view.selectedPosition(), 3);
    QCOMPARE(f.view.currentIndex().row(), 3);
    QCOMPARE(f.view.selectionModel()->selectedRows().size(), 1);
    QCOMPARE(f.rows().text(f.view.selectedPosition(), 2), u"p3"_s);

    QCOMPARE(failureNumber([&] { f.view.setSelectedPosition(5); }),
             vqts::ListRowsModel::IndexOutOfBounds);
    QCOMPARE(f.view.selectedPosition(), 3);

    // A click selects the row, whichever cell is hit.
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {},
                      f.view.visualRect(f.index(1, 2)).center());
    QCOMPARE(f.view.selectedPosition(), 1);

    f.view.setSelectedPosition(-1);
    QCOMPARE(f.view.selectedPosition(), -1);
    // With no selected row, reading "the selected row" fails.
    QCOMPARE(failureNumber([&] { f.rows().text(f.view.selectedPosition(), 0); }),
             vqts::ListRowsModel::IndexOutOfBounds);
}

void TestListView::selectionFollowsItsRowWhenSorted()
{
    // The rows are added as "c", "a", "b", so sorting reorders them and the selection has to move
    // with "c".
    Fixture f(0);
    for (const QString &name : {u"c"_s, u"a"_s, u"b"_s})
        f.rows().addRow({name});
    f.view.setSelectedPosition(0); // "c"
    // Ascending gives a, b, c, putting "c" at 2; descending then gives c, b, a, putting it at 0.
    f.rows().setSorted(true);
    QCOMPARE(f.view.selectedPosition(), 2);
    f.rows().setSortDescending(true);
    QCOMPARE(f.view.selectedPosition(), 0);
    QCOMPARE(f.rows().text(0, 0), u"c"_s);
    // A row added in sorted mode takes its place; the selection stays on "c".
    QCOMPARE(f.rows().addRow({u"bb"_s}), 1);
    QCOMPARE(f.view.selectedPosition(), 0);
    // "d" sorts before "c" in descending order, so it takes 0 and pushes "c" to 1.
    QCOMPARE(f.rows().addRow({u"d"_s}), 0);
    QCOMPARE(f.view.selectedPosition(), 1);
}

void TestListView::selectRightAfterLoad()
{
    // Selecting and scrolling straight after a load, before the event loop
    // has run, reach rows the view has not been told of yet.
    Fixture f(0);
    // The window is exposed first so the viewport has its real size for the final containment
    // check.
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    // No events are processed between adding the 500 rows and the select and scroll calls.
    for (int i = 0; i < 500; ++i)
        f.rows().addRow({QString::number(i)});
    f.view.setSelectedPosition(480);
    f.view.ensurePositionVisible(480);
    QCOMPARE(f.view.selectedPosition(), 480);
    QCOMPARE(f.view.currentIndex().row(), 480);
    QVERIFY(f.view.viewport()->rect().contains(f.view.visualRect(f.index(480))));
}

void TestListView::ensurePositionVisible()
{
    Fixture f(1000);
    f.view.resize(200, 200); // narrower than the columns: it scrolls sideways too
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    const QRect viewport = f.view.viewport()->rect();
    // Row 900 starts outside the 200-pixel-high viewport.
    QVERIFY(!viewport.intersects(f.view.visualRect(f.index(900))));
    // The horizontal scroll is set just short of its maximum, away from both ends, so any sideways
    // move by ensurePositionVisible would change the value.
    f.view.horizontalScrollBar()->setValue(f.view.horizontalScrollBar()->maximum() - 3);
    const int left = f.view.horizontalScrollBar()->value();
    QVERIFY(left > 0);

    f.view.ensurePositionVisible(900);
    const QRect row = f.view.visualRect(f.index(900, 2));
    QVERIFY(row.top() >= 0 && row.bottom() <= viewport.bottom());
    QCOMPARE(f.view.horizontalScrollBar()->value(), left); // up and down only
    QCOMPARE(f.view.selectedPosition(), 0); // showing a row does not select it

    // 1000 is one past the last row.
    QCOMPARE(failureNumber([&] { f.view.ensurePositionVisible(1000); }),
             vqts::ListRowsModel::IndexOutOfBounds);
}

void TestListView::headerClickOnlySignals()
{
    Fixture f(0);
    for (const QString &name : {u"b"_s, u"a"_s})
        f.rows().addRow({name});
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    // The spy records each columnClicked emission together with its column argument.
    QSignalSpy clicked(&f.view, &ListView::columnClicked);
    QHeaderView *header = f.view.header();
    // A point 5 pixels inside the left edge of the third section, halfway down the header.
    const QPoint third(header->sectionViewportPosition(2) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, third);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toInt(), 2);
    // Lets any queued reaction to the click run before the checks that the rows stay unsorted and
    // in the order they were added.
    QCoreApplication::processEvents();
    QVERIFY(!f.rows().isSorted());
    QCOMPARE(f.rows().text(0, 0), u"b"_s);
}

void TestListView::headerShowsTheSort()
{
    Fixture f(0);
    f.rows().addRow({u"b"_s});
    QHeaderView *header = f.view.header();
    QVERIFY(!header->isSortIndicatorShown());
    // Turns sorting on by column 2, descending, as the header's indicator section and order then
    // show.
    f.rows().setSort(true, 2, true);
    QVERIFY(header->isSortIndicatorShown());
    QCOMPARE(header->sortIndicatorSection(), 2);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    f.rows().setSortDescending(false);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // Sorting off takes the arrow away.
    f.rows().setSorted(false);
    QVERIFY(!header->isSortIndicatorShown());
}

void TestListView::sortKeepsTheSelectedRowInSight()
{
    // The first row, selected at the top, goes to the bottom of 1000 rows.
    Fixture f(1000);
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    QCOMPARE(f.view.selectedPosition(), 0);
    // Sorts descending by column 0; "r0" sorts before every other main text ("r1", "r10" and the
    // rest), so it ends up last.
    f.rows().setSort(true, 0, true);
    // The position is read back rather than assumed, and its row rectangle must then lie inside
    // the viewport.
    const int position = f.view.selectedPosition();
    QCOMPARE(f.rows().text(position, 0), u"r0"_s);
    const QRect row = f.view.visualRect(f.index(position));
    QVERIFY(row.top() >= 0 && row.bottom() <= f.view.viewport()->rect().bottom());
}

void TestListView::checkBoxByMouse()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    f.rows().setCheckBoxes(true);
    QVERIFY(f.rows().checkBoxes());

    // A click on row 1's indicator checks only that row, and a second click unchecks it.
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, f.checkBoxCentre(1));
    QVERIFY(f.rows().isChecked(1));
    QVERIFY(!f.rows().isChecked(0));
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, f.checkBoxCentre(1));
    QVERIFY(!f.rows().isChecked(1));

    // Without check boxes the same click checks nothing.
    f.rows().setCheckBoxes(false);
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, f.checkBoxCentre(1));
    QVERIFY(!f.rows().isChecked(1));
}

void TestListView::checkBoxBySpace_data()
{
    // checkBoxes says whether the model shows check boxes, currentColumn picks the cell made
    // current before the key, and toggles says whether Space checks row 1.
    QTest::addColumn<bool>("checkBoxes");
    QTest::addColumn<int>("currentColumn");
    QTest::addColumn<bool>("toggles");
    QTest::newRow("on the main text") << true << 0 << true;
    QTest::newRow("on a sub-item") << true << 2 << true;
    QTest::newRow("no check boxes") << false << 0 << false;
}

void TestListView::checkBoxBySpace()
{
    QFETCH(bool, checkBoxes);
    QFETCH(int, currentColumn);
    QFETCH(bool, toggles);
    Fixture f;
    f.rows().setCheckBoxes(checkBoxes);
    // Space acts on the current row whichever of its cells is current.
    f.view.setCurrentIndex(f.index(1, currentColumn));

    QTest::keyClick(&f.view, Qt::Key_Space);
    QCOMPARE(f.rows().isChecked(1), toggles);
    QVERIFY(!f.rows().isChecked(0));
    // A second Space unchecks the row; without check boxes the row stays unchecked throughout.
    QTest::keyClick(&f.view, Qt::Key_Space);
    QVERIFY(!f.rows().isChecked(1));
    // Checking a row through the model works whether or not check boxes are shown.
    f.rows().setChecked(2, true);
    QVERIFY(f.rows().isChecked(2));
}

void TestListView::noLabelEditing()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    // A single click, a double click and F2 are tried in turn on row 1's main text; none may open
    // an editor, add an index widget or change the text.
    const QPoint cell = f.view.visualRect(f.index(1)).center();
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(f.view.viewport(), Qt::LeftButton, {}, cell);
    QTest::keyClick(&f.view, Qt::Key_F2);
    QVERIFY(!f.view.editing());
    QVERIFY(!f.view.indexWidget(f.index(1)));
    QCOMPARE(f.rows().text(1, 0), u"r1"_s);
}

void TestListView::keysReachFilterAndView()
{
    // The window watches the list's keys through an event filter; the list
    // still moves its selection with the arrows and pages.
    Fixture f(50);
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    // Records the key of each key press that passes through the view and returns false, so every
    // key still reaches the view.
    struct Watcher : QObject
    {
        QList<int> keys;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::KeyPress)
                keys.append(static_cast<QKeyEvent *>(event)->key());
            return false;
        }
    } watcher;
    f.view.installEventFilter(&watcher);

    f.view.setSelectedPosition(0);
    QTest::keyClick(&f.view, Qt::Key_Down);
    QCOMPARE(f.view.selectedPosition(), 1);
    QTest::keyClick(&f.view, Qt::Key_PageDown);
    // A page step depends on how many rows fit the viewport, so the test only asks for a move past
    // the next row.
    QVERIFY(f.view.selectedPosition() > 2);
    QTest::keyClick(&f.view, Qt::Key_Home);
    QCOMPARE(f.view.selectedPosition(), 0);
    QTest::keyClick(&f.view, Qt::Key_End);
    // End goes to the last of the 50 rows.
    QCOMPARE(f.view.selectedPosition(), 49);
    QTest::keyClick(&f.view, Qt::Key_Left); // sideways: the row stays
    QCOMPARE(f.view.selectedPosition(), 49);
    // The filter saw every key in order, including Left, which left the selected row unchanged.
    QCOMPARE(watcher.keys, (QList<int>{Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End,
                                       Qt::Key_Left}));
}

void TestListView::noTypeAhead()
{
    // Letters typed in the list go to the window's search boxes; the list
    // itself does not jump to a row that begins with them.
    Fixture f;
    f.view.setSelectedPosition(0);
    // Keyboard search would match "r2" to row 2's main text; the selection must stay on 0.
    QTest::keyClicks(&f.view, u"r2"_s);
    QCOMPARE(f.view.selectedPosition(), 0);
}

void TestListView::drawnAsAReportTree_data()
{
    // currentColumn picks which cell of row 5 is current; the focus frame must look the same
    // either way.
    QTest::addColumn<bool>("checkBoxes");
    QTest::addColumn<int>("currentColumn");
    QTest::newRow("plain") << false << 0;
    QTest::newRow("check boxes") << true << 0;
    QTest::newRow("current sub-item") << false << 2;
}

// The list looks as a tree view of rows of one height without decoration
// draws the same rows: heights, styles, check boxes, the selected row and
// the focus frame around it.
void TestListView::drawnAsAReportTree()
{
    QFETCH(bool, checkBoxes);
    QFETCH(int, currentColumn);
    Fixture f(40);
    f.rows().setCheckBoxes(checkBoxes);
    // Every third row gets bold main text and styled cells in a colour, so font and colour roles
    // show up in both images.
    for (int position = 0; position < 40; position += 3) {
        f.rows().setCellBold(position, 0, true);
        f.rows().setCellsStyle(position, 1, 2, QColor(0x008000), true);
    }
    // Set up like the list: no root decoration, uniform row heights, focus across the whole row,
    // whole-row selection and no horizontal scroll bar; the last section does not stretch, so it
    // keeps the width copied to it.
    QTreeView tree;
    tree.setRootIsDecorated(false);
    tree.setUniformRowHeights(true);
    tree.setAllColumnsShowFocus(true);
    tree.setSelectionBehavior(QAbstractItemView::SelectRows);
    tree.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tree.header()->setStretchLastSection(false);
    tree.setModel(f.view.rowsModel());
    // Gives the view the fixture's pixel column widths and size, shows it, makes row 5 current and
    // focused so the focus frame is drawn, lets pending events run, then grabs and hides it.
    const auto drawn = [&](QAbstractItemView &view, QHeaderView *header) {
        for (int column = 0; column < 3; ++column)
            header->resizeSection(column, f.view.header()->sectionSize(column));
        view.resize(400, 200);
        view.show();
        view.setCurrentIndex(f.index(5, currentColumn));
        view.setFocus();
        QCoreApplication::processEvents();
        const QImage image = view.grab().toImage();
        view.hide();
        return image;
    };
    // The fixture's view is hidden, and a fresh ListView over the same model is drawn in its
    // place.
    f.view.hide();
    ListView list;
    list.setRowsModel(&f.rows());
    const QImage listImage = drawn(list, list.header());
    // The two images must match pixel for pixel.
    QCOMPARE(drawn(tree, tree.header()), listImage);
}

QTEST_MAIN(TestListView)
#include "test_listview.moc"
