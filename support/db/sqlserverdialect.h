#pragma once

#include <QList>
#include <QString>

#include <optional>

// SQL Server's dialect as the other engines need it, and the reading of SQL
// and connection texts that keeps queries to one read-only statement.
namespace vqts::db::dialect {

// One piece of a SQL text, as scanSql() finds it.
struct SqlToken
{
    enum class Kind {
        Blank,      // white space
        Comment,    // -- to the end of the line, or /* ... */
        Word,       // a keyword or an unquoted name: letters, digits, _ @ # $
        Number,     // starts with a digit
        Literal,    // '...' with '' inside
        QuotedName, // "..." with "" inside, [...] with ]] inside (` ` on SQLite)
        Semicolon,
        OpenParen,
        CloseParen,
        Dot,
        Other,      // any other single character
    };
    Kind kind;
    qsizetype start;
    qsizetype length;
    // A literal, quoted name or block comment that runs to the end of the text.
    bool unterminated = false;

    bool significant() const { return kind != Kind::Blank && kind != Kind::Comment; }
};

// How the engine reads the text. SQL Server nests /* */ comments and doubles
// ] inside [...]; SQLite ends a comment at the first */, ends [...] at the
// first ] and also quotes names with backticks.
enum class Reading { SqlServer, Sqlite };

QList<SqlToken> scanSql(QStringView sql, Reading reading = Reading::SqlServer);

// The number of statements in the text, as the stricter of both readings
// sees them: code separated by ";", or a new statement begun without one by
// a statement keyword (DELETE, EXEC, SET, a SELECT not joined by UNION, ...)
// outside parentheses, as SQL Server allows. Comments and blanks alone are no
// statement.
int statementCount(QStringView sql);

// True when the text reads and cannot change anything: it starts with
// SELECT, WITH, VALUES or "(", and names no statement that writes (INSERT,
// UPDATE, DELETE, MERGE, SELECT ... INTO, EXEC, DROP, ...) or a pass-through
// to another server (OPENQUERY, OPENROWSET, OPENDATASOURCE) anywhere outside
// literals, quoted names and comments.
bool readsOnly(QStringView sql);

// The first statement's text up to its last code: blanks, comments and ";"
// after it are left out (the SQLite ODBC driver refuses a comment after ";").
QString withoutTrailing(const QString &sql);

// True for a bare table or view name: one identifier, or [bracketed] names
// joined by dots (schema.name), and nothing else.
bool isBareName(QStringView sql);

// A bare name becomes "SELECT * FROM name"; any other query is returned as is.
QString expandBareName(const QString &sql);

// A column or other name as one quoted name: [name] with every "]" doubled.
// A name already written in brackets or double quotes is returned as is.
QString quoteName(const QString &name);
// Any name, as it is, in brackets with every "]" doubled.
QString bracketed(QStringView name);

// The collation texts are ordered by: Spanish, letter case ignored, accents
// kept apart, as SQL Server's Modern_Spanish_CI_AS. The SQLite connection
// registers one of this name.
inline constexpr char16_t SpanishCollation[] = u"Modern_Spanish_CI_AS";
// The collation F5 compares with when the typed text has no accented letter:
// case and accents ignored, ñ taken as n. SQLite connections register one of
// this name too (their LIKE already follows the typed text's accents).
inline constexpr char16_t AccentBlindCollation[] = u"Latin1_General_CI_AI";

// For SQLite, which orders texts byte by byte unless told: a statement that
// ends in "ORDER BY <one name or number>" (blanks, comments and ";" after it
// allowed) gets "COLLATE <collation>" after that term, so its rows come in
// the order SQL Server gives them by its own collation. Any other query is
// returned as is.
QString withOrderCollation(const QString &sql, QStringView collation);

// A query as SQLite must read it: every [name] holding "]]" (SQL Server's
// "]" inside brackets, which SQLite ends the name at) written `name`
// instead, then withOrderCollation() and topToLimit().
QString forSqlite(const QString &sql, QStringView collation);

// A leading "SELECT [DISTINCT|ALL] TOP n" or "TOP (n)" (comments and blanks
// before it allowed) becomes "LIMIT n" after the last code of the first
// statement, for SQLite: comments and ";" after that code are left out, so
// the limit cannot land inside a comment or on another statement. A query
// that cannot be adapted (TOP n PERCENT, WITH TIES, an expression) is
// returned unchanged so the engine reports it.
QString topToLimit(const QString &sql);

// What a query names, as either engine reads it, that over a SQLite ODBC
// driver would run code, leak an address or write: a call to
// load_extension or fts3_tokenizer, or a table-valued pragma (pragma_...),
// quoted or not. Returns how the message names it ("la función x", "la
// tabla x"); empty when the query names none of them.
QString sqliteUnsafeUse(QStringView sql);

// One key=value pair of an ODBC connection text, read as the driver manager
// reads it: pairs separated by ";", the key trimmed, a value in braces may
// hold ";" and "=", and "}}" inside braces stands for "}".
struct ConnectionAttribute
{
    QString key;
    QString value;    // as the driver receives it (braces removed, "}}" as "}")
    QString written;  // as written in the text, braces included
};

QList<ConnectionAttribute> connectionAttributes(QStringView connectionText);

// The value of the first attribute called `key` (letter case ignored), and
// whether there is one.
std::optional<QString> connectionAttribute(QStringView connectionText, QStringView key);

// `text` (an engine message, a connection text) with the value after every
// password key (PWD=, Password=, any letter case) replaced by "****": the
// value of a password key of `connectionText`, as written or as the driver
// reads it, where it stands there; any other value in braces to its closing
// brace, or to the next ";" or line end. Nothing else of the text changes.
QString scrubPasswords(const QString &text, const QString &connectionText);

} // namespace vqts::db::dialect
