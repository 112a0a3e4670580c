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
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("lf") << u"a\nb\n"_s << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("crlf") << u"a\r\nb\r\n"_s << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("no final end") << u"a\r\nb"_s << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("empty line kept") << u"\r\nb"_s << QStringList{QString(), u"b"_s};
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
        QVERIFY(!vqts::readAnsiFile(path).has_value());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Se\xf1or\r\n");
        file.close();
        QCOMPARE(vqts::readAnsiFile(path).value(), u"Señor\r\n"_s);
    }
};

QTEST_APPLESS_MAIN(TestAnsiFile)
#include "test_ansifile.moc"
