#pragma once

#include "tests/db/fixture.h"

#include <QString>
#include <QStringList>

namespace vqts::testing {

// The two ways the lookup reaches a database: the SQLite engine, and ODBC
// (through the SQLite ODBC driver, since no SQL Server runs here).
inline QStringList engines()
{
    return {QStringLiteral("sqlite"), QStringLiteral("odbc")};
}

// The connection text that opens the SQLite file `path` through `engine`.
inline QString connectionText(const QString &engine, const QString &path)
{
    return engine == QLatin1String("odbc") ? sqliteOdbcConnection(path) : path;
}

} // namespace vqts::testing
