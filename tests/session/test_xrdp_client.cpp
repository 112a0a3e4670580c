// Plain xfreerdp against a real xrdp server (tools/xrdp-lab.sh) on 127.0.0.1:
// what the client shows in each case (its exit code, the lines of its log
// that tell the cases apart, how far the session came), as the table the
// launcher reads its outcomes from. Runs only with VQTS_TEST_XRDP=1, as the
// lab creates a local user.

#include "launcher/session/clientlog.h"
#include "launcher/session/sessionend.h"
#include "tests/session/xrdplab.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace vqts::testing;
using vqts::ClientEnd;
using vqts::ClientLog;
using vqts::SessionOutcome;

namespace {

constexpr int Running = -1;
// xrdp's "Connection Log" box, shown at the top left when it did not log the
// user in: its face (grey of xrdp.ini) where no text covers it.
const QColor ConnectionLogColour(0xde, 0xde, 0xde);
const QPoint InConnectionLog(200, 250);

enum class Credentials { Right, WrongPassword, UnknownUser };
// What happens once the session is up.
enum class Then { Nothing, ServerEndsSession, UserLogsOff, ConnectionCut, WindowClosed };

bool shows(const ClientWindow &window, QPoint point, const QColor &colour)
{
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(window.geometry);
    if (image.isNull())
        return false;
    const QColor seen = image.pixelColor(point);
    constexpr int Tolerance = 16;
    return qAbs(seen.red() - colour.red()) <= Tolerance && qAbs(seen.green() - colour.green()) <= Tolerance
           && qAbs(seen.blue() - colour.blue()) <= Tolerance;
}

// What the launcher makes of the client's end: it reads the same log, with
// the password handed over from the start.
SessionOutcome outcomeOf(const RdpClient &client, int exitCode, bool sessionReached)
{
    ClientLog log;
    log.read(client.log().toUtf8());
    ClientEnd end;
    end.exitCode = exitCode;
    end.passwordHanded = true;
    end.established = sessionReached;
    end.log = log.facts();
    return sessionOutcome(end);
}

} // namespace

class TestXrdpClient : public QObject
{
    Q_OBJECT

    std::unique_ptr<XrdpLab> m_lab;

    // The lab with these xrdp settings, started again when they change (one
    // lab at a time: sesman's port is fixed).
    XrdpLab *lab(const QStringList &settings)
    {
        if (m_lab && m_lab->settings() == settings)
            return m_lab.get();
        m_lab.reset();
        m_lab = std::make_unique<XrdpLab>(settings);
        if (!m_lab->start()) {
            qWarning("%s", qPrintable(m_lab->error()));
            m_lab.reset();
        }
        return m_lab.get();
    }

