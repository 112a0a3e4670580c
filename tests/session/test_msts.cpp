/*
 * Tests Msts, which builds an argument list for an external client program, starts it, passes it a
 * password and reports how it ended. The fake_xfreerdp program beside the test binary stands in
 * for the client. Each test sets environment variables telling it how to behave and where to write
 * a JSON record of its arguments, pid and standard input, then reads that record back. arguments()
 * is checked on its own without starting anything, while other tests call Connect, Disconnect or
 * endNow and watch the ended signal, whose first argument is the message shown to the person.
 * ScriptedPrompts stands in for the dialogs, answering password boxes and logging every call.
 */
#include "launcher/session/msts.h"
#include "launcher/session/sessionend.h"
#include "tests/common/processes.h"
#include "tests/common/scriptedprompts.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::Literals::StringLiterals;
using vqts::ClientEnd;
using vqts::Msts;
using vqts::testing::ScriptedPrompts;

namespace {

const QString Title = u"Terminal Services Connection \r\n10.0.0.5"_s;

QString fakeClient()
{
    // The fake client is looked up next to the test executable, so both must be built into the
    // same directory.
    return QCoreApplication::applicationDirPath() + u"/fake_xfreerdp"_s;
}

} // namespace

// Each slot is one test case; a slot with a matching _data slot runs once per row added there.
class TestMsts : public QObject
{
    Q_OBJECT

private:
    // Shared by every test; the single record file inside it is deleted by each setUpEnvironment
    // call, so a test never reads what an earlier row wrote.
    QTemporaryDir m_dir;
    QString recordPath() const { return m_dir.filePath(u"record.json"_s); }

