// The ODBC engine (unixODBC): SQL Server through FreeTDS's or Microsoft's
// driver. Queries go to the server as they are; text travels as UTF-16.

#include "support/db/engine.h"
#include "support/db/sqlserverdialect.h"

#include <QList>

#include <mutex>
#include <vector>

#include <sql.h>
#include <sqlext.h>

using namespace Qt::Literals::StringLiterals;

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC wide characters must be UTF-16");

namespace vqts::db {

namespace {

const SQLWCHAR *wide(const QString &text)
{
    return reinterpret_cast<const SQLWCHAR *>(text.utf16());
}

// Every diagnostic record of a handle, one per line.
QString diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    QStringList lines;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR message[1024] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(type, handle, record, state, &native, message,
                                            SQLSMALLINT(std::size(message)), &length);
        if (!SQL_SUCCEEDED(rc))
            break;
        const auto chars = qMin<qsizetype>(length, qsizetype(std::size(message)) - 1);
        lines.append(QString::fromUtf16(reinterpret_cast<const char16_t *>(message), chars));
    }
    return lines.isEmpty() ? u"Error de ODBC sin diagnóstico."_s : lines.join(u'\n');
}

struct Handles
{
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;
    QString connectionString; // only to hide its password in error texts
    // The statement being run or read, for interrupt() from another thread.
    std::mutex runningLock;
    SQLHSTMT running = SQL_NULL_HSTMT;

    void setRunning(SQLHSTMT statement)
    {
        const std::lock_guard lock(runningLock);
        running = statement;
    }
    void freeStatement(SQLHSTMT statement)
    {
        {
            const std::lock_guard lock(runningLock);
            if (running == statement)
                running = SQL_NULL_HSTMT;
        }
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
    }
    void cancelRunning()
    {
        const std::lock_guard lock(runningLock);
        if (running != SQL_NULL_HSTMT)
            SQLCancel(running);
    }

    // The diagnostics of a handle, without the password.
    QString errorText(SQLSMALLINT type, SQLHANDLE handle) const
    {
        return dialect::scrubPasswords(diagnostics(type, handle), connectionString);
    }

    ~Handles()
    {
        if (connected)
            SQLDisconnect(dbc);
        if (dbc != SQL_NULL_HDBC)
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        if (env != SQL_NULL_HENV)
            SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
};

using HandlesPtr = std::shared_ptr<Handles>;

enum class Kind { Integer, Real, Binary, Text };

struct Column
{
    QString name;
    qint64 size = 0;
    Kind kind = Kind::Text;
};

Column describeColumn(const Handles &handles, SQLHSTMT statement, SQLUSMALLINT number)
{
    SQLWCHAR name[256] = {};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT dataType = 0;
    SQLULEN columnSize = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    if (!SQL_SUCCEEDED(SQLDescribeColW(statement, number, name, SQLSMALLINT(std::size(name)), &nameLength,
                                       &dataType, &columnSize, &digits, &nullable))) {
        throwDatabaseError(handles.errorText(SQL_HANDLE_STMT, statement));
    }
    Column column;
    column.name = QString::fromUtf16(reinterpret_cast<const char16_t *>(name),
                                     qMin<qsizetype>(nameLength, qsizetype(std::size(name)) - 1));
    const auto sizeOrLong = [&] {
        return columnSize == 0 || columnSize >= (SQLULEN(1) << 30) ? LongFieldSize : qint64(columnSize);
    };
    switch (dataType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
        column.size = sizeOrLong();
        return column;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
        column.size = LongFieldSize;
        return column;
    case SQL_BINARY:
    case SQL_VARBINARY:
        column.kind = Kind::Binary;
        column.size = sizeOrLong();
        return column;
    case SQL_LONGVARBINARY:
        column.kind = Kind::Binary;
        column.size = LongFieldSize;
        return column;
    default:
        break;
    }
    // Numbers: their size in bytes, as for SQL Server's types.
    struct Fixed { SQLSMALLINT type; Kind kind; qint64 size; };
    static constexpr Fixed fixed[] = {
        {SQL_BIT, Kind::Integer, 2},   {SQL_TINYINT, Kind::Integer, 1}, {SQL_SMALLINT, Kind::Integer, 2},
        {SQL_INTEGER, Kind::Integer, 4}, {SQL_BIGINT, Kind::Integer, 8}, {SQL_REAL, Kind::Real, 4},
        {SQL_FLOAT, Kind::Real, 8},    {SQL_DOUBLE, Kind::Real, 8},     {SQL_DECIMAL, Kind::Real, 19},
        {SQL_NUMERIC, Kind::Real, 19},
    };
    for (const Fixed &f : fixed) {
        if (f.type == dataType) {
            column.kind = f.kind;
            column.size = f.size;
            return column;
        }
    }
    // Dates, times, GUIDs: read as their text, sized in bytes by the driver.
    SQLLEN octets = 0;
    if (SQL_SUCCEEDED(SQLColAttributeW(statement, number, SQL_DESC_OCTET_LENGTH, nullptr, 0, nullptr, &octets)))
        column.size = octets;
    return column;
}

class OdbcRecordSet final : public RecordSet
{
public:
    OdbcRecordSet(HandlesPtr handles, SQLHSTMT statement)
        : m_handles(std::move(handles)), m_statement(statement)
    {
        SQLSMALLINT count = 0;
        if (!SQL_SUCCEEDED(SQLNumResultCols(statement, &count)))
            fail();
        try {
            for (SQLSMALLINT i = 1; i <= count; ++i)
                m_columns.append(describeColumn(*m_handles, statement, SQLUSMALLINT(i)));
        } catch (const Failure &) {
            close();
            throw;
        }
        fetch();
        m_bof = m_eof;
    }

