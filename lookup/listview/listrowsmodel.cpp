/*
 * Implements the table model behind ListView: texts stored by row number in PackedRows, a RowOrder
 * permutation from positions to row numbers, and RowStyles for colours and boldness. Unsorted
 * appends only extend storage and schedule settle(), which announces the tail rows to the views in
 * one insert. Sorted appends settle first, compute the new row's key and insert it at the place
 * RowOrder finds. Sorting builds per-row keys lazily (collator keys for text, doubles for numbers
 * and dates), then sortNow reorders RowOrder and moves persistent indexes by row number. Date
 * columns are detected from the first thousand rows and shown in the locale's short format, and
 * findPrefix matches typed text against either form.
 */
#include "lookup/listview/listrowsmodel.h"

#include "lookup/listview/collation.h"
#include "support/failure.h"

#include <QDateTime>
#include <QFont>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace vqts {

namespace {

// A cell of a number column as a number; NaN when it is none.
double numberOf(QStringView text)
{
    // Parsed with the C locale, so the decimal point is a dot whatever the user's language;
    // surrounding blanks are ignored, so " 2.5 " reads as 2.5.
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? value : std::numeric_limits<double>::quiet_NaN();
}

// A cell of a date column as seconds since the start of the calendar; NaN
// when it is no date.
double dateOf(QStringView text)
{
    const QString trimmed = text.trimmed().toString();
    // A full ISO date and time, with or without milliseconds, is tried first; a text that form
    // rejects is retried as a bare date at midnight, and anything else stays invalid and gives
    // NaN.
    QDateTime when = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!when.isValid())
        when = QDateTime(QDate::fromString(trimmed, Qt::ISODate), QTime(0, 0));
    if (!when.isValid())
        return std::numeric_limits<double>::quiet_NaN();
    // Julian day times 86400 plus the seconds into the day gives one number that orders dates and
    // times together: noon adds 43200 to that day's midnight value. The fields are read as given,
    // with no time zone conversion.
    return double(when.date().toJulianDay()) * 86400.0
        + when.time().msecsSinceStartOfDay() / 1000.0;
}

// The user's short date with two-digit days and months and four-digit
// years ("dd/MM/yyyy" in Spanish).
QString shownDateFormat()
{
    // Built once. The lookarounds widen only lone fields, so the short format "d/M/yy" becomes
    // "dd/MM/yyyy", while "dd", "MM" and "yyyy" already present are left as they are.
    static const QRegularExpression day(u"(?<!d)d(?!d)"_s), month(u"(?<!M)M(?!M)"_s),
        year(u"(?<!y)yy(?!y)"_s);
    // Taken from collationLocale, so a C or POSIX system gets the Spanish format too; it is worked
    // out again on every call.
    return collationLocale()
        .dateFormat(QLocale::ShortFormat)
        .replace(day, u"dd"_s)
        .replace(month, u"MM"_s)
        .replace(year, u"yyyy"_s);
}

// A stored date or date and time as `format` writes it, then the time when
// the value has one. Any other text as it is.
QString shownDate(const QString &stored, const QString &format)
{
    const QString trimmed = stored.trimmed();
    // "yyyy-MM-dd" is ten characters; a longer value has a time.
    const bool timed = trimmed.size() > 10;
    // A timed value must parse as a full ISO date and time; a ten-character one as a bare date.
    const QDateTime when = timed ? QDateTime::fromString(trimmed, Qt::ISODateWithMs)
                                 : QDateTime(QDate::fromString(trimmed, Qt::ISODate), QTime(0, 0));
    // Text that is no such date, an empty cell included, comes back untouched and untrimmed.
    if (!when.isValid())
        return stored;
    QString text = when.date().toString(format);
    // The time is always 24-hour with seconds and no milliseconds, so "2024-01-31T08:05:00.250"
    // shows as "31/01/2024 08:05:00" with the Spanish format.
    if (timed)
        text += u' ' + when.time().toString(u"HH:mm:ss"_s);
    return text;
}