    static QString serverLog(const XrdpLab &lab)
    {
        QFile file(lab.logFolder() + u"/xrdp.log"_s);
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!xrdpTestsEnabled())
            QSKIP("the xrdp tests create a local user: they run with VQTS_TEST_XRDP=1");
    }

    void cleanupTestCase() { m_lab.reset(); }

    void outcomes_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<Credentials>("credentials");
        QTest::addColumn<Then>("then");
        QTest::addColumn<bool>("sessionReached");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<SessionOutcome>("outcome"); // what the launcher makes of the end

        const QStringList asShipped;
        const QStringList credentialsRequired{u"require_credentials=true"_s};
        const QString loggedOff = u"ERRINFO_LOGOFF_BY_USER"_s;

        // Debian's xrdp as shipped: a refused login leaves the client
        // connected, showing xrdp's connection log ("login failed for user"),
        // until someone closes it.
        const QStringList plain;
        const auto stays = SessionOutcome::Normal; // the client still runs: the launcher's wait decides
        QTest::newRow("right password") << asShipped << Credentials::Right << Then::Nothing << true << Running
                                        << QString() << plain << stays;
        QTest::newRow("wrong password") << asShipped << Credentials::WrongPassword << Then::Nothing << false
                                        << Running << QString() << plain << stays;
        QTest::newRow("unknown user") << asShipped << Credentials::UnknownUser << Then::Nothing << false << Running
                                      << QString() << plain << stays;
        // After login, every end the server makes reads the same to the
        // client: a logoff.
        QTest::newRow("session ended by the server")
            << asShipped << Credentials::Right << Then::ServerEndsSession << true << 12 << loggedOff << plain
            << SessionOutcome::Normal;
        QTest::newRow("user logs off") << asShipped << Credentials::Right << Then::UserLogsOff << true << 12
                                       << loggedOff << plain << SessionOutcome::Normal;
        QTest::newRow("connection cut") << asShipped << Credentials::Right << Then::ConnectionCut << true << 131
                                        << u"Network disconnect!"_s << plain << SessionOutcome::Lost;
        QTest::newRow("window closed") << asShipped << Credentials::Right << Then::WindowClosed << true << 0
                                       << QString() << plain << SessionOutcome::Normal;
        // xrdp has no NLA: a client that insists on it gets no security
        // both sides accept.
        QTest::newRow("NLA asked") << asShipped << Credentials::Right << Then::Nothing << false << 133
                                   << u"Protocol Security Negotiation Failure"_s << QStringList{u"/sec:nla"_s}
                                   << SessionOutcome::SecurityRefused;
        // With require_credentials, a refused login ends the connection at
        // once, with the same code and line as a logoff, but before the
        // session: only the phase tells them apart.
        QTest::newRow("wrong password, credentials required")
            << credentialsRequired << Credentials::WrongPassword << Then::Nothing << false << 12 << loggedOff
            << plain << SessionOutcome::LogonRefused;
        QTest::newRow("unknown user, credentials required")
            << credentialsRequired << Credentials::UnknownUser << Then::Nothing << false << 12 << loggedOff
            << plain << SessionOutcome::LogonRefused;
    }

    void outcomes()
    {
        QFETCH(QStringList, settings);
        QFETCH(Credentials, credentials);
        QFETCH(Then, then);
        QFETCH(bool, sessionReached);
        QFETCH(int, exitCode);
        QFETCH(QString, line);
        QFETCH(QStringList, arguments);
        QFETCH(SessionOutcome, outcome);

        XrdpLab *server = lab(settings);
        QVERIFY(server);
        const QString user = credentials == Credentials::UnknownUser ? u"vqts-nadie"_s : server->user();
        const QString password = credentials == Credentials::WrongPassword ? u"mala"_s : server->password();

        RdpClient client;
        client.start(server->address(), user, password, arguments);
        const QString session = QString::fromLatin1(XrdpSessionLine);
        if (sessionReached) {
            QVERIFY2(client.waitForLine(session, QDeadlineTimer(30000)), qPrintable(client.log()));
            QTRY_VERIFY_WITH_TIMEOUT(findWindow(client.windowTitle()), 10000);
        } else if (exitCode == Running) {
            // The server refused the login, and shows why in its connection log.
            QTRY_VERIFY_WITH_TIMEOUT(serverLog(*server).contains(u"login failed for user "_s + user), 30000);
            std::optional<ClientWindow> window;
            QTRY_VERIFY_WITH_TIMEOUT((window = findWindow(client.windowTitle()))
                                         && shows(*window, InConnectionLog, ConnectionLogColour),
                                     10000);
        }

        switch (then) {
        case Then::Nothing:
            break;
        case Then::ServerEndsSession:
            QVERIFY(server->dropSession());
            break;
        case Then::UserLogsOff:
            QVERIFY(server->logOff());
            break;
        case Then::ConnectionCut:
            QVERIFY(server->cutConnection());
            break;
        case Then::WindowClosed: {
            const std::optional<ClientWindow> window = findWindow(client.windowTitle());
            QVERIFY(window);
            QVERIFY(closeWindow(window->id));
            break;
        }
        }

        const int code = client.waitForExit(QDeadlineTimer(exitCode == Running ? 0 : 30000));
        qInfo().noquote() << QTest::currentDataTag() << "| exit" << code << "| session"
                          << client.log().contains(session) << "|" << client.linesWith(u"ERRINFO_"_s).join(u" / "_s)
                          << client.linesWith(u"ERRCONNECT_"_s).join(u" / "_s);
        QCOMPARE(code, exitCode);
        QCOMPARE(client.log().contains(session), sessionReached);
        if (!line.isEmpty())
            QVERIFY2(client.log().contains(line), qPrintable(client.log()));
        if (code != Running) {
            QCOMPARE(outcomeOf(client, code, sessionReached), outcome);
        }
        client.stop();
    }

    // The session's drive folder is a FUSE mount made by xrdp-chansrv as the
    // session's user, through the setuid fusermount. (The client's drive does
    // not appear in it: see XrdpSessionLine.)
    void driveFolderMounted()
    {
        XrdpLab *server = lab({});
        QVERIFY(server);
        QTemporaryDir shared;
        RdpClient client;
        client.start(server->address(), server->user(), server->password(),
                     {u"/drive:compartida,"_s + shared.path()});
        QVERIFY2(client.waitForLine(u"Loading device service drive [compartida]"_s, QDeadlineTimer(30000)),
                 qPrintable(client.log()));
        QVERIFY2(client.waitForLine(QString::fromLatin1(XrdpSessionLine), QDeadlineTimer(30000)),
                 qPrintable(client.log()));
        const QString mount = server->home() + u"/thinclient_drives fuse.xrdp-chansrv "_s;
        auto mounts = [] {
            QFile file(u"/proc/mounts"_s);
            return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
        };
        QTRY_VERIFY_WITH_TIMEOUT(mounts().contains(mount), 20000);
    }

    // Text copied on either side can be pasted on the other.
    void clipboardBothWays()
    {
        XrdpLab *server = lab({});
        QVERIFY(server);
        RdpClient client;
        client.start(server->address(), server->user(), server->password(), {u"+clipboard"_s});
        QVERIFY2(client.waitForLine(QString::fromLatin1(XrdpSessionLine), QDeadlineTimer(30000)),
                 qPrintable(client.log()));

        const QString failure = server->clipboardFailure();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // Nothing listens on the port.
    void refused()
    {
        RdpClient client;
        client.start(u"127.0.0.1:%1"_s.arg(freePort()), u"nadie"_s, u"x"_s);
        const int code = client.waitForExit(QDeadlineTimer(30000));
        qInfo().noquote() << "refused | exit" << code << "|" << client.linesWith(u"ERRCONNECT_"_s).join(u" / "_s);
        QCOMPARE(code, 147);
        QVERIFY2(client.log().contains(u"ERRCONNECT_CONNECT_TRANSPORT_FAILED"_s), qPrintable(client.log()));
        // With the password handed over, still not a password matter.
        QCOMPARE(outcomeOf(client, code, false), SessionOutcome::Unreachable);
    }
};

int main(int argc, char **argv)
{
    return runOnVirtualDisplay(argc, argv, QSize(1280, 1024), [&] {
        TestXrdpClient test;
        return QTest::qExec(&test, argc, argv);
    });
}

#include "test_xrdp_client.moc"
