// A session's course without windows, driven with the stand-in client and a
// stand-in for its window: the window's notices (screen up, disconnect) are
// called directly.
#include "launcher/session/msts.h"
#include "launcher/session/rdpsession.h"
#include "tests/common/fakepasswordstore.h"
#include "tests/common/scriptedprompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

using namespace Qt::Literals::StringLiterals;
using vqts::Msts;
using vqts::RdpSession;
using vqts::SessionOptions;
using vqts::SessionOutcome;
using vqts::testing::FakePasswordStore;
using vqts::testing::ScriptedPrompts;
using State = vqts::SessionState;
using Origin = vqts::SessionOrigin;

Q_DECLARE_METATYPE(Origin)

namespace {

pid_t recordedPid(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return pid_t(QJsonDocument::fromJson(file.readAll()).object().value(u"pid"_s).toInteger());
}

// Stands in for the session's window: notes what it is told to show; the
// close request reaches the stand-in client as SIGUSR1.
struct FakeHost final : vqts::SessionHost
{
    struct Seen
    {
        QList<State> states;
        QStringList texts;
        bool opened = false;
        bool ended = false;
    };
    FakeHost(std::shared_ptr<Seen> seen, QString record, bool canAsk)
        : m_seen(std::move(seen)), m_record(std::move(record)), m_canAsk(canAsk)
    {
    }
    qulonglong areaWindow() override { return 0; }
    void open(const SessionOptions &) override { m_seen->opened = true; }
    void showState(State state, const QString &text) override
    {
        m_seen->states << state;
        m_seen->texts << text;
    }
    bool requestClientClose() override
    {
        const pid_t pid = recordedPid(m_record);
        return m_canAsk && pid > 0 && ::kill(pid, SIGUSR1) == 0;
    }
    void ended() override
    {
        m_seen->ended = true;
        delete this;
    }

    std::shared_ptr<Seen> m_seen;
    QString m_record;
    bool m_canAsk;
};

} // namespace

