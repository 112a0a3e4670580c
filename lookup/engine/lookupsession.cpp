#include "lookup/engine/lookupsession.h"

#include "lookup/engine/required.h"
#include "lookup/engine/stocklevel.h"
#include "lookup/query/cfg.h"
#include "lookup/search/narrowing.h"
#include "lookup/search/quantity.h"
#include "lookup/search/search.h"
#include "support/prompts.h"
#include "support/steps.h"
#include "support/text.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace vqts {

namespace {

// A column is as wide as this many letters "X" at most.
constexpr qint64 MaxLetters = 60;
// Rows read between two calls of the progress callback.
constexpr int ProgressEvery = 256;
// Binary values longer than this show as "(binario, N bytes)".
constexpr qsizetype MaxHexBytes = 64;

// The field's value as a currency amount. A field the record set does not
// have sets `missing`.
qint64 currencyField(const db::RecordSet &recordSet, int index, bool &missing)
{
    if (index < 0) {
        missing = true;
        return 0;
    }
    return db::toCurrency(db::fieldValue(recordSet, index));
}

// Runs `action` with its failures ignored, like tryStep but without building
// a std::function for every cell; true when it succeeded.
template<typename Action>
bool ignoringFailure(Action &&action)
{
    try {
        action();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

QString binaryText(const QByteArray &bytes)
{
    if (bytes.size() > MaxHexBytes)
        return u"(binario, %1 bytes)"_s.arg(bytes.size());
    return u"0x"_s + QString::fromLatin1(bytes.toHex().toUpper());
}

LookupSession::LookupSession(QObject *parent) : QObject(parent) {}

LookupSession::~LookupSession() = default;

void LookupSession::setQuery(const QString &sql)
{
    m_query = sql;
    m_parameters.clear();
}

// Load ----------------------------------------------------------------------

void LookupSession::readSettings(Steps &steps)
{
    steps([&] { m_showStock = Cfg(u"MostrarStockenConsultas"_s); });
    for (int level = 0; level < 4; ++level)
        steps([&] { m_levelColours[level] = Cfg(u"Stk_Nivel%1"_s.arg(level + 1)); });
    steps([&] { m_articles = text::containsIgnoreCase(m_query, u"articulos"); });
}

void LookupSession::open(Steps &steps)
{
    m_openFailure.reset();
    m_readStopped = false;
    readSettings(steps);
    steps([&] { m_values = newCollection(); });
    steps([&] { m_quantities = newCollection(); });
    steps([&] { m_rows.clearRows(); });
    steps([&] {
        if (m_baseQuery.isEmpty())
            m_baseQuery = m_query;
    });
    steps([&] { m_withoutOrder = m_query; });
    steps([&] {
        try {
            m_recordSet = m_parameters.isEmpty() ? db::openQuery(m_query)
                                                 : db::openQuery(m_query, m_parameters);
        } catch (const Failure &failure) {
            m_openFailure = failure;
            throw;
        }
    });
    steps([&] { m_rows.setCheckBoxes(m_options.checkBoxes); });
}

QList<LookupSession::Column> LookupSession::buildColumns()
{
    // The headers go first: a load whose query did not open keeps none of
    // the previous query's columns.
    m_rows.clearColumns();
    m_columns.clear();
    m_widestValue.clear();
    m_kinds.clear();
    const db::RecordSet &rs = required(m_recordSet);
    for (int i = 0; i < rs.fieldCount(); ++i) {
        const int letters = int(std::clamp<qint64>(rs.definedSize(i), 0, MaxLetters));
        m_rows.addColumn(rs.fieldName(i));
        m_columns.append({rs.fieldName(i), letters});
        m_widestValue.append(0);
    }
    m_kinds.assign(std::size_t(rs.fieldCount()), ColumnKind::Unknown);
    return m_columns;
}

QString LookupSession::cellText(int field)
{
    const db::RecordSet &rs = *m_recordSet;
    if (std::size_t(field) >= m_kinds.size())
        m_kinds.resize(std::size_t(field) + 1, ColumnKind::Unknown);
    // A column is known to hold text or bytes from its first value that is
    // not NULL; until then, and for bytes, the value is read as it is.
    ColumnKind &kind = m_kinds[field];
    if (kind == ColumnKind::Text)
        return rs.text(field);
    const QVariant value = rs.value(field);
    if (value.typeId() == QMetaType::QByteArray) {
        kind = ColumnKind::Binary;
        return binaryText(value.toByteArray());
    }
    if (!value.isNull())
        kind = ColumnKind::Text;
    return rs.text(field);
}

void LookupSession::readRows(const std::function<bool(int)> &progress)
{
    m_readStopped = false;
    auto steps = Steps::reportAndAsk(u"Leer"_s);
    // Once a row has been coloured, failures are no longer handled here: they
    // leave readRows and reach the load's row-filling step.
    bool ownHandling = true;
    auto step = [&](const std::function<void()> &action) {
        if (!ownHandling) {
            action();
            return true;
        }
        return steps(action);
    };

    bool done = true; // a test that fails counts as true
    if (!step([&] { done = required(m_recordSet).bof(); }) || done)
        return;

    // The row's steps are made once and run for every record.
    bool missing = false;
    qint64 reorderPoint = 0;
    qint64 stock = 0;
    QString colour;
    QStringList cells;
    int lastRow = -1;
    int read = 0;
    const std::function<void()> atEnd = [&] { done = required(m_recordSet).eof(); };
    // The two stock fields are looked up by name once per fill: a record
    // set's fields do not change while it is read.
    int reorderPointField = -2;
    int stockField = -2;
    const std::function<void()> readReorderPoint = [&] {
        const db::RecordSet &rs = required(m_recordSet);
        if (reorderPointField == -2)
            reorderPointField = rs.fieldIndex(u"PUNTOPEDIDO");
        reorderPoint = currencyField(rs, reorderPointField, missing);
    };
    const std::function<void()> readStock = [&] {
        const db::RecordSet &rs = required(m_recordSet);
        if (stockField == -2)
            stockField = rs.fieldIndex(u"Stock");
        stock = currencyField(rs, stockField, missing);
    };
    const std::function<void()> chooseColour = [&] {
        colour = m_levelColours[stock::level(reorderPoint, stock) - 1];
    };
    const std::function<void()> addRow = [&] {
        const int fields = required(m_recordSet).fieldCount();
        cells.clear();
        cells.reserve(fields);
        cells.append(text::trimBlanks(cellText(0)));
        for (int j = 1; j < fields; ++j)
            cells.append(db::displayText(cellText(j)));
        for (int j = 0; j < fields && j < m_widestValue.size(); ++j)
            m_widestValue[j] = std::max(m_widestValue[j], int(cells.at(j).size()));
        // The model takes a shared copy and lets it go before the next row,
        // so `cells` keeps its room from row to row.
        lastRow = m_rows.addRow(cells);
    };
    // The settings come out the same for every cell of the row: the colour
    // is read once per row, the main text and the row are set once, and the
    // sub-items' colour and bold go in one call.
    const std::function<void()> colourRow = [&] {
        if (!text::equalsIgnoreCase(m_showStock, u"SI") || !m_articles || text::isBlank(colour))
            return;
        ownHandling = false;
        const int row = lastRow;
        const int columns = m_rows.columnCount();
        if (columns < 2)
            return;
        QColor rgb;
        const bool hasColour = ignoringFailure([&] { rgb = stock::colourFromText(colour); });
        ignoringFailure([&] { m_rows.setCellBold(row, 0, true); });
        if (hasColour) {
            ignoringFailure([&] { m_rows.setRowForeground(row, rgb); });
            ignoringFailure([&] { m_rows.setCellsStyle(row, 1, columns - 1, rgb, true); });
            return;
        }
        // A colour text that is not a colour: the cells are still made bold.
        for (int j = 1; j < columns; ++j)
            ignoringFailure([&] { m_rows.setCellBold(row, j, true); });
    };
    const std::function<void()> moveNext = [&] { required(m_recordSet).moveNext(); };

    for (;;) {
        done = true;
        if (!step(atEnd) || done)
            return;
        if (m_articles) {
            missing = false;
            if (!step(readReorderPoint) || !step(readStock) || !step(chooseColour))
                return;
            if (missing)
                colour.clear();
        }
        if (!step(addRow) || !step(colourRow) || !step(moveNext))
            return;
        if (progress && ++read % ProgressEvery == 0 && !progress(read)) {
            m_readStopped = true;
            return;
        }
    }
}

QList<int> LookupSession::columnLettersForValues() const
{
    QList<int> letters;
    for (int i = 0; i < m_columns.size(); ++i) {
        const int widest = i < m_widestValue.size() ? m_widestValue.at(i) : 0;
        letters.append(int(std::clamp<qint64>(std::max(m_columns.at(i).letters, widest), 0,
                                              MaxLetters)));
    }
    return letters;
}

void LookupSession::applyListSort()
{
    if (m_options.sortByList)
        m_rows.setSorted(true);
}

void LookupSession::close()
{
    tryStep([this] { db::closeRecordSet(m_recordSet); });
    m_recordSet.reset();
}

// Search ----------------------------------------------------------------------

int LookupSession::find(int column, const QString &text) const
{
    return m_rows.findPosition(column < 1 ? 0 : column, search::PrefixMatch(text)) + 1;
}

void LookupSession::narrow(const QString &field, const QString &typed)
{
    // A query that cannot be narrowed is left as it was.
    const search::NarrowedQuery narrowed = search::narrowQuery(m_query, m_parameters, field, typed);
    const qsizetype tail = search::sortTailPosition(m_query);
    m_sortTail = tail < 0 ? QString() : m_query.mid(tail);
    m_query = narrowed.sql;
    m_parameters = narrowed.parameters;
    m_withoutOrder = m_query;
}

void LookupSession::restoreBaseQuery()
{
    setQuery(m_baseQuery);
}

void LookupSession::sortByColumn(int column)
{
    m_rows.setSorted(true);
    m_rows.setSortKey(column);
    m_rows.setSortDescending(!m_rows.sortDescending());
}

int LookupSession::columnIndex(const QString &caption) const
{
    const QString wanted = text::trimBlanks(caption);
    for (int i = 0; i < m_rows.columnCount(); ++i) {
        if (text::equalsIgnoreCase(text::trimBlanks(m_rows.columnCaption(i)), wanted))
            return i + 1;
    }
    return 0;
}

// Quantities ------------------------------------------------------------------

namespace {

// The quantity cell of a row: the sub-item of the quantity column.
struct QuantityCell
{
    ListRowsModel &rows;
    int position;
    int cell = 0;

    QString text() const { return rows.text(position, cell); }
    void setText(const QString &text) { rows.setText(position, cell, text); }
    void add(double amount)
    {
        setText(search::formatQuantity(search::readQuantity(text()) + amount, 1));
    }
};

} // namespace

void LookupSession::promptQuantity(int position)
{
    auto steps = Steps::reportAndAsk(u"ListView1_KeyDown"_s);
    QuantityCell quantity{m_rows, position};
    const auto findCell = [&] { quantity.cell = columnIndex(search::QuantityCaption.toString()) - 1; };
    QString answer;
    steps(findCell);
    steps([&] {
        answer = prompts()
                     .input(u"Ingrese la Cantidad del Articulo..."_s, u"Carga de Datos"_s,
                            quantity.text())
                     .value_or(QString());
    });
    steps(findCell);
    steps([&] { quantity.setText(search::promptedQuantity(answer)); });
    steps([&] { m_rows.setChecked(position, true); });
}

void LookupSession::addOne(int position)
{
    auto steps = Steps::reportAndAsk(u"ListView1_KeyDown"_s);
    QuantityCell quantity{m_rows, position};
    steps([&] { quantity.cell = columnIndex(search::QuantityCaption.toString()) - 1; });
    steps([&] { quantity.add(1); });
    steps([&] { m_rows.setChecked(position, true); });
}

void LookupSession::takeOne(int position)
{
    auto steps = Steps::reportAndAsk(u"ListView1_KeyDown"_s);
    QuantityCell quantity{m_rows, position};
    steps([&] { quantity.cell = columnIndex(search::QuantityCaption.toString()) - 1; });
    steps([&] { quantity.add(-1); });
    bool none = true; // a test that fails counts as true
    steps([&] { none = search::readQuantity(quantity.text()) <= 0; });
    steps([&] {
        if (none)
            m_rows.setChecked(position, false);
    });
    steps([&] {
        if (none)
            quantity.setText(search::ZeroQuantity.toString());
    });
}

// Results -----------------------------------------------------------------------

bool LookupSession::accept(int selectedPosition)
{
    auto steps = Steps::reportAndAsk(u"CmdAceptar_Click"_s);
    QString current;

    if (m_options.checkBoxes) {
        QString &column = m_options.returnedColumn;
        steps([&] {
            if (column.isEmpty())
                column = m_rows.columnCaption(0);
        });
        int count = 0;
        steps([&] { count = m_rows.rows(); });
        for (int position = 0; position < count && !steps.left(); ++position) {
            bool checked = true; // a test that fails counts as true
            steps([&] { checked = m_rows.isChecked(position); });
            if (!checked)
                continue;
            // A caption that names no column asks for sub-item -1, which fails.
            steps([&] { current = m_rows.text(position, columnIndex(column) - 1); });
            steps([&] { required(m_values).append(current); });
            // In quantity mode each returned row brings its quantity along,
            // in the order of the values.
            steps([&] {
                if (!m_options.quantities)
                    return;
                const int quantityColumn = columnIndex(search::QuantityCaption.toString());
                required(m_quantities)
                    .append(quantityColumn >= 1
                                ? search::readQuantity(m_rows.text(position, quantityColumn - 1))
                                : 0.0);
            });
        }
        return !steps.left();
    }

    if (selectedPosition < 0)
        return true;
    // Column 0 (no such caption) leaves the current value as it is.
    auto takeColumn = [&](const QString &caption) {
        const int column = columnIndex(caption);
        if (column >= 1)
            current = m_rows.text(selectedPosition, column - 1);
    };
    const CollectionRef &returned = m_options.returnedColumns;
    if (returned) {
        qsizetype count = 0;
        steps([&] { count = returned->size(); });
        for (qsizetype k = 0; k < count && !steps.left(); ++k) {
            steps([&] { takeColumn(required(returned).at(k).toString()); });
            steps([&] { required(m_values).append(current); });
        }
    }
    steps([&] {
        if (!text::isBlank(m_options.returnedColumn))
            takeColumn(m_options.returnedColumn);
    });
    steps([&] { m_returnedValue = current; });
    return !steps.left();
}

void LookupSession::cancel()
{
    m_returnedValue = QString();
    m_options.returnedColumns.reset();
    m_values.reset();
}

} // namespace vqts