// Compares a typed text with the shown form of stored dates without writing
// each date out: a stored "yyyy-MM-dd[Thh:mm:ss[.zzz]]" gives each
// character of its shown form from a fixed place.
class ShownDatePrefix
{
public:
    // Maps each character of the shown date to its stored offset: year to 0 to 3, month to 5 and
    // 6, day to 8 and 9, and each non-letter separator to a negative code. For "dd/MM/yyyy" this
    // gives 8, 9, separator, 5, 6, separator, 0, 1, 2, 3.
    ShownDatePrefix(QStringView typed, QStringView format) : m_typed(typed)
    {
        struct Field { QStringView name; int from; };
        static constexpr Field fields[] = {{u"yyyy", 0}, {u"MM", 5}, {u"dd", 8}};
        int found = 0;
        for (qsizetype i = 0; i < format.size();) {
            const auto field = std::find_if(std::begin(fields), std::end(fields), [&](const Field &f) {
                return format.sliced(i).startsWith(f.name);
            });
            if (field != std::end(fields)) {
                for (qsizetype k = 0; k < field->name.size(); ++k)
                    m_from.append(field->from + int(k));
                ++found;
                i += field->name.size();
            } else if (format[i].isLetter() || format[i] == u'\'') {
                // Any other letter or a quoted literal leaves the mapping unusable, so matches()
                // answers nothing and the caller builds the shown text instead.
                return; // a field of another kind: not usable
            } else {
                m_from.append(-1 - format[i].unicode());
                ++i;
            }
        }
        // Usable only with three fields covering exactly the ten characters of the stored date
        // part.
        m_usable = found == 3 && m_from.size() == 10;
    }

    // Whether the shown form of `stored` begins with the typed text; nothing
    // when `stored` is not in the plain form this compares.
    std::optional<bool> matches(QByteArrayView stored) const
    {
        const qsizetype size = stored.size();
        // Only the lengths of a bare date (10), a date and time (19) and one with milliseconds
        // (23, with a dot at 19) are read here.
        if (!m_usable || !(size == 10 || size == 19 || (size == 23 && stored[19] == '.')))
            return std::nullopt;
        // Reads `count` ASCII digits from `at` into `value`; any other byte fails the parse.
        const auto digits = [&](qsizetype at, qsizetype count, int &value) {
            value = 0;
            for (qsizetype k = at; k < at + count; ++k) {
                if (stored[k] < '0' || stored[k] > '9')
                    return false;
                value = value * 10 + (stored[k] - '0');
            }
            return true;
        };
        int year, month, day, hour = 0, minute = 0, second = 0, ms = 0;
        // Impossible dates such as 2024-02-30 give nothing here, leaving the slower path to
        // decide.
        if (!digits(0, 4, year) || stored[4] != '-' || !digits(5, 2, month) || stored[7] != '-'
            || !digits(8, 2, day) || !QDate::isValid(year, month, day)) {
            return std::nullopt;
        }
        const bool timed = size > 10;
        // Date and time may be joined by a T or a space, and the time fields must form a valid
        // time.
        if (timed && ((stored[10] != 'T' && stored[10] != ' ') || !digits(11, 2, hour) || stored[13] != ':'
                      || !digits(14, 2, minute) || stored[16] != ':' || !digits(17, 2, second)
                      || (size == 23 && !digits(20, 3, ms)) || !QTime::isValid(hour, minute, second, ms))) {
            return std::nullopt;
        }
        // The shown form is ten characters, plus nine for " HH:mm:ss" when timed; milliseconds are
        // never shown, so a longer typed text cannot be a prefix.
        if (m_typed.size() > (timed ? 19 : 10))
            return false;
        // Past the date, characters come straight from the stored text: the shown time sits at the
        // same offsets 11 to 18, and offset 10 is the space shownDate writes. Typed "31/01"
        // against "2024-01-31" reads stored 8 and 9, then '/', then 5 and 6, and matches.
        for (qsizetype i = 0; i < m_typed.size(); ++i) {
            char16_t shown;
            if (i < 10)
                shown = m_from[i] < 0 ? char16_t(-1 - m_from[i]) : char16_t(stored[m_from[i]]);
            else
                shown = i == 10 ? u' ' : char16_t(stored[i]);
            if (m_typed[i] != QChar(shown))
                return false;
        }
        return true;
    }

private:
    // A view: the typed text must outlive this object, as it does within findPrefix.
    QStringView m_typed;
    // For each character of the shown date, where it comes from in the
    // stored one; -1 - c for a separator c of the format.
    QList<int> m_from;
    bool m_usable = false;
};

} // namespace

