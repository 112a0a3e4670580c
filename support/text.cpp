#include "support/text.h"

#include <QDir>

#include <cmath>

namespace vqts::text {

namespace {
bool isSpace(QChar c) { return c == u' '; }
} // namespace

QString trimBlanks(QStringView s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isSpace(s[begin]))
        ++begin;
    while (end > begin && isSpace(s[end - 1]))
        --end;
    return s.sliced(begin, end - begin).toString();
}

bool isBlank(QStringView s)
{
    for (QChar c : s) {
        if (!isSpace(c))
            return false;
    }
    return true;
}

double leadingNumber(QStringView s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto skipBlanks = [&] {
        while (i < n && (s[i] == u' ' || s[i] == u'\t'))
            ++i;
    };
    skipBlanks();
    bool negative = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
        skipBlanks();
    }
    double value = 0;
    while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
        value = value * 10 + (s[i].unicode() - u'0');
        ++i;
    }
    if (i < n && s[i] == u'.') {
        ++i;
        double scale = 0.1;
        while (i < n && s[i].unicode() >= u'0' && s[i].unicode() <= u'9') {
            value += (s[i].unicode() - u'0') * scale;
            scale /= 10;
            ++i;
        }
    }
    return negative ? -value : value;
}

qint64 roundHalfEven(double value)
{
    // The default floating-point rounding mode is to nearest, ties to even.
    return static_cast<qint64>(std::nearbyint(value));
}

QString folder(const QString &path)
{
    const QString separator = QDir::separator();
    return path.endsWith(separator) ? path : path + separator;
}

QString removeCharacters(QStringView s, QStringView chars)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        if (!chars.contains(c))
            out.append(c);
    }
    return out;
}

QString replaceCharacters(const QString &s, QStringView from, QStringView to)
{
    if (from.isEmpty())
        return s;
    QString out = s;
    return out.replace(from.toString(), to.toString());
}

qint64 textToNumber(QStringView s)
{
    return roundHalfEven(leadingNumber(s));
}

bool equalsIgnoreCase(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool containsIgnoreCase(QStringView haystack, QStringView needle)
{
    return haystack.contains(needle, Qt::CaseInsensitive);
}

} // namespace vqts::text
