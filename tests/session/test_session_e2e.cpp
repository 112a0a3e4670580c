// The session client against a real RDP server: FreeRDP's shadow server
// sharing a virtual display that shows the demo screen, on 127.0.0.1. The
// client (xfreerdp) draws on the test's own virtual display, under openbox.

#include "launcher/session/msts.h"
#include "launcher/session/rdpsession.h"
#include "launcher/session/servercertificate.h"
#include "launcher/session/sessionend.h"
#include "tests/common/scriptedprompts.h"
#include "tests/session/rdplab.h"

#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QtEndian>

using namespace Qt::Literals::StringLiterals;
using namespace vqts::testing;
using vqts::ClientEnd;
using vqts::Msts;

namespace {

const QString User = u"demo"_s;
const QString Password = u"Clave-de-prueba 1"_s;

QString titleFor(const QString &server)
{
    return u"Terminal Services Connection \r\n"_s + server;
}

QString shownTitle(const QString &server)
{
    return u"Terminal Services Connection "_s + server;
}

// An RDP listener that reads what the client asks for and then hangs up: the
// desktop size it requests in its first protocol data (the client core data
// of the MCS Connect Initial).
class DesktopSizeProbe : public QObject
{
public:
    DesktopSizeProbe()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    std::optional<QSize> requested;

private:
    void read(QTcpSocket *socket)
    {
        m_received += socket->readAll();
        if (!m_confirmed) {
            // X.224 Connection Confirm choosing standard RDP security, so that
            // the next data comes in the clear.
            socket->write(QByteArray::fromHex("030000130ed000001234000200080000000000"));
            m_confirmed = true;
            m_received.clear();
            return;
        }
        // CS_CORE: type 0xC001, length, version 0x0008000x, desktop width
        // and height, all little-endian.
        const QByteArray &data = m_received;
        for (qsizetype i = 0; i + 12 <= data.size(); ++i) {
            if (data.at(i) == '\x01' && data.at(i + 1) == '\xc0' && data.at(i + 5) == '\x00'
                && data.at(i + 6) == '\x08' && data.at(i + 7) == '\x00') {
                const char *at = data.constData() + i;
                requested = QSize(qFromLittleEndian<quint16>(at + 8), qFromLittleEndian<quint16>(at + 10));
                break;
            }
        }
        if (!requested)
            return;
        socket->abort();
    }

    QTcpServer m_server;
    QByteArray m_received;
    bool m_confirmed = false;
};

} // namespace

