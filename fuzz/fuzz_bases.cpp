// The companies file: its records against a small model of the value syntax
// that works line by line, and the lookup against the records the list shows.
#include "fuzzcheck.h"
#include "launcher/bases.h"
#include "launcher/companydirectory.h"
#include "support/ansifile.h"

#include <QRegularExpression>
#include <QStringList>

#include <cstdint>

namespace {

// The values of one line. `ended`: a line end follows the line; the text's
// last piece, without one, gives no value when only blanks are left.
void lineValues(const QString &line, bool ended, QStringList &values)
{
    qsizetype pos = 0;
    while (true) {
        while (pos < line.size() && line[pos] == u' ')
            ++pos;
        if (pos == line.size()) {
            if (ended)
                values.append(QString());
            return;
        }
        qsizetype comma;
        if (line[pos] == u'"') {
            qsizetype close = line.indexOf(u'"', pos + 1);
            if (close < 0)
                close = line.size();
            values.append(line.mid(pos + 1, close - pos - 1));
            comma = close < line.size() ? line.indexOf(u',', close + 1) : -1;
        } else {
            comma = line.indexOf(u',', pos);
            values.append(line.mid(pos, comma < 0 ? -1 : comma - pos));
        }
        if (comma < 0)
            return;
        pos = comma + 1;
    }
}

QList<QStringList> modelRecords(const QString &text)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList values;
    qsizetype start = 0;
    QRegularExpressionMatchIterator it = lineEnd.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        lineValues(text.mid(start, m.capturedStart() - start), true, values);
        start = m.capturedEnd();
    }
    lineValues(text.mid(start), false, values);

    QList<QStringList> records;
    for (qsizetype i = 0; i + 5 <= values.size(); i += 5)
        records.append(values.mid(i, 5));
    return records;
}

QStringList valuesOf(const vqts::EmpresaRemota &r)
{
    return {r.RegEmpresa, r.RegNombre, r.RegCampo3, r.RegCampo4, r.RegRemota};
}

QString trimmedBlanks(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == u' ')
        ++b;
    while (e > b && s[e - 1] == u' ')
        --e;
    return s.mid(b, e - b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = vqts::decodeAnsi(QByteArrayView(data, qsizetype(size)));

    QList<QStringList> records;
    vqts::BasesReader reader(text);
    while (std::optional<vqts::EmpresaRemota> record = reader.next())
        records.append(valuesOf(*record));
    const QList<QStringList> expected = modelRecords(text);
    fuzzCheck(records == expected);

    // Every name in the file finds the first record of that name.
    for (qsizetype i = 0; i < records.size() && i < 16; ++i) {
        const QString name = records[i][0];
        const std::optional<vqts::EmpresaRemota> found = vqts::findCompany(text, name);
        fuzzCheck(found.has_value());
        qsizetype first = 0;
        while (trimmedBlanks(records[first][0]).compare(trimmedBlanks(name), Qt::CaseInsensitive) != 0)
            ++first;
        fuzzCheck(valuesOf(*found) == records[first]);
    }
    // A name that no record has finds nothing.
    const QString absent = QStringLiteral("\u2603 ausente \u2603");
    bool present = false;
    for (const QStringList &r : records)
        present = present || trimmedBlanks(r[0]).compare(absent, Qt::CaseInsensitive) == 0;
    if (!present)
        fuzzCheck(!vqts::findCompany(text, absent).has_value());
    return 0;
}
