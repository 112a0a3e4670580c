/*
 * Runs the xrdp lab script and the xfreerdp client as child processes for the tests. XrdpLab
 * starts the script with `run`, its port and one `--set` per setting, and reads the script's
 * output until the ready line names the log folder; drop, logoff, cut and exec each run the same
 * script again as a separate short process. RdpClient starts xfreerdp under stdbuf, writes the
 * password to its input and appends everything it prints to one log on each readyRead. waitForLine
 * and waitForExit move the process along until a line appears, the client ends or a deadline
 * passes.
 */
#include "tests/session/xrdplab.h"

#include "launcher/session/clientlog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace vqts::testing {

namespace {

QString labScript()
{
    return qEnvironmentVariable("VQTS_SOURCE_DIR") + u"/tools/xrdp-lab.sh"_s;
}

} // namespace

bool xrdpTestsEnabled()
{
    // Only the exact value "1" enables the tests; "true" or "yes" leave them skipped.
    return qEnvironmentVariable("VQTS_TEST_XRDP") == u"1"_s;
}

XrdpLab::XrdpLab(QStringList settings) : m_settings(std::move(settings)) {}

XrdpLab::~XrdpLab()
{
    stop();
}

QString XrdpLab::address() const
{
    return u"127.0.0.1:%1"_s.arg(m_port);
}

QString XrdpLab::user() const
{
    // The environment can name another test user; otherwise the default below is used, and
    // password() works the same way.
    return qEnvironmentVariable("VQTS_XRDP_USER", u"vqts-xrdp-test"_s);
}

QString XrdpLab::password() const
{
    return qEnvironmentVariable("VQTS_XRDP_PASSWORD", u"Clave-xrdp 1"_s);
}

QString XrdpLab::home() const
{
    QProcess getent;
    getent.start(u"getent"_s, {u"passwd"_s, user()});
    getent.waitForFinished(10000);
    // A passwd entry is name:password:uid:gid:gecos:home:shell, so section 5 is the home folder;
    // the result is empty for an unknown user or when getent does not answer within 10 s.
    return QString::fromLocal8Bit(getent.readAllStandardOutput()).section(u':', 5, 5);
}

bool XrdpLab::start()
{
    // Calling stop first lets start() restart a running lab without two helpers existing at once.
    stop();
    // The port is chosen once and kept across restarts, so address() stays the same for this
    // object.
    if (m_port == 0)
        m_port = freePort();
    QStringList arguments{labScript(), u"run"_s, u"--port"_s, QString::number(m_port)};
    for (const QString &setting : m_settings)
        arguments << u"--set"_s << setting;
    m_helper = std::make_unique<Helper>();
    QProcess &lab = m_helper->process();
    m_helper->start(u"bash"_s, arguments);

    // The capture is the log folder. The pattern is static so it is compiled only once.
    static const QRegularExpression ready(u"xrdp-lab: listening on \\S+ user=\\S+ logs=(\\S+)"_s);
    QString output;
    QRegularExpressionMatch match;
    const QDeadlineTimer deadline(60000);
    // The whole output gathered so far is matched each round, so a ready line that arrives in two
    // reads is still found. The loop also ends when the script exits or after 60 s.
    while (!(match = ready.match(output)).hasMatch() && lab.state() == QProcess::Running && !deadline.hasExpired()) {
        // remainingTime() is 0 once the deadline expires and -1 for a deadline that never expires;
        // qMax keeps the wait at 1 ms or more, so it never waits forever.
        lab.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        output += QString::fromLocal8Bit(lab.readAllStandardOutput());
    }
    if (match.hasMatch()) {
        m_logFolder = match.captured(1);
        return true;
    }
    // The script's output is kept in the message because it shows why the start failed.
    m_error = u"the xrdp lab did not start (its reasons are in the log above): "_s + output;
    // Stopping drops the helper and clears the log folder, so a failed start leaves nothing
    // running.
    stop();
    return false;
}

void XrdpLab::stop()
{
    // TERM: the script stops its servers and the test user's session.
    m_helper.reset();
    m_logFolder.clear();
}