class TestSessionE2E : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_states;
    std::unique_ptr<RdpServer> m_server;

    // A client set up as the launcher sets it, for `server`.
    static void setUp(Msts &msts, const QString &server, int width = 1024, int height = 768)
    {
        msts.Server = server;
        msts.UserName = User;
        msts.SecuredSettings.FullScreen = msts.SecuredSettingsEnabled != 0 ? 1 : 0;
        msts.DesktopHeight = height;
        msts.DesktopWidth = width;
        msts.FullScreenTitle = titleFor(server);
    }

    // A session as the launcher opens one on `server`, in the client's own
    // window, with the password known.
    static vqts::SessionOptions sessionOptions(const QString &server)
    {
        vqts::SessionOptions options;
        options.server = server;
        options.user = User;
        options.desktop = QSize(800, 600);
        options.title = titleFor(server);
        options.password = Password;
        return options;
    }

    static QString waitForEnd(QSignalSpy &ended, int ms = 15000)
    {
        if (ended.isEmpty() && !ended.wait(ms))
            return u"<no end>"_s;
        return ended.first().first().toString();
    }

    static QString endMessage(int exitCode, const QString &server)
    {
        return vqts::sessionEndMessage({ClientEnd::Exited, exitCode, false}, server);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_states.isValid());
        m_server = std::make_unique<RdpServer>(User, Password, m_states.filePath(u"a"_s));
        QVERIFY2(m_server->start(), qPrintable(m_server->error()));
    }

    void cleanupTestCase() { m_server.reset(); }

    // The whole cycle: password asked and given, full screen at the chosen
    // size scaled to the screen, the remote screen drawn, a normal end.
    void sessionShowsTheRemoteScreen()
    {
        ScriptedPrompts prompts;
        prompts.passwordAnswers = {Password};
        Msts msts;
        setUp(msts, m_server->address(), 800, 600);
        QSignalSpy ended(&msts, &Msts::ended);
        msts.Connect();

        const std::optional<ClientWindow> window = waitForDemoScreen(shownTitle(m_server->address()));
        QVERIFY2(window, qPrintable(QString::fromLocal8Bit(msts.clientErrorOutput())));
        QCOMPARE(prompts.callsOf(ScriptedPrompts::Kind::Password).size(), 1);
        QVERIFY(window->fullScreen);
        QCOMPARE(window->geometry, QGuiApplication::primaryScreen()->geometry());
        QVERIFY(ended.isEmpty());

        QVERIFY(closeWindow(window->id));
        QCOMPARE(waitForEnd(ended), QString());
        QVERIFY(!msts.isConnected());
        QVERIFY(prompts.messages().isEmpty());
    }

    // Full screen keeps the desktop size chosen in the launcher: the client
    // asks the server for it, not for the monitor's size.
    void desktopSizeKeptInFullScreen_data()
    {
        QTest::addColumn<int>("fullScreen");
        QTest::addColumn<QSize>("chosen");
        QTest::newRow("full screen, 800 x 600") << 1 << QSize(800, 600);
        QTest::newRow("full screen, 1152 x 864") << 1 << QSize(1152, 864);
        QTest::newRow("window, 1024 x 768") << 0 << QSize(1024, 768);
    }

    void desktopSizeKeptInFullScreen()
    {
        QFETCH(int, fullScreen);
        QFETCH(QSize, chosen);
        ScriptedPrompts prompts;
        DesktopSizeProbe probe;
        Msts msts;
        msts.SecuredSettingsEnabled = fullScreen;
        setUp(msts, u"127.0.0.1:%1"_s.arg(probe.port()), chosen.width(), chosen.height());
        // It only listens to the client.
        msts.CheckCertificate = false;
        QSignalSpy ended(&msts, &Msts::ended);
        msts.Connect();
        QTRY_VERIFY_WITH_TIMEOUT(probe.requested.has_value() || !ended.isEmpty(), 15000);
        QVERIFY2(probe.requested.has_value(), qPrintable(QString::fromLocal8Bit(msts.clientErrorOutput())));
        QCOMPARE(*probe.requested, chosen);
        QVERIFY(QGuiApplication::primaryScreen()->size() != chosen);
        waitForEnd(ended);
    }

    void wrongPassword()
    {
        ScriptedPrompts prompts;
        prompts.passwordAnswers = {u"no es esta"_s};
        Msts msts;
        setUp(msts, m_server->address());
        QSignalSpy ended(&msts, &Msts::ended);
        msts.Connect();
        // The shadow server hangs up on a wrong password; as it had asked for
        // the password, the person is told it was refused.
        ClientEnd refused{ClientEnd::Exited, 147, false};
        refused.passwordGiven = true;
        const QString message = waitForEnd(ended);
        QCOMPARE(message, vqts::sessionEndMessage(refused, m_server->address()));
        QVERIFY(message.contains(u"no aceptó el usuario o la contraseña"_s));
        QCOMPARE(vqts::sessionOutcome(msts.lastEnd()), vqts::SessionOutcome::LogonRefused);
        QCOMPARE(prompts.callsOf(ScriptedPrompts::Kind::Password).size(), 1);
    }

    void cancelledPassword()
    {
        ScriptedPrompts prompts;
        prompts.passwordAnswers = {std::nullopt};
        Msts msts;
        setUp(msts, m_server->address());
        QSignalSpy ended(&msts, &Msts::ended);
        msts.Connect();
        QCOMPARE(waitForEnd(ended), QString());
        QVERIFY(!findWindow(shownTitle(m_server->address())));
    }

    // Sessions that end before any password is asked, and what the person
    // is told.
    void endsBeforeThePassword_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("program"); // empty: xfreerdp
        QTest::addColumn<QString>("message");

        const QString closedPort = u"127.0.0.1:%1"_s.arg(freePort());
        QTest::newRow("nothing listens") << closedPort << QString() << endMessage(147, closedPort);
        // A name the resolver refuses at once (blanks), without asking any
        // name server.
        QTest::newRow("name not resolved") << u"   "_s << QString() << endMessage(140, u"   "_s);
        QTest::newRow("client program missing")
            << m_server->address() << u"xfreerdp-no-existe"_s
            << vqts::sessionEndMessage({ClientEnd::NotStarted, 0, false}, m_server->address());
    }

    void endsBeforeThePassword()
    {
        QFETCH(QString, server);
        QFETCH(QString, program);
        QFETCH(QString, message);
        ScriptedPrompts prompts;
        Msts msts;
        setUp(msts, server);
        if (!program.isEmpty())
            msts.ClientProgram = program;
        QSignalSpy ended(&msts, &Msts::ended);
        msts.Connect();
        QCOMPARE(waitForEnd(ended), message);
        QVERIFY(prompts.calls.isEmpty());
    }

    // The connection log names the arguments the client was started with:
    // the certificate it was told to take, and never the password. In its
    // own window (no window of the launcher's to tell), the client's log
    // tells when its screen is up.
    void connectionLogHasTheClientsArguments()
    {
        QFile::remove(vqts::ConnectionLog::path());
        ScriptedPrompts prompts;
        vqts::RdpSession session;
        QSignalSpy ended(&session, &vqts::RdpSession::ended);
        const vqts::SessionOptions options = sessionOptions(m_server->address());
        QVERIFY(session.start(options));
        const std::optional<ClientWindow> window = waitForDemoScreen(shownTitle(options.server));
        QVERIFY2(window, qPrintable(QString::fromLocal8Bit(session.client().clientErrorOutput())));
        QTRY_COMPARE(session.state(), vqts::SessionState::Connected);
        QVERIFY(closeWindow(window->id));
        QVERIFY(ended.wait(15000));
        QCOMPARE(session.outcome(), vqts::SessionOutcome::Normal);

        QFile log(vqts::ConnectionLog::path());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        const QStringList started = text.split(u'\n').filter(QRegularExpression(u"^=== xfreerdp "_s));
        QCOMPARE(started.size(), 1);
        QVERIFY2(started.first().contains(u"/cert:deny,fingerprint:sha256:"_s + m_server->fingerprint().toLower()),
                 qPrintable(started.first()));
        QVERIFY(!text.contains(u"/cert:tofu"_s));
        QVERIFY(!text.contains(Password));
    }

    // A certificate accepted "Solo esta vez" holds for the session: when the
    // server goes and comes back with it, the session connects again on its
    // own without asking; a new session asks again.
    void certificateAcceptedOnceHoldsForTheSession()
    {
        QTemporaryDir states;
        auto server = std::make_unique<RdpServer>(User, Password, states.filePath(u"e"_s));
        server->setPreTrusted(false);
        QVERIFY2(server->start(), qPrintable(server->error()));
        const quint16 port = server->port();

        ScriptedPrompts prompts;
        prompts.choiceAnswers = {1, 1};
        vqts::RdpSession session;
        QSignalSpy changes(&session, &vqts::RdpSession::stateChanged);
        vqts::SessionOptions options = sessionOptions(server->address());
        options.reconnectPauseMs = 500;
        QVERIFY(session.start(options));
        QTRY_COMPARE_WITH_TIMEOUT(session.state(), vqts::SessionState::Connected, 30000);
        QCOMPARE(prompts.callsOf(ScriptedPrompts::Kind::Choice).size(), 1);

        // The same server, with the same certificate, started again.
        server.reset();
        server = std::make_unique<RdpServer>(User, Password, states.filePath(u"e"_s), port);
        server->setPreTrusted(false);
        QVERIFY2(server->start(), qPrintable(server->error()));
        QTRY_VERIFY_WITH_TIMEOUT(changes.contains(QVariantList{QVariant::fromValue(vqts::SessionState::Reconnecting)}),
                                 30000);
        QTRY_COMPARE_WITH_TIMEOUT(session.state(), vqts::SessionState::Connected, 30000);
        QCOMPARE(prompts.callsOf(ScriptedPrompts::Kind::Choice).size(), 1);
        QVERIFY(vqts::trustedcertificates::of(options.server).isEmpty());

        session.endNow();
        QTRY_COMPARE(session.state(), vqts::SessionState::Ended);
        QVERIFY(session.start(options));
        QTRY_COMPARE_WITH_TIMEOUT(session.state(), vqts::SessionState::Connected, 30000);
        QCOMPARE(prompts.callsOf(ScriptedPrompts::Kind::Choice).size(), 2);
        session.endNow();
    }

    // The server goes away during the session; then it comes back with
    // another certificate: the person is warned with both fingerprints and,
    // choosing nothing, nothing starts (no password is asked).
    void serverGoneThenCertificateChanged()
    {
        ScriptedPrompts prompts;
        prompts.passwordAnswers = {Password};
        const QString server = m_server->address();
        {
            Msts msts;
            setUp(msts, server);
            QSignalSpy ended(&msts, &Msts::ended);
            msts.Connect();
            QVERIFY2(waitForDemoScreen(shownTitle(server)), qPrintable(QString::fromLocal8Bit(msts.clientErrorOutput())));
            msts.markEstablished();

            m_server->stop();
            const QString message = waitForEnd(ended);
            QCOMPARE(vqts::sessionOutcome(msts.lastEnd()), vqts::SessionOutcome::Lost);
            QVERIFY2(message.startsWith(u"Se perdió la conexión con el servidor \"%1\""_s.arg(server)), qPrintable(message));
        }

        // The same port, another certificate.
        m_server = std::make_unique<RdpServer>(User, Password, m_states.filePath(u"b"_s), m_server->port());
        m_server->setPreTrusted(false);
        QVERIFY2(m_server->start(), qPrintable(m_server->error()));
        Msts msts;
        setUp(msts, server);
        QSignalSpy ended(&msts, &Msts::ended);
        msts.Connect();
        QCOMPARE(waitForEnd(ended), QString());
        QCOMPARE(prompts.callsOf(ScriptedPrompts::Kind::Password).size(), 1); // the first session's only
        const QList<ScriptedPrompts::Call> asked = prompts.callsOf(ScriptedPrompts::Kind::Choice);
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().text.contains(m_server->fingerprint()), qPrintable(asked.first().text));
        QVERIFY(asked.first().text.contains(vqts::trustedcertificates::of(server).value(0)));
        QVERIFY(m_server->fingerprint() != vqts::trustedcertificates::of(server).value(0));
    }

    // A server never seen: its name and fingerprint are shown, and the
    // person decides. "Solo esta vez" connects and remembers nothing;
    // "Confiar siempre" connects and remembers, so the next connection asks
    // nothing. Replaced, its certificate is asked about again, with a warning
    // and the old fingerprint; "Solo esta vez" connects to it and the old
    // one stays the trusted one.
    void certificateJudged()
    {
        QTemporaryDir states;
        auto server = std::make_unique<RdpServer>(User, Password, states.filePath(u"c"_s));
        server->setPreTrusted(false);
        QVERIFY2(server->start(), qPrintable(server->error()));
        const QString address = server->address();
        const QString first = server->fingerprint();
        QCOMPARE(first.size(), 32 * 3 - 1);

        // `answer`: the choice in the certificate's box (its text in
        // `text`); -1: no box.
        QString text;
        auto connectOnce = [&](int answer) {
            text.clear();
            ScriptedPrompts prompts;
            prompts.passwordAnswer = Password;
            if (answer >= 0)
                prompts.choiceAnswers = {answer};
            Msts msts;
            setUp(msts, address);
            QSignalSpy ended(&msts, &Msts::ended);
            msts.Connect();
            const std::optional<ClientWindow> window = waitForDemoScreen(shownTitle(address));
            QVERIFY2(window, qPrintable(QString::fromLocal8Bit(msts.clientErrorOutput())));
            QVERIFY(closeWindow(window->id));
            QCOMPARE(waitForEnd(ended), QString());
            const QList<ScriptedPrompts::Call> asked = prompts.callsOf(ScriptedPrompts::Kind::Choice);
            QCOMPARE(asked.size(), answer >= 0 ? 1 : 0);
            text = asked.value(0).text;
        };

        connectOnce(1);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY2(text.contains(address) && text.contains(first), qPrintable(text));
        QVERIFY(vqts::trustedcertificates::of(address).isEmpty());
        connectOnce(0);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(vqts::trustedcertificates::of(address), QStringList{first});
        connectOnce(-1);
        QVERIFY(!QTest::currentTestFailed());

        server = std::make_unique<RdpServer>(User, Password, states.filePath(u"d"_s), server->port());
        server->setPreTrusted(false);
        QVERIFY2(server->start(), qPrintable(server->error()));
        QVERIFY(server->fingerprint() != first);
        connectOnce(1);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY2(text.contains(u"ATENCIÓN"_s) && text.contains(first) && text.contains(server->fingerprint()),
                 qPrintable(text));
        QCOMPARE(vqts::trustedcertificates::of(address), QStringList{first});
    }
};

int main(int argc, char **argv)
{
    return runOnVirtualDisplay(argc, argv, QSize(1280, 1024), [&] {
        TestSessionE2E test;
        return QTest::qExec(&test, argc, argv);
    });
}

#include "test_session_e2e.moc"
