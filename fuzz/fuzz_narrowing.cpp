// F5 narrowing against a reference: whatever is typed, a narrowed query
// returns exactly the rows of the base query whose NOMBRE is LIKE
// '%' + text + '%' for every text typed, as a parameterised query written by
// hand returns them. The input's first byte picks the base query; the rest,
// split at newlines, is up to three texts typed one F5 after another.
#include "fuzzcheck.h"
#include "lookup/search/narrowing.h"
#include "support/db/database.h"
#include "support/failure.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Shape
{
    QString base;
    // The reference query: %1 is the conditions joined by AND, %2 the same
    // on the expression NOMBRE || ''.
    QString reference;
};

const Shape Shapes[] = {
    {u"SELECT NOMBRE, CODIGO FROM T ORDER BY CODIGO"_s,
     u"SELECT NOMBRE, CODIGO FROM T WHERE %1 ORDER BY CODIGO"_s},
    {u"SELECT NOMBRE, CODIGO FROM T WHERE NOMBRE <> 'order by' OR CODIGO = 2 order by CODIGO"_s,
     u"SELECT NOMBRE, CODIGO FROM T WHERE (NOMBRE <> 'order by' OR CODIGO = 2) AND %1 ORDER BY CODIGO"_s},
    {u"SELECT TOP 50 NOMBRE, CODIGO FROM T -- where\n"_s,
     u"SELECT NOMBRE, CODIGO FROM T WHERE %1 LIMIT 50"_s},
    {u"SELECT NOMBRE, COUNT(*) AS N FROM T GROUP BY NOMBRE ORDER BY NOMBRE"_s,
     u"SELECT NOMBRE, COUNT(*) AS N FROM T WHERE %1 GROUP BY NOMBRE ORDER BY NOMBRE"_s},
    {u"SELECT * FROM (SELECT NOMBRE, CODIGO FROM T WHERE CODIGO > 0) X /* where */"_s,
     u"SELECT NOMBRE, CODIGO FROM T WHERE CODIGO > 0 AND %1"_s},
    {u"T"_s, u"SELECT * FROM T WHERE %1"_s},
    {u"SELECT TOP 20 CODIGO, NOMBRE || '' AS NOMBRE FROM T ORDER BY CODIGO"_s,
     u"SELECT CODIGO, NOMBRE || '' AS NOMBRE FROM T WHERE %2 ORDER BY CODIGO LIMIT 20"_s},
};

// Every row as one text, sorted: the shapes without a full order compare as
// sets of rows.
QStringList rowsOf(const QString &sql, const QVariantList &parameters)
{
    vqts::db::RecordSetPtr rs = vqts::db::openQuery(sql, parameters);
    QStringList rows;
    while (!rs->eof()) {
        QStringList cells;
        for (int i = 0; i < rs->fieldCount(); ++i)
            cells.append(rs->text(i));
        rows.append(cells.join(u'\x1f'));
        rs->moveNext();
    }
    vqts::db::closeRecordSet(rs);
    std::sort(rows.begin(), rows.end());
    return rows;
}

void setUpDatabase()
{
    static std::unique_ptr<QTemporaryDir> dir;
    if (dir)
        return;
    dir = std::make_unique<QTemporaryDir>();
    const QByteArray path = QDir(dir->path()).filePath(u"narrowing.sqlite"_s).toUtf8();
    sqlite3 *db = nullptr;
    const char *statements =
        "CREATE TABLE T (NOMBRE TEXT, CODIGO INTEGER);"
        "INSERT INTO T VALUES ('Ana', 1), ('Juan', 2), ('O''Hara', 3), ('50% menos', 4), "
        "('a_b', 5), ('order by', 6), ('Ñandú', 7), ('', 8), (NULL, 9), ('ana', 10), "
        "('x'' or 1=1 --', 11), ('[abc]', 12);"
        "CREATE TABLE SECRETO (CLAVE TEXT);"
        "INSERT INTO SECRETO VALUES ('oculto');";
    fuzzCheck(sqlite3_open(path.constData(), &db) == SQLITE_OK);
    fuzzCheck(sqlite3_exec(db, statements, nullptr, nullptr, nullptr) == SQLITE_OK);
    sqlite3_close(db);
    vqts::db::setConnection(QString::fromUtf8(path));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    setUpDatabase();
    const Shape &shape = Shapes[data[0] % std::size(Shapes)];
    const QStringList typed =
        QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1))
            .split(u'\n')
            .mid(0, 3);

    vqts::search::NarrowedQuery query{shape.base, {}};
    QStringList conditions;
    QVariantList patterns;
    for (const QString &text : typed) {
        query = vqts::search::narrowQuery(query.sql, query.parameters, u"NOMBRE", text);
        conditions.append(u"NOMBRE LIKE ?"_s);
        patterns.append(vqts::search::likePattern(text));
    }
    // The typed texts are values, never part of the statement: the same
    // number of empty texts gives the same statement.
    fuzzCheck(query.parameters == patterns);
    vqts::search::NarrowedQuery blank{shape.base, {}};
    for (qsizetype i = 0; i < typed.size(); ++i)
        blank = vqts::search::narrowQuery(blank.sql, blank.parameters, u"NOMBRE", QString());
    fuzzCheck(blank.sql == query.sql);

    QStringList narrowed, reference;
    try {
        narrowed = rowsOf(query.sql, query.parameters);
    } catch (const vqts::Failure &) {
        fuzzCheck(!"the narrowed query does not run");
    }
    const QString joined = conditions.join(u" AND "_s);
    QString expression = joined;
    expression.replace(u"NOMBRE LIKE"_s, u"(NOMBRE || '') LIKE"_s);
    reference = rowsOf(QString(shape.reference).replace(u"%1"_s, joined).replace(u"%2"_s, expression),
                       patterns);
    fuzzCheck(narrowed == reference);
    return 0;
}
