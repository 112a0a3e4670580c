// The SQLite engine: SQLite's C API, with SQL Server's TOP and case-blind
// LIKE brought over.

#include "support/db/engine.h"
#include "support/db/likepattern.h"
#include "support/db/sqlserverdialect.h"
#include "support/text.h"

#include <QCollator>
#include <QList>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace vqts::db {

namespace {

QString sqliteMessage(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// The defined size of a column from its declared type, the way SQL Server
// reports the same types: characters for text, bytes for the others.
qint64 sizeOfDeclaredType(const char *declared)
{
    if (!declared)
        return LongFieldSize;
    const QString type = QString::fromUtf8(declared).toUpper();

    // Text and binary types: the size in parentheses, long without one.
    struct Rule { QStringView word; qint64 size; };
    static constexpr Rule rules[] = {
        {u"CHAR", LongFieldSize}, {u"TEXT", LongFieldSize}, {u"CLOB", LongFieldSize},
        {u"BLOB", LongFieldSize}, {u"BINARY", LongFieldSize}, {u"IMAGE", LongFieldSize},
        {u"BIGINT", 8}, {u"SMALLINT", 2}, {u"TINYINT", 1}, {u"INT", 4},
        {u"BIT", 2}, {u"BOOL", 2},
        {u"SMALLMONEY", 4}, {u"MONEY", 8}, {u"DECIMAL", 19}, {u"NUMERIC", 19},
        {u"REAL", 4}, {u"FLOAT", 8}, {u"DOUBLE", 8},
        {u"DATE", 8}, {u"TIME", 8},
    };
    for (const Rule &rule : rules) {
        if (!type.contains(rule.word))
            continue;
        if (rule.size == LongFieldSize) {
            static const QRegularExpression sizePattern(uR"(\(\s*(\d+)\s*\))"_s);
            const QRegularExpressionMatch size = sizePattern.match(type);
            if (size.hasMatch())
                return size.captured(1).toLongLong();
        }
        return rule.size;
    }
    return LongFieldSize;
}

// like(pattern, text [, escape]) with SQL Server's case-insensitive matching.
// The Spanish collation: two texts in UTF-16 of the machine's byte order.
int spanishCompare(void *collator, int sizeA, const void *a, int sizeB, const void *b)
{
    return static_cast<QCollator *>(collator)->compare(
        QStringView(static_cast<const char16_t *>(a), sizeA / 2),
        QStringView(static_cast<const char16_t *>(b), sizeB / 2));
}

// The same, with accents ignored as well (á = a, ñ = n).
int accentBlindCompare(void *collator, int sizeA, const void *a, int sizeB, const void *b)
{
    const auto folded = [](const void *text, int size) {
        QString result;
        for (char32_t c : QStringView(static_cast<const char16_t *>(text), size / 2).toUcs4()) {
            const char32_t f = text::searchFolded(c, true);
            if (QChar::requiresSurrogates(f))
                result.append(QChar(QChar::highSurrogate(f))).append(QChar(QChar::lowSurrogate(f)));
            else
                result.append(QChar(char16_t(f)));
        }
        return result;
    };
    return static_cast<QCollator *>(collator)->compare(folded(a, sizeA), folded(b, sizeB));
}

void likeFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return; // NULL result
    }
    auto bytes = [&](int i) {
        const auto *data = reinterpret_cast<const char *>(sqlite3_value_text(argv[i]));
        return QByteArrayView(data, sqlite3_value_bytes(argv[i]));
    };
    std::optional<char32_t> escape;
    if (argc == 3) {
        const QList<uint> chars = QString::fromUtf8(bytes(2)).toUcs4();
        if (chars.size() != 1) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = chars.front();
    }
    sqlite3_result_int(context, likeMatches(bytes(0), bytes(1), escape) ? 1 : 0);
}