ListRowsModel::ListRowsModel(QObject *parent)
    : QAbstractTableModel(parent), m_collator(collationLocale())
{
    // Letter case is ignored for every text sort; keyFor folds case itself where the collator
    // would compare code points.
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_foldFirst = m_collator.locale().language() == QLocale::C;
}

ListRowsModel::~ListRowsModel() = default;

// Columns ---------------------------------------------------------------------

void ListRowsModel::clearColumns()
{
    // With no columns there is nothing to remove, and a removal of 0 to -1 must not be announced.
    if (m_captions.isEmpty())
        return;
    beginRemoveColumns({}, 0, int(m_captions.size()) - 1);
    m_captions.clear();
    // Date-column flags go with the columns; findDateColumns rebuilds them.
    m_dateColumns.clear();
    endRemoveColumns();
}

int ListRowsModel::addColumn(const QString &caption)
{
    // Columns are only appended, so the new column's index is the old count.
    const int column = int(m_captions.size());
    beginInsertColumns({}, column, column);
    m_captions.append(caption);
    endInsertColumns();
    return column;
}

QString ListRowsModel::columnCaption(int column) const
{
    // Unlike the cell calls, a column outside the captions throws IndexOutOfBounds here.
    checkHeader(column);
    return m_captions.at(column);
}

// Rows ------------------------------------------------------------------------

void ListRowsModel::clearRows()
{
    // A reset tells the views everything at once. Sort mode, key, column kind and date-column
    // flags survive, and the emptied key vectors stay in step with row numbers as new rows arrive.
    beginResetModel();
    // Swap with empties so the memory goes back at once.
    m_texts.clear();
    std::vector<bool>().swap(m_checked);
    m_order.clear();
    std::vector<QCollatorSortKey>().swap(m_keys);
    std::vector<double>().swap(m_values);
    m_styles.clear();
    m_shown = 0;
    endResetModel();
}

int ListRowsModel::addRow(QStringList cells)
{
    // The cell count is checked before the list is appended.
    return addRow(cells.size(), [&] { m_texts.append(cells); });
}

int ListRowsModel::addRow(const PackedRows &texts, int row)
{
    return addRow(texts.cellCount(row), [&] { m_texts.append(texts, row); });
}

template<typename Append>
int ListRowsModel::addRow(qsizetype cellCount, const Append &append)
{
    // A row holds up to one cell per column, or one cell while there are no columns; with three
    // columns a four-cell row throws InvalidPropertyValue before anything is stored.
    if (cellCount > std::max<qsizetype>(1, m_captions.size()))
        throwInvalidPropertyValue();

    const int row = rows();
    // In unsorted mode the new row goes last, so its position equals its row number.
    if (!m_sorted) {
        // Appended at the end; the views hear of it later, with the rest of
        // the rows appended meanwhile, in one go.
        append();
        m_checked.push_back(false);
        m_order.append(row);
        scheduleSettle();
        return row;
    }

    // Pending rows are announced first so the insert below is reported against a row count the
    // views already agree with.
    settle();
    append();
    // The key vectors are indexed by row number, so the new row's key is appended to keep them
    // aligned.
    appendKey(m_texts.text(row, m_sortKey));
    // RowOrder finds the new row's place by less(); that position is what the views are told and
    // what the caller gets back.
    const RowOrder::Place place =
        m_order.place(row, row + 1, [this](int a, int b) { return less(a, b); });
    beginInsertRows({}, place.position, place.position);
    m_checked.push_back(false);
    // m_shown can take every row because settle() ran above.
    m_order.insert(row, rows(), place);
    m_shown = rows();
    endInsertRows();
    return place.position;
}

QString ListRowsModel::text(int position, int column) const
{
    const int row = rowAt(position);
    checkSubItem(column);
    return m_texts.text(row, column);
}