    ~OdbcRecordSet() override { close(); }

    bool bof() const override { return m_bof; }
    bool eof() const override { return m_eof; }
    int fieldCount() const override { return int(m_columns.size()); }
    QString fieldName(int index) const override { return m_columns.at(index).name; }
    qint64 definedSize(int index) const override { return m_columns.at(index).size; }

    QVariant value(int index) const override
    {
        checkCell(m_statement != SQL_NULL_HSTMT, m_eof, index, m_row.size());
        return m_row.at(index);
    }

    QString text(int index) const override { return value(index).toString(); }

    void moveNext() override
    {
        checkRow(m_statement != SQL_NULL_HSTMT, m_eof);
        fetch();
    }

    void close() override
    {
        if (m_statement != SQL_NULL_HSTMT)
            m_handles->freeStatement(m_statement);
        m_statement = SQL_NULL_HSTMT;
        m_row.clear();
    }

    bool isOpen() const override { return m_statement != SQL_NULL_HSTMT; }

private:
    [[noreturn]] void fail()
    {
        const QString message = m_handles->errorText(SQL_HANDLE_STMT, m_statement);
        close();
        throwDatabaseError(message);
    }

    void fetch()
    {
        m_row.clear();
        const SQLRETURN rc = m_columns.isEmpty() ? SQLRETURN(SQL_NO_DATA) : SQLFetch(m_statement);
        if (rc == SQL_NO_DATA) {
            m_eof = true;
            return;
        }
        if (!SQL_SUCCEEDED(rc))
            fail();
        for (qsizetype i = 0; i < m_columns.size(); ++i)
            m_row.append(readCell(SQLUSMALLINT(i + 1), m_columns.at(i).kind));
    }

    // Columns are read in order, as every driver allows.
    QVariant readCell(SQLUSMALLINT number, Kind kind)
    {
        SQLLEN indicator = 0;
        switch (kind) {
        case Kind::Integer: {
            SQLBIGINT value = 0;
            if (!SQL_SUCCEEDED(SQLGetData(m_statement, number, SQL_C_SBIGINT, &value, 0, &indicator)))
                fail();
            return indicator == SQL_NULL_DATA ? QVariant() : QVariant(qint64(value));
        }
        case Kind::Real: {
            double value = 0;
            if (!SQL_SUCCEEDED(SQLGetData(m_statement, number, SQL_C_DOUBLE, &value, 0, &indicator)))
                fail();
            return indicator == SQL_NULL_DATA ? QVariant() : QVariant(value);
        }
        case Kind::Binary:
            return readLong<char>(number, SQL_C_BINARY, 0);
        case Kind::Text:
            return readLong<char16_t>(number, SQL_C_WCHAR, 1);
        }
        return {};
    }

