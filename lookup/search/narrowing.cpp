#include "lookup/search/narrowing.h"

#include "support/db/sqlserverdialect.h"
#include "support/failure.h"
#include "support/text.h"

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

using Token = db::dialect::SqlToken;
using Kind = Token::Kind;

// A significant token (no blank, no comment) and its parenthesis depth: an
// opening parenthesis counts at the depth it opens from, a closing one at the
// depth it returns to.
struct Code
{
    Token token;
    int depth;

    qsizetype start() const { return token.start; }
    qsizetype end() const { return token.start + token.length; }
};

QList<Code> codesOf(QStringView sql)
{
    QList<Code> codes;
    int depth = 0;
    for (const Token &token : db::dialect::scanSql(sql)) {
        if (!token.significant())
            continue;
        if (token.kind == Kind::CloseParen && depth > 0)
            --depth;
        codes.append({token, depth});
        if (token.kind == Kind::OpenParen)
            ++depth;
    }
    return codes;
}

QStringView textOf(QStringView sql, const Code &code)
{
    return sql.sliced(code.start(), code.token.length);
}

bool isWord(QStringView sql, const Code &code, std::initializer_list<QStringView> words)
{
    return code.token.kind == Kind::Word && std::any_of(words.begin(), words.end(), [&](QStringView word) {
               return textOf(sql, code).compare(word, Qt::CaseInsensitive) == 0;
           });
}

bool isChar(QStringView sql, const Code &code, QChar c)
{
    return code.token.length == 1 && sql[code.start()] == c;
}

bool isName(const Code &code)
{
    return code.token.kind == Kind::Word || code.token.kind == Kind::QuotedName;
}

// A name as the engine reads it: [a]]b] is a]b, "a""b" is a"b.
QString unquoted(QStringView name)
{
    if (name.size() >= 2 && name.front() == u'[')
        return name.sliced(1, name.size() - 2).toString().replace(u"]]"_s, u"]"_s);
    if (name.size() >= 2 && name.front() == u'"')
        return name.sliced(1, name.size() - 2).toString().replace(u"\"\""_s, u"\""_s);
    return name.toString();
}

// An expression's code without blanks, comments, quotes or letter case: the
// same expression written two ways reads the same.
QString normalized(QStringView sql, const QList<Code> &codes)
{
    QString out;
    for (const Code &code : codes)
        out += isName(code) ? unquoted(textOf(sql, code)).toUpper() + u'\x1f' : textOf(sql, code).toString();
    return out;
}

// One column of the select list.
struct SelectItem
{
    QString expression; // as written, without its alias
    QString key;        // the expression, normalized()
    QString name;       // the column's name, unquoted: its alias or the last part of a column name
    bool aliased = false;
    bool bare = false;  // a column name alone, unqualified
    bool star = false;  // * or T.*
    bool markers = false; // holds a "?" marker
};

// The select list of a query that starts with SELECT, and where its row
// limit stands (TOP n, TOP (n), with PERCENT and WITH TIES).
struct SelectList
{
    qsizetype limitStart = -1;
    qsizetype limitEnd = -1;
    QList<SelectItem> items;
    qsizetype itemsEnd = -1; // the end of the last column's text
    bool distinct = false;
    bool aggregates = false; // calls an aggregate function (outside sub-queries)
    bool windows = false;    // calls a window function (OVER)
};

// Words after which the last name of an item is an operand, not an alias.
const std::initializer_list<QStringView> OperatorWords = {
    u"AND", u"BETWEEN", u"CASE", u"COLLATE", u"ELSE", u"ESCAPE", u"IN", u"IS", u"LIKE", u"NOT", u"OR",
    u"THEN", u"WHEN", u"DISTINCT", u"AS"};

const std::initializer_list<QStringView> AggregateWords = {
    u"AVG", u"CHECKSUM_AGG", u"COUNT", u"COUNT_BIG", u"GROUP_CONCAT", u"GROUPING", u"MAX", u"MIN", u"STDEV",
    u"STDEVP", u"STRING_AGG", u"SUM", u"TOTAL", u"VAR", u"VARP"};

