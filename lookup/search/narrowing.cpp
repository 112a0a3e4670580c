#include "lookup/search/narrowing.h"

#include "support/db/sqlserverdialect.h"
#include "support/failure.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace vqts::search {

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$';
}

// One pass over the text, read as SQL Server reads it. `onCode` sees every
// character that stands outside literals, names and comments, with the
// parenthesis depth at that point. Returns false when the text ends inside a
// literal, name or block comment; `inLineComment` tells whether it ends
// inside a -- comment.
bool scan(QStringView sql, const std::function<void(qsizetype, int)> &onCode,
          bool *inLineComment = nullptr)
{
    using Kind = db::dialect::SqlToken::Kind;
    const QList<db::dialect::SqlToken> tokens = db::dialect::scanSql(sql);
    if (inLineComment) {
        *inLineComment = !tokens.isEmpty() && tokens.last().kind == Kind::Comment
            && sql.sliced(tokens.last().start).startsWith(u"--");
    }
    int depth = 0;
    for (const db::dialect::SqlToken &token : tokens) {
        if (token.unterminated)
            return false;
        if (token.kind == Kind::Comment || token.kind == Kind::Literal
            || token.kind == Kind::QuotedName)
            continue;
        if (token.kind == Kind::OpenParen)
            ++depth;
        for (qsizetype i = token.start; i < token.start + token.length; ++i)
            onCode(i, depth);
        if (token.kind == Kind::CloseParen && depth > 0)
            --depth;
    }
    return true;
}

// The top-level words of the text, with their positions.
struct Word
{
    qsizetype position;
    QString lower;
};

QList<Word> topLevelWords(QStringView sql, QueryShape &shape)
{
    QList<Word> words;
    qsizetype start = -1;
    qsizetype last = -2;
    bool inLineComment = false;
    auto finish = [&] {
        if (start >= 0)
            words.append({start, sql.sliced(start, last - start + 1).toString().toLower()});
        start = -1;
    };
    shape.complete = scan(
        sql,
        [&](qsizetype i, int depth) {
            const QChar c = sql[i];
            const bool word = depth == 0 && isWordChar(c);
            if (word && start >= 0 && last == i - 1) {
                last = i;
                return;
            }
            finish();
            if (word) {
                start = i;
                last = i;
            } else if (depth == 0 && c == u';') {
                shape.combined = true;
            }
        },
        &inLineComment);
    finish();
    return words;
}

// Whether the top-level select list names a column `field` with AS (an
// alias, which a WHERE of the same query cannot see on SQL Server).
bool isAlias(const QString &head, QStringView field)
{
    QList<bool> topLevel(head.size(), false);
    scan(head, [&](qsizetype i, int depth) { topLevel[i] = depth == 0; });
    const QString name = QRegularExpression::escape(field.toString());
    QString bracketed = field.toString();
    bracketed.replace(u"]"_s, u"]]"_s);
    const QRegularExpression alias(
        uR"(\bas\s+(?:\[%1\]|"%2"|%2(?![\w@#$])))"_s.arg(QRegularExpression::escape(bracketed), name),
        QRegularExpression::CaseInsensitiveOption);
    for (QRegularExpressionMatchIterator it = alias.globalMatch(head); it.hasNext();) {
        if (topLevel.value(it.next().capturedStart()))
            return true;
    }
    return false;
}

} // namespace

QueryShape scanQuery(QStringView sql)
{
    QueryShape shape;
    const QList<Word> words = topLevelWords(sql, shape);
    shape.bareName = std::none_of(words.begin(), words.end(), [](const Word &word) {
        return word.lower == u"select"_s || word.lower == u"with"_s;
    });
    for (qsizetype k = 0; k < words.size(); ++k) {
        const QString &w = words.at(k).lower;
        const bool followedByBy = k + 1 < words.size() && words.at(k + 1).lower == u"by"_s;
        if (w == u"order"_s && followedByBy) {
            shape.orderBy = words.at(k).position;
            break;
        }
        if (w == u"where"_s && shape.where < 0)
            shape.where = words.at(k).position;
        else if ((w == u"group"_s && followedByBy) || w == u"having"_s)
            shape.grouped = true;
        else if (w == u"union"_s || w == u"intersect"_s || w == u"except"_s)
            shape.combined = true;
    }
    // Whether the part in front of the tail ends inside a -- comment.
    const QStringView head = shape.orderBy < 0 ? sql : sql.first(shape.orderBy);
    bool inLineComment = false;
    scan(head, [](qsizetype, int) {}, &inLineComment);
    shape.endsInLineComment = inLineComment;
    return shape;
}

qsizetype sortTailPosition(QStringView sql)
{
    return scanQuery(sql).orderBy;
}

QString quotedName(QStringView field)
{
    QString name = field.toString();
    name.replace(u"]"_s, u"]]"_s);
    return u'[' + name + u']';
}

QString likePattern(const QString &typed)
{
    return u'%' + typed + u'%';
}

int markersBefore(QStringView sql, qsizetype end)
{
    int count = 0;
    scan(sql.first(std::min(end, sql.size())), [&](qsizetype i, int) {
        if (sql[i] == u'?')
            ++count;
    });
    return count;
}

NarrowedQuery narrowQuery(const QString &sql, const QVariantList &parameters, QStringView field,
                          const QString &typed)
{
    if (const QueryShape bare = scanQuery(sql); bare.complete && bare.bareName)
        return narrowQuery(u"SELECT * FROM "_s + sql.trimmed(), parameters, field, typed);
    const QueryShape shape = scanQuery(sql);
    if (!shape.complete)
        throw Failure(u"La consulta tiene un texto, un nombre o un comentario sin cerrar; no se "
                      "puede acotar la búsqueda."_s,
                      errors::Generic);

    const qsizetype tailAt = shape.orderBy < 0 ? sql.size() : shape.orderBy;
    QString head = sql.left(tailAt);
    const QString tail = sql.mid(tailAt);
    // A -- comment at the end would swallow what follows on its line.
    const QString lineEnd = shape.endsInLineComment ? u"\n"_s : QString();
    const QString condition = quotedName(field) + u" like ?"_s;

    // The text in front of the condition.
    QString front;
    if (!shape.grouped && !shape.combined && !isAlias(head, field)) {
        if (shape.where >= 0) {
            // The existing condition in parentheses, so an OR in it cannot
            // take the new condition apart.
            const qsizetype after = shape.where + 5;
            front = head.left(after) + u" ("_s + head.mid(after) + lineEnd + u") and "_s;
        } else {
            front = head + lineEnd + u" where "_s;
        }
    } else {
        // Filtered as a derived table, where the query's column names and
        // aliases are columns. A leading row limit moves outside, so it still
        // counts the rows that pass the condition.
        QString limit;
        if (!shape.combined) {
            static const QRegularExpression top(
                uR"(^(\s*select\s+(?:distinct\s+|all\s+)?)(top\s*(?:\(\s*\d+\s*\)|\d+)\s*))"_s,
                QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch match = top.match(head);
            if (match.hasMatch()) {
                limit = match.captured(2).trimmed() + u' ';
                head.remove(match.capturedStart(2), match.capturedLength(2));
            }
        }
        front = u"SELECT "_s + limit + u"* FROM ("_s + head + lineEnd
            + u") AS vqts_narrowed where "_s;
    }

    // The new marker stands after every marker in front of it.
    NarrowedQuery result{front + condition + u' ' + tail, parameters};
    const int before = markersBefore(front, front.size());
    result.parameters.insert(std::clamp<qsizetype>(before, 0, result.parameters.size()),
                             likePattern(typed));
    return result;
}

} // namespace vqts::search