    // Reads a value in pieces; text pieces end with a terminating zero.
    template <typename Unit>
    QVariant readLong(SQLUSMALLINT number, SQLSMALLINT cType, qsizetype terminator)
    {
        constexpr bool bytes = std::is_same_v<Unit, char>;
        std::conditional_t<bytes, QByteArray, QString> out;
        using View = std::conditional_t<bytes, QByteArrayView, QStringView>;
        Unit buffer[2048];
        const qsizetype capacity = qsizetype(std::size(buffer)) - terminator;
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN rc = SQLGetData(m_statement, number, cType, buffer, sizeof(buffer), &indicator);
            if (rc == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(rc))
                fail();
            if (indicator == SQL_NULL_DATA)
                return {};
            const bool whole = indicator != SQL_NO_TOTAL && indicator / SQLLEN(sizeof(Unit)) <= capacity;
            out.append(View(buffer, whole ? qsizetype(indicator / SQLLEN(sizeof(Unit))) : capacity));
            if (whole)
                break;
        }
        return out;
    }

    HandlesPtr m_handles;
    SQLHSTMT m_statement;
    QList<Column> m_columns;
    QVariantList m_row;
    bool m_bof = false;
    bool m_eof = false;
};

// One bound value: its storage and its length or null indicator.
struct BoundValue
{
    QString text;
    QByteArray bytes;
    SQLBIGINT integer = 0;
    double real = 0;
    SQLLEN indicator = 0;
};

// Binds `parameters` to the statement's markers, in order. Throws the
// driver's message, or Failure when the counts differ; the caller keeps the
// returned storage until the statement has run.
std::vector<BoundValue> bindParameters(SQLHSTMT statement, const QVariantList &parameters)
{
    SQLSMALLINT markers = 0;
    // Drivers that cannot count markers report a mismatch when executing.
    if (SQL_SUCCEEDED(SQLNumParams(statement, &markers)))
        checkParameterCount(markers, parameters.size());
    std::vector<BoundValue> values(size_t(parameters.size()));
    for (qsizetype i = 0; i < parameters.size(); ++i) {
        const QVariant &value = parameters.at(i);
        BoundValue &bound = values[size_t(i)];
        const auto number = SQLUSMALLINT(i + 1);
        SQLRETURN rc = SQL_SUCCESS;
        switch (parameterKind(value)) {
        case ParameterKind::Null:
            bound.indicator = SQL_NULL_DATA;
            rc = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0,
                                  nullptr, 0, &bound.indicator);
            break;
        case ParameterKind::Integer:
            bound.integer = value.toLongLong();
            rc = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                                  &bound.integer, 0, &bound.indicator);
            break;
        case ParameterKind::Real:
            bound.real = value.toDouble();
            rc = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0,
                                  &bound.real, 0, &bound.indicator);
            break;
        case ParameterKind::Text: {
            bound.text = value.toString();
            if (bound.text.isNull())
                bound.text = u""_s;
            const auto chars = SQLULEN(bound.text.size());
            bound.indicator = SQLLEN(chars * sizeof(SQLWCHAR));
            // Past 4000 characters SQL Server wants the long type.
            const SQLSMALLINT type = chars > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
            rc = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_WCHAR, type, qMax<SQLULEN>(chars, 1),
                                  0, bound.text.data(),
                                  bound.indicator, &bound.indicator);
            break;
        }
        case ParameterKind::Binary: {
            bound.bytes = value.toByteArray();
            const auto size = SQLULEN(bound.bytes.size());
            bound.indicator = SQLLEN(size);
            const SQLSMALLINT type = size > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY;
            rc = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_BINARY, type, qMax<SQLULEN>(size, 1),
                                  0, bound.bytes.data(), bound.indicator, &bound.indicator);
            break;
        }
        }
        if (!SQL_SUCCEEDED(rc))
            throwDatabaseError(diagnostics(SQL_HANDLE_STMT, statement));
    }
    return values;
}

class OdbcConnection final : public Connection
{
public:
    OdbcConnection(HandlesPtr handles, bool speaksSqlite, QStringView collation)
        : m_handles(std::move(handles)), m_speaksSqlite(speaksSqlite), m_collation(collation.toString()) {}