class TestRdpSession : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString recordPath() const { return m_dir.filePath(u"record.json"_s); }
    pid_t clientPid() const { return recordedPid(recordPath()); }

    // A client that waits as a session does (`mode`); SIGUSR2 drops the
    // connection with `dropCode`.
    void setUp(Msts &msts, int dropCode = 131, const char *mode = "session")
    {
        QFile::remove(recordPath());
        qputenv("FAKE_CLIENT_RECORD", recordPath().toLocal8Bit());
        qputenv("FAKE_CLIENT_MODE", mode);
        qputenv("FAKE_CLIENT_EXIT", QByteArray::number(dropCode));
        msts.ClientProgram = QCoreApplication::applicationDirPath() + u"/fake_xfreerdp"_s;
        // No server to show a certificate.
        msts.CheckCertificate = false;
    }

    static SessionOptions options(Origin origin = Origin::Typed, int timeoutMs = 0)
    {
        SessionOptions o;
        o.server = u"10.0.0.5"_s;
        o.user = u"jperez"_s;
        o.desktop = QSize(800, 600);
        o.title = u"Terminal Services Connection \r\n10.0.0.5"_s;
        o.origin = origin;
        o.settings.connectTimeoutMs = timeoutMs;
        o.password = u"secreto"_s;
        // A lost session ends at once unless a test connects it again.
        o.reconnectAttempts = 0;
        return o;
    }

    std::unique_ptr<FakeHost> host(const std::shared_ptr<FakeHost::Seen> &seen, bool canAsk = true)
    {
        return std::make_unique<FakeHost>(seen, recordPath(), canAsk);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The connection log goes here, not to the user's own folder.
        qputenv("XDG_STATE_HOME", m_dir.filePath(u"state"_s).toLocal8Bit());
        // The session options come from here, not from the user's own.
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(u"config"_s).toLocal8Bit());
    }

    // How the session ends, whether the screen was up, and what follows.
    void course_data()
    {
        QTest::addColumn<bool>("screenUp");
        QTest::addColumn<QString>("end"); // "drop", "disconnect", or "terminate" (disconnect
                                          // without a window to ask)
        QTest::addColumn<int>("dropCode");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("offersReconnect");

        QTest::newRow("dropped during the session") << true << u"drop"_s << 131 << int(SessionOutcome::Lost) << true;
        QTest::newRow("transport failed during the session")
            << true << u"drop"_s << 147 << int(SessionOutcome::Lost) << true;
        QTest::newRow("failed before the screen was up")
            << false << u"drop"_s << 131 << int(SessionOutcome::Unreachable) << false;
        QTest::newRow("refused logon") << false << u"drop"_s << 134 << int(SessionOutcome::LogonRefused) << false;
        QTest::newRow("disconnected by the person") << true << u"disconnect"_s << 131 << int(SessionOutcome::Normal) << false;
        QTest::newRow("disconnected while connecting")
            << false << u"disconnect"_s << 131 << int(SessionOutcome::Normal) << false;
        QTest::newRow("disconnected before the client's window is there")
            << false << u"terminate"_s << 131 << int(SessionOutcome::Normal) << false;
    }

    void course()
    {
        QFETCH(bool, screenUp);
        QFETCH(QString, end);
        QFETCH(int, dropCode);
        QFETCH(int, outcome);
        QFETCH(bool, offersReconnect);
        ScriptedPrompts prompts;
        Msts msts;
        setUp(msts, dropCode);
        RdpSession session(&msts);
        QSignalSpy states(&session, &RdpSession::stateChanged);
        QSignalSpy ended(&session, &RdpSession::ended);
        auto seen = std::make_shared<FakeHost::Seen>();

        QVERIFY(session.start(options(), host(seen, end != u"terminate"_s)));
        QVERIFY(seen->opened);
        QCOMPARE(session.state(), State::Connecting);
        QCOMPARE(seen->texts.value(0), u"Conectando con 10.0.0.5…"_s);
        QTRY_VERIFY(clientPid() > 0);
        if (screenUp) {
            session.screenShown();
            QCOMPARE(session.state(), State::Connected);
        }
        if (end == u"drop"_s)
            QCOMPARE(::kill(clientPid(), SIGUSR2), 0);
        else
            session.disconnect();
        QVERIFY(ended.wait(10000));

        QCOMPARE(session.state(), State::Ended);
        QCOMPARE(int(session.outcome()), outcome);
        QCOMPARE(ended.first().at(0).value<SessionOutcome>(), session.outcome());
        QCOMPARE(ended.first().at(1).toString(), session.message());
        QCOMPARE(session.offersReconnect(), offersReconnect);
        QCOMPARE(session.message().isEmpty(), outcome == int(SessionOutcome::Normal));
        QCOMPARE(states.size(), screenUp ? 3 : 2);
        QCOMPARE(seen->states.last(), State::Ended);
        QVERIFY(seen->ended); // the window goes with the session
        QVERIFY(prompts.calls.isEmpty()); // the window tells the person, not the session
    }

    // The password reaches the client on its input alone: neither its
    // command line nor its environment hold it, whether it was known
    // beforehand or asked for, and whatever the options.
    void passwordNeitherInCommandLineNorEnvironment_data()
    {
        QTest::addColumn<bool>("known");
        QTest::newRow("known beforehand") << true;
        QTest::newRow("asked") << false;
    }
    void passwordNeitherInCommandLineNorEnvironment()
    {
        QFETCH(bool, known);
        const QByteArray password = "Cl4ve-secreta-77";
        ScriptedPrompts prompts;
        prompts.passwordAnswer = QString::fromLatin1(password);
        Msts msts;
        setUp(msts);
        RdpSession session(&msts);
        SessionOptions o = options();
        o.password = known ? std::optional(QString::fromLatin1(password)) : std::nullopt;
        o.settings.printers = o.settings.homeFolder = o.settings.dynamicResolution = true;
        o.settings.gateway = u"gw.example.com"_s;
        QVERIFY(session.start(o, host(std::make_shared<FakeHost::Seen>())));
        QTRY_VERIFY(clientPid() > 0);
        const QString proc = u"/proc/%1/"_s.arg(clientPid());
        for (const QString &name : {u"cmdline"_s, u"environ"_s}) {
            QFile file(proc + name);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            const QByteArray text = file.readAll();
            QVERIFY(!text.isEmpty());
            QVERIFY2(!text.contains(password), qPrintable(name));
        }
        QFile cmdline(proc + u"cmdline"_s);
        QVERIFY(cmdline.open(QIODevice::ReadOnly));
        QVERIFY(cmdline.readAll().contains("/g:gw.example.com"));
        session.endNow();
    }

    // A client that is killed, or crashes, during the session is offered to
    // be connected again, with its own message.
    void killedClientOffersReconnect()
    {
        ScriptedPrompts prompts;
        Msts msts;
        setUp(msts);
        RdpSession session(&msts);
        QSignalSpy ended(&session, &RdpSession::ended);
        QVERIFY(session.start(options(), host(std::make_shared<FakeHost::Seen>())));
        QTRY_VERIFY(clientPid() > 0);
        session.screenShown();
        QCOMPARE(::kill(clientPid(), SIGKILL), 0);
        QVERIFY(ended.wait(10000));
        QCOMPARE(session.outcome(), SessionOutcome::ClientCrashed);
        QVERIFY(session.offersReconnect());
        QVERIFY(session.message().contains(u"se cerró de forma inesperada"_s));
        QVERIFY(session.reconnectQuestion().contains(u"¿Desea reconectar?"_s));
    }

    // A server that never shows its screen: after the time-out the client is
    // ended and the person is told that the server does not answer. The time
    // the password box is open does not count.
    void silentServerTimesOut()
    {
        ScriptedPrompts prompts;
        Msts msts;
        setUp(msts, 0, "wait");
        RdpSession session(&msts);
        QSignalSpy ended(&session, &RdpSession::ended);
        auto seen = std::make_shared<FakeHost::Seen>();
        QVERIFY(session.start(options(Origin::Typed, 300), host(seen)));
        QTRY_VERIFY(clientPid() > 0);
        const pid_t pid = clientPid();
        QVERIFY(ended.wait(15000));
        QCOMPARE(session.outcome(), SessionOutcome::Silent);
        QVERIFY2(session.message().startsWith(u"El servidor 10.0.0.5 no responde"_s), qPrintable(session.message()));
        QVERIFY(!session.offersReconnect());
        QVERIFY(!msts.isConnected());
        QVERIFY(::kill(pid, 0) != 0); // the client is gone
        QVERIFY(seen->ended);
    }

    void passwordTimeDoesNotCount()
    {
        ScriptedPrompts prompts;
        Msts msts;
        setUp(msts, 0, "password");
        RdpSession session(&msts);
        QSignalSpy ended(&session, &RdpSession::ended);
        // The box stays open longer than the time-out.
        prompts.onCall = [](const ScriptedPrompts::Call &) { QTest::qWait(600); };
        prompts.passwordAnswers << u"secreto"_s;
        SessionOptions o = options(Origin::Typed, 300);
        o.password.reset();
        QVERIFY(session.start(o, host(std::make_shared<FakeHost::Seen>())));
        QVERIFY(ended.wait(15000));
        // The stand-in exits 0 after reading the password: a normal end, not
        // a time-out.
        QCOMPARE(session.outcome(), SessionOutcome::Normal);
    }

    // The password is asked before the client starts, and handed to it on
    // its input, which is then closed; the client is told to read it at
    // once, whatever the server. A cancelled box starts nothing.
    void passwordFirst_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("given") << false;
        QTest::newRow("cancelled") << true;
    }

    void passwordFirst()
    {
        QFETCH(bool, cancel);
        ScriptedPrompts prompts;
        if (!cancel)
            prompts.passwordAnswers << u"clave con ñ"_s;
        bool clientStartedFirst = true;
        prompts.onCall = [&](const ScriptedPrompts::Call &) { clientStartedFirst = QFile::exists(recordPath()); };
        Msts msts;
        setUp(msts, 0, "password");
        RdpSession session(&msts);
        QSignalSpy ended(&session, &RdpSession::ended);
        auto seen = std::make_shared<FakeHost::Seen>();
        SessionOptions o = options();
        o.password.reset();
        QCOMPARE(session.start(o, host(seen)), !cancel);
        QCOMPARE(prompts.callsOf(ScriptedPrompts::Kind::Password).size(), 1);
        QCOMPARE(prompts.calls.first().text, u"Ingrese la contraseña de jperez en el servidor 10.0.0.5:"_s);
        QVERIFY(!clientStartedFirst);
        if (cancel) {
            QCOMPARE(session.state(), State::Idle);
            QVERIFY(seen->ended);
            QVERIFY(!QFile::exists(recordPath()));
            return;
        }
        QVERIFY(ended.wait(15000));
        QFile file(recordPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject record = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(record.value(u"line"_s).toString(), u"clave con ñ"_s);
        QVERIFY(record.value(u"inputClosed"_s).toBool());
        QVERIFY(record.value(u"args"_s).toArray().contains(u"/from-stdin:force"_s));
        // The client's own prompt is not asked again.
        QCOMPARE(prompts.callsOf(ScriptedPrompts::Kind::Password).size(), 1);
        QCOMPARE(session.outcome(), SessionOutcome::Normal);
    }

    // The client's output goes to the connection log, which every failure
    // names; the password typed never does.
    void connectionLog()
    {
        QFile::remove(vqts::ConnectionLog::path());
        ScriptedPrompts prompts;
        prompts.passwordAnswers << u"secreto-123"_s;
        Msts msts;
        setUp(msts, 131, "password");
        RdpSession session(&msts);
        QSignalSpy ended(&session, &RdpSession::ended);
        SessionOptions o = options();
        o.password.reset();
        QVERIFY(session.start(o));
        QVERIFY(ended.wait(15000));
        QCOMPARE(session.outcome(), SessionOutcome::Unreachable);
        const QString path = vqts::ConnectionLog::path();
        QCOMPARE(path, m_dir.filePath(u"state/vqts/conexiones.log"_s));
        QVERIFY2(session.message().contains(path), qPrintable(session.message()));

        QFile log(path);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        QVERIFY(text.contains("10.0.0.5"));
        QVERIFY(text.contains("\n=== xfreerdp /v:10.0.0.5 /u:jperez /from-stdin:force"));
        QVERIFY(text.contains("certificate accepted"));
        QVERIFY(text.contains("=== fin: código 131"));
        QVERIFY(!text.contains("secreto-123"));
        QCOMPARE(log.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }

    // Over its cap, the log is rotated before the next session; a few older
    // ones are kept.
    void connectionLogRotates()
    {
        const QString path = vqts::ConnectionLog::path();
        QDir().mkpath(QFileInfo(path).path());
        for (int i = 0; i <= vqts::ConnectionLog::KeptFiles; ++i) {
            QFile file(i == 0 ? path : path + u'.' + QString::number(i));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray(vqts::ConnectionLog::Cap + 1, char('a' + i)));
        }
        ScriptedPrompts prompts;
        Msts msts;
        setUp(msts, 0, "exit");
        RdpSession session(&msts);
        QSignalSpy ended(&session, &RdpSession::ended);
        session.start(options());
        QTRY_COMPARE(ended.size(), 1);
        QVERIFY(QFileInfo(path).size() < 4096);
        QFile first(path + u".1"_s);
        QVERIFY(first.open(QIODevice::ReadOnly));
        QCOMPARE(first.read(1), QByteArray("a"));
        QVERIFY(!QFile::exists(path + u'.' + QString::number(vqts::ConnectionLog::KeptFiles + 1)));
    }

    // The reconnect offer says what will happen: for a company, its address
    // is looked up again.
    void reconnectQuestion_data()
    {
        QTest::addColumn<Origin>("origin");
        QTest::addColumn<bool>("resolvesAgain");
        QTest::newRow("company") << Origin::Company << true;
        QTest::newRow("typed") << Origin::Typed << false;
    }

    void reconnectQuestion()
    {
        QFETCH(Origin, origin);
        QFETCH(bool, resolvesAgain);
        ScriptedPrompts prompts;
        Msts msts;
        setUp(msts);
        RdpSession session(&msts);
        QSignalSpy ended(&session, &RdpSession::ended);
        QVERIFY(session.start(options(origin), host(std::make_shared<FakeHost::Seen>())));
        QTRY_VERIFY(clientPid() > 0);
        session.screenShown();
        QCOMPARE(::kill(clientPid(), SIGUSR2), 0);
        QVERIFY(ended.wait(10000));
        QCOMPARE(session.origin(), origin);
        const QString question = session.reconnectQuestion();
        QVERIFY(question.startsWith(session.message()));
        QVERIFY(question.contains(u"\"10.0.0.5\""_s));
        QVERIFY(question.contains(u"¿Desea reconectar?"_s));
        QCOMPARE(question.contains(u"dirección de la PC remota"_s), resolvesAgain);

        // Connecting again after a lost session: reconnecting, afresh.
        setUp(msts);
        auto seen = std::make_shared<FakeHost::Seen>();
        QVERIFY(session.start(options(origin), host(seen)));
        QCOMPARE(session.state(), State::Reconnecting);
        QCOMPARE(seen->texts.value(0), u"Conectando de nuevo con 10.0.0.5…"_s);
        QVERIFY(!session.offersReconnect());
        QVERIFY(session.message().isEmpty());
        QTRY_VERIFY(clientPid() > 0);
        session.screenShown();
        QCOMPARE(session.state(), State::Connected);
    }

    // A session whose connection goes is connected again on its own, with the
    // password it started with and, for a company, an address looked up
    // again; only after the attempts is the person offered to reconnect. The
    // person's disconnect stops the attempts.
    void lostSessionConnectsAgain_data()
    {
        QTest::addColumn<Origin>("origin");
        QTest::addColumn<QString>("course"); // "back", "all fail", "disconnect in pause", "disconnect in attempt"
        QTest::newRow("typed: back at the first attempt") << Origin::Typed << u"back"_s;
        QTest::newRow("company: back at a new address") << Origin::Company << u"back"_s;
        QTest::newRow("every attempt fails") << Origin::Company << u"all fail"_s;
        QTest::newRow("disconnected in the pause") << Origin::Typed << u"disconnect in pause"_s;
        QTest::newRow("disconnected during an attempt") << Origin::Company << u"disconnect in attempt"_s;
    }

    void lostSessionConnectsAgain()
    {
        QFETCH(Origin, origin);
        QFETCH(QString, course);
        ScriptedPrompts prompts;
        Msts msts;
        setUp(msts);
        RdpSession session(&msts);
        QSignalSpy ended(&session, &RdpSession::ended);
        int addressesWanted = 0;
        connect(&session, &RdpSession::addressWanted, this, [&] {
            ++addressesWanted;
            QTimer::singleShot(0, &session, [&] { session.connectAgainAt(u"10.0.0.%1"_s.arg(5 + addressesWanted)); });
        });
        auto seen = std::make_shared<FakeHost::Seen>();
        SessionOptions o = options(origin);
        o.reconnectAttempts = 3;
        o.reconnectPauseMs = course == u"disconnect in pause"_s ? 60000 : 50;
        QVERIFY(session.start(o, host(seen)));
        QTRY_VERIFY(clientPid() > 0);
        QList<pid_t> clients{clientPid()};
        session.screenShown();
        QCOMPARE(::kill(clientPid(), SIGUSR2), 0);

        QTRY_COMPARE(session.state(), State::Reconnecting);
        QCOMPARE(session.stateText(), u"Conexión perdida con 10.0.0.5; reintentando…"_s);
        QCOMPARE(seen->texts.last(), session.stateText());
        QVERIFY(!seen->ended); // the window stays for the next attempt
        if (course == u"disconnect in pause"_s) {
            session.disconnect();
        } else {
            const int attempts = course == u"all fail"_s ? 3 : 1;
            for (int attempt = 1; attempt <= attempts; ++attempt) {
                QTRY_VERIFY(clientPid() > 0 && !clients.contains(clientPid()));
                clients << clientPid();
                QFile file(recordPath());
                QVERIFY(file.open(QIODevice::ReadOnly));
                const QJsonArray args = QJsonDocument::fromJson(file.readAll()).object().value(u"args"_s).toArray();
                const QString server = origin == Origin::Company ? u"10.0.0.%1"_s.arg(5 + attempt) : u"10.0.0.5"_s;
                QVERIFY(args.contains(QString(u"/v:"_s + server)));
                QVERIFY(args.contains(u"/from-stdin:force"_s)); // the password handed, not asked
                QCOMPARE(addressesWanted, origin == Origin::Company ? attempt : 0);
                QCOMPARE(session.state(), State::Reconnecting);
                if (course == u"disconnect in attempt"_s)
                    session.disconnect();
                else if (course == u"all fail"_s)
                    QCOMPARE(::kill(clientPid(), SIGUSR2), 0); // not reached: before the screen is up
            }
        }
        if (course == u"back"_s) {
            session.screenShown();
            QCOMPARE(session.state(), State::Connected);
            QCOMPARE(ended.size(), 0);
            session.disconnect();
        }
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);
        QCOMPARE(session.state(), State::Ended);
        QVERIFY(seen->ended);
        QVERIFY(prompts.calls.isEmpty()); // no password asked again, nothing shown
        if (course == u"all fail"_s) {
            QCOMPARE(session.outcome(), SessionOutcome::Lost);
            QVERIFY2(session.message().startsWith(u"Se perdió la conexión con el servidor \"10.0.0.5\""_s),
                     qPrintable(session.message()));
            QVERIFY(session.offersReconnect());
            QCOMPARE(clients.size(), 4);
        } else {
            QCOMPARE(session.outcome(), SessionOutcome::Normal);
            QVERIFY(!session.offersReconnect());
            QCOMPARE(clients.size(), course == u"disconnect in pause"_s ? 1 : 2);
        }
        QVERIFY(!msts.isConnected());
        for (pid_t pid : clients)
            QTRY_VERIFY(::kill(pid, 0) != 0); // no client left
    }

    void startWhileOpen()
    {
        ScriptedPrompts prompts;
        Msts msts;
        setUp(msts);
        RdpSession session(&msts);
        QVERIFY(session.start(options(Origin::Typed), host(std::make_shared<FakeHost::Seen>())));
        QTRY_VERIFY(clientPid() > 0);
        const pid_t first = clientPid();
        auto second = std::make_shared<FakeHost::Seen>();
        QVERIFY(!session.start(options(Origin::Company), host(second)));
        QVERIFY(second->ended); // the second window goes at once
        QCOMPARE(prompts.messages().size(), 1);
        QVERIFY(prompts.messages().first().startsWith(u"Ya hay una sesión abierta"_s));
        QCOMPARE(session.state(), State::Connecting);
        QCOMPARE(session.origin(), Origin::Typed);
        QCOMPARE(clientPid(), first);
    }

    void clientMissing()
    {
        ScriptedPrompts prompts;
        Msts msts;
        setUp(msts);
        msts.ClientProgram = m_dir.filePath(u"no-such-client"_s);
        RdpSession session(&msts);
        QSignalSpy ended(&session, &RdpSession::ended);
        session.start(options());
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(session.outcome(), SessionOutcome::ClientMissing);
        QVERIFY(!session.offersReconnect());
    }

    // The client's arguments for the options in the person's settings file
    // ([Sesion] of vqts.ini), read at the connection; a value that cannot be
    // read leaves its option at the default and says so in the connection log.
    void settingsReachTheClient_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("added"); // after today's arguments
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<bool>("unreadable");

        const QStringList none;
        QTest::newRow("nothing set") << QString() << QString() << none << none << false;
        QTest::newRow("printers") << u"Impresoras"_s << u"true"_s << QStringList{u"/printer"_s} << none << false;
        QTest::newRow("printers off") << u"Impresoras"_s << u"false"_s << none << none << false;
        QTest::newRow("home folder") << u"CarpetaPersonal"_s << u"true"_s << QStringList{u"+home-drive"_s} << none
                                     << false;
        QTest::newRow("no sound") << u"Sonido"_s << u"false"_s << QStringList{u"/audio-mode:2"_s} << none << false;
        QTest::newRow("sound") << u"Sonido"_s << u"true"_s << none << none << false;
        QTest::newRow("microphone") << u"Microfono"_s << u"1"_s << QStringList{u"/microphone"_s} << none << false;
        QTest::newRow("no clipboard") << u"Portapapeles"_s << u"FALSE"_s << QStringList{u"-clipboard"_s} << none
                                      << false;
        // The monitors' own sizes, not the chosen desktop scaled over them.
        QTest::newRow("every monitor") << u"Monitores"_s << u"todos"_s << QStringList{u"/multimon"_s}
                                       << QStringList{u"/smart-sizing:800x600"_s} << false;
        QTest::newRow("this monitor") << u"Monitores"_s << u"actual"_s << none << none << false;
        // The client scales or resizes, not both.
        QTest::newRow("dynamic resolution") << u"ResolucionDinamica"_s << u"true"_s
                                            << QStringList{u"/dynamic-resolution"_s}
                                            << QStringList{u"/smart-sizing:800x600"_s} << false;
        QTest::newRow("remembered password") << u"RecordarClave"_s << u"true"_s << none << none << false;
        QTest::newRow("gateway") << u"PuertaDeEnlace"_s << u"gw.example.com:8443"_s
                                 << QStringList{u"/g:gw.example.com:8443"_s} << none << false;
        QTest::newRow("no gateway") << u"PuertaDeEnlace"_s << QString() << none << none << false;
        QTest::newRow("time-out") << u"EsperaConexion"_s << u"45"_s << none << none << false;

        QTest::newRow("unreadable switch") << u"Impresoras"_s << u"quizas"_s << none << none << true;
        QTest::newRow("unreadable monitors") << u"Monitores"_s << u"dos"_s << none << none << true;
        // Nothing the client could take for a further option.
        QTest::newRow("unreadable gateway") << u"PuertaDeEnlace"_s << u"gw /p:x"_s << none << none << true;
        QTest::newRow("unreadable time-out") << u"EsperaConexion"_s << u"mucho"_s << none << none << true;
    }

    void settingsReachTheClient()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QStringList, added);
        QFETCH(QStringList, removed);
        QFETCH(bool, unreadable);

        const QString iniPath = m_dir.filePath(u"config/vqts/vqts.ini"_s);
        QFile::remove(iniPath);
        if (!key.isEmpty()) {
            QSettings ini(QSettings::IniFormat, QSettings::UserScope, u"vqts"_s, u"vqts"_s);
            QCOMPARE(ini.fileName(), iniPath);
            ini.setValue(u"Sesion/"_s + key, value);
        }
        QFile::remove(vqts::ConnectionLog::path());

        ScriptedPrompts prompts;
        Msts msts;
        setUp(msts, 0, "exit");
        RdpSession session(&msts);
        QSignalSpy ended(&session, &RdpSession::ended);
        SessionOptions o = options();
        o.settings = vqts::SessionSettings::read();
        QVERIFY(session.start(o));
        QTRY_COMPARE(ended.size(), 1);

        QFile record(recordPath());
        QVERIFY(record.open(QIODevice::ReadOnly));
        QStringList args;
        for (const QJsonValue &arg : QJsonDocument::fromJson(record.readAll()).object().value(u"args"_s).toArray())
            args << arg.toString();
        // Today's command line, which every option at its default leaves alone.
        QStringList expected{u"/v:10.0.0.5"_s, u"/u:jperez"_s, u"/from-stdin:force"_s, u"/cert:tofu"_s,
                             u"/w:800"_s, u"/h:600"_s, u"/f"_s, u"/smart-sizing:800x600"_s,
                             u"/t:Terminal Services Connection 10.0.0.5"_s};
        for (const QString &arg : removed)
            expected.removeAll(arg);
        QCOMPARE(args, expected + added);

        QFile log(vqts::ConnectionLog::path());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        QCOMPARE(text.contains(u"Opción de sesión "_s + key), unreadable);
        if (key == u"EsperaConexion"_s)
            QCOMPARE(o.settings.connectTimeoutMs, unreadable ? vqts::DefaultConnectTimeoutMs : 45000);
    }

    // The options written are the options read.
    void settingsWrittenAreRead()
    {
        vqts::SessionSettings written;
        written.printers = written.homeFolder = written.microphone = written.allMonitors = true;
        written.dynamicResolution = written.rememberPassword = true;
        written.sound = written.clipboard = false;
        written.gateway = u"gw.example.com"_s;
        written.connectTimeoutMs = 12000;
        written.write();
        const vqts::SessionSettings read = vqts::SessionSettings::read();
        QVERIFY(read.problems.isEmpty());
        QCOMPARE(read.clientArguments(), written.clientArguments());
        QCOMPARE(read.rememberPassword, true);
        QCOMPARE(read.connectTimeoutMs, 12000);
        QFile::remove(m_dir.filePath(u"config/vqts/vqts.ini"_s));
    }

    // With "RecordarClave", the password the server accepted is kept in the
    // store for the server and user, fills the box the next time, and goes
    // when the server refuses the logon; without it, the store is never used.
    void rememberedPassword_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::addColumn<QString>("kept");     // beforehand; empty: none
        QTest::addColumn<QString>("typed");    // in the password box
        QTest::addColumn<bool>("screenUp");
        QTest::addColumn<int>("dropCode");     // the client's end
        QTest::addColumn<QString>("keptAfter"); // empty: none
        QTest::addColumn<QStringList>("requests");

        const QString key = u"jperez@10.0.0.5"_s;
        QTest::newRow("kept after the login")
            << true << QString() << u"nueva-1"_s << true << 131 << u"nueva-1"_s
            << QStringList{u"read "_s + key, u"write "_s + key};
        QTest::newRow("changed in the box, kept anew")
            << true << u"vieja"_s << u"nueva-2"_s << true << 131 << u"nueva-2"_s
            << QStringList{u"read "_s + key, u"write "_s + key};
        QTest::newRow("not kept when the screen never came up")
            << true << QString() << u"nueva-3"_s << false << 131 << QString() << QStringList{u"read "_s + key};
        QTest::newRow("forgotten after a refused logon")
            << true << u"vieja"_s << u"vieja"_s << false << 134 << QString()
            << QStringList{u"read "_s + key, u"forget "_s + key};
        QTest::newRow("off: nothing kept") << false << QString() << u"nueva-4"_s << true << 131 << QString()
                                           << QStringList();
        QTest::newRow("off: what was kept is neither filled in nor forgotten")
            << false << u"vieja"_s << u"mala"_s << false << 134 << u"vieja"_s << QStringList();
    }

    void rememberedPassword()
    {
        QFETCH(bool, remember);
        QFETCH(QString, kept);
        QFETCH(QString, typed);
        QFETCH(bool, screenUp);
        QFETCH(int, dropCode);
        QFETCH(QString, keptAfter);
        QFETCH(QStringList, requests);
        const QString key = u"jperez@10.0.0.5"_s;
        FakePasswordStore store;
        if (!kept.isEmpty())
            store.kept.insert(key, kept);
        ScriptedPrompts prompts;
        prompts.passwordAnswers << typed;
        Msts msts;
        setUp(msts, dropCode);
        RdpSession session(&msts);
        QSignalSpy ended(&session, &RdpSession::ended);
        SessionOptions o = options();
        o.password.reset();
        o.settings.rememberPassword = remember;

        QVERIFY(session.start(o, host(std::make_shared<FakeHost::Seen>())));
        QTRY_VERIFY(clientPid() > 0);
        const QList<ScriptedPrompts::Call> boxes = prompts.callsOf(ScriptedPrompts::Kind::Password);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().defaultText, remember ? kept : QString());
        if (screenUp)
            session.screenShown();
        QCOMPARE(::kill(clientPid(), SIGUSR2), 0);
        QVERIFY(ended.wait(10000));
        QTRY_COMPARE(store.requests, requests);
        QCOMPARE(store.kept.value(key), keptAfter);

        // The next connection's box holds what was kept.
        if (!remember)
            return;
        setUp(msts, 0, "exit");
        prompts.passwordAnswers << typed;
        QVERIFY(session.start(o));
        QTRY_COMPARE(prompts.callsOf(ScriptedPrompts::Kind::Password).size(), 2);
        QCOMPARE(prompts.callsOf(ScriptedPrompts::Kind::Password).last().defaultText, keptAfter);
        QTRY_COMPARE(ended.size(), 2);
    }

    // Looking up the kept password does not hold the caller up; a box
    // cancelled then starts nothing, and the window goes. A store that is not
    // there leaves the box empty and says so in the connection log.
    void rememberedPasswordLookup_data()
    {
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("answers");
        QTest::newRow("store") << true << true;
        QTest::newRow("no store") << false << true;
        QTest::newRow("a store that keeps quiet") << true << false;
    }

    void rememberedPasswordLookup()
    {
        QFETCH(bool, available);
        QFETCH(bool, answers);
        FakePasswordStore store;
        store.available = available;
        store.answersReads = answers;
        store.kept.insert(u"jperez@10.0.0.5"_s, u"vieja"_s);
        ScriptedPrompts prompts;
        Msts msts;
        setUp(msts, 0, "exit");
        RdpSession session(&msts);
        QSignalSpy ended(&session, &RdpSession::ended);
        SessionOptions o = options();
        o.password.reset();
        o.settings.rememberPassword = true;

        // Cancelled.
        auto seen = std::make_shared<FakeHost::Seen>();
        QVERIFY(session.start(o, host(seen)));
        QVERIFY(prompts.calls.isEmpty()); // not yet: the store answers later
        QVERIFY(!session.start(o, host(std::make_shared<FakeHost::Seen>()))); // one at a time
        QTRY_COMPARE_WITH_TIMEOUT(prompts.callsOf(ScriptedPrompts::Kind::Password).size(), 1,
                                  vqts::PasswordLookupMs + 5000);
        QCOMPARE(prompts.calls.first().defaultText, available && answers ? u"vieja"_s : QString());
        QVERIFY(seen->ended);
        QVERIFY(!seen->opened);
        QCOMPARE(session.state(), State::Idle);
        QVERIFY(!QFile::exists(recordPath()));

        // Given.
        QFile::remove(vqts::ConnectionLog::path());
        prompts.passwordAnswers << u"otra"_s;
        QVERIFY(session.start(o));
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, vqts::PasswordLookupMs + 5000);
        QFile log(vqts::ConnectionLog::path());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(log.readAll().contains("No se pudo leer la contraseña guardada"), !available || !answers);
        QCOMPARE(store.kept.value(u"jperez@10.0.0.5"_s), u"vieja"_s);
    }

    // The owner goes: the session ends normally, through the close request,
    // before the session object is gone, and its window goes.
    void endsWithItsOwner()
    {
        ScriptedPrompts prompts;
        Msts msts;
        setUp(msts);
        QSignalSpy clientEnded(&msts, &Msts::ended);
        auto seen = std::make_shared<FakeHost::Seen>();
        {
            RdpSession session(&msts);
            QVERIFY(session.start(options(), host(seen)));
            QTRY_VERIFY(clientPid() > 0);
            session.screenShown();
        }
        QCOMPARE(clientEnded.size(), 1);
        QCOMPARE(clientEnded.first().first().toString(), QString());
        QCOMPARE(msts.lastEnd().kind, vqts::ClientEnd::Exited);
        QCOMPARE(msts.lastEnd().exitCode, 0);
        QVERIFY(!msts.isConnected());
        QVERIFY(seen->ended);
    }
};

QTEST_GUILESS_MAIN(TestRdpSession)
#include "test_rdp_session.moc"
