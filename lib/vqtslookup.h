#pragma once

// The VQTS record lookup, for other programs.
//
// A lookup shows the rows of a table, a view or a query in a dialog with one
// search box per column; the person finds a row by typing, narrows the query
// on the database with F5, and accepts a row (or ticks several) or cancels.
// The public interface is small:
//
// - the connection: vqts::db::setConnection() takes one connection text, a
//   SQLite file path (or "sqlite:" + path) or an ODBC connection string such
//   as "Driver=FreeTDS;Server=HOST;Port=1433;Database=DB;UID=...;PWD=...".
//   It throws vqts::Failure when the database cannot be opened (its
//   description() says why, without the password); closeConnection() ends it.
// - the questions and reports the lookup puts to the person: install a
//   vqts::QtPrompts with vqts::setPrompts() for real message boxes; without
//   one they go to the standard error and every question is cancelled.
// - the request, Lib_ClsCons3: set its public fields, call ConsultaSearch()
//   with a table, view or query, and read Aceptada, ValorDevuelto, Valores
//   and Cantidades once it returns (see lookup/dialog/Lib_ClsCons3.h).
//
// A caller, in full:
//
//     #include <vqtslookup.h>
//     #include <QApplication>
//
//     int main(int argc, char *argv[])
//     {
//         QApplication app(argc, argv);
//         vqts::QtPrompts prompts;
//         vqts::setPrompts(&prompts);
//         try {
//             vqts::db::setConnection(QStringLiteral("/ruta/empresa.sqlite"));
//         } catch (const vqts::Failure &failure) {
//             return 2; // failure.description() says why
//         }
//         Lib_ClsCons3 request;
//         request.CampoDevuelto = QStringLiteral("CODIGO");
//         vqts::CollectionRef columns;   // none: only ValorDevuelto
//         QString searchColumn;
//         request.ConsultaSearch(QStringLiteral("V_MA_ARTICULOS"), columns, QString(),
//                                searchColumn);
//         if (request.Aceptada)
//             qInfo("%s", qPrintable(request.ValorDevuelto.toString()));
//         vqts::setPrompts(nullptr);
//         vqts::db::closeConnection();
//         return request.Aceptada ? 0 : 1;
//     }
//
// Build with CMake, find_package(VQTS REQUIRED COMPONENTS Lookup) and
// target_link_libraries(app PRIVATE VQTS::Lookup), or with pkg-config,
// vqts-lookup. The library needs a QApplication and runs on its thread; the
// connection is one for the whole process.

#include "lookup/dialog/Lib_ClsCons3.h"
#include "support/db/database.h"
#include "support/failure.h"
#include "support/qtprompts.h"

namespace vqts::lookup {

// The library's version, such as "0.1".
const char *version();

} // namespace vqts::lookup
