#include "support/ansifile.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace vqts {

namespace {
constexpr const char *Codec = "windows-1252";
} // namespace

QString decodeAnsi(QByteArrayView bytes)
{
    QStringDecoder decoder(Codec);
    return decoder(bytes);
}

QByteArray encodeAnsi(QStringView text)
{
    QStringEncoder encoder(Codec, QStringConverter::Flag::ConvertInvalidToNull);
    return encoder(text);
}

std::optional<QString> readAnsiFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decodeAnsi(file.readAll());
}

QStringList splitLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        const bool last = end < 0;
        if (last)
            end = text.size();
        QStringView line = text.sliced(start, end - start);
        if (line.endsWith(u'\r'))
            line.chop(1);
        lines.append(line.toString());
        start = end + 1;
    }
    return lines;
}

} // namespace vqts
