#pragma once

#include "lookup/listview/listrowsmodel.h"
#include "support/collection.h"
#include "support/db/database.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

namespace vqts {

class Steps;

// One lookup without its window: the query and its narrowings, the rows read
// from it, the search over them, the quantities kept per row and the values
// gathered on accept. The lookup dialog (Lib_FrmCons3) is a view over it.
//
// Positions are 0-based list positions of rows(); columns are 0-based (0 is
// a row's main text).
class LookupSession : public QObject
{
    Q_OBJECT
public:
    // What the lookup request hands over before the first load.
    struct Options
    {
        QString returnedColumn;          // caption of the column returned as the single value
        CollectionRef returnedColumns;   // captions of the columns returned (null allowed)
        bool checkBoxes = false;         // a check box per row; the checked rows are returned
        QString initialFilter;           // text placed in the first search box at load
        bool sortByList = false;         // the list sorts its rows itself after loading
        bool quantities = false;         // quantity entry per row
    };

    // A column as the query gives it.
    struct Column
    {
        QString name;
        int letters = 0; // width in letters "X"
    };

    explicit LookupSession(QObject *parent = nullptr);
    ~LookupSession() override;

    Options &options() { return m_options; }
    const Options &options() const { return m_options; }

    ListRowsModel &rows() { return m_rows; }
    const ListRowsModel &rows() const { return m_rows; }

    // The query. The first load keeps it as the base query.
    void setQuery(const QString &sql);
    const QString &query() const { return m_query; }
    // Values bound to the "?" markers of query(), in order.
    const QVariantList &parameters() const { return m_parameters; }
    const QString &baseQuery() const { return m_baseQuery; }
    // query() without its sort tail, and the tail ("" when none).
    const QString &queryWithoutOrder() const { return m_withoutOrder; }
    const QString &sortTail() const { return m_sortTail; }

    // ---- Load, in the order the window runs the steps ----------------------
    // Display settings, fresh result collections, no rows, the query opened.
    // Every step goes through `steps` (the window's load procedure).
    void open(Steps &steps);
    // Columns of the open query, also in rows(); widths by the size rule.
    QList<Column> buildColumns();
    const QList<Column> &columns() const { return m_columns; }
    // Reads the rows of the open query into rows(). `progress` is told the
    // number of rows read every so often; false from it stops reading (the
    // rows read so far stay). Failures go to the error report as "Leer".
    void readRows(const std::function<bool(int)> &progress = {});
    // True when the last readRows() was stopped by its progress callback.
    bool readStopped() const { return m_readStopped; }
    // Widths in letters after the rows were read: numbers and dates are as
    // wide as their widest value (never narrower than the size rule, at most
    // 60 letters).
    QList<int> columnLettersForValues() const;
    // Sorted mode, when the options ask for it.
    void applyListSort();
    // Closes the query.
    void close();
    // The failure that kept the query from opening in the last load.
    const std::optional<Failure> &openFailure() const { return m_openFailure; }

    // ---- Search --------------------------------------------------------------
    // 1-based position of the first row whose cell in `column` begins with
    // `text` (blanks trimmed, any letter case); 0 when none.
    int find(int column, const QString &text) const;
    // F5: the query narrowed by `typed` in `field`, as a bound parameter.
    void narrow(const QString &field, const QString &typed);
    // "&Nueva Busqueda": back to the base query, no parameters.
    void restoreBaseQuery();
    // A header click: sorted mode on, by `column`, the order flipped.
    void sortByColumn(int column);
    // 1-based header index of the first column captioned `caption` (blanks
    // trimmed, any case); 0 when none.
    int columnIndex(const QString &caption) const;

    // ---- Quantities (list keys; failures reported as "ListView1_KeyDown") ---
    void promptQuantity(int position);
    void addOne(int position);
    void takeOne(int position);

    // ---- Results ---------------------------------------------------------------
    // Gathers the values for the selected row (-1 none) or the checked rows.
    // True when the accept went to its end; false when the error report's
    // answer left it.
    bool accept(int selectedPosition);
    void cancel();
    CollectionRef &values() { return m_values; }
    CollectionRef &quantities() { return m_quantities; }
    const QVariant &returnedValue() const { return m_returnedValue; }
    void setReturnedValue(const QVariant &value) { m_returnedValue = value; }

private:
    void readSettings(Steps &steps);
    QString cellText(int field);

    Options m_options;
    ListRowsModel m_rows;

    QString m_query;
    QVariantList m_parameters;
    QString m_baseQuery;
    QString m_withoutOrder;
    QString m_sortTail;

    // Stock colouring of article rows.
    QString m_showStock;
    QString m_levelColours[4];
    bool m_articles = false;

    db::RecordSetPtr m_recordSet; // open only during a load
    std::optional<Failure> m_openFailure;
    QList<Column> m_columns;
    QList<int> m_widestValue; // letters, by column
    enum class ColumnKind : char { Unknown, Text, Binary };
    std::vector<ColumnKind> m_kinds; // by column
    bool m_readStopped = false;

    CollectionRef m_values;
    CollectionRef m_quantities;
    QVariant m_returnedValue;
};

// The text a cell shows for a binary value: its bytes in hexadecimal
// ("0x0001FF"), or "(binario, N bytes)" when they are many.
QString binaryText(const QByteArray &bytes);

} // namespace vqts