// SQL Server's way with Spanish texts, on a SQLite connection: LIKE that
// ignores letter case (and accents, for a pattern written without them),
// and the collations the queries name: Spanish order with case ignored, and
// the one F5 names to compare without accents.
void addSpanishText(sqlite3 *db)
{
    for (int argc : {2, 3}) {
        sqlite3_create_function_v2(db, "like", argc, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                   nullptr, likeFunction, nullptr, nullptr, nullptr);
    }
    const auto addCollation = [db](QStringView name, auto compare) {
        auto *collator = new QCollator(QLocale(QLocale::Spanish, QLocale::Spain));
        collator->setCaseSensitivity(Qt::CaseInsensitive);
        sqlite3_create_collation_v2(db, name.toUtf8().constData(), SQLITE_UTF16, collator, compare,
                                    [](void *collator) { delete static_cast<QCollator *>(collator); });
    };
    addCollation(dialect::SpanishCollation, spanishCompare);
    addCollation(dialect::AccentBlindCollation, accentBlindCompare);
}

// Run by SQLite for every connection opened in this process after it is
// registered, those the SQLite ODBC driver opens included.
int addSpanishTextOnOpen(sqlite3 *db, const char **, const sqlite3_api_routines *)
{
    addSpanishText(db);
    return SQLITE_OK;
}

} // namespace

void addSpanishTextToEverySqlite()
{
    static const int registered = sqlite3_auto_extension(reinterpret_cast<void (*)()>(&addSpanishTextOnOpen));
    Q_UNUSED(registered);
}

namespace {

// The text of a REAL value: the shortest text that reads back as the same
// number, as QString::number(value, 'g', QLocale::FloatingPointShortest)
// writes it. Prices and amounts (up to four decimals, below a thousand
// million) are written here directly, which is several times faster; the
// others, and those that number() would write with an exponent, go to it.
// The text is plain ASCII.
QByteArray realText(double value)
{
    static constexpr double powers[] = {1, 10, 100, 1000, 10000};
    if (std::fabs(value) < 1e9 && value != 0) {
        const double magnitude = std::fabs(value);
        for (int decimals = 0; decimals <= 4; ++decimals) {
            const auto scaled = qint64(magnitude * powers[decimals] + 0.5);
            if (double(scaled) / powers[decimals] != magnitude)
                continue;
            // The digits, last first; the fewest decimals that read back, so
            // only a whole number can end in zeros.
            char digits[24];
            int length = 0;
            for (qint64 n = scaled; n > 0; n /= 10)
                digits[length++] = char('0' + n % 10);
            int zeros = 0;
            while (zeros < length && digits[zeros] == '0')
                ++zeros;
            const int significant = length - zeros;
            const int point = length - decimals; // digits before the point
            const int fixedLength = point <= 0 ? 2 - point + significant
                : point >= significant         ? point
                                               : significant + 1;
            // "d.ddde+XX": number() takes the exponent form when it is shorter.
            const int exponentDigits = std::abs(point - 1) >= 100 ? 3 : 2;
            const int exponentLength = significant + (significant > 1 ? 1 : 0) + 2 + exponentDigits;
            if (exponentLength < fixedLength)
                break;
            char text[32];
            int at = 0;
            if (value < 0)
                text[at++] = '-';
            if (point <= 0) {
                text[at++] = '0';
                text[at++] = '.';
                for (int i = 0; i < -point; ++i)
                    text[at++] = '0';
                for (int i = length - 1; i >= zeros; --i)
                    text[at++] = digits[i];
            } else {
                for (int i = length - 1; i >= 0; --i) {
                    if (length - 1 - i == point)
                        text[at++] = '.';
                    text[at++] = digits[i];
                }
            }
            return QByteArray(text, at);
        }
    }
    return QString::number(value, 'g', QLocale::FloatingPointShortest).toLatin1();
}

class SqliteRecordSet final : public RecordSet
{
public:
    SqliteRecordSet(sqlite3 *db, sqlite3_stmt *statement)
        : m_db(db), m_statement(statement)
    {
        const int count = sqlite3_column_count(statement);
        m_names.reserve(count);
        m_sizes.reserve(count);
        for (int i = 0; i < count; ++i) {
            m_names.append(QString::fromUtf8(sqlite3_column_name(statement, i)));
            m_sizes.append(sizeOfDeclaredType(sqlite3_column_decltype(statement, i)));
        }
        step();
        m_bof = m_eof;
    }

