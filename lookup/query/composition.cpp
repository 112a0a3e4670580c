#include "lookup/query/composition.h"

#include "lookup/query/cfg.h"
#include "support/db/database.h"
#include "support/db/sqlserverdialect.h"
#include "support/failure.h"
#include "support/steps.h"
#include "support/text.h"

#include <QFileInfo>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace vqts {

namespace {

constexpr qint64 DefaultRowLimit = 1000;

// A masks file counts only when it is a file that is not hidden.
bool masksFileExists(const QString &path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && !info.isHidden();
}

bool isOneOf(const QString &name, std::initializer_list<QStringView> names)
{
    for (QStringView candidate : names) {
        if (text::equalsIgnoreCase(name, candidate))
            return true;
    }
    return false;
}

QString defaultFilter(const QString &table)
{
    if (isOneOf(table, {u"VT_PROVEEDORES", u"VT_CLIENTES"}))
        return u"Dada_De_Baja = 0"_s;
    if (isOneOf(table, {u"V_MA_ARTICULOS"}))
        return u"SUSPENDIDO = 0"_s;
    return QString();
}

// "SELECT TOP n <columns> FROM <source> [WHERE <filter>] ORDER BY <column>".
// The search column is a column name and goes in quoted, so blanks and
// other characters in it are safe. Without a search column the rows are
// ordered by the first column, so the query never ends in an empty ORDER BY.
QString composed(qint64 rows, const QString &columns, const QString &source, const QString &filter,
                 const QString &searchColumn)
{
    const QString where = text::isBlank(filter) ? QString() : u" WHERE "_s + filter;
    const QString orderBy = text::isBlank(searchColumn) ? u"1"_s : db::dialect::quoteName(searchColumn);
    return u"SELECT TOP "_s + QString::number(rows) + u' ' + columns + u" FROM "_s + source + where
        + u" ORDER BY "_s + orderBy;
}

// A composed query is used only when its pieces (a table name, a mask's
// columns and filter) left it one statement that ends in its own ORDER BY:
// no ";" or second statement, no line comment, no literal, name, comment or
// parenthesis left open that would swallow what follows.
bool isSound(const QString &query)
{
    using db::dialect::SqlToken;
    if (db::dialect::statementCount(query) != 1)
        return false;
    const qsizetype orderBy = query.lastIndexOf(u" ORDER BY "_s) + 1;
    for (const auto reading : {db::dialect::Reading::SqlServer, db::dialect::Reading::Sqlite}) {
        int depth = 0;
        bool orderSeen = false;
        for (const SqlToken &token : db::dialect::scanSql(query, reading)) {
            if (token.unterminated || (token.kind == SqlToken::Kind::Comment && query[token.start] == u'-'))
                return false;
            if (token.kind == SqlToken::Kind::OpenParen)
                ++depth;
            else if (token.kind == SqlToken::Kind::CloseParen && --depth < 0)
                return false;
            if (token.start == orderBy && token.kind == SqlToken::Kind::Word)
                orderSeen = depth == 0;
        }
        if (depth != 0 || !orderSeen)
            return false;
    }
    return true;
}

QString maskQuery(qint64 rows, const MascaraConsulta &mask, QString &CampoBusqueda)
{
    const QString table = cleanMaskField(mask.Tabla);

    // The mask's entries as its author wrote them, each trimmed; blank
    // entries ("| |CODIGO", "||CODIGO") are left out so that no empty column
    // reaches the query.
    QStringList entries;
    for (const QString &entry : text::replaceCharacters(mask.Campos, u"|", u",").split(u',')) {
        if (!text::isBlank(entry))
            entries.append(text::trimBlanks(entry));
    }
    const QString columns = entries.isEmpty() ? u"*"_s : entries.join(u',');

    // The first entry is the search column; "*" leaves none.
    if (CampoBusqueda.isEmpty() && !entries.isEmpty() && entries.front() != u"*")
        CampoBusqueda = entries.front();

    QString filter = cleanMaskField(mask.Filtro);
    if (text::isBlank(filter))
        filter = defaultFilter(table);
    return composed(rows, columns, table, filter, CampoBusqueda);
}

// Column discovery: the table's own columns, each put in front of the list,
// quoted: a name may hold blanks or other characters ("**Cantidad**").
QString discoveryQuery(qint64 rows, const QString &SQL, QString &CampoBusqueda)
{
    Steps steps = Steps::continueOnError();
    QString columns;
    db::RecordSetPtr recordSet;
    steps([&] { recordSet = db::openQuery(u"select top 1 * from "_s + SQL); });
    int count = 0;
    steps([&] { count = recordSet ? recordSet->fieldCount() : 0; });
    for (int i = 0; i < count; ++i) {
        steps([&] {
            const QString name = recordSet->fieldName(i);
            if (isOneOf(name, {u"ID", u"FECHAHORA_MODIFICACION", u"FECHAHORA_GRABACION"}))
                return;
            if (isOneOf(name, {u"DESCRIPCION", u"NOMBRE", u"DETALLE"}) || text::isBlank(columns))
                CampoBusqueda = name;
            columns = db::dialect::quoteName(name) + u',' + columns;
        });
    }
    steps([&] { db::closeRecordSet(recordSet); });

    if (text::isBlank(columns))
        columns = u" * "_s;
    else
        columns.chop(1);
    return composed(rows, columns, SQL, QString(), CampoBusqueda);
}

} // namespace

qint64 rowLimit()
{
    const QString key = u"TopConsArt"_s;
    // Both reads happen on every lookup: one for the test, one for the value.
    const double tested = text::leadingNumber(Cfg(key));
    const double value = text::leadingNumber(Cfg(key));
    if (tested == 0)
        return DefaultRowLimit;
    if (!(std::abs(value) <= std::numeric_limits<qint32>::max()))
        throw Failure::of(errors::Overflow);
    // A limit that lets no row through (negative, or below one half) is as
    // unusable as none.
    const qint64 rows = text::roundHalfEven(value);
    return rows < 1 ? DefaultRowLimit : rows;
}

QString composeQuery(const QString &SQL, QString &CampoBusqueda, bool gUsarMascarasConsultas,
                     const QString &gRutaMascaraConsultas, MascaraConsulta &mascara)
{
    Steps steps = Steps::continueOnError();
    qint64 rows = DefaultRowLimit;
    steps([&] { rows = rowLimit(); });

    if (text::containsIgnoreCase(SQL, u"SELECT"))
        return SQL;
    if (gUsarMascarasConsultas) {
        if (!masksFileExists(gRutaMascaraConsultas))
            return SQL;
        if (findMask(gRutaMascaraConsultas, SQL, mascara)) {
            // A mask whose pieces break the query is passed over, as if the
            // file had no record for the table.
            const QString given = CampoBusqueda;
            const QString query = maskQuery(rows, mascara, CampoBusqueda);
            if (isSound(query))
                return query;
            CampoBusqueda = given;
        }
    }
    // A name that breaks the query goes to the dialog as it is, where the
    // database services refuse it with their own message.
    const QString given = CampoBusqueda;
    const QString query = discoveryQuery(rows, SQL, CampoBusqueda);
    if (isSound(query))
        return query;
    CampoBusqueda = given;
    return SQL;
}

} // namespace vqts
