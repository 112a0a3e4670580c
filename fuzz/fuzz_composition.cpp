// Query composition from fuzzed request fields and mask: a query it composes
// (anything but the caller's own text handed back) is one statement, and ends
// in an ORDER BY with a term that is code, not comment, literal or the inside
// of a parenthesis left open.
#include "fuzzcheck.h"
#include "fuzzinput.h"
#include "lookup/query/composition.h"
#include "support/db/database.h"
#include "support/db/sqlserverdialect.h"

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;
using vqts::db::dialect::Reading;
using vqts::db::dialect::SqlToken;

namespace {

const QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

void connectOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const QString path = scratch().filePath(u"composicion.db"_s);
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE TA_CONFIGURACION (CLAVE VARCHAR(50), VALOR VARCHAR(255));"
                 "INSERT INTO TA_CONFIGURACION VALUES ('TopConsArt', '25');"
                 "CREATE TABLE T (ID INTEGER, CODIGO TEXT, \"Mi Campo\" TEXT, \"a]b\" TEXT, \"**Cantidad**\" TEXT);"
                 "CREATE TABLE VT_CLIENTES (CODIGO TEXT, NOMBRE TEXT, Dada_De_Baja INTEGER);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    vqts::db::setConnection(path);
}

// The last ORDER BY outside parentheses, followed by a term, with nothing
// after it swallowed by a comment or left open.
bool endsInOrderBy(const QString &query, Reading reading)
{
    const QList<SqlToken> tokens = vqts::db::dialect::scanSql(query, reading);
    QList<SqlToken> code;
    for (const SqlToken &t : tokens) {
        if (t.unterminated)
            return false;
        if (t.significant())
            code.append(t);
    }
    const auto word = [&](qsizetype i, QStringView w) {
        return code[i].kind == SqlToken::Kind::Word
            && QStringView(query).sliced(code[i].start, code[i].length).compare(w, Qt::CaseInsensitive) == 0;
    };
    int depth = 0;
    qsizetype orderAt = -1;
    for (qsizetype i = 0; i < code.size(); ++i) {
        if (code[i].kind == SqlToken::Kind::OpenParen)
            ++depth;
        if (code[i].kind == SqlToken::Kind::CloseParen)
            --depth;
        if (depth == 0 && i + 1 < code.size() && word(i, u"ORDER") && word(i + 1, u"BY"))
            orderAt = i;
    }
    if (depth != 0 || orderAt < 0 || orderAt + 2 >= code.size())
        return false;
    // Nothing but code after ORDER BY: no comment there.
    for (const SqlToken &t : tokens) {
        if (t.start > code[orderAt].start && t.kind == SqlToken::Kind::Comment)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    connectOnce();
    // SQL, search column, mask table, mask columns, mask filter
    const QStringList f = fuzzFields(data + 1, size - 1, 5);
    const bool useMasks = data[0] & 1;
    const QString path = scratch().filePath(u"MASCARAS.DAT"_s);
    if (useMasks) {
        vqts::MascaraConsulta mask;
        mask.Tabla = (data[0] & 2) ? f[0] : f[2];
        mask.Campos = f[3];
        mask.Filtro = f[4];
        QByteArray record;
        try {
            record = mask.toRecord();
        } catch (...) {
            return 0; // does not fit a record
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(record);
    }
    QString searchColumn = f[1];
    vqts::MascaraConsulta buffer;
    const QString query = vqts::composeQuery(f[0], searchColumn, useMasks, path, buffer);
    if (query == f[0])
        return 0; // the caller's own text, handed back
    fuzzCheck(vqts::db::dialect::statementCount(query) == 1);
    fuzzCheck(endsInOrderBy(query, Reading::SqlServer));
    fuzzCheck(endsInOrderBy(query, Reading::Sqlite));
    return 0;
}
