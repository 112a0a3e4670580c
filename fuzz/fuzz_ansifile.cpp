// Windows-1252 decoding against a 256-entry table, and line splitting against
// a model: lines end at LF, a CR right before the LF is not part of the line.
#include "fuzzcheck.h"
#include "support/ansifile.h"

#include <QStringList>

#include <cstdint>

namespace {

// 0x80 to 0x9F; the five bytes Windows-1252 leaves undefined stay themselves.
constexpr char16_t High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t character(uint8_t byte)
{
    return byte >= 0x80 && byte < 0xA0 ? High[byte - 0x80] : char16_t(byte);
}

QStringList modelLines(const QString &text)
{
    QStringList lines = text.split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast(); // a final line end, or an empty text
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const QString text = vqts::decodeAnsi(bytes);
    fuzzCheck(text.size() == bytes.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        fuzzCheck(text[i].unicode() == character(data[i]));
    fuzzCheck(vqts::encodeAnsi(text) == bytes);
    fuzzCheck(vqts::splitLines(text) == modelLines(text));
    return 0;
}
