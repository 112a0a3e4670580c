/*
 * Tests for query masks cover the fixed-size binary record, field cleaning, writing, appending,
 * lookup in a masks file, the plain-text description parser and the vqts-mascaras command-line
 * tool. The helper records() decodes a file into whole records, which the write and tool tests use
 * to compare results. Where a write or a parse is refused, the tests check that a vqts::Failure is
 * thrown, that the file is left as it was and that messages carry the expected text.
 */
#include "lookup/query/mascaras.h"
#include "support/failure.h"
#include "tests/query/maskrecord.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;
using vqts::MascaraConsulta;
using vqts::testing::mask;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty, so records() then returns an empty list.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The masks file's records, decoded.
QList<MascaraConsulta> records(const QString &path)
{
    const QByteArray bytes = readAll(path);
    QList<MascaraConsulta> out;
    // A trailing fragment shorter than a record is dropped. For example, 2 * 1202 + 1 bytes decode
    // to two records.
    for (qsizetype at = 0; at + MascaraConsulta::RecordSize <= bytes.size(); at += MascaraConsulta::RecordSize)
        out.append(MascaraConsulta::fromRecord(QByteArrayView(bytes).sliced(at, MascaraConsulta::RecordSize)));
    return out;
}

} // namespace

class TestMascaras : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordLayout()
    {
        MascaraConsulta m = mask(u"VT_CLIENTES"_s, u"CÓDIGO|AÑO"_s, u"SALDO > 0"_s);
        m.Reservado1 = u"r"_s;
        // The layout checked below is 100 bytes of Reservado1 padded with zeros, then 100 of table
        // and 500 each of columns and filter padded with blanks, then 2 zero bytes of Reservado2.
        // That makes 100 + 100 + 500 + 500 + 2 = 1202.
        const QByteArray record = m.toRecord();

        QCOMPARE(record.size(), 1202);
        QCOMPARE(record.first(100), "r" + QByteArray(99, '\0'));
        QCOMPARE(record.sliced(100, 100), "VT_CLIENTES" + QByteArray(89, ' '));
        // Windows-1252: Ó is 0xD3, Ñ is 0xD1.
        QCOMPARE(record.sliced(200, 500), "C\xd3" "DIGO|A\xd1O" + QByteArray(490, ' '));
        QCOMPARE(record.sliced(700, 500), "SALDO > 0" + QByteArray(491, ' '));
        QCOMPARE(record.sliced(1200), QByteArray(2, '\0'));

        const MascaraConsulta read = MascaraConsulta::fromRecord(record);
        // Decoding keeps the blank padding, so callers trim or clean the fields themselves.
        QCOMPARE(read.Tabla, u"VT_CLIENTES"_s + QString(89, u' '));
        QCOMPARE(read.Campos.trimmed(), u"CÓDIGO|AÑO"_s);
        QCOMPARE(read.Reservado2, QString(2, QChar(0)));
        // Encoding the decoded record must reproduce the same bytes.
        QCOMPARE(read.toRecord(), record);
    }

    void cleanField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        // cleanMaskField trims blanks at both ends and removes code 0 and code 255 (ÿ) wherever
        // they occur. Blanks inside the text are kept, and text made only of those codes becomes
        // empty.
        QTest::newRow("padding blanks") << u"  VT_CLIENTES   "_s << u"VT_CLIENTES"_s;
        QTest::newRow("codes 0 and 255 anywhere") << u"\u00ffVT_\u0000CLIENTES\u0000 \u00ff"_s << u"VT_CLIENTES"_s;
        QTest::newRow("blanks inside stay") << u" A = 1 "_s << u"A = 1"_s;
        QTest::newRow("only codes 0 and 255") << u"\u0000\u00ff\u0000"_s << QString();
    }

    void cleanField()
    {
        QFETCH(QString, field);
        QFETCH(QString, expected);
        QCOMPARE(vqts::cleanMaskField(field), expected);
    }

    void recordRefusesWhatDoesNotFit_data()
    {
        QTest::addColumn<MascaraConsulta>("mask");
        // Each case is one over its field's capacity: 101 for the 100-byte table and 501 for the
        // 500-byte columns.
        QTest::newRow("table of 101 characters") << mask(QString(101, u'T'), u"A"_s);
        QTest::newRow("columns of 501 characters") << mask(u"T"_s, QString(501, u'C'));
        // Ω has no Windows-1252 encoding, so the record cannot be written.
        QTest::newRow("character outside Windows-1252") << mask(u"T"_s, u"A|Ω"_s);
    }

    void recordRefusesWhatDoesNotFit()
    {
        QFETCH(MascaraConsulta, mask);
        QVERIFY_THROWS_EXCEPTION(vqts::Failure, mask.toRecord());
    }

    void writesAndAppends()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"M.DAT"_s);
        const MascaraConsulta a = mask(u"A"_s, u"X|Y"_s);
        const MascaraConsulta b = mask(u"B"_s, u"Z"_s, u"Z > 0"_s);

        // Without the append flag, the file is replaced. Writing {a, a} and then {a} leaves one
        // record.
        vqts::writeMasksFile(path, {a, a});
        vqts::writeMasksFile(path, {a});
        QCOMPARE(readAll(path), a.toRecord());
        vqts::writeMasksFile(path, {b}, true);
        QCOMPARE(readAll(path), a.toRecord() + b.toRecord());

        MascaraConsulta found;
        // " b " finds the mask written as "B", so the name is matched after trimming and
        // regardless of case. The mask returned is the padded form read from the file.
        QVERIFY(vqts::findMask(path, u" b "_s, found));
        QCOMPARE(found, MascaraConsulta::fromRecord(b.toRecord()));
        QVERIFY(!vqts::findMask(path, u"C"_s, found));

        // Appending to a file that is not made of whole records would shift
        // every record after it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        file.write("x");
        file.close();
        // After the stray byte, the file is 2405 bytes long. The append is refused and the length
        // is unchanged.
        QVERIFY_THROWS_EXCEPTION(vqts::Failure, vqts::writeMasksFile(path, {b}, true));
        QCOMPARE(readAll(path).size(), 2 * 1202 + 1);
    }

    // A path that names a FIFO or a device ends the search at once, as a file
    // that cannot be read does, instead of waiting for a writer or reading
    // without end.
    void findsOnlyInOrdinaryFiles()
    {
        QTemporaryDir dir;
        const QString fifo = dir.filePath(u"FIFO.DAT"_s);
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        MascaraConsulta found;
        QVERIFY(!vqts::findMask(fifo, u"A"_s, found));
        // /dev/zero is a character device that never ends, so the search must refuse it instead of
        // reading it.
        QVERIFY(!vqts::findMask(u"/dev/zero"_s, u"A"_s, found));

        const QString link = dir.filePath(u"LINK.DAT"_s);
        const QString path = dir.filePath(u"M.DAT"_s);
        vqts::writeMasksFile(path, {mask(u"A"_s, u"X"_s)});
        // A symbolic link to an ordinary masks file is still searched, so the check looks at the
        // file the link leads to.
        QVERIFY(QFile::link(path, link));
        QVERIFY(vqts::findMask(link, u"A"_s, found));
    }

    // The reader drops codes 0 and 255 from the table and the filter: a mask
    // written with them would be found for another table, or filter otherwise.
    void writerRefusesWhatTheReaderDrops_data()
    {
        QTest::addColumn<MascaraConsulta>("mask");
        QTest::newRow("ÿ in the table") << mask(u"VT_CLIENTES\u00ff"_s, u"A"_s);
        QTest::newRow("code 0 in the table") << mask(u"VT_\u0000CLIENTES"_s, u"A"_s);
        // The ÿ encodes as byte 255 in Windows-1252, which the reader would drop.
        QTest::newRow("ÿ in the filter") << mask(u"T"_s, u"A"_s, u"NOMBRE = '\u0178\u00ff'"_s);
    }
    void writerRefusesWhatTheReaderDrops()
    {
        QFETCH(MascaraConsulta, mask);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"M.DAT"_s);
        QVERIFY_THROWS_EXCEPTION(vqts::Failure, vqts::writeMasksFile(path, {mask}));
        // A refused write must not even create the file.
        QVERIFY(!QFile::exists(path));
        // The same mask written as description text must be refused by the parser, with a message
        // naming codes 0 and 255.
        const QString description = u"tabla: "_s + mask.Tabla + u"\ncampos: "_s + mask.Campos + u"\nfiltro: "_s
            + mask.Filtro + u"\n"_s;
        try {
            vqts::parseMasksDescription(description);
            QFAIL("no failure");
        } catch (const vqts::Failure &failure) {
            QVERIFY2(failure.description().contains(u"código 0 o 255"_s), qPrintable(failure.description()));
        }
    }

    void parsesDescription_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<MascaraConsulta>>("expected");

        // Each "tabla:" line opens a new mask. Keys ignore case and surrounding blanks, lines
        // starting with '#' and blank lines are skipped, CR LF is accepted and values are trimmed.
        // A table with no "campos" line gets empty columns.
        QTest::newRow("blocks, comments, any key case, CR LF")
            << u"# máscaras\r\n\r\ntabla: VT_CLIENTES\r\ncampos:  CODIGO|NOMBRE \r\n"
               u"FILTRO: Dada_De_Baja = 0\r\n  Tabla : RUBROS\r\n"_s
            << QList<MascaraConsulta>{mask(u"VT_CLIENTES"_s, u"CODIGO|NOMBRE"_s, u"Dada_De_Baja = 0"_s),
                                      mask(u"RUBROS"_s, QString())};
        // Only the first colon separates key from value, so "10:30" survives inside the filter.
        QTest::newRow("colon inside the filter")
            << u"tabla: T\nfiltro: HORA = '10:30'\n"_s
            << QList<MascaraConsulta>{mask(u"T"_s, QString(), u"HORA = '10:30'"_s)};
        QTest::newRow("empty text") << u"\n# nada\n"_s << QList<MascaraConsulta>{};
    }

    void parsesDescription()
    {
        QFETCH(QString, text);
        QFETCH(QList<MascaraConsulta>, expected);
        QCOMPARE(vqts::parseMasksDescription(text), expected);
    }

    void refusesDescription_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");

        QTest::newRow("columns before any table") << u"campos: A\n"_s << u"Línea 1:"_s;
        QTest::newRow("unknown key") << u"tabla: T\n\ncolumnas: A\n"_s << u"Línea 3:"_s;
        QTest::newRow("key given twice") << u"tabla: T\ncampos: A\ncampos: B\n"_s << u"Línea 3:"_s;
        QTest::newRow("no colon") << u"tabla: T\ncampos A|B\n"_s << u"Línea 2:"_s;
        QTest::newRow("empty table") << u"tabla:\n"_s << u"Línea 1:"_s;
        // The 101-character table exceeds the 100-byte field, so the parser rejects it before any
        // write.
        QTest::newRow("value too long") << u"tabla: "_s + QString(101, u'T') << u"Línea 1:"_s;
    }

    void refusesDescription()
    {
        QFETCH(QString, text);
        QFETCH(QString, line);
        try {
            vqts::parseMasksDescription(text);
            QFAIL("no failure");
        } catch (const vqts::Failure &failure) {
            QVERIFY2(failure.description().startsWith(line), qPrintable(failure.description()));
        }
    }

    // The command-line tool, run as a program.
    void tool_data()
    {
        QTest::addColumn<QStringList>("arguments"); // "OUT" is the output file
        QTest::addColumn<QString>("description");    // written to "DESC" first
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QList<MascaraConsulta>>("expected");

        // Arguments are the output file, the table, the columns and an optional filter.
        // "--agregar" appends instead of replacing, and "--desde" reads the masks from a
        // description file.
        QTest::newRow("one mask") << QStringList{u"OUT"_s, u"VT_CLIENTES"_s, u"CODIGO|NOMBRE"_s}
                                  << QString() << 0
                                  << QList<MascaraConsulta>{mask(u"VT_CLIENTES"_s, u"CODIGO|NOMBRE"_s)};
        QTest::newRow("one mask with filter")
            << QStringList{u"OUT"_s, u"V_MA_ARTICULOS"_s, u"DESCRIPCIÓN"_s, u"Stock > 0"_s} << QString() << 0
            << QList<MascaraConsulta>{mask(u"V_MA_ARTICULOS"_s, u"DESCRIPCIÓN"_s, u"Stock > 0"_s)};
        QTest::newRow("appended") << QStringList{u"--agregar"_s, u"OUT"_s, u"B"_s, u"Z"_s} << QString() << 0
                                  << QList<MascaraConsulta>{mask(u"A"_s, u"X"_s), mask(u"B"_s, u"Z"_s)};
        QTest::newRow("from a description")
            << QStringList{u"OUT"_s, u"--desde"_s, u"DESC"_s}
            << u"tabla: VT_PROVEEDORES\ncampos: NOMBRE|CODIGO\ntabla: RUBROS\nfiltro: ACTIVO = 1\n"_s << 0
            << QList<MascaraConsulta>{mask(u"VT_PROVEEDORES"_s, u"NOMBRE|CODIGO"_s),
                                      mask(u"RUBROS"_s, QString(), u"ACTIVO = 1"_s)};
        // Every failing run exits with code 2 and must leave the file with just its starting A/X
        // record.
        QTest::newRow("bad description leaves the file")
            << QStringList{u"OUT"_s, u"--desde"_s, u"DESC"_s} << u"tabla: T\ncolumnas: X\n"_s << 2
            << QList<MascaraConsulta>{mask(u"A"_s, u"X"_s)};
        QTest::newRow("missing description") << QStringList{u"OUT"_s, u"--desde"_s, u"NO_ESTA"_s}
                                             << QString() << 2 << QList<MascaraConsulta>{mask(u"A"_s, u"X"_s)};
        QTest::newRow("missing columns") << QStringList{u"OUT"_s, u"T"_s} << QString() << 2
                                         << QList<MascaraConsulta>{mask(u"A"_s, u"X"_s)};
        QTest::newRow("too many arguments")
            << QStringList{u"OUT"_s, u"T"_s, u"C"_s, u"F"_s, u"G"_s} << QString() << 2
            << QList<MascaraConsulta>{mask(u"A"_s, u"X"_s)};
        QTest::newRow("table the reader would find as another")
            << QStringList{u"OUT"_s, u"VT_CLIENTES\u00ff"_s, u"C"_s} << QString() << 2
            << QList<MascaraConsulta>{mask(u"A"_s, u"X"_s)};
        QTest::newRow("field too long") << QStringList{u"OUT"_s, QString(101, u'T'), u"C"_s} << QString() << 2
                                        << QList<MascaraConsulta>{mask(u"A"_s, u"X"_s)};
    }

    void tool()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, description);
        QFETCH(int, exitCode);
        QFETCH(QList<MascaraConsulta>, expected);

        QTemporaryDir dir;
        const QString out = dir.filePath(u"OUT.DAT"_s);
        const QString desc = dir.filePath(u"DESC.txt"_s);
        // Each run starts from a file holding one A/X record. The "appended" row expects this
        // record to come before the new one.
        vqts::writeMasksFile(out, {mask(u"A"_s, u"X"_s)});
        if (!description.isEmpty()) {
            QFile file(desc);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(description.toUtf8());
        }
        // The OUT and DESC placeholders become the temporary paths, because the data rows cannot
        // know them.
        for (QString &argument : arguments) {
            if (argument == u"OUT")
                argument = out;
            else if (argument == u"DESC")
                argument = desc;
        }

        QProcess process;
        process.start(qEnvironmentVariable("VQTS_BINARY_DIR") + u"/bin/vqts-mascaras"_s, arguments);
        // waitForFinished gives up after 30 seconds by default and then returns false.
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), exitCode);
        if (exitCode != 0)
            QVERIFY(process.readAllStandardError().startsWith("vqts-mascaras: "));

        QList<MascaraConsulta> written;
        for (const MascaraConsulta &m : records(out))
            written.append(mask(vqts::cleanMaskField(m.Tabla), m.Campos.trimmed(), vqts::cleanMaskField(m.Filtro)));
        QCOMPARE(written, expected);
    }
};

QTEST_GUILESS_MAIN(TestMascaras)
#include "test_query_mascaras.moc"