    ~SqliteRecordSet() override { close(); }

    bool bof() const override { return m_bof; }
    bool eof() const override { return m_eof; }
    int fieldCount() const override { return int(m_names.size()); }
    QString fieldName(int index) const override { return m_names.at(index); }
    qint64 definedSize(int index) const override { return m_sizes.at(index); }

    QVariant value(int index) const override
    {
        checkCellAt(index);
        switch (sqlite3_column_type(m_statement, index)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return qint64(sqlite3_column_int64(m_statement, index));
        case SQLITE_FLOAT:
            return sqlite3_column_double(m_statement, index);
        case SQLITE_BLOB: {
            const auto *data = static_cast<const char *>(sqlite3_column_blob(m_statement, index));
            return QByteArray(data, sqlite3_column_bytes(m_statement, index));
        }
        default:
            return text(index);
        }
    }

    QString text(int index) const override
    {
        checkCellAt(index);
        // Numbers read as they would through value(): 8.0 is "8".
        if (sqlite3_column_type(m_statement, index) == SQLITE_FLOAT)
            return QString::fromLatin1(realText(sqlite3_column_double(m_statement, index)));
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, index));
        return QString::fromUtf8(data, sqlite3_column_bytes(m_statement, index));
    }

    QByteArray utf8(int index) const override
    {
        checkCellAt(index);
        if (sqlite3_column_type(m_statement, index) == SQLITE_FLOAT)
            return realText(sqlite3_column_double(m_statement, index));
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, index));
        return QByteArray::fromRawData(data, sqlite3_column_bytes(m_statement, index));
    }

    void moveNext() override
    {
        checkRow(m_statement != nullptr, m_eof);
        step();
    }

    void close() override
    {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }

    bool isOpen() const override { return m_statement != nullptr; }

private:
    void step()
    {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW)
            return;
        m_eof = true;
        if (rc != SQLITE_DONE) {
            QString message = sqliteMessage(m_db);
            const int primary = rc & 0xff;
            if (primary == SQLITE_CORRUPT || primary == SQLITE_IOERR || primary == SQLITE_NOTADB) {
                // Most often another program rewrote or cut the file while
                // it was being read.
                message = u"No se pudo seguir leyendo la base de datos \"%1\": el archivo cambió o está "
                          u"dañado (%2). Vuelva a abrir la consulta; si vuelve a ocurrir, revise el archivo."_s
                              .arg(QString::fromUtf8(sqlite3_db_filename(m_db, "main")), message);
            }
            close();
            throwDatabaseError(message);
        }
    }

    void checkCellAt(int index) const
    {
        // Read for every cell of every row: the usual case is told here, the
        // failures there.
        if (m_statement && !m_eof && index >= 0 && index < m_names.size()) [[likely]]
            return;
        checkCell(m_statement != nullptr, m_eof, index, m_names.size());
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_statement;
    QStringList m_names;
    QList<qint64> m_sizes;
    bool m_bof = false;
    bool m_eof = false;
};

