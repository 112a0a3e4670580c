#pragma once

#include <QString>

namespace vqts {

// Name of the configuration table. Blank until the first call of Cfg, which
// sets it to "TA_CONFIGURACION"; a non-blank name is queried as it is.
extern QString gTablaConfiguracion;

// The text stored under `Clave` (trimmed) in the VALOR column of the
// configuration table, read from the current database connection:
//  - the first row's value, as it is stored (not trimmed);
//  - " " (one space) when the key has no row;
//  - "" when reading failed and the procedure error report, called with the
//    name "Cfg", was answered with anything but 5 (answer 4 runs the failed
//    step again, 5 goes on with the next one).
// A quote in the key is looked up like any other character.
QString Cfg(const QString &Clave);

} // namespace vqts