SelectItem readItem(QStringView sql, const QList<Code> &codes)
{
    SelectItem item;
    const qsizetype n = codes.size();
    const Code &last = codes.back();
    QList<Code> own; // the expression's code
    auto expression = [&](qsizetype from, qsizetype to) { // codes [from, to)
        own = codes.mid(from, to - from);
        item.expression = sql.sliced(codes[from].start(), codes[to - 1].end() - codes[from].start()).toString();
        item.key = normalized(sql, own);
    };
    if (n >= 3 && isWord(sql, codes[n - 2], {u"AS"}) && isName(last)) {
        item.aliased = true;
        item.name = unquoted(textOf(sql, last));
        expression(0, n - 2);
    } else if (n >= 3 && isName(codes[0]) && isChar(sql, codes[1], u'=')) {
        // SQL Server's "alias = expression".
        item.aliased = true;
        item.name = unquoted(textOf(sql, codes[0]));
        expression(2, n);
    } else if (n >= 2 && isName(last) && !isWord(sql, last, {u"END", u"NULL"})
               && (isName(codes[n - 2]) || codes[n - 2].token.kind == Kind::CloseParen
                   || codes[n - 2].token.kind == Kind::Number || codes[n - 2].token.kind == Kind::Literal)
               && !isWord(sql, codes[n - 2], OperatorWords)) {
        item.aliased = true;
        item.name = unquoted(textOf(sql, last));
        expression(0, n - 1);
    } else {
        expression(0, n);
        bool chain = true;
        for (qsizetype i = 0; i < n; ++i)
            chain = chain && (i % 2 == 0 ? isName(codes[i]) || isChar(sql, codes[i], u'*')
                                         : codes[i].token.kind == Kind::Dot);
        if (chain && n % 2 == 1) {
            item.star = isChar(sql, last, u'*');
            if (!item.star)
                item.name = unquoted(textOf(sql, last));
            item.bare = n == 1 && !item.star;
        }
    }
    item.markers = std::any_of(own.begin(), own.end(), [&](const Code &c) { return isChar(sql, c, u'?'); });
    return item;
}

SelectList readSelectList(QStringView sql, const QList<Code> &codes)
{
    SelectList list;
    qsizetype i = 0;
    const qsizetype n = codes.size();
    if (n == 0 || !isWord(sql, codes[0], {u"SELECT"}))
        return list;
    ++i;
    if (i < n && isWord(sql, codes[i], {u"DISTINCT", u"ALL"}))
        list.distinct = isWord(sql, codes[i++], {u"DISTINCT"});
    if (i < n && isWord(sql, codes[i], {u"TOP"})) {
        list.limitStart = codes[i++].start();
        if (i < n && codes[i].token.kind == Kind::OpenParen) {
            while (i < n && !(codes[i].token.kind == Kind::CloseParen && codes[i].depth == 0))
                ++i;
        }
        ++i;
        if (i < n && isWord(sql, codes[i], {u"PERCENT"}))
            ++i;
        if (i + 1 < n && isWord(sql, codes[i], {u"WITH"}) && isWord(sql, codes[i + 1], {u"TIES"}))
            i += 2;
        list.limitEnd = codes[std::min(i, n) - 1].end();
    }
    qsizetype itemStart = i;
    for (;; ++i) {
        const bool end = i >= n || codes[i].token.kind == Kind::Semicolon
            || (codes[i].depth == 0
                && isWord(sql, codes[i], {u"FROM", u"INTO", u"WHERE", u"GROUP", u"HAVING", u"ORDER", u"UNION",
                                          u"EXCEPT", u"INTERSECT", u"OPTION", u"FOR", u"WINDOW"}));
        if (end || (codes[i].depth == 0 && isChar(sql, codes[i], u','))) {
            if (i > itemStart) {
                list.items.append(readItem(sql, codes.mid(itemStart, i - itemStart)));
                list.itemsEnd = codes[i - 1].end();
            }
            itemStart = i + 1;
        }
        if (end)
            break;
        if (codes[i].depth == 0 && isWord(sql, codes[i], {u"OVER"}))
            list.windows = true;
        if (codes[i].depth == 0 && isWord(sql, codes[i], AggregateWords) && i + 1 < n
            && codes[i + 1].token.kind == Kind::OpenParen) {
            list.aggregates = true;
        }
    }
    return list;
}

// The column of the select list that the record set calls `field`: by its
// alias or column name, or, for an expression without a name, by its text
// (as SQLite names it).
const SelectItem *itemNamed(const SelectList &list, QStringView field)
{
    for (const SelectItem &item : list.items) {
        if (!item.name.isEmpty() ? item.name.compare(field, Qt::CaseInsensitive) == 0
                                 : !item.star && item.expression == field) {
            return &item;
        }
    }
    return nullptr;
}

