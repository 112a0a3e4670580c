#include "support/db/sqlserverdialect.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace vqts::db::dialect {

namespace {

const QRegularExpression &bareNamePattern()
{
    static const QRegularExpression re(
        uR"(^\s*(?:\[[^\]]+\]|[\p{L}_#][\p{L}\p{N}_@$#]*)(?:\.(?:\[[^\]]+\]|[\p{L}_#][\p{L}\p{N}_@$#]*))*\s*$)"_s);
    return re;
}

const QRegularExpression &leadingTopPattern()
{
    static const QRegularExpression re(
        uR"(^(\s*select\s+(?:(?:distinct|all)\s+)?)top\s*(?:\(\s*(\d+)\s*\)|\s(\d+)\b)\s*)"_s,
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &unadaptableTopPattern()
{
    static const QRegularExpression re(uR"(^(?:percent|with\s+ties)\b)"_s,
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &passwordAssignmentPattern()
{
    // A braced value may hold ";" and, written twice, "}".
    static const QRegularExpression re(uR"(\b(pwd|password)(\s*=\s*)(\{(?:[^}]|\}\})*\}?|[^;]*))"_s,
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

} // namespace

bool isBareName(QStringView sql)
{
    return bareNamePattern().match(sql).hasMatch();
}

QString expandBareName(const QString &sql)
{
    return isBareName(sql) ? u"SELECT * FROM "_s + sql.trimmed() : sql;
}

QString topToLimit(const QString &sql)
{
    const QRegularExpressionMatch top = leadingTopPattern().match(sql);
    if (!top.hasMatch())
        return sql;
    const QStringView rest = QStringView(sql).mid(top.capturedEnd());
    if (unadaptableTopPattern().match(rest).hasMatch())
        return sql;
    const QString count = top.hasCaptured(2) ? top.captured(2) : top.captured(3);

    QStringView body = rest;
    while (!body.isEmpty() && (body.back().isSpace() || body.back() == u';'))
        body.chop(1);
    return top.captured(1) + body + u" LIMIT "_s + count;
}

QString scrubPasswords(const QString &text, const QString &connectionText)
{
    QString out = text;
    out.replace(passwordAssignmentPattern(), u"\\1\\2****"_s);

    auto it = passwordAssignmentPattern().globalMatch(connectionText);
    while (it.hasNext()) {
        QString secret = it.next().captured(3).trimmed();
        if (secret.startsWith(u'{')) {
            secret = secret.mid(1).chopped(secret.endsWith(u'}') ? 1 : 0);
            // As written in the text, and as the driver reads it.
            const QString unescaped = QString(secret).replace(u"}}"_s, u"}"_s);
            if (unescaped != secret)
                out.replace(secret, u"****"_s);
            secret = unescaped;
        }
        if (!secret.isEmpty())
            out.replace(secret, u"****"_s);
    }
    return out;
}

} // namespace vqts::db::dialect
