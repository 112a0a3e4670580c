#pragma once

#include "launcher/session/sessionend.h"
#include "launcher/session/sessionsettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QProcess;

namespace vqts {

class CertificateProbe;

// A window title on one line: each line break, with the blanks around it,
// becomes one blank.
QString oneLineTitle(const QString &title);

// The password box's text for `user` on `server`.
QString passwordPrompt(const QString &user, const QString &server);

// What the person is told when connecting while the session with `server`
// is open.
QString sessionOpenMessage(const QString &server);

// The terminal services client hosted (invisibly) by the launcher window: the
// members the window sets before it calls Connect. On Linux the session runs
// in FreeRDP's xfreerdp, started as a process (never through a shell).
//
// The password never travels on the command line: the client asks for it on
// its error output ("Password: ") and reads one line from its input; the
// person types it into a password box, and the client's input is closed right
// after (empty when the box was cancelled).
class Msts : public QObject
{
    Q_OBJECT
public:
    struct SecuredSettingsT
    {
        int FullScreen = 0;
    };

    explicit Msts(QObject *parent = nullptr);
    // Ends a session still open (see endNow): it belongs to the window that
    // hosts it.
    ~Msts() override;

    QString Server;
    QString UserName;
    // Non-zero when the secured settings (full screen) may be changed; always
    // so with xfreerdp.
    int SecuredSettingsEnabled = 1;
    SecuredSettingsT SecuredSettings;
    int DesktopHeight = 0;
    int DesktopWidth = 0;
    QString FullScreenTitle;
    bool Visible = true;

    // The client program, looked up on PATH unless it holds a folder.
    QString ClientProgram = QStringLiteral("xfreerdp");
    // The native window the remote screen is drawn into, scaled to its size;
    // 0: the client opens a window of its own (full screen when asked).
    qulonglong ParentWindow = 0;
    // The person's session options (printers, folder, sound ...).
    SessionSettings Settings;
    // The server's certificate is fetched before the client starts, and the
    // person judges it (acceptCertificate); the client then takes that
    // certificate alone. A server that shows none (or none in time) is left
    // to the client, which trusts a first certificate and refuses a changed
    // one. Off, and through a gateway: always left to the client.
    bool CheckCertificate = true;

    // Starts the session with the members as they stand and returns at once;
    // `ended` tells how it finished. While a session is open a further
    // Connect starts nothing and tells the person so.
    virtual void Connect();

    // The password for the next Connect, given on the client's input as it
    // starts; without one, the client asks when the server wants it, and the
    // person is asked then.
    void setPassword(const QString &password) { m_password = password; }
    // The next Connect takes a server certificate of this fingerprint
    // without asking (one the person accepted for the same session).
    void acceptCertificateOnce(const QString &fingerprint) { m_acceptOnce = fingerprint; }
    // The certificate the client was told to take; empty: it judged alone.
    QString acceptedCertificate() const { return m_acceptedFingerprint; }

    // The client's arguments for the members as they stand.
    QStringList arguments() const;
    // True from Connect until the session has ended.
    bool isConnected() const { return m_process != nullptr || m_probe != nullptr || m_judging; }
    // The latest part of the client's error output (diagnostics; it never
    // holds the password).
    QByteArray clientErrorOutput() const { return m_errorOutput; }
    // How the last session ended.
    ClientEnd lastEnd() const { return m_lastEnd; }

    // How to ask the client to end its session as its window's close button
    // does (a normal end); false when it cannot be asked (no window yet).
    // Without it, or when it fails, the client is terminated.
    void setCloseRequest(std::function<bool()> request) { m_closeRequest = std::move(request); }
    // The remote screen is up: a connection failure from now on is a lost
    // session.
    void markEstablished() { m_established = true; }
    // Ends the session and returns at once: a close request, then, should
    // the client not be gone within a few seconds, termination.
    void Disconnect();
    // Ends the session before returning (for the window's own end): a close
    // request and a few seconds' wait, then termination.
    void endNow();

Q_SIGNALS:
    // The session ended, or could not start. `message` is the Spanish text to
    // show the user, empty after a normal end.
    void ended(const QString &message);
    // What the client wrote (its output and error output, as they come; the
    // password is never among it), and which certificate it is to take.
    void output(const QByteArray &chunk);
    // The client program is about to start with `arguments` (never a
    // password among them).
    void clientStarting(const QStringList &arguments);
    // A box (the password's, the certificate's) is about to open / was
    // closed.
    void passwordAsked();
    void passwordAnswered();

private:
    void certificateFetched(const QString &fingerprint, const QString &acceptedBefore);
    void startClient();
    // The session ends before the client started.
    void endBeforeStart();
    bool collectErrorOutput();
    void readErrorOutput();
    void answerPassword();
    void finish(ClientEnd end);
    bool askToClose();

    QProcess *m_process = nullptr;
    CertificateProbe *m_probe = nullptr;
    bool m_judging = false; // the certificate's box is open
    // The certificate the client is to take; empty: the client judges.
    QString m_acceptedFingerprint;
    QString m_acceptOnce; // see acceptCertificateOnce
    std::optional<QString> m_password;
    QString m_sessionServer;
    QString m_sessionUser;
    QByteArray m_errorOutput;
    bool m_passwordAsked = false;
    bool m_passwordCancelled = false;
    bool m_passwordGiven = false;
    bool m_passwordHanded = false; // at the start (setPassword)
    bool m_established = false;
    ClientEnd m_lastEnd;
    std::function<bool()> m_closeRequest;
};

} // namespace vqts
