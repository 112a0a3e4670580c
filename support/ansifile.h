#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vqts {

// Files that come from the workstation (BASES.TXT, the authorizer's answer
// files, the masks file) are single-byte text in Windows-1252, the ANSI code
// page of the Spanish Windows machines they are written on.

// Decodes Windows-1252 bytes.
QString decodeAnsi(QByteArrayView bytes);
// Encodes to Windows-1252; a character outside it becomes a zero byte.
QByteArray encodeAnsi(QStringView text);

// The whole file decoded, or nullopt when it cannot be opened for reading.
std::optional<QString> readAnsiFile(const QString &path);

// Splits text into lines: a line ends at LF or CR LF, and the CR is never part
// of a line. A final line end does not start another (empty) line.
QStringList splitLines(QStringView text);

} // namespace vqts
