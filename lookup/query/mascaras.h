#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

namespace vqts {

// One record of the lookup masks file: 1202 bytes of Windows-1252 text, the
// fields one after another, each filled to its full length. Records follow
// each other from the start of the file, with no header.
struct MascaraConsulta
{
    static constexpr int RecordSize = 1202;

    QString Reservado1; // 100 bytes, not read by the lookup
    QString Tabla;      // 100 bytes: the table or view the mask applies to
    QString Campos;     // 500 bytes: column list, entries separated by "|"
    QString Filtro;     // 500 bytes: filter without the word WHERE, may be blank
    QString Reservado2; // 2 bytes, not read by the lookup

    // The fields of one record of exactly RecordSize bytes, at full length.
    static MascaraConsulta fromRecord(QByteArrayView record);
    // The record's bytes: Tabla, Campos and Filtro padded with blanks, the
    // reserved fields with code 0. Throws Failure when a field is too long or
    // holds a character Windows-1252 cannot write.
    QByteArray toRecord() const;
    // Throws Failure unless the lookup reads back the same Tabla and Filtro:
    // they may not hold the characters of code 0 and 255, which the reader
    // removes (a table "AÿB" would be found as "AB").
    void checkReadable() const;

    friend bool operator==(const MascaraConsulta &, const MascaraConsulta &) = default;
};

// `Tabla` or `Filtro` as the lookup reads it: without the characters of code
// 0 and 255, then trimmed.
QString cleanMaskField(const QString &field);

// Masks search: reads the file's records, from the first, into `buffer` until
// one whose cleaned `Tabla` equals the trimmed `tableName` (letter case
// ignored). True when one matched; `buffer` then holds it. A file that cannot
// be opened or read, and an incomplete last record, end the search as if no
// record matched. Only an ordinary file is read (a FIFO or a device ends the
// search as an unreadable file does), and only its first MasksFileCap bytes.
bool findMask(const QString &path, const QString &tableName, MascaraConsulta &buffer);
inline constexpr qint64 MasksFileCap = 16 * 1024 * 1024;

// Writes `masks` as a masks file (replacing it), or appends them to it. Throws
// Failure, with a Spanish description, when a mask cannot be written or read
// back as written (checkReadable), or the file cannot be saved.
void writeMasksFile(const QString &path, const QList<MascaraConsulta> &masks, bool append = false);

// Reads the text description of a masks file, one mask per block of lines:
//     # comment
//     tabla: VT_CLIENTES
//     campos: CODIGO|NOMBRE|SALDO
//     filtro: Dada_De_Baja = 0
// "tabla" starts a new mask; "campos" and "filtro" are optional. Key names
// ignore letter case; values are trimmed. Throws Failure naming the line of
// the first mistake.
QList<MascaraConsulta> parseMasksDescription(QStringView description);

} // namespace vqts