bool XrdpLab::runCommand(const QString &command)
{
    QProcess process;
    // The script's messages go straight into the test's own output.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(u"bash"_s, {labScript(), command});
    // Success needs all three: the script finishes within 30 s, exits normally and returns 0. A
    // timeout or a crash gives false.
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

// Each of these three runs one script command and reports whether it succeeded.
bool XrdpLab::dropSession()
{
    return runCommand(u"drop"_s);
}

bool XrdpLab::logOff()
{
    return runCommand(u"logoff"_s);
}

bool XrdpLab::cutConnection()
{
    return runCommand(u"cut"_s);
}

QString XrdpLab::runInSession(const QStringList &command, const QByteArray &input)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The command may need this process's windows (the clipboard it owns):
    // the event loop runs while it waits.
    QSignalSpy finished(&process, &QProcess::finished);
    // `timeout 20` limits the command inside the session. The 30 s wait below therefore normally
    // sees the command end first.
    process.start(u"bash"_s, QStringList{labScript(), u"exec"_s, u"timeout"_s, u"20"_s} + command);
    process.write(input);
    // Closing the input gives the command end of file, which xclip -i needs before it takes the
    // text.
    process.closeWriteChannel();
    // A failure returns an empty string, which looks the same as a command that printed nothing.
    if (!finished.wait(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString XrdpLab::sessionClipboard()
{
    return runInSession({u"xclip"_s, u"-o"_s, u"-selection"_s, u"clipboard"_s});
}

void XrdpLab::setSessionClipboard(const QString &text)
{
    // The result is ignored here; clipboardFailure finds out by polling whether the text arrived.
    runInSession({u"xclip"_s, u"-i"_s, u"-selection"_s, u"clipboard"_s}, text.toUtf8());
}

QString XrdpLab::clipboardFailure()
{
    // The non-ASCII letters test the UTF-8 encoding in both directions.
    const QString toSession = u"Copiado en el puesto: año 2026, ¿sí?"_s;
    QGuiApplication::clipboard()->setText(toSession);
    // qWaitFor runs the event loop between polls, so this process can serve its clipboard to the
    // session while each xclip call waits.
    if (!QTest::qWaitFor([&] { return sessionClipboard() == toSession; }, 20000))
        return u"the session's clipboard holds \"%1\""_s.arg(sessionClipboard());
    const QString fromSession = u"Copiado en la sesión: Ñandú"_s;
    setSessionClipboard(fromSession);
    if (!QTest::qWaitFor([&] { return QGuiApplication::clipboard()->text() == fromSession; }, 20000))
        return u"our clipboard holds \"%1\""_s.arg(QGuiApplication::clipboard()->text());
    return QString();
}

RdpClient::RdpClient() : m_process(std::make_unique<QProcess>())
{
    // Merged channels keep error and log lines in one log, in the order they were printed.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // The log the launcher reads, with the same extra lines.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The client gets the same log filter the launcher sets, so the same lines appear in its log.
    environment.insert(u"WLOG_FILTER"_s, QString::fromLatin1(vqts::ClientLog::Filter));
    m_process->setProcessEnvironment(environment);
    // Using the process as the context object disconnects the lambda when the process is
    // destroyed.
    QObject::connect(m_process.get(), &QProcess::readyRead, m_process.get(), [this] { read(); });
}

RdpClient::~RdpClient()
{
    stop();
}

void RdpClient::start(const QString &address, const QString &user, const QString &password,
                      const QStringList &extraArguments)
{
    m_address = address;
    // The log is cleared, so a restarted client's log holds only the lines of the new run.
    m_log.clear();
    // wLog writes with stdio, fully buffered into a pipe: stdbuf makes it
    // line by line, so the lines come as they happen.
    m_process->start(u"stdbuf"_s, QStringList{u"-oL"_s, u"xfreerdp"_s, u"/v:"_s + address, u"/u:"_s + user,
                                              u"/from-stdin:force"_s, u"/cert:ignore"_s, u"/log-level:INFO"_s}
                                      + extraArguments);
    // The password is written only after the process has started. With /from-stdin:force the
    // client reads it from its input.
    m_process->waitForStarted(10000);
    // The newline ends the password line.
    m_process->write(password.toUtf8() + '\n');
}

void RdpClient::read()
{
    m_log += QString::fromLocal8Bit(m_process->readAll());
}

bool RdpClient::waitForLine(const QString &text, QDeadlineTimer deadline)
{
    // This stops when the text is in the log, when the client exits or when the deadline passes.
    while (!m_log.contains(text) && running() && !deadline.hasExpired())
        m_process->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    // A last read collects any bytes that were left after the process exited.
    read();
    return m_log.contains(text);
}

int RdpClient::waitForExit(QDeadlineTimer deadline)
{
    // With QDeadlineTimer(0), remainingTime() is 0 and qMax turns it into a 1 ms wait. The client
    // is then only checked, not waited for.
    if (running())
        m_process->waitForFinished(int(qMax<qint64>(1, deadline.remainingTime())));
    read();
    // The result is -1 while the client still runs; the test table calls this Running.
    return running() ? -1 : m_process->exitCode();
}

bool RdpClient::running() const
{
    return m_process->state() != QProcess::NotRunning;
}

void RdpClient::stop()
{
    if (!running())
        return;
    // The client first gets SIGTERM with 5 s to exit, and is killed only if it does not.
    m_process->terminate();
    if (!m_process->waitForFinished(5000)) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

QStringList RdpClient::linesWith(const QString &text) const
{
    QStringList found;
    for (const QString &line : m_log.split(u'\n'))
        if (line.contains(text))
            found << line.trimmed();
    return found;
}

QString RdpClient::windowTitle() const
{
    // findWindow looks the client's window up by this title.
    return u"FreeRDP: "_s + m_address;
}

} // namespace vqts::testing
