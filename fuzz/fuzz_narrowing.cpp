// F5 narrowing against a reference: whatever is typed, a narrowed query
// runs (SQLite reads it) and returns exactly the rows of the base query whose
// NOMBRE is LIKE '%' + text + '%' for every text typed, as a query written
// by hand returns them. The input's first byte picks the base query: with
// its high bit clear, one of a list of shapes with their references; with it
// set, a query put together from the next bytes (common table expressions,
// DISTINCT, TOP, select list, WHERE, GROUP BY, ORDER BY, a comment), whose
// narrowing must run whenever the query itself runs, and return its rows
// filtered. The rest, split at newlines, is up to three texts typed one F5
// after another.
#include "fuzzcheck.h"
#include "lookup/search/narrowing.h"
#include "support/text.h"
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
    {u"SELECT T.NOMBRE, COUNT(*) AS N FROM T GROUP BY T.NOMBRE ORDER BY T.NOMBRE"_s,
     u"SELECT NOMBRE, COUNT(*) AS N FROM T WHERE %1 GROUP BY NOMBRE"_s},
    {u"WITH C AS (SELECT NOMBRE, CODIGO FROM T WHERE CODIGO > 2) SELECT NOMBRE, COUNT(*) AS N FROM C "
     u"GROUP BY NOMBRE ORDER BY COUNT(*) DESC"_s,
     u"SELECT NOMBRE, COUNT(*) AS N FROM T WHERE CODIGO > 2 AND %1 GROUP BY NOMBRE"_s},
    {u"SELECT NOMBRE FROM T WHERE CODIGO < 5 UNION SELECT NOMBRE FROM T WHERE CODIGO > 8 ORDER BY NOMBRE"_s,
     u"SELECT DISTINCT NOMBRE FROM T WHERE (CODIGO < 5 OR CODIGO > 8) AND %1"_s},
    {u"SELECT CODIGO, NOMBRE, ROW_NUMBER() OVER (ORDER BY CODIGO) AS P FROM T ORDER BY NOMBRE DESC"_s,
     u"SELECT CODIGO, NOMBRE, CODIGO AS P FROM T WHERE %1"_s},
    {u"SELECT T.CODIGO, T.NOMBRE || '' AS NOMBRE FROM T ORDER BY T.CODIGO DESC"_s,
     u"SELECT CODIGO, NOMBRE FROM T WHERE %2"_s},
};

// A query put together from `pick`'s choices, and the same query without
// its row limit and order, whose rows filtered are the reference.
struct Composed
{
    QString base;
    QString unlimited;
    qsizetype limit; // 0: none
};

Composed compose(const uint8_t *pick, size_t size)
{
    auto choice = [&](size_t i, size_t count) { return size_t(i < size ? pick[i] : 0) % count; };
    const bool cte = choice(0, 2);
    const QString source = cte ? u"C"_s : u"T"_s;
    static const QString tops[] = {QString(), u"TOP 5 "_s, u"TOP (3) "_s};
    static constexpr qsizetype limits[] = {0, 5, 3};
    static const QString lists[] = {
        u"NOMBRE, CODIGO"_s, u"T.NOMBRE, T.CODIGO"_s, u"CODIGO, NOMBRE || '' AS NOMBRE"_s,
        u"CODIGO, T.NOMBRE || '' NOMBRE"_s, u"*"_s, u"NOMBRE, COUNT(*) AS N"_s, u"T.NOMBRE, MAX(CODIGO) M"_s,
        u"NOMBRE, ROW_NUMBER() OVER (ORDER BY CODIGO) AS P"_s, u"[NOMBRE], CODIGO AS [C]"_s,
    };
    static const QString wheres[] = {QString(), u" WHERE CODIGO > 2 OR CODIGO = 1"_s,
                                     u" WHERE NOMBRE <> 'order by'"_s};
    static const QString groups[] = {QString(), u" GROUP BY T.NOMBRE"_s, u" GROUP BY NOMBRE HAVING COUNT(*) > 0"_s};
    static const QString orders[] = {QString(), u" ORDER BY CODIGO"_s, u" ORDER BY T.CODIGO DESC"_s,
                                     u" ORDER BY 1 DESC"_s, u" ORDER BY COUNT(*) DESC, 1"_s, u" ORDER BY NOMBRE"_s,
                                     u" ORDER BY T.NOMBRE"_s};
    static const QString comments[] = {QString(), u" -- where\n"_s, u" /* order by */"_s};
    const QString distinct = choice(1, 3) == 0 ? u"DISTINCT "_s : QString();
    const size_t topChoice = choice(2, std::size(tops));
    const QString &top = tops[topChoice];
    const QString &list = lists[choice(3, std::size(lists))];
    const QString &where = wheres[choice(4, std::size(wheres))];
    const QString &group = groups[choice(5, std::size(groups))];
    // Under DISTINCT, SQL Server sorts only by columns of the select list.
    const QString &order = distinct.isEmpty() ? orders[choice(6, std::size(orders))]
                                              : orders[choice(6, 2) == 0 ? 3 : 5];
    const QString &comment = comments[choice(7, std::size(comments))];
    const QString with = cte ? u"WITH C AS (SELECT NOMBRE, CODIGO FROM T) "_s : QString();
    const auto query = [&](const QString &limit, const QString &sort) -> QString {
        return with + u"SELECT "_s + distinct + limit + list + u" FROM "_s + source + u" T"_s + where + comment
            + group + sort;
    };
    return {query(top, order), query(QString(), QString()), limits[topChoice]};
}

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
        "('x'' or 1=1 --', 11), ('[abc]', 12), ('Ana', 13);"
        "CREATE TABLE SECRETO (CLAVE TEXT);"
        "INSERT INTO SECRETO VALUES ('oculto');";
    fuzzCheck(sqlite3_open(path.constData(), &db) == SQLITE_OK);
    fuzzCheck(sqlite3_exec(db, statements, nullptr, nullptr, nullptr) == SQLITE_OK);
    sqlite3_close(db);
    vqts::db::setConnection(QString::fromUtf8(path));
}