// The sort tail of a query that is filtered as a derived table, for the
// outer query: each sort key that is a column of the select list (the same
// expression, or its name, qualified or not) becomes that column's position,
// or its name when a * makes positions unknown. With `hidden`, any other key
// (one without a marker) becomes the column vqts_sort<n>, and its expression
// goes to `hidden` for the inner query to select; without it, and for a
// position, the key stays as it is.
QString outerSortTail(QStringView tail, const SelectList &list, QStringList *hidden)
{
    const QList<Code> codes = codesOf(tail);
    if (codes.size() < 3)
        return tail.toString();
    const bool stars = std::any_of(list.items.begin(), list.items.end(), [](const SelectItem &i) { return i.star; });
    struct Replacement { qsizetype start; qsizetype end; QString text; };
    QList<Replacement> replacements;
    auto mapKey = [&](qsizetype from, qsizetype to) { // codes [from, to)
        while (to > from && isWord(tail, codes[to - 1], {u"ASC", u"DESC", u"NULLS", u"FIRST", u"LAST"}))
            --to;
        if (to <= from)
            return;
        const QList<Code> key = codes.mid(from, to - from);
        if (key.size() == 1 && key[0].token.kind == Kind::Number)
            return;
        if (std::any_of(key.begin(), key.end(), [&](const Code &c) { return isChar(tail, c, u'?'); }))
            return;
        // A name alone is first a column's name, as SQL Server reads it;
        // anything else is the same expression as a column's.
        const QString text = normalized(tail, key);
        const QString name = key.size() == 1 && isName(key[0]) ? unquoted(textOf(tail, key[0])) : QString();
        qsizetype found = -1;
        for (qsizetype i = 0; i < list.items.size() && found < 0 && !name.isEmpty(); ++i) {
            if (list.items[i].name.compare(name, Qt::CaseInsensitive) == 0)
                found = i;
        }
        for (qsizetype i = 0; i < list.items.size() && found < 0; ++i) {
            if (list.items[i].key == text)
                found = i;
        }
        if (found >= 0) {
            const SelectItem &item = list.items[found];
            if (!stars)
                replacements.append({key.front().start(), key.back().end(), QString::number(found + 1)});
            else if (!item.name.isEmpty())
                replacements.append({key.front().start(), key.back().end(), db::dialect::bracketed(item.name)});
            return;
        }
        if (hidden) {
            hidden->append(tail.sliced(key.front().start(), key.back().end() - key.front().start()).toString());
            replacements.append({key.front().start(), key.back().end(), u"vqts_sort%1"_s.arg(hidden->size())});
        }
    };
    qsizetype keyStart = 2; // after ORDER BY
    for (qsizetype i = 2;; ++i) {
        const bool end = i >= codes.size() || codes[i].token.kind == Kind::Semicolon
            || (codes[i].depth == 0 && isWord(tail, codes[i], {u"OFFSET", u"OPTION", u"FOR", u"LIMIT"}));
        if (end || (codes[i].depth == 0 && isChar(tail, codes[i], u','))) {
            mapKey(keyStart, i);
            keyStart = i + 1;
        }
        if (end)
            break;
    }
    QString out = tail.toString();
    for (auto it = replacements.crbegin(); it != replacements.crend(); ++it)
        out.replace(it->start, it->end - it->start, it->text);
    return out;
}