int ListRowsModel::findPosition(int column, const std::function<bool(QStringView)> &match) const
{
    checkSubItem(column);
    // Walks every row in list order, including rows the views have not been told of yet.
    for (int position = 0; position < rows(); ++position) {
        if (match(m_texts.text(m_order.rowAt(position), column)))
            return position;
    }
    return -1;
}

int ListRowsModel::findPrefix(int column, QStringView trimmedText) const
{
    checkSubItem(column);
    // Date cells may match either form, so each is tried first against the stored bytes, which
    // accept a typed "2024-01", and then against the shown form.
    if (isDateColumn(column)) {
        const QString format = shownDateFormat();
        const QByteArray typed = trimmedText.toUtf8();
        const ShownDatePrefix shown(trimmedText, format);
        for (int position = 0; position < rows(); ++position) {
            const QByteArrayView stored = m_texts.utf8(m_order.rowAt(position), column);
            if (stored.startsWith(typed))
                return position;
            const std::optional<bool> found = shown.matches(stored);
            // When the mapping cannot read the stored value, the shown text is built and compared
            // the slow way.
            if (found ? *found : shownDate(QString::fromUtf8(stored), format).startsWith(trimmedText))
                return position;
        }
        return -1;
    }
    // Other columns match inside PackedRows, given a way from positions to row numbers.
    return m_texts.findPrefix(rows(), [this](int position) { return m_order.rowAt(position); },
                              column, trimmedText);
}

void ListRowsModel::setText(int position, int column, const QString &text)
{
    const int row = rowAt(position);
    checkSubItem(column);
    // The whole row is rebuilt and padded with empty cells up to `column`, so writing column 4 of
    // a two-cell row stores five cells.
    QStringList cells = m_texts.cells(row);
    while (cells.size() <= column)
        cells.append(QString());
    cells[column] = text;
    // The old text stays in its block until the rows are cleared.
    m_texts.replace(row, cells);
    // The row keeps its place until the next sort; its key is kept current.
    if (column == m_sortKey)
        setKey(row, text);
    // Only cells the views know of are announced.
    cellChanged(position, column);
}

bool ListRowsModel::isChecked(int position) const
{
    // Check states are kept by row number, so a check follows its row through every sort.
    return m_checked[rowAt(position)];
}

void ListRowsModel::setChecked(int position, bool checked)
{
    m_checked[rowAt(position)] = checked;
    cellChanged(position, 0);
}

// Style -----------------------------------------------------------------------

void ListRowsModel::setRowForeground(int position, const QColor &color)
{
    // An invalid colour clears the flag, so data() falls back to no row colour.
    RowStyles::RowStyle &style = m_styles.edit(rowAt(position));
    style.hasForeground = color.isValid();
    style.foreground = color.rgba();
    // The whole visible row is announced, for the foreground role only.
    if (position < m_shown && !m_captions.isEmpty())
        Q_EMIT dataChanged(index(position, 0), index(position, int(m_captions.size()) - 1),
                           {Qt::ForegroundRole});
}

void ListRowsModel::setCellForeground(int position, int column, const QColor &color)
{
    RowStyles::CellStyle &style = cellStyle(rowAt(position), column);
    style.hasForeground = color.isValid();
    style.foreground = color.rgba();
    cellChanged(position, column);
}

void ListRowsModel::setCellBold(int position, int column, bool bold)
{
    cellStyle(rowAt(position), column).bold = bold;
    cellChanged(position, column);
}

void ListRowsModel::setCellsStyle(int position, int firstColumn, int lastColumn,
                                  const QColor &color, bool bold)
{
    const int row = rowAt(position);
    // The position is still checked above, even when the range is empty and nothing changes.
    if (firstColumn > lastColumn)
        return;
    checkSubItem(firstColumn);
    checkSubItem(lastColumn);
    cellStyle(row, lastColumn); // makes room for every cell up to the last
    // One style is copied into every cell of the range.
    const RowStyles::CellStyle style{color.rgba(), color.isValid(), bold};
    std::vector<RowStyles::CellStyle> &cells = m_styles.edit(row).cells;
    std::fill(cells.begin() + firstColumn, cells.begin() + lastColumn + 1, style);
    // A column is accepted without captions, so the announced range is cut to the captions that
    // exist; with none, nothing is announced.
    if (position < m_shown && firstColumn < m_captions.size())
        Q_EMIT dataChanged(index(position, firstColumn),
                           index(position, std::min<int>(lastColumn, int(m_captions.size()) - 1)));
}

