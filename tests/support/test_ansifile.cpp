/*
 * Checks the Windows-1252 conversion in both directions, the line splitting and the file reader
 * built on them. The cases cover bytes with no defined character, inputs large enough to be
 * decoded in several pieces, and the different line ends.
 */
#include "support/ansifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestAnsiFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decodesWindows1252()
    {
        // "Compañía €" as written by a Spanish Windows workstation.
        const QByteArray bytes("Compa\xf1\xed" "a \x80");
        QCOMPARE(vqts::decodeAnsi(bytes), u"Compañía €"_s);
        QCOMPARE(vqts::encodeAnsi(u"Compañía €"_s), bytes);
    }

    void splitsLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        // Empty input gives no lines at all, not one empty line.
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("lf") << u"a\nb\n"_s << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("crlf") << u"a\r\nb\r\n"_s << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("no final end") << u"a\r\nb"_s << QStringList{u"a"_s, u"b"_s};
        // A line end at the start gives an empty first line. A final line end does not add an
        // empty last line, as the "lf" row shows.
        QTest::newRow("empty line kept") << u"\r\nb"_s << QStringList{QString(), u"b"_s};
        // Only LF or CR LF end a line; a lone CR stays part of the text.
        QTest::newRow("lone cr stays inside") << u"a\rb\n"_s << QStringList{u"a\rb"_s};
    }
    void splitsLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(vqts::splitLines(text), lines);
    }

    void readsFiles()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"x.txt"_s);
        // Reading before the file exists reports Missing.
        QCOMPARE(vqts::readAnsiFile(path, 1024).status, vqts::FileStatus::Missing);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Se\xf1or\r\n");
        file.close();
        const vqts::AnsiText read = vqts::readAnsiFile(path, 1024);
        QCOMPARE(read.status, vqts::FileStatus::Read);
        // The CR LF is kept in the text: reading a file does not change its line ends.
        QCOMPARE(read.text, u"Señor\r\n"_s);
    }

    // Every byte decodes to one character, the undefined ones to the control
    // character of the same number.
    void decodesEveryByte()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        const QString text = vqts::decodeAnsi(all);
        QCOMPARE(text.size(), 256);
        for (int b : {0x00, 0x41, 0x7f, 0xa0, 0xff})
            QCOMPARE(text[b].unicode(), char16_t(b));
        for (int b : {0x81, 0x8d, 0x8f, 0x90, 0x9d})
            QCOMPARE(text[b].unicode(), char16_t(b));
        QCOMPARE(text[0x80], QChar(0x20ac)); // €
        QCOMPARE(text[0x9f], QChar(0x0178)); // Ÿ
        // Encoding the character decoded from byte 0x80 gives 0x80 back.
        QCOMPARE(vqts::encodeAnsi(text.sliced(0x80, 1)), QByteArray("\x80"));
    }

    // Large texts decode whole (the converter is fed in pieces): the length and
    // the characters at the seams are right.
    void decodesLargeTexts()
    {
        // The size is 3 MiB plus 7 bytes.
        const qsizetype size = (qsizetype(3) << 20) + 7;
        QByteArray bytes(size, 'a');
        // Every 4093rd byte, from index 0 on, is set to 0xf1, so the marks fall at many different
        // offsets. Index 0 is marked, while 1<<20 is not, since it is 768 bytes past the mark at
        // 4093*256.
        for (qsizetype i = 0; i < size; i += 4093)
            bytes[i] = '\xf1';
        const QString text = vqts::decodeAnsi(bytes);
        QCOMPARE(text.size(), size);
        for (qsizetype i : {qsizetype(0), qsizetype(1) << 20, (qsizetype(1) << 20) - 1,
                            (qsizetype(2) << 20) + 1, size - 1})
            QCOMPARE(text[i], bytes[i] == '\xf1' ? QChar(0xf1) : QChar(u'a'));
        // Every marked byte must come through, including any that fall where the converter's
        // pieces meet.
        QCOMPARE(text.count(QChar(0xf1)), bytes.count('\xf1'));
    }
};

QTEST_APPLESS_MAIN(TestAnsiFile)
#include "test_ansifile.moc"
