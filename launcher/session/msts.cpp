#include "launcher/session/msts.h"

#include "launcher/session/servercertificate.h"
#include "launcher/session/clientlog.h"
#include "support/childprocess.h"
#include "support/prompts.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace vqts {

QString oneLineTitle(const QString &title)
{
    static const QRegularExpression lineBreaks(u"[ \\t]*[\\r\\n]+[ \\t]*"_s);
    return QString(title).replace(lineBreaks, u" "_s);
}

QString passwordPrompt(const QString &user, const QString &server)
{
    return u"Ingrese la contraseña de %1 en el servidor %2:"_s.arg(user, server);
}

QString sessionOpenMessage(const QString &server)
{
    return u"Ya hay una sesión abierta con el servidor %1. Ciérrela antes de conectar de nuevo."_s.arg(server);
}

namespace {

// What the client writes on its error output when the server asks for the
// password; it then reads one line from its input.
constexpr QByteArrayView PasswordPrompt = "Password: ";
// How much of the client's error output is kept.
constexpr qsizetype KeptErrorOutput = 64 * 1024;
// How long a client asked to close may take before it is terminated.
constexpr int CloseGraceMs = 5000;
// How long the server may take to show its certificate.
constexpr int CertificateProbeMs = 10000;

} // namespace

Msts::Msts(QObject *parent) : QObject(parent) {}

Msts::~Msts()
{
    delete m_probe;
    m_probe = nullptr;
    if (!m_process)
        return;
    m_process->disconnect(this);
    endNow();
}

bool Msts::askToClose()
{
    return m_closeRequest && m_closeRequest();
}

void Msts::endBeforeStart()
{
    if (m_probe)
        m_probe->deleteLater();
    m_probe = nullptr;
    m_judging = false;
    if (m_password) {
        m_password->fill(u'\0');
        m_password.reset();
    }
    m_lastEnd = ClientEnd{};
    Q_EMIT ended(QString());
}

void Msts::Disconnect()
{
    if (m_probe || m_judging) {
        endBeforeStart();
        return;
    }
    QProcess *process = m_process;
    if (!process)
        return;
    if (!askToClose()) {
        process->terminate();
        return;
    }
    QTimer::singleShot(CloseGraceMs, process, [process] { process->terminate(); });
}

void Msts::endNow()
{
    if (m_probe || m_judging) {
        endBeforeStart();
        return;
    }
    QProcess *process = m_process;
    if (!process)
        return;
    if (!askToClose() || !process->waitForFinished(CloseGraceMs)) {
        process->terminate();
        if (!process->waitForFinished(3000))
            process->kill();
    }
    process->waitForFinished(1000);
    // The end is reported from here when the process's own notice was not
    // delivered (or the receiver is gone).
    if (m_process == process) {
        collectErrorOutput();
        finish({process->exitStatus() == QProcess::CrashExit ? ClientEnd::Crashed : ClientEnd::Exited,
                process->exitCode(), m_passwordCancelled});
    }
}

QStringList Msts::arguments() const
{
    // With the password in hand it is read at the start, whatever the
    // server; otherwise only when the server asks for it.
    QStringList args{u"/v:"_s + Server, u"/u:"_s + UserName,
                     m_password ? u"/from-stdin:force"_s : u"/from-stdin"_s,
                     // The certificate the person accepted, and no other; without
                     // one, trust a server's certificate the first time, and
                     // refuse one that changed afterwards.
                     m_acceptedFingerprint.isEmpty()
                         ? u"/cert:tofu"_s
                         : u"/cert:deny,fingerprint:sha256:"_s + m_acceptedFingerprint.toLower()};
    const bool sized = DesktopWidth > 0 && DesktopHeight > 0;
    if (sized)
        args << u"/w:%1"_s.arg(DesktopWidth) << u"/h:%1"_s.arg(DesktopHeight);
    if (ParentWindow != 0) {
        // Drawn into the host's window, which decides on full screen: the
        // chosen desktop scaled to that window's size, unless the desktop is
        // to follow that size (the client takes one or the other).
        args << u"/parent-window:%1"_s.arg(ParentWindow);
        if (!Settings.dynamicResolution)
            args << u"/smart-sizing"_s;
    } else if (SecuredSettings.FullScreen != 0) {
        args << u"/f"_s;
        // Full screen alone would ask the server for the monitor's size; smart
        // sizing keeps the chosen desktop size and scales it to the screen.
        // Over every monitor the desktop is theirs: their sizes, unscaled.
        if (sized && !Settings.dynamicResolution && !Settings.allMonitors)
            args << u"/smart-sizing:%1x%2"_s.arg(DesktopWidth).arg(DesktopHeight);
    }
    // In the host's window the title is the host's to show.
    if (!FullScreenTitle.isEmpty() && ParentWindow == 0)
        args << u"/t:"_s + oneLineTitle(FullScreenTitle);
    QStringList options = Settings.clientArguments();
    // Every monitor in the client's own full-screen window only: drawn into
    // a window of ours, the client would scale the span of them into it.
    if (ParentWindow != 0 || SecuredSettings.FullScreen == 0)
        options.removeAll(u"/multimon"_s);
    return args + options;
}

