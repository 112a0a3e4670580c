#include "launcher/session/msts.h"

#include "support/prompts.h"

#include <QPointer>
#include <QProcess>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace vqts {

namespace {

// What the client writes on its error output when the server asks for the
// password; it then reads one line from its input.
constexpr QByteArrayView PasswordPrompt = "Password: ";
// How much of the client's error output is kept.
constexpr qsizetype KeptErrorOutput = 64 * 1024;

// The client's window shows its title on one line: each line break, with the
// blanks around it, becomes one blank.
QString oneLine(const QString &title)
{
    static const QRegularExpression lineBreaks(u"[ \\t]*[\\r\\n]+[ \\t]*"_s);
    return QString(title).replace(lineBreaks, u" "_s);
}

} // namespace

Msts::Msts(QObject *parent) : QObject(parent) {}

Msts::~Msts()
{
    if (!m_process)
        return;
    m_process->disconnect(this);
    m_process->terminate();
    if (!m_process->waitForFinished(3000))
        m_process->kill();
    m_process->waitForFinished(1000);
}

QStringList Msts::arguments() const
{
    QStringList args{u"/v:"_s + Server, u"/u:"_s + UserName, u"/from-stdin"_s,
                     // Trust a server's certificate the first time, and refuse
                     // one that changed afterwards.
                     u"/cert:tofu"_s};
    const bool sized = DesktopWidth > 0 && DesktopHeight > 0;
    if (sized)
        args << u"/w:%1"_s.arg(DesktopWidth) << u"/h:%1"_s.arg(DesktopHeight);
    if (SecuredSettings.FullScreen != 0) {
        args << u"/f"_s;
        // Full screen alone would ask the server for the monitor's size; smart
        // sizing keeps the chosen desktop size and scales it to the screen.
        if (sized)
            args << u"/smart-sizing:%1x%2"_s.arg(DesktopWidth).arg(DesktopHeight);
    }
    if (!FullScreenTitle.isEmpty())
        args << u"/t:"_s + oneLine(FullScreenTitle);
    return args;
}

void Msts::Connect()
{
    if (m_process) {
        showMessage(u"Ya hay una sesión abierta con el servidor %1. "
                    "Ciérrela antes de conectar de nuevo."_s.arg(m_sessionServer));
        return;
    }

    m_sessionServer = Server;
    m_sessionUser = UserName;
    m_errorOutput.clear();
    m_passwordAsked = false;
    m_passwordCancelled = false;

    auto *process = new QProcess(this);
    m_process = process;
    process->setProgram(ClientProgram);
    process->setArguments(arguments());
    // The client logs to its standard output; nobody reads it.
    process->setStandardOutputFile(QProcess::nullDevice());
    connect(process, &QProcess::readyReadStandardError, this, &Msts::readErrorOutput);
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && m_process == process)
            finish({ClientEnd::NotStarted, 0, false});
    });
    connect(process, &QProcess::finished, this,
            [this, process](int exitCode, QProcess::ExitStatus status) {
                if (m_process != process)
                    return;
                collectErrorOutput();
                finish({status == QProcess::CrashExit ? ClientEnd::Crashed : ClientEnd::Exited,
                        exitCode, m_passwordCancelled});
            });
    process->start();
}

bool Msts::collectErrorOutput()
{
    const qsizetype scanFrom = qMax<qsizetype>(0, m_errorOutput.size() - (PasswordPrompt.size() - 1));
    m_errorOutput += m_process->readAllStandardError();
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
    const std::optional<QString> password =
        prompts().password(u"Ingrese la contraseña de %1 en el servidor %2:"_s.arg(m_sessionUser, m_sessionServer),
                           appTitle());
    // The session may have ended while the box was open.
    if (!process || process != m_process)
        return;
    if (password) {
        QByteArray line = password->toUtf8();
        line += '\n';
        process->write(line);
        line.fill('\0');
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
    Q_EMIT ended(sessionEndMessage(end, m_sessionServer));
}

} // namespace vqts
