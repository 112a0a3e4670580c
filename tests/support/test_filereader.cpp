// Reading outside files: only ordinary files, never blocking, never beyond a cap.
#include "support/ansifile.h"
#include "support/filereader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using vqts::FileStatus;

// The declaration lets QTest hold FileStatus in a data column.
Q_DECLARE_METATYPE(vqts::FileStatus)

namespace {

// The cap is small, so "at the cap" and "over the cap" differ by a single byte.
constexpr qint64 Cap = 16;

// QVERIFY returns from this helper only. A failed write still marks the test failed, but the
// caller goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Puts at `path` a thing of the kind named.
void make(const QString &kind, const QString &path, const QTemporaryDir &dir)
{
    // mkfifo and bind need the path in the file system's encoding.
    const QByteArray name = QFile::encodeName(path);
    if (kind == u"file"_s) {
        writeFile(path, "10.0.0.1\r\n");
    } else if (kind == u"empty file"_s) {
        writeFile(path, QByteArray());
    } else if (kind == u"file at the cap"_s) {
        writeFile(path, QByteArray(Cap, 'a'));
    } else if (kind == u"file over the cap"_s) {
        // Cap + 1 bytes, one more than the reader accepts.
        writeFile(path, QByteArray(Cap, 'a') + 'b');
    } else if (kind == u"link to a file"_s) {
        writeFile(dir.filePath(u"target"_s), "10.0.0.1\r\n");
        QVERIFY(QFile::link(dir.filePath(u"target"_s), path));
    } else if (kind == u"FIFO"_s) {
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    } else if (kind == u"link to a FIFO"_s) {
        const QByteArray fifo = QFile::encodeName(dir.filePath(u"fifo"_s));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        QVERIFY(QFile::link(dir.filePath(u"fifo"_s), path));
    } else if (kind == u"link to /dev/zero"_s) {
        QVERIFY(QFile::link(u"/dev/zero"_s, path));
    } else if (kind == u"link to /dev/urandom"_s) {
        QVERIFY(QFile::link(u"/dev/urandom"_s, path));
    } else if (kind == u"folder"_s) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == u"socket"_s) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path must hold the name and a terminating NUL. The address is zero-initialised, so
        // that NUL is already there after the copy.
        QVERIFY(size_t(name.size()) < sizeof(address.sun_path));
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        // bind creates the socket file at the path, and the file remains after the descriptor is
        // closed.
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
        ::close(fd);
    } else if (kind == u"dangling link"_s) {
        // The target of the link is never created.
        QVERIFY(QFile::link(dir.filePath(u"nowhere"_s), path));
    } else if (kind == u"unreadable file"_s) {
        writeFile(path, "x");
        // With only the owner's write permission, opening for reading fails unless the test runs
        // as root.
        QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
    } else {
        // Any kind not named above fails here.
        QVERIFY(kind == u"nothing"_s);
    }
}

} // namespace

class TestFileReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void kinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<FileStatus>("status");
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("file") << u"file"_s << FileStatus::Read << QByteArray("10.0.0.1\r\n");
        QTest::newRow("empty file") << u"empty file"_s << FileStatus::Read << QByteArray();
        QTest::newRow("file at the cap") << u"file at the cap"_s << FileStatus::Read
                                         << QByteArray(Cap, 'a');
        // A file over the cap gives TooLarge, together with its first Cap bytes.
        QTest::newRow("file over the cap") << u"file over the cap"_s << FileStatus::TooLarge
                                           << QByteArray(Cap, 'a');
        QTest::newRow("link to a file") << u"link to a file"_s << FileStatus::Read
                                        << QByteArray("10.0.0.1\r\n");
        // Opening a FIFO for reading would wait for a writer, so the expected result is
        // NotOrdinary with no bytes.
        QTest::newRow("FIFO") << u"FIFO"_s << FileStatus::NotOrdinary << QByteArray();
        QTest::newRow("link to a FIFO") << u"link to a FIFO"_s << FileStatus::NotOrdinary
                                        << QByteArray();
        // Reading /dev/zero or /dev/urandom would never reach an end, so these links must be
        // refused.
        QTest::newRow("link to /dev/zero") << u"link to /dev/zero"_s << FileStatus::NotOrdinary
                                           << QByteArray();
        QTest::newRow("link to /dev/urandom") << u"link to /dev/urandom"_s
                                              << FileStatus::NotOrdinary << QByteArray();
        QTest::newRow("folder") << u"folder"_s << FileStatus::NotOrdinary << QByteArray();
        QTest::newRow("socket") << u"socket"_s << FileStatus::NotOrdinary << QByteArray();
        QTest::newRow("nothing") << u"nothing"_s << FileStatus::Missing << QByteArray();
        QTest::newRow("dangling link") << u"dangling link"_s << FileStatus::Missing << QByteArray();
        if (::geteuid() != 0) // root reads any file
            QTest::newRow("unreadable file") << u"unreadable file"_s << FileStatus::Unreadable
                                             << QByteArray();
    }

    void kinds()
    {
        QFETCH(QString, kind);
        QFETCH(FileStatus, status);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        // Every kind is put at the same file name inside a fresh temporary folder.
        const QString path = dir.filePath(u"VQ_PC-DB.tmp"_s);
        make(kind, path, dir);

        const vqts::FileContents contents = vqts::readOrdinaryFile(path, Cap);
        QCOMPARE(contents.status, status);
        QCOMPARE(contents.bytes, bytes);
        // canOpenForReading is true exactly when there was content to read, even if it went over
        // the cap.
        const bool whole = status == FileStatus::Read || status == FileStatus::TooLarge;
        QCOMPARE(vqts::canOpenForReading(path), whole);
    }

    // A file that grows without end (a /proc file reports no size at all) is
    // still read only up to the cap.
    void sizeIsNotTrusted()
    {
        // With a cap of 8, exactly 8 bytes come back, marked TooLarge.
        const vqts::FileContents contents = vqts::readOrdinaryFile(u"/proc/self/maps"_s, 8);
        QCOMPARE(contents.status, FileStatus::TooLarge);
        QCOMPARE(contents.bytes.size(), 8);
    }

    void oddPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("empty") << QString();
        // Cut at the NUL, the path would name /etc/hostname. The expected result is Missing, so
        // that file is not read.
        QTest::newRow("NUL inside") << u"/etc/hostname\u0000.tmp"_s;
    }

    void oddPaths()
    {
        QFETCH(QString, path);
        QCOMPARE(vqts::readOrdinaryFile(path, Cap).status, FileStatus::Missing);
        QVERIFY(!vqts::canOpenForReading(path));
    }

    // The Windows-1252 reader goes through the same checks.
    void ansiFiles()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"x.txt"_s);
        writeFile(path, "Se\xf1or\r\n");
        const vqts::AnsiText read = vqts::readAnsiFile(path, 64);
        QCOMPARE(read.status, FileStatus::Read);
        QCOMPARE(read.text, u"Señor\r\n"_s);
        // A cap of 3 keeps the first three bytes, decoded, and marks the text TooLarge.
        const vqts::AnsiText cut = vqts::readAnsiFile(path, 3);
        QCOMPARE(cut.status, FileStatus::TooLarge);
        QCOMPARE(cut.text, u"Se\u00f1"_s);

        // A link to /dev/zero is refused by the Windows-1252 reader as well, with empty text.
        make(u"link to /dev/zero"_s, dir.filePath(u"zero"_s), dir);
        const vqts::AnsiText zero = vqts::readAnsiFile(dir.filePath(u"zero"_s), 64);
        QCOMPARE(zero.status, FileStatus::NotOrdinary);
        QVERIFY(zero.text.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFileReader)
#include "test_filereader.moc"
