#pragma once

#include "support/filereader.h"

#include <QString>
#include <QStringList>

namespace vqts {

// Files that come from the workstation (BASES.TXT, the authorizer's answer
// files, the masks file) are single-byte text in Windows-1252, the ANSI code
// page of the Spanish Windows machines they are written on. The five bytes
// that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) decode to
// the control characters of the same number, as Windows does.

// Decodes Windows-1252 bytes, of any length. Throws vqts::Failure when the
// converter reports an error (it is not available), never returns a
// truncated or empty text in its place.
QString decodeAnsi(QByteArrayView bytes);
// Encodes to Windows-1252; a character outside it becomes a zero byte.
QByteArray encodeAnsi(QStringView text);

struct AnsiText
{
    FileStatus status = FileStatus::Missing;
    // The decoded text: the whole file when `status` is Read, its first
    // `cap` bytes when it is TooLarge, empty otherwise.
    QString text;
};

// An ordinary file of at most `cap` bytes, decoded (see readOrdinaryFile). A
// text the converter cannot decode counts as Unreadable.
AnsiText readAnsiFile(const QString &path, qint64 cap);

// Splits text into lines: a line ends at LF or CR LF, and the CR is never part
// of a line. A final line end does not start another (empty) line.
QStringList splitLines(QStringView text);

} // namespace vqts