void Msts::Connect()
{
    if (m_process) {
        showMessage(sessionOpenMessage(m_sessionServer));
        return;
    }

    m_sessionServer = Server;
    m_sessionUser = UserName;
    m_errorOutput.clear();
    m_passwordAsked = false;
    m_passwordCancelled = false;
    m_passwordGiven = false;
    m_passwordHanded = false;
    m_established = false;
    m_acceptedFingerprint.clear();
    const QString acceptedBefore = std::exchange(m_acceptOnce, QString());

    // Through a gateway the server is not reached directly, and the gateway
    // shows a certificate of its own: the client judges both.
    if (CheckCertificate && Settings.gateway.isEmpty()) {
        m_probe = new CertificateProbe(Server, CertificateProbeMs, this);
        connect(m_probe, &CertificateProbe::finished, this, [this, acceptedBefore](const QString &fingerprint) {
            certificateFetched(fingerprint, acceptedBefore);
        });
        m_probe->start();
        return;
    }
    startClient();
}

void Msts::certificateFetched(const QString &fingerprint, const QString &acceptedBefore)
{
    m_probe->deleteLater();
    m_probe = nullptr;
    if (!fingerprint.isEmpty() && fingerprint != acceptedBefore) {
        m_judging = true;
        Q_EMIT passwordAsked();
        const bool accepted = acceptCertificate(m_sessionServer, fingerprint);
        // Ended while the box was open: already told.
        if (!m_judging)
            return;
        m_judging = false;
        Q_EMIT passwordAnswered();
        if (!accepted) {
            // The person chose not to connect: nothing more to tell.
            endBeforeStart();
            return;
        }
    }
    if (!fingerprint.isEmpty()) {
        m_acceptedFingerprint = fingerprint;
        Q_EMIT output(("vqts: certificado del servidor aceptado, SHA-256 " + fingerprint.toLatin1() + '\n'));
    }
    startClient();
}

void Msts::startClient()
{
    auto *process = new QProcess(this);
    m_process = process;
    // A session must not outlive the program that opened it.
    endWithParent(*process);
    // Its log comes line by line as it is written (stdio buffers it whole
    // into a pipe otherwise), with the lines that tell how far a session came.
    // A client that is missing is started directly, to fail as such.
    const QString lineBuffered = QStandardPaths::findExecutable(u"stdbuf"_s);
    const QString client = ClientProgram.contains(u'/') ? ClientProgram : QStandardPaths::findExecutable(ClientProgram);
    const QStringList args = arguments();
    if (lineBuffered.isEmpty() || !QFileInfo(client).isExecutable()) {
        process->setProgram(ClientProgram);
        process->setArguments(args);
    } else {
        process->setProgram(lineBuffered);
        process->setArguments(QStringList{u"-oL"_s, client} + args);
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"WLOG_FILTER"_s, QString::fromLatin1(ClientLog::Filter));
    process->setProcessEnvironment(environment);
    // The client logs to its standard output, and tells errors and asks for
    // the password on its error output: both go to `output`.
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process] {
        if (m_process == process)
            Q_EMIT output(process->readAllStandardOutput());
    });
    connect(process, &QProcess::readyReadStandardError, this, &Msts::readErrorOutput);
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && m_process == process)
            finish({ClientEnd::NotStarted, 0, false});
    });
    connect(process, &QProcess::finished, this,
            [this, process](int exitCode, QProcess::ExitStatus status) {
                if (m_process != process)
                    return;
                Q_EMIT output(process->readAllStandardOutput());
                collectErrorOutput();
                finish({status == QProcess::CrashExit ? ClientEnd::Crashed : ClientEnd::Exited,
                        exitCode, m_passwordCancelled});
            });
    Q_EMIT clientStarting(args);
    process->start();
    if (m_password) {
        // The client reads one line at once; its input is then closed.
        m_passwordAsked = true;
        QByteArray line = m_password->toUtf8();
        line += '\n';
        process->write(line);
        line.fill('\0');
        process->closeWriteChannel();
        // Whether a server got it is not known from here (see
        // ClientEnd::passwordHanded).
        m_passwordHanded = true;
        m_password->fill(u'\0');
        m_password.reset();
    }
}

bool Msts::collectErrorOutput()
{
    const qsizetype scanFrom = qMax<qsizetype>(0, m_errorOutput.size() - (PasswordPrompt.size() - 1));
    const QByteArray chunk = m_process->readAllStandardError();
    if (!chunk.isEmpty())
        Q_EMIT output(chunk);
    m_errorOutput += chunk;
    const bool prompted = m_errorOutput.indexOf(PasswordPrompt, scanFrom) >= 0;
    if (m_errorOutput.size() > KeptErrorOutput)
        m_errorOutput.remove(0, m_errorOutput.size() - KeptErrorOutput);
    return prompted;
}

void Msts::readErrorOutput()
{
    if (m_process && collectErrorOutput() && !m_passwordAsked)
        answerPassword();
}

void Msts::answerPassword()
{
    // Asked once per session: a further prompt finds the input closed.
    m_passwordAsked = true;
    QPointer<QProcess> process = m_process;
    Q_EMIT passwordAsked();
    const std::optional<QString> password =
        prompts().password(passwordPrompt(m_sessionUser, m_sessionServer), appTitle(), QString());
    // The session may have ended while the box was open.
    if (!process || process != m_process)
        return;
    Q_EMIT passwordAnswered();
    if (password) {
        QByteArray line = password->toUtf8();
        line += '\n';
        process->write(line);
        line.fill('\0');
        m_passwordGiven = true;
    } else {
        m_passwordCancelled = true;
    }
    // The client reads exactly one line: close its input so that it never
    // waits for more.
    process->closeWriteChannel();
}

void Msts::finish(ClientEnd end)
{
    QProcess *process = m_process;
    m_process = nullptr;
    process->disconnect(this);
    process->deleteLater();
    end.passwordGiven = m_passwordGiven;
    end.passwordHanded = m_passwordHanded;
    end.established = m_established;
    m_lastEnd = end;
    Q_EMIT ended(sessionEndMessage(end, m_sessionServer));
}

} // namespace vqts
