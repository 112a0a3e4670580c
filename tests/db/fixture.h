#pragma once

#include <QString>

namespace vqts::testing {

// Creates (or adds to) the SQLite database `path` by running `sql`; a
// failing script fails the calling test with SQLite's message.
bool createSqliteDatabase(const QString &path, const QString &sql);

// The ODBC connection string that opens the SQLite file `path` through the
// SQLite ODBC driver (package libsqliteodbc, registered as "SQLite3").
QString sqliteOdbcConnection(const QString &path);

} // namespace vqts::testing
