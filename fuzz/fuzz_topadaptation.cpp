// SQL Server's TOP n on SQLite: whatever follows "SELECT TOP n", the query
// the database services run returns at most n rows, or is refused.
#include "fuzzcheck.h"
#include "support/db/database.h"
#include "support/failure.h"

#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A scratch database of 12 rows, made once and kept for the run.
void connectOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    static QTemporaryDir dir;
    const QString path = dir.filePath(u"top.db"_s);
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE t (a INTEGER, b TEXT);"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12)"
                 " INSERT INTO t SELECT i, 'fila ' || i FROM n;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    vqts::db::setConnection(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    connectOnce();
    const int limit = data[0] % 16;
    // What may stand between SELECT and TOP; the fuzzer's text follows TOP n.
    static const QString between[] = {u""_s, u"DISTINCT"_s, u"ALL"_s, u"/* x */"_s, u"-- x\n"_s,
                                      u"DISTINCT /* x */"_s, u"\n"_s, u"/* a /* b */ c */"_s};
    const QString count = (data[0] & 0x10) ? QString(u"("_s + QString::number(limit) + u")"_s)
                                           : QString::number(limit);
    const QString sql = u"SELECT "_s + between[(data[0] >> 5) % std::size(between)] + u" TOP "_s + count + u' '
        + QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    try {
        vqts::db::RecordSetPtr rs = vqts::db::openQuery(sql);
        int rows = 0;
        for (; !rs->eof() && rows <= limit; rs->moveNext())
            ++rows;
        fuzzCheck(rows <= limit);
    } catch (const vqts::Failure &) {
        // Refused, by us or by the engine.
    }
    return 0;
}