RowStyles::CellStyle &ListRowsModel::cellStyle(int row, int column)
{
    checkSubItem(column);
    return m_styles.editCell(row, column, int(m_captions.size()));
}

void ListRowsModel::setCheckBoxes(bool on)
{
    // Only column 0 carries a check box, so only its check state is announced, for every visible
    // row.
    if (m_checkBoxes == on)
        return;
    m_checkBoxes = on;
    if (m_shown > 0 && !m_captions.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(m_shown - 1, 0), {Qt::CheckStateRole});
}

// Dates -----------------------------------------------------------------------

void ListRowsModel::findDateColumns()
{
    // Only the first 1000 row numbers of each column are examined, keeping this cheap on long
    // lists.
    std::vector<bool> dates(m_captions.size(), false);
    for (int column = 0; column < int(dates.size()); ++column)
        dates[column] = columnKind(column, 1000) == ColumnKind::Date;
    // Nothing is announced when no column changes kind.
    if (dates == m_dateColumns)
        return;
    m_dateColumns = std::move(dates);
    // A change of kind changes how every visible cell of those columns reads, so the whole table
    // is announced.
    if (m_shown > 0 && !m_captions.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(m_shown - 1, int(m_captions.size()) - 1),
                           {Qt::DisplayRole});
}

bool ListRowsModel::isDateColumn(int column) const
{
    // Columns added after the last findDateColumns call are not date columns.
    return column >= 0 && std::size_t(column) < m_dateColumns.size() && m_dateColumns[column];
}

QString ListRowsModel::shownText(int position, int column) const
{
    return shownValue(column, text(position, column));
}

QString ListRowsModel::shownValue(int column, const QString &stored) const
{
    return isDateColumn(column) ? shownDate(stored, shownDateFormat()) : stored;
}

// Sorting ---------------------------------------------------------------------

void ListRowsModel::setSorted(bool on)
{
    // Goes through setSort, so turning sorting on while already on sorts again and emits
    // sortChanged.
    setSort(on, m_sortKey, m_descending);
}

void ListRowsModel::setSortKey(int column)
{
    // Negative columns are rejected; a new column re-sorts only in sorted mode.
    if (column < 0)
        throwInvalidPropertyValue();
    if (column != m_sortKey)
        setSort(m_sorted, column, m_descending);
}

void ListRowsModel::setSortDescending(bool descending)
{
    if (descending != m_descending)
        setSort(m_sorted, m_sortKey, descending);
}

void ListRowsModel::setSort(bool on, int column, bool descending)
{
    if (column < 0)
        throwInvalidPropertyValue();
    // Keys of the old column are of no use; emptying them makes sortNow rebuild them and judge the
    // new column's kind. A change of direction keeps them.
    if (column != m_sortKey) {
        std::vector<QCollatorSortKey>().swap(m_keys);
        std::vector<double>().swap(m_values);
    }
    m_sortKey = column;
    m_descending = descending;
    m_sorted = on;
    if (on) {
        sortNow();
    } else {
        // The rows stay in the order they have; new rows go to the end.
        std::vector<QCollatorSortKey>().swap(m_keys);
        std::vector<double>().swap(m_values);
        m_order.mergePending();
    }
    // Emitted on every call, even when nothing changed.
    Q_EMIT sortChanged();
}

void ListRowsModel::scheduleSettle()
{
    // One timer serves a whole burst of appends; rows added before it fires are announced
    // together.
    if (m_settleScheduled)
        return;
    m_settleScheduled = true;
    // A zero delay fires at the next turn of the event loop; with this model as context the
    // callback does not run once the model is gone.
    QTimer::singleShot(m_settleDelay, this, [this] {
        // Cleared before settling so later appends schedule a new timer.
        m_settleScheduled = false;
        settle();
    });
}

