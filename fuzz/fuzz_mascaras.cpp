// The masks reader and writer. Reading: the file is the input; a record is
// found only when a complete record has that table, and it is the first such
// record. Writing: a mask made of the input's fields is either refused, or
// read back for its own table (and only for it) with the same table, columns
// and filter.
#include "fuzzcheck.h"
#include "fuzzinput.h"
#include "lookup/query/mascaras.h"
#include "support/ansifile.h"
#include "support/failure.h"
#include "support/text.h"

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;
using vqts::MascaraConsulta;

namespace {

const QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    fuzzCheck(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    fuzzCheck(file.write(bytes) == bytes.size());
}

// The table the lookup sees in record k.
QString tableOf(const QByteArray &bytes, qsizetype k)
{
    const QByteArray field = bytes.sliced(k * MascaraConsulta::RecordSize + 100, 100);
    return vqts::cleanMaskField(vqts::decodeAnsi(field));
}

void checkReader(const QByteArray &bytes, const QString &wanted)
{
    const QString path = scratch().filePath(u"leer.dat"_s);
    writeFile(path, bytes);
    MascaraConsulta found;
    const bool matched = vqts::findMask(path, wanted, found);
    const qsizetype complete = bytes.size() / MascaraConsulta::RecordSize;
    qsizetype first = -1;
    for (qsizetype k = 0; k < complete && first < 0; ++k) {
        if (vqts::text::equalsIgnoreCase(tableOf(bytes, k), vqts::text::trimBlanks(wanted)))
            first = k;
    }
    fuzzCheck(matched == (first >= 0));
    if (matched) {
        const QByteArray record = bytes.sliced(first * MascaraConsulta::RecordSize, MascaraConsulta::RecordSize);
        fuzzCheck(found == MascaraConsulta::fromRecord(record));
    }
}

void checkRoundTrip(const QStringList &fields)
{
    MascaraConsulta mask;
    mask.Tabla = fields[0];
    mask.Campos = fields[1];
    mask.Filtro = fields[2];
    const QString path = scratch().filePath(u"escribir.dat"_s);
    QFile::remove(path);
    try {
        vqts::writeMasksFile(path, {mask});
    } catch (const vqts::Failure &) {
        fuzzCheck(!QFile::exists(path));
        return;
    }
    const QString table = vqts::text::trimBlanks(mask.Tabla);
    MascaraConsulta found;
    fuzzCheck(vqts::findMask(path, mask.Tabla, found));
    fuzzCheck(vqts::cleanMaskField(found.Tabla) == table);
    fuzzCheck(vqts::cleanMaskField(found.Filtro) == vqts::text::trimBlanks(mask.Filtro));
    fuzzCheck(found.Campos.startsWith(mask.Campos));
    fuzzCheck(vqts::text::isBlank(found.Campos.sliced(mask.Campos.size())));
    // Another name finds it only when it is the same table.
    const bool other = vqts::findMask(path, fields[3], found);
    fuzzCheck(other == vqts::text::equalsIgnoreCase(vqts::text::trimBlanks(fields[3]), table));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (data[0] & 1) {
        // The file as given, looked up for the table of its first record or
        // for a name of a few of its bytes.
        const QString wanted = (data[0] & 2) && bytes.size() >= 200 ? tableOf(bytes, 0)
                                                                     : vqts::decodeAnsi(bytes.first(qMin<qsizetype>(bytes.size(), 8)));
        checkReader(bytes, wanted);
    } else {
        // Fields in Windows-1252, as the file keeps them.
        QStringList fields = vqts::decodeAnsi(bytes).split(u'\n');
        while (fields.size() < 4)
            fields.append(QString());
        checkRoundTrip(fields);
    }
    return 0;
}
