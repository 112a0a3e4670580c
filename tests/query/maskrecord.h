#pragma once

#include "lookup/query/mascaras.h"

#include <QMetaType>
#include <QString>

Q_DECLARE_METATYPE(vqts::MascaraConsulta)

namespace vqts::testing {

// A masks-file record for `table` with its column list and filter.
inline MascaraConsulta mask(const QString &table, const QString &columns, const QString &filter = {})
{
    MascaraConsulta m;
    m.Tabla = table;
    m.Campos = columns;
    m.Filtro = filter;
    return m;
}

} // namespace vqts::testing