// The SQL functions a lookup may call: SQLite's own scalar, aggregate,
// window, date, math and JSON functions, full-text search's, and the LIKE
// brought over. Anything else (fts3_tokenizer, load_extension, a function an
// extension or the file's schema brings) is refused when the query is read.
bool isAllowedFunction(QByteArrayView name)
{
    static const QSet<QByteArray> allowed = [] {
        QSet<QByteArray> names;
        for (const char *name : {
                 // scalar
                 "abs", "char", "coalesce", "concat", "concat_ws", "format", "glob", "hex", "if", "ifnull",
                 "iif", "instr", "length", "like", "likelihood", "likely", "lower", "ltrim", "max", "min",
                 "nullif", "octet_length", "printf", "quote", "random", "randomblob", "replace", "round",
                 "rtrim", "sign", "soundex", "substr", "substring", "trim", "typeof", "unhex", "unicode",
                 "unistr", "unlikely", "upper", "zeroblob", "sqlite_version",
                 // aggregate
                 "avg", "count", "group_concat", "string_agg", "sum", "total",
                 // window
                 "row_number", "rank", "dense_rank", "percent_rank", "cume_dist", "ntile", "lag", "lead",
                 "first_value", "last_value", "nth_value",
                 // date and time
                 "date", "time", "datetime", "julianday", "unixepoch", "strftime", "timediff",
                 "current_date", "current_time", "current_timestamp",
                 // math
                 "acos", "acosh", "asin", "asinh", "atan", "atan2", "atanh", "ceil", "ceiling", "cos", "cosh",
                 "degrees", "exp", "floor", "ln", "log", "log10", "log2", "mod", "pi", "pow", "power",
                 "radians", "sin", "sinh", "sqrt", "tan", "tanh", "trunc",
                 // JSON
                 "json", "json_array", "json_array_length", "json_extract", "json_insert", "json_object",
                 "json_patch", "json_quote", "json_remove", "json_replace", "json_set", "json_type",
                 "json_valid", "json_group_array", "json_group_object", "->", "->>",
                 // full-text search
                 "match", "snippet", "offsets", "matchinfo", "highlight", "bm25"}) {
            names.insert(QByteArray(name));
        }
        return names;
    }();
    return allowed.contains(name.toByteArray().toLower());
}

class SqliteConnection final : public Connection
{
public:
    explicit SqliteConnection(sqlite3 *db) : m_db(db) {}
    // Statements still open keep the database until they are finalized.
    ~SqliteConnection() override { sqlite3_close_v2(m_db); }

    // From here on the connection only reads: every statement is checked,
    // while SQLite reads it, against what a lookup may do.
    void allowOnlyReading() { sqlite3_set_authorizer(m_db, authorize, this); }

    RecordSetPtr openQuery(const QString &sql, const QVariantList &parameters) override
    {
        const QByteArray utf8 = dialect::forSqlite(sql, dialect::SpanishCollation).toUtf8();
        sqlite3_stmt *statement = nullptr;
        const char *tail = nullptr;
        m_refused.clear();
        if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &statement, &tail) != SQLITE_OK) {
            if (!m_refused.isEmpty())
                throwRefused(m_refused);
            throwQueryRejected(sqliteMessage(m_db));
        }
        if (!statement)
            throwDatabaseError(u"La consulta está vacía."_s);
        try {
            checkStatement(statement, tail, utf8.constData() + utf8.size());
            bindParameters(statement, parameters);
        } catch (...) {
            sqlite3_finalize(statement);
            throw;
        }
        return std::make_unique<SqliteRecordSet>(m_db, statement);
    }

    void interrupt() override { sqlite3_interrupt(m_db); }

