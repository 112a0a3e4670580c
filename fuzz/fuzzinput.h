#pragma once

// Splits a fuzzer input into text fields: lines of UTF-8 (invalid bytes read
// as replacement characters). Missing fields are empty.

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

inline QStringList fuzzFields(const uint8_t *data, size_t size, int count)
{
    QStringList fields = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size))
                             .split(u'\n');
    while (fields.size() > count) {
        // The last field keeps the rest, line ends included.
        fields[count - 1] += u'\n' + fields.takeAt(count);
    }
    while (fields.size() < count)
        fields.append(QString());
    return fields;
}