// Whether SQLite reads and runs the query.
bool runs(const QString &sql, const QVariantList &parameters = {})
{
    try {
        rowsOf(sql, parameters);
        return true;
    } catch (const vqts::Failure &) {
        return false;
    }
}

QStringList typedTexts(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)).split(u'\n').mid(0, 3);
}

vqts::search::NarrowedQuery narrowed(const QString &base, const QStringList &typed)
{
    vqts::search::NarrowedQuery query{base, {}};
    for (const QString &text : typed)
        query = vqts::search::narrowQuery(query.sql, query.parameters, u"NOMBRE", text);
    return query;
}

QVariantList patternsOf(const QStringList &typed)
{
    QVariantList patterns;
    for (const QString &text : typed)
        patterns.append(vqts::search::likePattern(text));
    return patterns;
}

// A composed query: its narrowing runs whenever it runs, and returns its
// rows that hold the texts (up to its row limit, when it has one).
void checkComposed(const uint8_t *data, size_t size)
{
    constexpr size_t picks = 8;
    const Composed composed = compose(data, std::min(size, picks));
    if (!runs(composed.base))
        return;
    const QStringList typed = typedTexts(data + std::min(size, picks), size - std::min(size, picks));
    const vqts::search::NarrowedQuery query = narrowed(composed.base, typed);
    fuzzCheck(query.parameters == patternsOf(typed));
    QStringList rows;
    try {
        rows = rowsOf(query.sql, query.parameters);
    } catch (const vqts::Failure &failure) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(query.sql), qPrintable(failure.description()));
        fuzzCheck(!"the narrowed query does not run");
    }
    QString reference = u"SELECT * FROM ("_s + composed.unlimited + u"\n) AS R"_s;
    for (qsizetype i = 0; i < typed.size(); ++i)
        reference += (i == 0 ? u" WHERE "_s : u" AND "_s) + u"NOMBRE LIKE ?"_s;
    const QStringList all = rowsOf(reference, patternsOf(typed));
    if (composed.limit == 0) {
        fuzzCheck(rows == all);
        return;
    }
    // Which rows a row limit keeps depends on an order that may tie: as
    // many as the limit allows, each one of the reference's.
    fuzzCheck(rows.size() == std::min(all.size(), composed.limit));
    for (const QString &row : rows)
        fuzzCheck(all.contains(row));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    setUpDatabase();
    if (data[0] & 0x80) {
        checkComposed(data + 1, size - 1);
        return 0;
    }
    const Shape &shape = Shapes[data[0] % std::size(Shapes)];
    const QStringList typed = typedTexts(data + 1, size - 1);
    const vqts::search::NarrowedQuery query = narrowed(shape.base, typed);
    const QVariantList patterns = patternsOf(typed);
    // The typed texts are values, never part of the statement: only whether
    // each has an accented letter counts (it chooses the comparison), so
    // stand-ins with the same accents give the same statement.
    fuzzCheck(query.parameters == patterns);
    QStringList standIns;
    for (const QString &text : typed)
        standIns.append(vqts::text::hasAccent(text) ? u"á"_s : QString());
    fuzzCheck(narrowed(shape.base, standIns).sql == query.sql);

    QStringList rows;
    try {
        rows = rowsOf(query.sql, query.parameters);
    } catch (const vqts::Failure &) {
        fuzzCheck(!"the narrowed query does not run");
    }
    QString joined;
    for (qsizetype i = 0; i < typed.size(); ++i)
        joined += (i == 0 ? QString() : u" AND "_s) + u"NOMBRE LIKE ?"_s;
    QString expression = joined;
    expression.replace(u"NOMBRE LIKE"_s, u"(NOMBRE || '') LIKE"_s);
    const QStringList reference =
        rowsOf(QString(shape.reference).replace(u"%1"_s, joined).replace(u"%2"_s, expression), patterns);
    fuzzCheck(rows == reference);
    return 0;
}