private:
    // Reading tables and views and calling the allowed functions pass;
    // anything else is refused, and what was refused is kept for the
    // message. A virtual table, when SQLite first connects it, declares its
    // columns (an update of sqlite_master that never reaches the file) and
    // full-text search reads two settings.
    static int authorize(void *self, int action, const char *first, const char *second, const char *,
                         const char *)
    {
        auto *connection = static_cast<SqliteConnection *>(self);
        const auto refuse = [&](const QString &what) {
            connection->m_refused = what;
            return SQLITE_DENY;
        };
        switch (action) {
        case SQLITE_SELECT:
        case SQLITE_RECURSIVE:
            return SQLITE_OK;
        case SQLITE_READ:
            // Table-valued pragmas: some of them write (pragma_optimize).
            if (qstrnicmp(first, "pragma_", 7) == 0)
                return refuse(u"la tabla %1"_s.arg(QString::fromUtf8(first)));
            return SQLITE_OK;
        case SQLITE_UPDATE:
            if (qstrcmp(first, "sqlite_master") == 0)
                return SQLITE_OK;
            break;
        case SQLITE_PRAGMA:
            if (!second && (qstrcmp(first, "page_size") == 0 || qstrcmp(first, "data_version") == 0))
                return SQLITE_OK;
            break;
        case SQLITE_FUNCTION:
            if (isAllowedFunction(second))
                return SQLITE_OK;
            return refuse(u"la función %1"_s.arg(QString::fromUtf8(second)));
        default:
            break;
        }
        return refuse(u"una operación que no es de lectura"_s);
    }

    // One statement, and one that only reads: the record set is read-only
    // in fact, not only in name.
    void checkStatement(sqlite3_stmt *statement, const char *tail, const char *end)
    {
        if (!sqlite3_stmt_readonly(statement)) {
            throwDatabaseError(u"Solo se permiten consultas que leen datos (SELECT): esta consulta "
                               u"modificaría la base de datos. Revise el texto de la consulta."_s);
        }
        sqlite3_stmt *next = nullptr;
        const int rc = sqlite3_prepare_v2(m_db, tail, int(end - tail), &next, nullptr);
        sqlite3_finalize(next);
        if (rc != SQLITE_OK || next) {
            throwDatabaseError(u"La consulta tiene más de una instrucción. Escriba una sola consulta "
                               u"SELECT, sin otra instrucción después."_s);
        }
    }

    void bindParameters(sqlite3_stmt *statement, const QVariantList &parameters)
    {
        checkParameterCount(sqlite3_bind_parameter_count(statement), parameters.size());
        for (int i = 0; i < int(parameters.size()); ++i) {
            const QVariant &value = parameters.at(i);
            const int position = i + 1;
            int rc = SQLITE_OK;
            switch (parameterKind(value)) {
            case ParameterKind::Null:
                rc = sqlite3_bind_null(statement, position);
                break;
            case ParameterKind::Integer:
                rc = sqlite3_bind_int64(statement, position, value.toLongLong());
                break;
            case ParameterKind::Real:
                rc = sqlite3_bind_double(statement, position, value.toDouble());
                break;
            case ParameterKind::Text: {
                const QString text = value.toString();
                rc = sqlite3_bind_text16(statement, position, text.isNull() ? static_cast<const void *>(u"") : text.utf16(),
                                         int(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
                break;
            }
            case ParameterKind::Binary: {
                const QByteArray bytes = value.toByteArray();
                rc = sqlite3_bind_blob64(statement, position, bytes.constData(), sqlite3_uint64(bytes.size()),
                                         SQLITE_TRANSIENT);
                break;
            }
            }
            if (rc != SQLITE_OK)
                throwDatabaseError(sqliteMessage(m_db));
        }
    }

    sqlite3 *m_db;
    QString m_refused; // what the authorizer refused in the last statement read
};

} // namespace

ConnectionPtr openSqlite(const QString &path)
{
    sqlite3 *db = nullptr;
    // Lookups only read: the file is opened read-only, and a file that does
    // not exist is not created. A connection serves one thread at a time: no
    // locking on every cell read.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    auto connection = std::make_shared<SqliteConnection>(db);
    // The text may be an ODBC connection string without a Driver or DSN key:
    // its password stays out of the message.
    auto fail = [&] {
        const QString message = u"No se puede abrir la base de datos \"%1\": %2"_s.arg(path, sqliteMessage(db));
        throw Failure(dialect::scrubPasswords(message, path), errors::Database);
    };
    if (rc != SQLITE_OK)
        fail();
    // Reading the schema tells a file that is not a database at once.
    if (sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail();
    sqlite3_busy_timeout(db, 5000);
    // Pages are copied in by read calls, never read through a memory map: a
    // file cut short by another program under a mapped page would kill the
    // process (SIGBUS), where a read call only fails.
    sqlite3_exec(db, "PRAGMA mmap_size = 0", nullptr, nullptr, nullptr);
    // No query may load code, hand SQLite a tokenizer's address, change the
    // file through a loophole or run what the file's own schema calls
    // unless SQLite marks it harmless.
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    addSpanishText(db);
    connection->allowOnlyReading();
    return connection;
}

} // namespace vqts::db
