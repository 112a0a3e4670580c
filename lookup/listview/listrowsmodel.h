#pragma once

#include "lookup/listview/packedrows.h"
#include "lookup/listview/roworder.h"
#include "lookup/listview/rowstyles.h"
#include "support/failure.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QCollatorSortKey>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace vqts {

// The rows behind ListView: a flat table model built for long lists, the Qt
// face of three parts: the rows' texts (PackedRows), their styles
// (RowStyles) and the order they are shown in (RowOrder).
//
// Rows are stored in the order they were added ("row numbers") and never move;
// the order the person sees is a permutation of row numbers. Model rows are
// list-order positions. Each row keeps its texts, a check state and a style.
//
// Sorted mode keeps the rows in the order of one column's values: by value
// when every filled cell of the column is a number ("2.5", "-10", "1e+20"),
// by date when every one is a date or date and time as the database gives
// them ("2024-03-01", "2024-03-01 10:30:00"), and otherwise in text order
// (letter case ignored, compared by the locale's collation). Empty cells
// come first; rows with equal values keep their relative order. A change of mode, key or order sorts at once; setSort
// changes all three for the price of one sort. Rows added in sorted mode
// take their place at once.
//
// rows() is the number of rows. rowCount(), what the views have been told,
// lags behind it while rows are being appended, until settle() or the next
// turn of the event loop; index() goes by rowCount().
//
// Every call that takes a position throws vqts::Failure when the position is
// not a row, or the column is not a column of the list.
class ListRowsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The failures thrown here: a position or column that is not there, and
    // a value a setting does not take.
    static constexpr int IndexOutOfBounds = errors::IndexOutOfBounds;
    static constexpr int InvalidPropertyValue = errors::InvalidPropertyValue;
    [[noreturn]] static void throwIndexOutOfBounds();
    [[noreturn]] static void throwInvalidPropertyValue();

    explicit ListRowsModel(QObject *parent = nullptr);
    ~ListRowsModel() override;

    // Columns.
    void clearColumns();
    int addColumn(const QString &caption);
    QString columnCaption(int column) const;

    // Rows. addRow returns the new row's position.
    void clearRows();
    int addRow(QStringList cells);
    // The same with the texts of row `row` of `texts` (a load's rows, packed
    // as the list keeps them).
    int addRow(const PackedRows &texts, int row);
    int rows() const { return m_texts.size(); }

    QString text(int position, int column) const;
    // The first position, in list order, whose cell in `column` satisfies
    // `match`; -1 when none does. One pass, no copies.
    int findPosition(int column, const std::function<bool(QStringView)> &match) const;
    // The same for the incremental search's match (search::beginsWith with
    // `trimmedText`), read from the packed texts without making strings. In
    // a date column the text may be written as shown or as stored.
    int findPrefix(int column, QStringView trimmedText) const;
    void setText(int position, int column, const QString &text);
    bool isChecked(int position) const;
    void setChecked(int position, bool checked);

    // An invalid colour removes the colour. The row colour applies to every
    // cell of the row that has no colour of its own.
    void setRowForeground(int position, const QColor &color);
    void setCellForeground(int position, int column, const QColor &color);
    void setCellBold(int position, int column, bool bold);
    // The colour and boldness of the cells firstColumn..lastColumn of one
    // row in one call: what setCellForeground and setCellBold do for each of
    // them, for the price of one (loads style every cell of many rows).
    void setCellsStyle(int position, int firstColumn, int lastColumn, const QColor &color,
                       bool bold);

    bool checkBoxes() const { return m_checkBoxes; }
    void setCheckBoxes(bool on);

    // What a column holds, as its sort reads it: numbers or dates when every
    // filled cell of the first `rowsToLook` rows (every row when -1) is one.
    enum class ColumnKind { Text, Number, Date };
    ColumnKind columnKind(int column, int rowsToLook = -1) const;

    // Date columns show their dates as the user's locale writes them
    // ("31/01/2024" in Spanish) instead of as stored ("2024-01-31"); text()
    // stays the stored text. A column is a date column when its first rows
    // hold dates, as judged by this call, made once the rows are in.
    void findDateColumns();
    bool isDateColumn(int column) const;
    // What the list shows for a cell.
    QString shownText(int position, int column) const;
    // What the list shows for `stored`, a value of `column`.
    QString shownValue(int column, const QString &stored) const;

    bool isSorted() const { return m_sorted; }
    void setSorted(bool on);
    int sortKey() const { return m_sortKey; }
    void setSortKey(int column);
    bool sortDescending() const { return m_descending; }
    void setSortDescending(bool descending);
    // Mode, key and order in one go.
    void setSort(bool on, int column, bool descending);

    // Throw vqts::Failure (IndexOutOfBounds) unless the position is a row,
    // or the column a column header.
    void checkPosition(int position) const;
    void checkHeader(int column) const;

    // Brings the views up to date now: tells them of the rows appended
    // since. Otherwise this happens at the next turn of the event loop, or
    // that many milliseconds later (for a long fill, whose every telling
    // has the views lay out all their rows again).
    void settle();
    void setSettleDelay(int milliseconds) { m_settleDelay = milliseconds; }

    // QAbstractItemModel.
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // The sort's mode, key or direction was set.
    void sortChanged();

private:
    int rowAt(int position) const; // checks the position; its row number
    void checkSubItem(int column) const;
    RowStyles::CellStyle &cellStyle(int row, int column);
    void cellChanged(int position, int column);
    bool less(int rowA, int rowB) const;
    QCollatorSortKey keyFor(QStringView text) const;
    void appendKey(QStringView text);
    void setKey(int row, QStringView text);
    void sortNow();
    void scheduleSettle();
    // Adds a row of `cellCount` texts, which `append` adds to m_texts.
    template<typename Append>
    int addRow(qsizetype cellCount, const Append &append);

    QStringList m_captions;
    PackedRows m_texts; // by row number
    std::vector<bool> m_checked; // by row number
    RowStyles m_styles;
    bool m_checkBoxes = false;
    // Rows the views know of (rowCount()): rows appended in unsorted mode are
    // told in one go, at the next turn of the event loop or when a caller
    // needs the views current. They are always the last rows in list order.
    int m_shown = 0;
    RowOrder m_order;

    bool m_sorted = false;
    int m_sortKey = 0;
    bool m_descending = false;
    bool m_settleScheduled = false;
    int m_settleDelay = 0;
    QCollator m_collator;
    bool m_foldFirst = false;
    ColumnKind m_keyKind = ColumnKind::Text;
    std::vector<QCollatorSortKey> m_keys; // by row number, while sorted by text
    std::vector<double> m_values;         // by row number, while sorted by number or date
    std::vector<bool> m_dateColumns;      // by column
};

} // namespace vqts
