#pragma once

#include <QString>

// SQL Server's dialect as the other engines need it.
namespace vqts::db::dialect {

// True for a bare table or view name: one identifier, or [bracketed] names
// joined by dots (schema.name), and nothing else.
bool isBareName(QStringView sql);

// A bare name becomes "SELECT * FROM name"; any other query is returned as is.
QString expandBareName(const QString &sql);

// A leading "SELECT [DISTINCT] TOP n" or "TOP (n)" becomes a trailing
// "LIMIT n" for SQLite. A query that cannot be adapted (TOP n PERCENT,
// WITH TIES) is returned unchanged so the engine reports it.
QString topToLimit(const QString &sql);

// `text` (an engine message, a connection text) with every "PWD=..." or
// "Password=..." value, and every password given in `connectionText`,
// replaced by "****".
QString scrubPasswords(const QString &text, const QString &connectionText);

} // namespace vqts::db::dialect
