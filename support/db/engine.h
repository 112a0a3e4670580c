#pragma once

// What the two database engines offer to the database services. Internal to
// the database library.

#include "support/db/database.h"

#include <memory>

namespace vqts::db {

class Connection
{
public:
    virtual ~Connection();
    // Runs `sql` as the engine's own dialect, with `parameters` bound to its
    // "?" markers in order, and returns the open record set.
    virtual RecordSetPtr openQuery(const QString &sql, const QVariantList &parameters) = 0;
    // Stops the statement this connection is running; callable from any
    // thread while the connection lives.
    virtual void interrupt() = 0;
};

using ConnectionPtr = std::shared_ptr<Connection>;

ConnectionPtr openSqlite(const QString &path);
ConnectionPtr openOdbc(const QString &connectionString);

// Gives every SQLite connection this process opens from now on, those of the
// SQLite ODBC driver included, our LIKE and collations (see openSqlite).
void addSpanishTextToEverySqlite();

// An engine error: its description is the engine's own message.
[[noreturn]] void throwDatabaseError(const QString &engineMessage);
// The engine would not run a query: says so in Spanish, with the engine's
// own message for whoever wrote the query.
[[noreturn]] void throwQueryRejected(const QString &engineMessage);
// Throws the refusal of a query that does `what` (for instance "la función
// load_extension"), which a lookup may not do.
[[noreturn]] void throwRefused(const QString &what);
// Throws what reading or moving a record set raises when it is closed, or
// has no current row (before its first or past its last row).
void checkRow(bool open, bool eof);
// Throws what reading the field at `index` raises: checkRow's failures, or
// no field there.
void checkCell(bool open, bool eof, int index, qsizetype fieldCount);

// How a bound value travels: the kind of each value openQuery accepts.
enum class ParameterKind { Null, Integer, Real, Text, Binary };
// The kind of `value`; throws Failure (errors::Database) for a value of no
// supported kind.
ParameterKind parameterKind(const QVariant &value);
// Throws Failure (errors::Database) unless the query has as many markers as
// values were given.
void checkParameterCount(qsizetype markers, qsizetype values);

// Throws Failure (errors::Database), with a message for the user, unless
// `sql` is one statement that only reads.
void checkQuery(const QString &sql);

// Declared sizes of long text and long binary fields.
inline constexpr qint64 LongFieldSize = 2147483647;

} // namespace vqts::db
