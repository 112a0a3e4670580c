#include "launcher/bases.h"

#include "support/text.h"

using namespace Qt::Literals::StringLiterals;

namespace vqts {

namespace {

bool isLineEnd(QChar c)
{
    return c == u'\n' || c == u'\r';
}

} // namespace

std::optional<QString> BasesReader::nextValue()
{
    const qsizetype size = m_text.size();
    while (m_pos < size && m_text[m_pos] == u' ')
        ++m_pos;
    if (m_pos >= size)
        return std::nullopt;

    QString value;
    if (m_text[m_pos] == u'"') {
        const qsizetype start = ++m_pos;
        while (m_pos < size && m_text[m_pos] != u'"' && !isLineEnd(m_text[m_pos]))
            ++m_pos;
        value = m_text.sliced(start, m_pos - start);
        // Whatever follows the closing quote, up to the delimiter, is dropped.
        while (m_pos < size && m_text[m_pos] != u',' && !isLineEnd(m_text[m_pos]))
            ++m_pos;
    } else {
        const qsizetype start = m_pos;
        while (m_pos < size && m_text[m_pos] != u',' && !isLineEnd(m_text[m_pos]))
            ++m_pos;
        value = m_text.sliced(start, m_pos - start);
    }

    // Consume the delimiter: a comma, or one line end (CR LF counts as one).
    if (m_pos < size) {
        if (m_text[m_pos] == u'\r' && m_pos + 1 < size && m_text[m_pos + 1] == u'\n')
            ++m_pos;
        ++m_pos;
    }
    return value;
}

std::optional<EmpresaRemota> BasesReader::next()
{
    QString values[5];
    for (QString &value : values) {
        std::optional<QString> read = nextValue();
        if (!read)
            return std::nullopt;
        value = std::move(*read);
    }
    return EmpresaRemota{values[0], values[1], values[2], values[3], values[4]};
}

QString basesPathIn(const QString &folder)
{
    return text::folder(folder) + u"BASES.TXT"_s;
}

QString textAfterSlash(const QString &text)
{
    const qsizetype slash = text.indexOf(u'/');
    return slash < 0 ? text : text.mid(slash + 1);
}

QString textBeforeSlash(const QString &text)
{
    const qsizetype slash = text.indexOf(u'/');
    return slash < 0 ? text : text.left(slash);
}

} // namespace vqts