// Where the query proper starts: after its common table expressions
// (WITH ... AS (...), ...), at its first top-level SELECT; 0 without them.
qsizetype mainQueryStart(QStringView sql, const QList<Code> &codes)
{
    if (codes.isEmpty() || !isWord(sql, codes[0], {u"WITH"}))
        return 0;
    for (const Code &code : codes) {
        if (code.depth == 0 && isWord(sql, code, {u"SELECT"}))
            return code.start();
    }
    return 0;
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
        else if (w == u"group"_s && followedByBy)
            shape.grouped = true;
        else if (w == u"having"_s && shape.having < 0) {
            shape.grouped = true;
            shape.having = words.at(k).position;
        }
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
    // A ";" that ends the query (blanks and comments around it) is no part
    // of it: the condition or a derived table would land after it.
    if (const QString statement = db::dialect::withoutTrailing(sql);
        statement.size() < sql.size() && sql.indexOf(u';', statement.size()) >= 0
        && db::dialect::statementCount(QStringView(sql).sliced(statement.size())) == 0) {
        return narrowQuery(statement, parameters, field, typed);
    }
    if (!scanQuery(sql).complete)
        throw Failure(u"La consulta tiene un texto, un nombre o un comentario sin cerrar; no se "
                      "puede acotar la búsqueda."_s,
                      errors::Generic);

    // Common table expressions stay in front; the query proper is narrowed.
    const qsizetype mainStart = mainQueryStart(sql, codesOf(sql));
    const QString prefix = sql.left(mainStart);
    const QString query = sql.mid(mainStart);
    const QueryShape shape = scanQuery(query);
    const qsizetype tailAt = shape.orderBy < 0 ? query.size() : shape.orderBy;
    QString head = query.left(tailAt);
    const QString tail = query.mid(tailAt);
    // A -- comment at the end would swallow what follows on its line.
    const QString lineEnd = shape.endsInLineComment ? u"\n"_s : QString();

    const SelectList list = readSelectList(query, codesOf(head));
    const SelectItem *item = itemNamed(list, field);
    // Window functions number and count the rows they see: a condition
    // inside their query would change them. A column written with a marker
    // cannot be repeated in the condition.
    const bool derived = shape.combined || list.windows || (item && item->markers);

    QString front;
    QString subject = db::dialect::bracketed(field);
    QString back = tail;
    if (!derived) {
        // The condition on the column's own expression: an alias is not
        // visible to WHERE on SQL Server. On grouped rows (GROUP BY,
        // HAVING, or aggregates alone) it goes to HAVING, where it filters
        // the groups as it would their rows.
        if (item && item->aliased)
            subject = u'(' + item->expression + u')';
        else if (item && !item->bare)
            subject = item->expression;
        const bool grouped = shape.grouped || list.aggregates;
        const qsizetype at = grouped ? shape.having : shape.where;
        const QString keyword = grouped ? u"having"_s : u"where"_s;
        if (at >= 0) {
            // The existing condition in parentheses, so an OR in it cannot
            // take the new condition apart.
            const qsizetype after = at + keyword.size();
            front = head.left(after) + u" ("_s + head.mid(after) + lineEnd + u") and "_s;
        } else {
            front = head + lineEnd + u' ' + keyword + u' ';
        }
    } else {
        // Filtered as a derived table, where the query's column names and
        // aliases are columns. A row limit of a single query moves outside,
        // whole, so it still counts the rows that pass the condition; the
        // sort tail follows it by column position or name.
        // A sort key that is not a column is selected inside, under a name
        // of its own, when the outer query can name the query's own columns
        // (no *, every column named; not under DISTINCT, which the extra
        // column would change, nor in a UNION, whose keys are columns).
        const bool named = !list.items.isEmpty() && std::all_of(list.items.begin(), list.items.end(), [](const SelectItem &i) {
            return !i.star && !i.name.isEmpty();
        });
        QStringList hidden;
        back = outerSortTail(tail, list, named && !list.distinct && !shape.combined ? &hidden : nullptr);
        QString columns = u"*"_s;
        if (!hidden.isEmpty()) {
            QStringList names;
            for (const SelectItem &i : list.items)
                names.append(db::dialect::bracketed(i.name));
            columns = names.join(u", "_s);
            QString extra;
            for (qsizetype k = 0; k < hidden.size(); ++k)
                extra += u", "_s + hidden[k] + u" AS vqts_sort%1"_s.arg(k + 1);
            head.insert(list.itemsEnd, extra);
        }
        QString limit;
        if (!shape.combined && list.limitStart >= 0) {
            limit = head.mid(list.limitStart, list.limitEnd - list.limitStart) + u' ';
            head.remove(list.limitStart, list.limitEnd - list.limitStart);
        }
        front = u"SELECT "_s + limit + columns + u" FROM ("_s + head + lineEnd + u") AS vqts_narrowed where "_s;
    }
    front.prepend(prefix);

    // The new marker stands after every marker in front of it.
    // A text typed without accented letters finds the words with them too,
    // as the search while typing does (SQLite's LIKE of ours already does).
    const QString like = text::hasAccent(typed)
                             ? u" like ? "_s
                             : u" like ? COLLATE "_s + QStringView(db::dialect::AccentBlindCollation) + u' ';
    NarrowedQuery result{front + subject + like + back, parameters};
    const int before = markersBefore(front, front.size());
    result.parameters.insert(std::clamp<qsizetype>(before, 0, result.parameters.size()),
                             likePattern(typed));
    return result;
}

} // namespace vqts::search