    RecordSetPtr openQuery(const QString &sql, const QVariantList &parameters) override
    {
        // The driver's own SQLite connection is out of reach: what would run
        // code or write through it is refused here.
        if (m_speaksSqlite) {
            if (const QString unsafe = dialect::sqliteUnsafeUse(sql); !unsafe.isEmpty())
                throwRefused(unsafe);
        }
        SQLHSTMT statement = SQL_NULL_HSTMT;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_handles->dbc, &statement)))
            throwDatabaseError(m_handles->errorText(SQL_HANDLE_DBC, m_handles->dbc));
        m_handles->setRunning(statement);
        const auto fail = [&] {
            const QString message = m_handles->errorText(SQL_HANDLE_STMT, statement);
            m_handles->freeStatement(statement);
            throwQueryRejected(message);
        };
        const QString text = m_speaksSqlite ? dialect::forSqlite(sql, m_collation) : sql;
        SQLRETURN rc = SQL_SUCCESS;
        if (parameters.isEmpty()) {
            rc = SQLExecDirectW(statement, const_cast<SQLWCHAR *>(wide(text)), SQL_NTS);
        } else {
            if (!SQL_SUCCEEDED(SQLPrepareW(statement, const_cast<SQLWCHAR *>(wide(text)), SQL_NTS)))
                fail();
            // The values must stay where they are until the statement has run.
            std::vector<BoundValue> values;
            try {
                values = bindParameters(statement, parameters);
            } catch (...) {
                m_handles->freeStatement(statement);
                throw;
            }
            rc = SQLExecute(statement);
        }
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
            fail();
        return std::make_unique<OdbcRecordSet>(m_handles, statement);
    }

    void interrupt() override { m_handles->cancelRunning(); }

private:
    HandlesPtr m_handles;
    // A SQLite database behind ODBC gets SQL Server's TOP adapted as the
    // SQLite engine does; every other server receives the query unchanged.
    bool m_speaksSqlite;
    QString m_collation; // what SQLite orders texts by
};

// The database product's name as the driver reports it.
QString dbmsName(SQLHDBC dbc)
{
    SQLWCHAR name[128] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(dbc, SQL_DBMS_NAME, name, sizeof(name), &length)))
        return QString();
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(name),
                              qMin<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), std::size(name) - 1));
}

// True when the driver's SQLite knows the Spanish collation.
bool hasOurCollation(SQLHDBC dbc)
{
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &statement)))
        return false;
    const QString probe = u"SELECT 1 ORDER BY 1 COLLATE "_s + QStringView(dialect::SpanishCollation);
    const bool known = SQL_SUCCEEDED(SQLExecDirectW(statement, const_cast<SQLWCHAR *>(wide(probe)), SQL_NTS));
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return known;
}

// The SQLite ODBC driver creates a database file that does not exist; its
// NoCreat attribute, given first so that it wins, stops that.
QString withoutFileCreation(const QString &connectionString)
{
    const std::optional<QString> driver = dialect::connectionAttribute(connectionString, u"Driver");
    if (driver && driver->contains(u"sqlite"_s, Qt::CaseInsensitive))
        return u"NoCreat=1;"_s + connectionString;
    return connectionString;
}

} // namespace

ConnectionPtr openOdbc(const QString &connectionString)
{
    auto handles = std::make_shared<Handles>();
    handles->connectionString = connectionString;
    const auto fail = [&](const QString &detail) {
        throw Failure(u"No se puede conectar con la base de datos: "_s + detail, errors::Database);
    };
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handles->env)))
        fail(u"no se pudo preparar ODBC."_s);
    SQLSetEnvAttr(handles->env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, handles->env, &handles->dbc)))
        fail(handles->errorText(SQL_HANDLE_ENV, handles->env));
    // Lookups only read: ask the driver for a read-only connection. Drivers
    // take it as a hint (SQL Server's do not enforce it); the statements
    // themselves are checked before they are sent.
    SQLSetConnectAttrW(handles->dbc, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
    // A SQLite database behind the driver gets our LIKE and collations when
    // the driver runs on this process's SQLite.
    addSpanishTextToEverySqlite();
    const QString sent = withoutFileCreation(connectionString);
    const SQLRETURN rc = SQLDriverConnectW(handles->dbc, nullptr, const_cast<SQLWCHAR *>(wide(sent)), SQL_NTS,
                                           nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc))
        fail(handles->errorText(SQL_HANDLE_DBC, handles->dbc));
    handles->connected = true;
    const bool speaksSqlite = dbmsName(handles->dbc).contains(u"SQLite"_s, Qt::CaseInsensitive);
    // A driver on another copy of SQLite than ours has no collation of
    // ours: its texts are ordered with letter case ignored, accented letters
    // after "z".
    const QStringView collation = speaksSqlite && !hasOurCollation(handles->dbc) ? u"NOCASE" : dialect::SpanishCollation;
    return std::make_shared<OdbcConnection>(std::move(handles), speaksSqlite, collation);
}

} // namespace vqts::db