    // Returns an empty object while the file does not exist yet or is not valid JSON, so
    // record().contains("pid") stays false until the client has written its record, which lets
    // QTRY_VERIFY poll on it.
    QJsonObject record() const
    {
        QFile file(recordPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // The settings go into this process's environment so the fake client started afterwards can
    // read them; the mode string picks its behaviour and exitCode is the code it ends with where
    // the mode uses one.
    void setUpEnvironment(const QString &mode, int exitCode)
    {
        QFile::remove(recordPath());
        qputenv("FAKE_CLIENT_RECORD", recordPath().toLocal8Bit());
        qputenv("FAKE_CLIENT_MODE", mode.toUtf8());
        qputenv("FAKE_CLIENT_EXIT", QByteArray::number(exitCode));
    }


    // A client for `mode` with the members the launcher sets.
    void setUp(Msts &msts, const QString &mode, int exitCode = 0)
    {
        setUpEnvironment(mode, exitCode);
        msts.ClientProgram = fakeClient();
        // No server to show a certificate.
        msts.CheckCertificate = false;
        // Full screen and no parent window, so the client draws its own window.
        setUpSession(msts, 1, 0);
    }

    // The session the tests open: jperez on 10.0.0.5, 1024 x 768.
    static void setUpSession(Msts &msts, int fullScreen, qulonglong parentWindow)
    {
        msts.Server = u"10.0.0.5"_s;
        msts.UserName = u"jperez"_s;
        msts.SecuredSettings.FullScreen = fullScreen;
        msts.DesktopHeight = 768;
        msts.DesktopWidth = 1024;
        msts.FullScreenTitle = Title;
        msts.ParentWindow = parentWindow;
    }

    // Connects and waits for the end of the session; its message.
    static QString runSession(Msts &msts)
    {
        // The spy is created before Connect so an ended emitted during Connect itself is caught.
        QSignalSpy ended(&msts, &Msts::ended);
        msts.Connect();
        // QSignalSpy::wait only returns true for a new emission, so if ended already fired inside
        // Connect (for example when the program cannot start) waiting would time out; the isEmpty
        // check avoids that. "<no end>" makes a failing QCOMPARE show why.
        if (ended.isEmpty() && !ended.wait(15000))
            return u"<no end>"_s;
        return ended.first().first().toString();
    }

private Q_SLOTS:
    // Without a usable temporary directory every record path is invalid, so the whole test case
    // stops here.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void arguments_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("fullScreen");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("expected");

        // Full screen with a size: /w and /h, then /f, /smart-sizing with the same WxH, then the
        // title.
        QTest::newRow("full screen keeps the chosen size")
            << u"10.0.0.5"_s << u"jperez"_s << 1 << 1280 << 1024 << Title
            << QStringList{u"/v:10.0.0.5"_s, u"/u:jperez"_s, u"/from-stdin"_s, u"/cert:tofu"_s,
                           u"/w:1280"_s, u"/h:1024"_s, u"/f"_s, u"/smart-sizing:1280x1024"_s,
                           u"/t:Terminal Services Connection 10.0.0.5"_s};
        QTest::newRow("not full screen: a window of that size")
            << u"10.0.0.5"_s << u"jperez"_s << 0 << 800 << 600 << Title
            << QStringList{u"/v:10.0.0.5"_s, u"/u:jperez"_s, u"/from-stdin"_s, u"/cert:tofu"_s,
                           u"/w:800"_s, u"/h:600"_s, u"/t:Terminal Services Connection 10.0.0.5"_s};
        // A width and height of 0 give neither /w, /h nor /smart-sizing, and an empty title gives
        // no /t argument.
        QTest::newRow("no size yet: the client chooses")
            << u"srv:13389"_s << u"ana"_s << 1 << 0 << 0 << QString()
            << QStringList{u"/v:srv:13389"_s, u"/u:ana"_s, u"/from-stdin"_s, u"/cert:tofu"_s,
                           u"/f"_s};
        // Server and user are passed through untouched, including blanks, while in the title the
        // space, CR LF and three blanks all become a single space.
        QTest::newRow("blanks reach the client unchanged")
            << u"   "_s << u" a b "_s << 0 << 800 << 600 << u"Terminal Services Connection \r\n   "_s
            << QStringList{u"/v:   "_s, u"/u: a b "_s, u"/from-stdin"_s, u"/cert:tofu"_s,
                           u"/w:800"_s, u"/h:600"_s, u"/t:Terminal Services Connection "_s};
        // Each lone LF or CR becomes one space: "a\nb\rc" gives "a b c".
        QTest::newRow("lone LF and CR in the title")
            << u"h"_s << u"u"_s << 0 << 0 << 0 << u"a\nb\rc"_s
            << QStringList{u"/v:h"_s, u"/u:u"_s, u"/from-stdin"_s, u"/cert:tofu"_s, u"/t:a b c"_s};
    }

    void arguments()
    {
        QFETCH(QString, server);
        QFETCH(QString, user);
        QFETCH(int, fullScreen);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, title);
        QFETCH(QStringList, expected);

        // No ClientProgram or environment is set, since arguments() only builds the list and
        // starts nothing.
        Msts msts;
        msts.Server = server;
        msts.UserName = user;
        msts.SecuredSettings.FullScreen = fullScreen;
        msts.DesktopWidth = width;
        msts.DesktopHeight = height;
        msts.FullScreenTitle = title;
        QCOMPARE(msts.arguments(), expected);
    }

    // Drawn into a window of the launcher's: that window is full screen or
    // not, the chosen desktop is scaled to it, and it carries the title.
    void argumentsInAHostWindow_data()
    {
        QTest::addColumn<int>("fullScreen");
        QTest::newRow("full screen") << 1;
        QTest::newRow("window") << 0;
    }

    void argumentsInAHostWindow()
    {
        QFETCH(int, fullScreen);
        Msts msts;
        setUpSession(msts, fullScreen, 0x2a00007);
        // With a parent window the list ends in /parent-window with the handle in decimal
        // (0x2a00007 is 44040199) and a bare /smart-sizing; neither /f nor /t appears, whatever
        // fullScreen is.
        QCOMPARE(msts.arguments(),
                 (QStringList{u"/v:10.0.0.5"_s, u"/u:jperez"_s, u"/from-stdin"_s, u"/cert:tofu"_s,
                              u"/w:1024"_s, u"/h:768"_s, u"/parent-window:44040199"_s, u"/smart-sizing"_s}));
    }

