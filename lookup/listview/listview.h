#pragma once

#include <QColor>
#include <QString>
#include <QTreeView>

#include <functional>
#include <memory>
#include <vector>

namespace vqts {

class ListRowsModel;

// A report-view list: column headers, rows made of a main text and sub-items,
// optional check boxes, a selected row, and a sorted mode. It is a QTreeView
// over our own row model, built for lists of 100,000 rows and more: rows are
// appended in one pass, and sorting only reorders row numbers.
//
// Positions are 0-based and in list order (the order the person sees, which
// is the sorted order when sorted mode is on). Column indexes are 0-based
// header positions: column 0 is the main text, column k > 0 is sub-item k.
// Column widths and offsets are in twips (15 per pixel), as the windows'
// layouts are written.
//
// Calls with a position that is not a row, or a column that is not a column,
// throw vqts::Failure. Adding the first row to an empty list selects it, so a
// list with rows always has a selected row until the selection is cleared
// (setSelectedPosition(-1)). Label editing is refused. The header never sorts
// by itself: a click only emits columnClicked(). Letters typed in the list do
// not jump to a row (the window's search boxes take them).
//
// Every call here sees the rows at once. The Qt view machinery (model
// indexes, painting) learns of appended rows and of a new sort order at the
// next turn of the event loop, or at the next selection or scrolling call, so
// a load of many rows costs one update of the view.
class ListView : public QTreeView
{
    Q_OBJECT
public:
    enum class SortOrder { Ascending, Descending };

    explicit ListView(QWidget *parent = nullptr);
    ~ListView() override;

    // Column headers. (The widths here are twips; they hide QTreeView's
    // columnWidth() and setColumnWidth() in pixels.)
    void clearColumns();
    // Appends a header; returns its column index.
    int addColumn(const QString &caption, int widthTwips);
    int columnCount() const;
    QString columnCaption(int column) const;
    int columnWidth(int column) const;     // twips, as set
    int columnLeft(int column) const;      // twips: sum of the widths before it
    void setColumnWidth(int column, int widthTwips);

    // Rows.
    void clearRows();
    // Appends a row with its main text (and empty sub-items); returns the row's
    // position. In sorted mode the row takes its place in the sort.
    int addRow(const QString &text);
    // Appends a whole row (main text and sub-items 1..n) in one call; the fast
    // path for loading, and the way to place a row by its sub-item key in
    // sorted mode.
    int addRow(QStringList cells);
    int rowCount() const;

    // Cell text. Sub-item 0 is the main text.
    QString text(int position, int subItem = 0) const;
    // The first position whose cell in `subItem` satisfies `match`; -1 when
    // none does. One pass over the rows in list order, without copies.
    int findPosition(int subItem, const std::function<bool(QStringView)> &match) const;
    void setText(int position, int subItem, const QString &text);

    bool isChecked(int position) const;
    void setChecked(int position, bool checked);

    // Per-row and per-cell style (sub-item 0 is the main text). The row colour
    // applies to the cells without a colour of their own; an invalid colour
    // removes a colour.
    void setRowForeground(int position, const QColor &color);
    void setCellForeground(int position, int subItem, const QColor &color);
    void setCellBold(int position, int subItem, bool bold);

    // Check-box mode.
    bool checkBoxes() const;
    void setCheckBoxes(bool on);

    // The selected row's position, or -1 when none. -1 clears the selection.
    int selectedPosition() const;
    void setSelectedPosition(int position);
    void ensurePositionVisible(int position);

    // Sorted mode: rows kept in text order of the sort key's column (letter
    // case ignored, the locale's collation; equal texts keep their order).
    // Mode, key and order set one after another cost one sort. Editing a cell
    // does not move its row; the next sort does. Turning sorted mode off
    // leaves the rows where they are.
    bool isSorted() const;
    void setSorted(bool on);
    int sortKey() const;
    void setSortKey(int column);
    SortOrder sortOrder() const;
    void setSortOrder(SortOrder order);

    ListRowsModel *rowsModel() const;

Q_SIGNALS:
    // A header was clicked (its column index).
    void columnClicked(int column);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyboardSearch(const QString &search) override;

private:
    void applyWidth(int column);
    void sectionResized(int column, int oldPixels, int newPixels);

    std::unique_ptr<ListRowsModel> m_model;
    std::vector<int> m_widths; // twips, by column
};

} // namespace vqts