void ListRowsModel::settle()
{
    // The unannounced rows are the last in list order, so one insert of m_shown to rows() - 1
    // covers them.
    if (m_shown < rows()) {
        beginInsertRows({}, m_shown, rows() - 1);
        m_shown = rows();
        endInsertRows();
    }
}

QCollatorSortKey ListRowsModel::keyFor(QStringView text) const
{
    // The collator ignores letter case by itself, except in the C locale,
    // where it compares code points: there the text is folded first.
    return m_collator.sortKey(m_foldFirst ? text.toString().toCaseFolded() : text.toString());
}

ListRowsModel::ColumnKind ListRowsModel::columnKind(int column, int rowsToLook) const
{
    bool numbers = true;
    bool dates = true;
    bool filled = false;
    // Rows are taken by row number, so this judges the first rows added whatever the list order; a
    // negative count means all rows.
    const int count = rowsToLook < 0 ? rows() : std::min(rows(), rowsToLook);
    // Stops early once neither numbers nor dates remain possible.
    for (int row = 0; row < count && (numbers || dates); ++row) {
        const QString text = m_texts.text(row, column);
        if (text.trimmed().isEmpty())
            continue;
        filled = true;
        // A numeric cell keeps `dates` false while numbers are still possible, so an all-number
        // column is Number, never Date. "2024-03-01" then "x" ends as Text; "", "2.5", "-10" ends
        // as Number.
        numbers = numbers && !std::isnan(numberOf(text));
        dates = dates && !numbers && !std::isnan(dateOf(text));
    }
    if (!filled)
        return ColumnKind::Text;
    return numbers ? ColumnKind::Number : dates ? ColumnKind::Date : ColumnKind::Text;
}

void ListRowsModel::appendKey(QStringView text)
{
    // Each call appends one entry, so calls must come once per row in row-number order to keep
    // keys indexed by row.
    switch (m_keyKind) {
    case ColumnKind::Text:
        m_keys.push_back(keyFor(text));
        return;
    case ColumnKind::Number:
        m_values.push_back(numberOf(text));
        return;
    case ColumnKind::Date:
        m_values.push_back(dateOf(text));
        return;
    }
}

void ListRowsModel::setKey(int row, QStringView text)
{
    // When the keys are not built, as in unsorted mode, nothing is stored; sortNow builds them
    // from the current texts.
    if (m_keyKind == ColumnKind::Text && !m_keys.empty())
        m_keys[row] = keyFor(text);
    else if (m_keyKind == ColumnKind::Number && !m_values.empty())
        m_values[row] = numberOf(text);
    else if (m_keyKind == ColumnKind::Date && !m_values.empty())
        m_values[row] = dateOf(text);
}

bool ListRowsModel::less(int rowA, int rowB) const
{
    int c = 0;
    if (m_keyKind == ColumnKind::Text) {
        c = m_keys[rowA].compare(m_keys[rowB]);
    } else {
        // Empty cells (and any that is not a value) come before every value.
        const double a = m_values[rowA];
        const double b = m_values[rowB];
        const bool aNone = std::isnan(a);
        const bool bNone = std::isnan(b);
        // With one side NaN, c is bNone minus aNone: NaN against 3 gives -1, so the missing value
        // sorts first ascending and, as the sign flips below, last descending; two NaNs tie.
        c = aNone || bNone ? int(bNone) - int(aNone) : (a < b ? -1 : b < a ? 1 : 0);
    }
    // Equal keys give false both ways, so neither row goes before the other.
    return m_descending ? c > 0 : c < 0;
}

