#pragma once

#include "support/failure.h"

#include <QString>
#include <QVariant>

#include <memory>

namespace vqts::db {

// A forward-only, read-only result of one query, positioned on its first row
// when it is opened. Failures (a field that does not exist, moving past the
// end, an engine error) throw vqts::Failure.
class RecordSet
{
public:
    virtual ~RecordSet();

    // Before the first row: true only for a result without rows.
    virtual bool bof() const = 0;
    // Past the last row.
    virtual bool eof() const = 0;

    virtual int fieldCount() const = 0;
    virtual QString fieldName(int index) const = 0;
    // Defined size: characters for text, bytes for other types; very large
    // (at least 2^30) for long text.
    virtual qint64 definedSize(int index) const = 0;
    // The current row's value; a null QVariant for SQL NULL. Text comes as
    // QString, whole numbers as qint64, other numbers as double.
    virtual QVariant value(int index) const = 0;
    // The same as text, without going through QVariant (the fast path for
    // filling lists). NULL reads as empty text.
    virtual QString text(int index) const = 0;

    virtual void moveNext() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Index of the field called `name`, ignoring letter case; -1 when none.
    int fieldIndex(QStringView name) const;
    // Same, but throws Failure with errors::ItemNotFound when there is none.
    int requireField(QStringView name) const;
};

using RecordSetPtr = std::unique_ptr<RecordSet>;

// The process-wide current connection, set once by the host program from one
// connection text:
//   - a SQLite database file path, or "sqlite:" + path;
//   - an ODBC connection string ("Driver=...;Server=...;UID=...;PWD=...").
// A password in the text never appears in a message, a log or an error text.
// Throws Failure when the database cannot be opened.
void setConnection(const QString &connectionText);
void closeConnection();
bool hasConnection();

// Database services.
// Runs a query written in SQL Server's dialect (a bare table or view name runs
// as SELECT * FROM it) and returns its open record set. Throws Failure.
RecordSetPtr openQuery(const QString &sql);
// Closes and releases the record set; a null one is left alone.
void closeRecordSet(RecordSetPtr &recordSet);

// Text services that work on record-set values.
// A field's value: text, number or currency; SQL NULL becomes empty text.
QVariant fieldValue(const RecordSet &recordSet, int index);
// The same by field name; throws Failure (errors::ItemNotFound) when absent.
QVariant fieldValue(const RecordSet &recordSet, QStringView name);
// The text to show for a cell value.
QString displayText(const QString &value);

// A value as a currency amount: 64-bit fixed point with four decimals.
qint64 toCurrency(const QVariant &value);

} // namespace vqts::db
