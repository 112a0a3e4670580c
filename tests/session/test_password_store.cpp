// The desktop's secret store as the launcher uses it, against a real one:
// gnome-keyring's secret service on a private session bus, with its keyring
// in a temporary home, started and stopped here. The person's own bus and
// keyring are never reached: the bus address is set before anything talks to
// a bus, and the test stops when that bus cannot be had.
#include "launcher/session/passwordstore.h"
#include "support/childprocess.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::Literals::StringLiterals;
using vqts::KeychainPasswordStore;
using vqts::StoreReply;

namespace {

// A bus with nothing on it but what the test starts: no service is started
// on demand.
const char BusConfig[] = "<busconfig>\n"
                         "  <type>session</type>\n"
                         "  <listen>unix:dir=%1</listen>\n"
                         "  <auth>EXTERNAL</auth>\n"
                         "  <policy context=\"default\">\n"
                         "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                         "    <allow eavesdrop=\"true\"/>\n"
                         "    <allow own=\"*\"/>\n"
                         "  </policy>\n"
                         "</busconfig>\n";

} // namespace

class TestPasswordStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_keyring;
    KeychainPasswordStore m_store;

    // The store's answer to one request (Failed, "no answer", when none
    // comes in time).
    template<typename Request>
    static StoreReply ask(Request request)
    {
        std::optional<StoreReply> reply;
        QObject context;
        request(&context, [&reply](const StoreReply &r) { reply = r; });
        if (!QTest::qWaitFor([&reply] { return reply.has_value(); }, 30000))
            return {StoreReply::Failed, {}, u"no answer"_s};
        return *reply;
    }

    // The files of `folder`, one after the other.
    static QByteArray contentsOf(const QString &folder)
    {
        QByteArray all;
        for (const QString &name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
            QFile file(folder + u'/' + name);
            if (file.open(QIODevice::ReadOnly))
                all += file.readAll();
        }
        return all;
    }

    // The files under the temporary home that hold `bytes`.
    QStringList filesHolding(const QByteArray &bytes) const
    {
        QStringList found;
        QDirIterator it(m_dir.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(bytes))
                found << file.fileName();
        }
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString busDaemon = QStandardPaths::findExecutable(u"dbus-daemon"_s);
        const QString keyringDaemon = QStandardPaths::findExecutable(u"gnome-keyring-daemon"_s);
        if (busDaemon.isEmpty() || keyringDaemon.isEmpty())
            QSKIP("dbus-daemon or gnome-keyring-daemon is not installed (tools/setup.sh installs them)");
        QVERIFY(m_dir.isValid());
        for (const char *folder : {"home", "runtime", "bus"})
            QVERIFY(QDir(m_dir.path()).mkpath(QString::fromLatin1(folder)));
        QFile::setPermissions(m_dir.filePath(u"runtime"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString home = m_dir.filePath(u"home"_s);
        qputenv("HOME", home.toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", m_dir.filePath(u"runtime"_s).toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home + u"/.local/share"_s).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home + u"/.config"_s).toLocal8Bit());
        qputenv("XDG_CACHE_HOME", (home + u"/.cache"_s).toLocal8Bit());
        // The secret service, whatever desktop the test runs on.
        for (const char *name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_SESSION_VERSION", "KDE_FULL_SESSION",
                                 "GNOME_DESKTOP_SESSION_ID", "DBUS_SESSION_BUS_ADDRESS"})
            qunsetenv(name);

        QFile config(m_dir.filePath(u"bus.conf"_s));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QByteArray(BusConfig).replace("%1", m_dir.filePath(u"bus"_s).toLocal8Bit()));
        config.close();
        vqts::endWithParent(m_bus);
        m_bus.start(busDaemon, {u"--config-file="_s + config.fileName(), u"--nofork"_s, u"--print-address=1"_s});
        QVERIFY2(m_bus.waitForStarted(), "dbus-daemon did not start");
        QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine() || m_bus.state() != QProcess::Running, 10000);
        const QByteArray address = m_bus.readLine().trimmed();
        if (!address.startsWith("unix:"))
            QSKIP("no private session bus could be started");
        // From here on, every bus user in this process (Qt's, libsecret's)
        // finds this bus alone.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        QVERIFY(QDBusConnection::sessionBus().isConnected());
    }

    // Nothing on the bus keeps secrets: the option cannot be offered.
    void noSecretService()
    {
        const StoreReply reply = ask([this](QObject *context, auto done) { m_store.checkAvailable(context, done); });
        QCOMPARE(reply.status, StoreReply::Unavailable);
    }

    // A password kept is read back under its server and user alone, is
    // nowhere in the clear on disk, and is gone once forgotten.
    void keepReadForget()
    {
        // The login keyring, created and unlocked with a password of its own
        // (a keyring with an empty one is kept unencrypted).
        vqts::endWithParent(m_keyring);
        m_keyring.start(QStandardPaths::findExecutable(u"gnome-keyring-daemon"_s),
                        {u"--foreground"_s, u"--unlock"_s, u"--components=secrets"_s});
        QVERIFY2(m_keyring.waitForStarted(), "gnome-keyring-daemon did not start");
        m_keyring.write("clave-del-llavero");
        m_keyring.closeWriteChannel();
        QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
        QTRY_VERIFY_WITH_TIMEOUT(bus->isServiceRegistered(u"org.freedesktop.secrets"_s).value()
                                     || m_keyring.state() != QProcess::Running,
                                 15000);
        if (m_keyring.state() != QProcess::Running)
            QSKIP(qPrintable(u"gnome-keyring-daemon could not run here: "_s
                             + QString::fromLocal8Bit(m_keyring.readAllStandardError())));

        StoreReply reply = ask([this](QObject *context, auto done) { m_store.checkAvailable(context, done); });
        QCOMPARE(reply.status, StoreReply::Done);

        const QString password = u"Cl4ve-guardada-ñ-5093"_s;
        const QString keyrings = qEnvironmentVariable("XDG_DATA_HOME") + u"/keyrings"_s;
        const QByteArray before = contentsOf(keyrings);
        reply = ask([&](QObject *context, auto done) {
            m_store.write(u"10.0.0.5"_s, u"jperez"_s, password, context, done);
        });
        QVERIFY2(reply.status == StoreReply::Done, qPrintable(reply.error));

        reply = ask([this](QObject *context, auto done) { m_store.read(u"10.0.0.5"_s, u"jperez"_s, context, done); });
        QCOMPARE(reply.status, StoreReply::Done);
        QCOMPARE(reply.password, password);
        // Another user, another server: nothing.
        reply = ask([this](QObject *context, auto done) { m_store.read(u"10.0.0.5"_s, u"mgomez"_s, context, done); });
        QCOMPARE(reply.status, StoreReply::NotFound);
        reply = ask([this](QObject *context, auto done) { m_store.read(u"10.0.0.6"_s, u"jperez"_s, context, done); });
        QCOMPARE(reply.status, StoreReply::NotFound);

        // The keyring on disk holds it now, not in the clear.
        QTRY_VERIFY(contentsOf(keyrings) != before);
        QCOMPARE(filesHolding(password.toUtf8()), QStringList());
        QCOMPARE(filesHolding(QByteArray(reinterpret_cast<const char *>(password.utf16()), password.size() * 2)),
                 QStringList());

        reply = ask([this](QObject *context, auto done) { m_store.forget(u"10.0.0.5"_s, u"jperez"_s, context, done); });
        QCOMPARE(reply.status, StoreReply::Done);
        reply = ask([this](QObject *context, auto done) { m_store.read(u"10.0.0.5"_s, u"jperez"_s, context, done); });
        QCOMPARE(reply.status, StoreReply::NotFound);
        // Forgetting what is not kept is no failure.
        reply = ask([this](QObject *context, auto done) { m_store.forget(u"10.0.0.5"_s, u"jperez"_s, context, done); });
        QCOMPARE(reply.status, StoreReply::Done);
    }

    void cleanupTestCase()
    {
        for (QProcess *process : {&m_keyring, &m_bus}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(1000);
        }
    }
};

QTEST_GUILESS_MAIN(TestPasswordStore)
#include "test_password_store.moc"
