#pragma once

#include "launcher/session/sessionend.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;

namespace vqts {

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
    // Ends a session still open: it belongs to the window that hosts it.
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

    // Starts the session with the members as they stand and returns at once;
    // `ended` tells how it finished. While a session is open a further
    // Connect starts nothing and tells the person so.
    virtual void Connect();

    // The client's arguments for the members as they stand.
    QStringList arguments() const;
    // True from Connect until the session has ended.
    bool isConnected() const { return m_process != nullptr; }
    // The latest part of the client's error output (diagnostics; it never
    // holds the password).
    QByteArray clientErrorOutput() const { return m_errorOutput; }

Q_SIGNALS:
    // The session ended, or could not start. `message` is the Spanish text to
    // show the user, empty after a normal end.
    void ended(const QString &message);

private:
    bool collectErrorOutput();
    void readErrorOutput();
    void answerPassword();
    void finish(ClientEnd end);

    QProcess *m_process = nullptr;
    QString m_sessionServer;
    QString m_sessionUser;
    QByteArray m_errorOutput;
    bool m_passwordAsked = false;
    bool m_passwordCancelled = false;
};

} // namespace vqts