void ListRowsModel::sortNow()
{
    // The views know every row before the rows move.
    settle();
    // Keys are built only when both vectors are empty: the first sort, or after the key column
    // changed or sorting was turned off. The column's kind is then judged over every row.
    const int count = rows();
    if (m_keys.empty() && m_values.empty()) {
        m_keyKind = columnKind(m_sortKey);
        if (m_keyKind == ColumnKind::Text)
            m_keys.reserve(count);
        else
            m_values.reserve(count);
        for (int row = 0; row < count; ++row)
            appendKey(m_texts.text(row, m_sortKey));
    }

    // Persistent indexes hold positions; each one's row number is noted first so it can follow its
    // row.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> beforeRows;
    beforeRows.reserve(before.size());
    for (const QModelIndex &index : before)
        beforeRows.push_back(m_order.rowAt(index.row()));

    m_order.sort(count, [this](int a, int b) { return less(a, b); });

    if (!before.isEmpty()) {
        // positions() maps each row number to its new position: an index at position 2 on row 7,
        // now placed at position 0, moves to position 0 in the same column.
        const std::vector<int> positionOf = m_order.positions(count);
        QModelIndexList after;
        after.reserve(before.size());
        for (qsizetype i = 0; i < before.size(); ++i)
            after.append(index(positionOf[beforeRows[i]], before[i].column()));
        changePersistentIndexList(before, after);
    }
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Positions -------------------------------------------------------------------

void ListRowsModel::throwIndexOutOfBounds()
{
    throw Failure::of(IndexOutOfBounds);
}

void ListRowsModel::throwInvalidPropertyValue()
{
    throw Failure::of(InvalidPropertyValue);
}

void ListRowsModel::checkPosition(int position) const
{
    // Checked against rows(), not rowCount(): rows not yet announced to the views are valid
    // positions for callers.
    if (position < 0 || position >= rows())
        throwIndexOutOfBounds();
}

void ListRowsModel::checkHeader(int column) const
{
    if (column < 0 || column >= m_captions.size())
        throwIndexOutOfBounds();
}

int ListRowsModel::rowAt(int position) const
{
    checkPosition(position);
    return m_order.rowAt(position);
}

void ListRowsModel::checkSubItem(int column) const
{
    // One column is accepted even with no captions, matching the one cell a row may then hold; a
    // bad column is an invalid value, not an index error.
    if (column < 0 || column >= std::max<qsizetype>(1, m_captions.size()))
        throwInvalidPropertyValue();
}

void ListRowsModel::cellChanged(int position, int column)
{
    // Cells beyond what the views know are not announced; they are seen when their rows are
    // announced.
    if (position < m_shown && column < m_captions.size())
        Q_EMIT dataChanged(index(position, column), index(position, column));
}

// QAbstractItemModel ----------------------------------------------------------

int ListRowsModel::rowCount(const QModelIndex &parent) const
{
    // Views see m_shown, not rows(), until the pending rows are announced.
    return parent.isValid() ? 0 : m_shown;
}

int ListRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_captions.size());
}

QVariant ListRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // index.row() is a list position; m_order turns it into the row number texts, checks and
    // styles are kept under.
    Q_ASSERT(checkIndex(index));
    const int row = m_order.rowAt(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return isDateColumn(column) ? shownDate(m_texts.text(row, column), shownDateFormat())
                                    : m_texts.text(row, column);
    case Qt::CheckStateRole:
        if (column == 0 && m_checkBoxes)
            return m_checked[row] ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ForegroundRole:
    case Qt::FontRole: {
        const RowStyles::RowStyle *style = m_styles.of(row);
        if (!style)
            return {};
        // A cell beyond the row's stored cell styles gets the default style.
        const RowStyles::CellStyle cell = std::size_t(column) < style->cells.size()
            ? style->cells[column]
            : RowStyles::CellStyle();
        // Only bold is returned as a font; otherwise the view's own font applies.
        if (role == Qt::FontRole) {
            if (!cell.bold)
                return {};
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        // A cell's own colour wins over the row's colour.
        if (cell.hasForeground)
            return QColor::fromRgba(cell.foreground);
        if (style->hasForeground)
            return QColor::fromRgba(style->foreground);
        return {};
    }
    default:
        return {};
    }
}

bool ListRowsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only the check box of column 0 can be edited, and only while check boxes are on.
    if (role != Qt::CheckStateRole || !m_checkBoxes || !index.isValid() || index.column() != 0)
        return false;
    // Anything but Qt::Checked, partially checked included, unchecks; setChecked checks the
    // position and announces the cell.
    setChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags ListRowsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (m_checkBoxes && index.column() == 0)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant ListRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Horizontal captions come from the list; other headers, vertical ones included, fall back to
    // the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < m_captions.size())
        return m_captions.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace vqts