    // "Monitores=todos": the client's own window, full screen over every
    // monitor at their sizes; drawn into a window of ours, the session keeps
    // to that window.
    void everyMonitor_data()
    {
        QTest::addColumn<qulonglong>("parentWindow");
        QTest::addColumn<int>("fullScreen");
        QTest::addColumn<QStringList>("expected");
        const QStringList start{u"/v:10.0.0.5"_s, u"/u:jperez"_s, u"/from-stdin"_s, u"/cert:tofu"_s,
                                u"/w:1024"_s, u"/h:768"_s};
        // Only here, own window and full screen, does allMonitors add /multimon, after /f and the
        // title.
        QTest::newRow("own window, full screen")
            << qulonglong(0) << 1
            << start + QStringList{u"/f"_s, u"/t:Terminal Services Connection 10.0.0.5"_s, u"/multimon"_s};
        QTest::newRow("own window")
            << qulonglong(0) << 0 << start + QStringList{u"/t:Terminal Services Connection 10.0.0.5"_s};
        // A parent window wins over allMonitors: the list is the same as without it.
        QTest::newRow("a window of ours")
            << qulonglong(0x2a00007) << 1
            << start + QStringList{u"/parent-window:44040199"_s, u"/smart-sizing"_s};
    }

    void everyMonitor()
    {
        QFETCH(qulonglong, parentWindow);
        QFETCH(int, fullScreen);
        QFETCH(QStringList, expected);
        Msts msts;
        setUpSession(msts, fullScreen, parentWindow);
        msts.Settings.allMonitors = true;
        QCOMPARE(msts.arguments(), expected);
    }

