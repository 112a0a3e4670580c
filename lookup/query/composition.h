#pragma once

#include "lookup/query/mascaras.h"

#include <QString>

namespace vqts {

// Row limit of composed lookup queries, from the configuration value
// "TopConsArt" (read twice through Cfg): its leading number rounded half to
// even, or 1000 when that number is 0 (missing key, failed read, no number)
// or rounds to less than 1 (a negative value). Throws Failure (overflow)
// beyond the 32-bit range; composition then keeps 1000.
qint64 rowLimit();

// Query composition, the first step of a lookup: turns the caller's `SQL`
// (a complete query, or a table or view name) into the query the lookup
// dialog runs, and may choose the search column `CampoBusqueda`.
//  - `SQL` holding "SELECT" (any case) comes back unchanged;
//  - with `gUsarMascarasConsultas` and no masks file at
//    `gRutaMascaraConsultas`, the bare name comes back unchanged;
//  - with a mask for the table (read into `mascara`, the request's buffer):
//    "SELECT TOP n <columns> FROM <table> [WHERE <filter>] ORDER BY [column]",
//    the mask's non-blank column entries as written;
//  - otherwise the table's own columns, read with a one-row query:
//    "SELECT TOP n [columns, last first] FROM <SQL> ORDER BY [column]".
// The search column and discovered names go in as [quoted] names. Without a
// search column the query is ordered by its first column ("ORDER BY 1").
// A composed query is always one statement ending in its ORDER BY: a mask
// whose columns or filter would break that (";", a second statement, a line
// comment, something left open) is passed over as if absent, and a name
// that would break it comes back unchanged, for the database services to
// refuse.
// Runs under continue-on-error: nothing is reported, a failing action is
// skipped.
QString composeQuery(const QString &SQL, QString &CampoBusqueda, bool gUsarMascarasConsultas,
                     const QString &gRutaMascaraConsultas, MascaraConsulta &mascara);

} // namespace vqts