    // What the program receives: each member is one argument, however it is
    // spelled, and nothing goes through a shell.
    void argumentsReachTheClient_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("user");
        QTest::newRow("blanks") << u"mi servidor"_s << u"Juan Pérez"_s;
        QTest::newRow("quotes") << u"srv\"1'"_s << u"O'Neil \"Pepe\""_s;
        // If any of these went through a shell, "touch pwned" would create a file in the current
        // directory, which the test checks for below.
        QTest::newRow("shell characters") << u"h; touch pwned"_s << u"$(id) & `id` | x > y"_s;
    }

    void argumentsReachTheClient()
    {
        QFETCH(QString, server);
        QFETCH(QString, user);
        ScriptedPrompts prompts;
        Msts msts;
        setUp(msts, u"exit"_s);
        msts.Server = server;
        msts.UserName = user;

        // Mode "exit" ends at once with code 0, so an empty message means a normal end.
        QCOMPARE(runSession(msts), QString());
        QStringList received;
        for (const QJsonValue &arg : record().value(u"args"_s).toArray())
            received << arg.toString();
        // The client must receive exactly the list arguments() builds, element for element.
        QCOMPARE(received, msts.arguments());
        QCOMPARE(received.at(0), u"/v:"_s + server);
        QCOMPARE(received.at(1), u"/u:"_s + user);
        QVERIFY(!QFile::exists(QDir::current().filePath(u"pwned"_s)));
        QVERIFY(prompts.calls.isEmpty()); // no prompt, no password box
    }

    void password_data()
    {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("messageShown");
        QTest::newRow("typed, session ends normally") << std::optional<QString>(u"s3cr3to ñ"_s) << 0 << false;
        QTest::newRow("typed, refused") << std::optional<QString>(u"mala clave"_s) << 147 << true;
        // An empty answer is still written as a line, so gotLine is true and line is empty, unlike
        // a cancelled box.
        QTest::newRow("empty password is still a line") << std::optional<QString>(QString()) << 0 << false;
        // A cancelled box writes nothing and closes the input, and with code 147 the expected
        // message is empty, so no error is shown for a password the person chose not to give.
        QTest::newRow("cancelled: input closed empty, nothing shown")
            << std::optional<QString>() << 147 << false;
    }

    void password()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(int, exitCode);
        QFETCH(bool, messageShown);
        ScriptedPrompts prompts;
        prompts.passwordAnswers = {answer};
        Msts msts;
        setUp(msts, u"password"_s, exitCode);

        const QString message = runSession(msts);

        QCOMPARE(prompts.calls.size(), 1);
        const ScriptedPrompts::Call box = prompts.calls.first();
        QCOMPARE(int(box.kind), int(ScriptedPrompts::Kind::Password));
        QVERIFY(box.text.contains(u"jperez"_s));
        QVERIFY(box.text.contains(u"10.0.0.5"_s));

        const QJsonObject seen = record();
        // The record tells whether a line arrived and what it was; inputClosed must be true in
        // every row, so the client's standard input is closed after the answer or the cancel.
        QCOMPARE(seen.value(u"gotLine"_s).toBool(), answer.has_value());
        QCOMPARE(seen.value(u"line"_s).toString(), answer.value_or(QString()));
        QVERIFY(seen.value(u"inputClosed"_s).toBool());

        QCOMPARE(message.isEmpty(), !messageShown);
        // The typed password must not show up in the arguments, the end message or what the client
        // wrote to its error output.
        if (answer && !answer->isEmpty()) {
            const QString secret = *answer;
            QVERIFY(!msts.arguments().join(u' ').contains(secret));
            QVERIFY(!message.contains(secret));
            QVERIFY(!QString::fromUtf8(msts.clientErrorOutput()).contains(secret));
        }
    }

    // The session ends while the password box is open: the answer goes
    // nowhere and nothing breaks.
    void sessionEndsWhileAskingPassword()
    {
        ScriptedPrompts prompts;
        prompts.passwordAnswers = {u"tarde"_s};
        Msts msts;
        setUp(msts, u"password"_s, 131);
        QSignalSpy ended(&msts, &Msts::ended);
        // Runs while the password box is open: the client is killed and ended must arrive before
        // the box returns its answer, which then has no session to go to.
        prompts.onCall = [&](const ScriptedPrompts::Call &) {
            ::kill(pid_t(record().value(u"pid"_s).toInteger()), SIGTERM);
            QVERIFY(ended.wait(5000));
        };
        msts.Connect();
        // After the box returns, exactly one ended is expected, so the late answer does not cause
        // a second end.
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);
        QVERIFY(!ended.first().first().toString().isEmpty());
        QVERIFY(!msts.isConnected());
    }

    // How the program ended, as the person is told.
    void processEnd_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("kind");
        QTest::newRow("normal end") << u"exit"_s << 0 << int(ClientEnd::Exited);
        QTest::newRow("refused") << u"exit"_s << 147 << int(ClientEnd::Exited);
        QTest::newRow("unknown flag") << u"exit"_s << 23 << int(ClientEnd::Exited);
        QTest::newRow("killed") << u"crash"_s << 0 << int(ClientEnd::Crashed);
        QTest::newRow("program missing") << u"missing"_s << 0 << int(ClientEnd::NotStarted);
    }

    void processEnd()
    {
        QFETCH(QString, mode);
        QFETCH(int, exitCode);
        QFETCH(int, kind);
        ScriptedPrompts prompts;
        Msts msts;
        setUp(msts, mode, exitCode);
        // Points the program at a path that does not exist in the temporary directory, giving a
        // NotStarted end.
        if (mode == u"missing")
            msts.ClientProgram = m_dir.filePath(u"no-such-client"_s);

        const QString message = runSession(msts);
        // The third ClientEnd field is false, and the fake client asks for no password here, so
        // the expected message depends only on kind, exit code and server.
        QCOMPARE(message, vqts::sessionEndMessage({ClientEnd::Kind(kind), exitCode, false}, u"10.0.0.5"_s));
        QVERIFY(!msts.isConnected());
        QVERIFY(prompts.calls.isEmpty()); // the window shows the message, not the client
    }

    void secondConnectWhileOpen()
    {
        ScriptedPrompts prompts;
        Msts msts;
        // Mode "wait" keeps the client running until it is killed.
        setUp(msts, u"wait"_s);
        QSignalSpy ended(&msts, &Msts::ended);
        msts.Connect();
        QTRY_VERIFY(record().contains(u"pid"_s));
        const qint64 firstPid = record().value(u"pid"_s).toInteger();

        msts.Server = u"otro"_s;
        msts.Connect();
        QCOMPARE(prompts.messages(),
                 QStringList{u"Ya hay una sesión abierta con el servidor 10.0.0.5. "
                             "Ciérrela antes de conectar de nuevo."_s});
        // No second client (it would have been started by now, or be on
        // its way in a posted event).
        QCoreApplication::processEvents();
        // The client process is a child of msts, so a second started client would show up as a
        // second QProcess child.
        QCOMPARE(msts.findChildren<QProcess *>().size(), 1);
        QCOMPARE(record().value(u"pid"_s).toInteger(), firstPid);
        QVERIFY(ended.isEmpty());
        QVERIFY(msts.isConnected());

        ::kill(pid_t(firstPid), SIGKILL);
        // After the first client ends, setUp resets the record and environment, and a new Connect
        // must work and end normally.
        QVERIFY(ended.wait(5000));
        setUp(msts, u"exit"_s);
        QCOMPARE(runSession(msts), QString()); // a new session after the end
    }

    void closingTheWindowEndsTheSession()
    {
        ScriptedPrompts prompts;
        qint64 pid = 0;
        {
            Msts msts;
            setUp(msts, u"wait"_s);
            msts.Connect();
            QTRY_VERIFY(record().contains(u"pid"_s));
            pid = record().value(u"pid"_s).toInteger();
            // Signal 0 only checks that the pid exists; it succeeds even for an unreaped child.
            QCOMPARE(::kill(pid_t(pid), 0), 0);
        }
        // -1 after msts is destroyed shows the destructor both ended the client and waited for it,
        // since an unreaped zombie would still answer 0.
        QCOMPARE(::kill(pid_t(pid), 0), -1); // gone, and reaped
    }

    // Ending the session as the person does: the client is asked to close
    // (as its window's close button does) and ends normally; a client that
    // cannot be asked, or does not listen, is terminated.
    void disconnect_data()
    {
        QTest::addColumn<bool>("canAsk");
        QTest::addColumn<bool>("ownEnd"); // endNow instead of Disconnect
        QTest::addColumn<int>("kind");
        QTest::newRow("close request") << true << false << int(ClientEnd::Exited);
        QTest::newRow("close request, waiting for the end") << true << true << int(ClientEnd::Exited);
        QTest::newRow("no window to ask") << false << false << int(ClientEnd::Crashed);
        QTest::newRow("no window to ask, waiting for the end") << false << true << int(ClientEnd::Crashed);
    }

    void disconnect()
    {
        QFETCH(bool, canAsk);
        QFETCH(bool, ownEnd);
        QFETCH(int, kind);
        ScriptedPrompts prompts;
        Msts msts;
        // The configured exit code is 131, yet a client that was asked to close is expected to end
        // with 0, so that row's end comes from the close request and not from the configured code.
        setUp(msts, u"session"_s, 131);
        int requests = 0;
        // The callback returns whether the client could be asked; SIGUSR1 stands for that request
        // to the fake client. When it returns false, Msts terminates the client, which the rows
        // expect as a Crashed end.
        msts.setCloseRequest([&] {
            ++requests;
            const pid_t pid = pid_t(record().value(u"pid"_s).toInteger());
            if (canAsk && pid > 0)
                ::kill(pid, SIGUSR1);
            return canAsk;
        });
        QSignalSpy ended(&msts, &Msts::ended);
        msts.Connect();
        QTRY_VERIFY(record().contains(u"pid"_s));
        if (ownEnd) {
            // endNow emits ended before it returns, so the count is checked without waiting.
            msts.endNow();
            QCOMPARE(ended.size(), 1);
        } else {
            msts.Disconnect();
            QVERIFY(ended.wait(10000));
        }
        // In every row the close request is tried exactly once, whether or not it succeeds.
        QCOMPARE(requests, 1);
        QCOMPARE(int(msts.lastEnd().kind), kind);
        if (canAsk)
            QCOMPARE(msts.lastEnd().exitCode, 0);
        // A client that closed on request ends with no message; a terminated one gets a message.
        QCOMPARE(ended.first().first().toString().isEmpty(), canAsk);
        QVERIFY(!msts.isConnected());
    }

    // The launcher killed by force takes its session with it.
    void killedLauncherEndsTheClient()
    {
        setUpEnvironment(u"wait"_s, 0);
        QProcess host;
        // The session host runs the fake client as its session; output on its standard output is
        // taken as the sign that it is running.
        host.start(QCoreApplication::applicationDirPath() + u"/vqts_sessionhost"_s, {fakeClient()});
        QVERIFY(host.waitForReadyRead(10000));
        QTRY_VERIFY(record().contains(u"pid"_s));
        const pid_t client = pid_t(record().value(u"pid"_s).toInteger());
        QVERIFY(vqts::testing::processRunning(client));

        QVERIFY(host.processId() > 0);
        // SIGKILL runs no handler in the host, so the client's end has to come without any cleanup
        // code in the host.
        QCOMPARE(::kill(pid_t(host.processId()), SIGKILL), 0);
        QVERIFY(host.waitForFinished(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!vqts::testing::processRunning(client), 10000);
    }

    // What became of the session, and what the person is told.
    void outcomes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("exitCode");
        // Letters combine: "pe" means a password was given and the session screen was up, "" means
        // neither.
        QTest::addColumn<QString>("course"); // c: password cancelled, p: given, e: screen was up
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("cause"); // a part of the message; empty: no message

        using O = vqts::SessionOutcome;
        const int exited = ClientEnd::Exited;
        const QString srv = u"srv"_s;
        const QString unreachable = u"No se pudo conectar con el servidor \"srv\": no respondió o rechazó la conexión"_s;
        const QString refused = u"El servidor \"srv\" no aceptó el usuario o la contraseña"_s;
        const QString lost = u"Se perdió la conexión con el servidor \"srv\""_s;
        const QString notFound = u"No se encontró el servidor \"srv\""_s;
        QTest::newRow("0 normal close") << exited << 0 << u"pe"_s << srv << int(O::Normal) << QString();
        QTest::newRow("2 logged off") << exited << 2 << u"pe"_s << srv << int(O::Normal) << QString();
        QTest::newRow("11 disconnected by the person") << exited << 11 << u"pe"_s << srv << int(O::Normal) << QString();
        QTest::newRow("12 signed out") << exited << 12 << u"pe"_s << srv << int(O::Normal) << QString();
        // The same code 147 gives four outcomes depending on course: "" Unreachable, "p"
        // LogonRefused, "c" Normal with no message, "pe" Lost.
        QTest::newRow("147 before any password") << exited << 147 << u""_s << srv << int(O::Unreachable) << unreachable;
        QTest::newRow("141 connect failed") << exited << 141 << u""_s << srv << int(O::Unreachable) << unreachable;
        QTest::newRow("131 never up") << exited << 131 << u""_s << srv << int(O::Unreachable) << unreachable;
        QTest::newRow("147 after the password") << exited << 147 << u"p"_s << srv << int(O::LogonRefused) << refused;
        QTest::newRow("147 after a cancelled password") << exited << 147 << u"c"_s << srv << int(O::Normal) << QString();
        QTest::newRow("131 during the session") << exited << 131 << u"pe"_s << srv << int(O::Lost) << lost;
        QTest::newRow("147 during the session") << exited << 147 << u"pe"_s << srv << int(O::Lost) << lost;
        QTest::newRow("139 DNS error") << exited << 139 << u""_s << srv << int(O::NameNotFound) << notFound;
        QTest::newRow("140 name not found") << exited << 140 << u""_s << srv << int(O::NameNotFound) << notFound;
        // For a refused certificate the message has to name the known-hosts file path.
        QTest::newRow("143 certificate refused") << exited << 143 << u""_s << srv << int(O::CertificateRefused) << vqts::knownHostsFile();
        QTest::newRow("132 authentication failed") << exited << 132 << u"p"_s << srv << int(O::LogonRefused) << refused;
        QTest::newRow("134 logon failed") << exited << 134 << u"p"_s << srv << int(O::LogonRefused) << refused;
        QTest::newRow("154 wrong password") << exited << 154 << u"p"_s << srv << int(O::LogonRefused) << refused;
        QTest::newRow("23 other") << exited << 23 << u""_s << srv << int(O::Other) << u"terminó con un error (código 23)"_s;
        QTest::newRow("1 other") << exited << 1 << u"pe"_s << srv << int(O::Other) << u"(código 1)"_s;
        QTest::newRow("crashed") << int(ClientEnd::Crashed) << 0 << u"pe"_s << srv << int(O::ClientCrashed) << u"se cerró de forma inesperada"_s;
        QTest::newRow("crashed, cancelled") << int(ClientEnd::Crashed) << 0 << u"c"_s << srv << int(O::ClientCrashed) << u"se cerró de forma inesperada"_s;
        // A client that never started is reported with a message containing the expected package
        // name.
        QTest::newRow("not started") << int(ClientEnd::NotStarted) << 0 << u""_s << srv << int(O::ClientMissing) << u"freerdp2-x11"_s;
        // A name of blanks is quoted, so that the person sees it.
        QTest::newRow("blank server name") << exited << 140 << u""_s << u"   "_s << int(O::NameNotFound) << u"servidor \"   \":"_s;
    }

    void outcomes()
    {
        QFETCH(int, kind);
        QFETCH(int, exitCode);
        QFETCH(QString, course);
        QFETCH(QString, server);
        QFETCH(int, outcome);
        QFETCH(QString, cause);
        // The third brace field is the cancelled flag; passwordGiven and established are set
        // afterwards from the other letters.
        ClientEnd end{ClientEnd::Kind(kind), exitCode, course.contains(u'c')};
        end.passwordGiven = course.contains(u'p');
        end.established = course.contains(u'e');
        QCOMPARE(int(vqts::sessionOutcome(end)), outcome);
        const QString message = vqts::sessionEndMessage(end, server);
        // An empty cause means sessionEndMessage must return an empty string; otherwise the
        // message only has to contain the cause, and is printed if it does not.
        if (cause.isEmpty())
            QCOMPARE(message, QString());
        else
            QVERIFY2(message.contains(cause), qPrintable(message));
    }

    // Unreachable and refused are told apart, and neither speaks of a
    // password that was never asked.
    void unreachableIsNotAPasswordMatter()
    {
        // Code 147 with no password given: the server, port included, appears in quotes, and the
        // Spanish word for password must not appear.
        const QString unreachable = vqts::sessionEndMessage({ClientEnd::Exited, 147, false}, u"10.0.0.5:3389"_s);
        QVERIFY(unreachable.contains(u"\"10.0.0.5:3389\""_s));
        QVERIFY(!unreachable.contains(u"contraseña"_s));
        ClientEnd afterPassword{ClientEnd::Exited, 147, false};
        afterPassword.passwordGiven = true;
        // The same code after a given password must produce a different message.
        QVERIFY(vqts::sessionEndMessage(afterPassword, u"10.0.0.5:3389"_s) != unreachable);
    }
};

// Runs the tests with a QCoreApplication and no GUI, whose event loop drives QSignalSpy::wait,
// QTRY_ and the client processes.
QTEST_GUILESS_MAIN(TestMsts)
#include "test_msts.moc"
