#pragma once

#include "launcher/session/clientlog.h"
#include "launcher/session/connectionlog.h"
#include "launcher/session/sessionend.h"
#include "launcher/session/sessionsettings.h"

#include <QObject>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

class QTimer;

namespace vqts {

struct StoreReply;
class Msts;

// Where the server's address came from.
enum class SessionOrigin {
    Company, // resolved for the company chosen in the list: it may change
    Typed,   // typed by hand
};

// Everything a session is opened with, handed over as a whole when it starts.
struct SessionOptions
{
    QString server;
    QString user;
    QSize desktop;          // pixels
    bool fullScreen = true; // opens full screen
    QString title;          // the full-screen title (a line break shows as a blank)
    SessionOrigin origin = SessionOrigin::Typed;
    // The person's own options (the connection time-out among them).
    SessionSettings settings;
    // The password when it is known beforehand; otherwise it is asked
    // before the client starts.
    std::optional<QString> password;
    // A session lost on the way (the network gone or closed) is connected
    // again on its own this many times, after a pause that starts at
    // `reconnectPauseMs` and doubles each time; only then is the person
    // offered to reconnect.
    int reconnectAttempts = 3;
    int reconnectPauseMs = 2000;
};

// How long a server that checks the user inside the connection (xrdp) may
// keep its login screen up, once the connection is up, before its session
// starts: a server that keeps it longer did not accept the user or the
// password (xrdp then shows its login box with the reason).
inline constexpr int LoginWaitMs = 20000;

// How long the desktop's secret store may take to give a remembered
// password before the password box opens empty.
inline constexpr int PasswordLookupMs = 10000;

// A session's course as the person sees it.
enum class SessionState {
    Idle,
    Connecting,   // from the click until the remote screen is up
    Connected,    // the remote screen is up
    Reconnecting, // connecting again after a lost session, on its own or when asked
    Ended,        // see outcome() and message()
};

// The window a session is drawn in. The session owns it from start() on, and
// hands it back with ended() when the session is over (the window then goes).
class SessionHost
{
public:
    virtual ~SessionHost();
    // The native window the client is to draw into; 0: its own window.
    virtual qulonglong areaWindow() = 0;
    // Shows the window for `options`.
    virtual void open(const SessionOptions &options) = 0;
    // The state to show; `text` says it in Spanish ("Conectando con ...").
    virtual void showState(SessionState state, const QString &text) = 0;
    // Asks the client to close its session as its window's close button
    // does; false when it cannot be asked (no window yet).
    virtual bool requestClientClose() = 0;
    // The session is over: the window goes, now or as soon as it can.
    virtual void ended() = 0;
};

// One remote desktop session: the client process (Msts) and the window it is
// drawn in. It reports its state by signals, asks for the password through
// the prompts service, and shows nothing itself. The window tells it when the
// remote screen is up and when the person ends the session.
class RdpSession : public QObject
{
    Q_OBJECT
public:
    // `client` drives the client program (not owned); without one the
    // session has its own.
    explicit RdpSession(Msts *client = nullptr, QObject *parent = nullptr);
    // A session still open ends as a disconnection does, before returning.
    ~RdpSession() override;

    // Starts a session with `options`, drawn in `host` (owned from now on;
    // may be null: the client's own window). The password is asked first
    // unless the options hold it. False when a session is already open (the
    // person is told so), the password box was cancelled, or the client did
    // not start one.
    //
    // With the password to be remembered (settings.rememberPassword), the one
    // kept for the server and user is looked up first, and fills the
    // password box when it comes: start returns true at once, and a box
    // cancelled then starts nothing (the window goes, nothing is signalled).
    // The password is kept once the server has accepted it, and forgotten
    // when it refuses the logon.
    bool start(SessionOptions options, std::unique_ptr<SessionHost> host = nullptr);
    // The remote screen is up.
    void screenShown();
    // The person ends the session (or cancels the connection, or the
    // attempts to connect again on their own): a normal end, nothing to tell.
    void disconnect();
    // As disconnect, but before returning.
    void endNow();

    Msts &client() const { return *m_client; }
    SessionState state() const { return m_state; }
    bool isOpen() const { return m_state == SessionState::Connecting || m_state == SessionState::Connected
                                 || m_state == SessionState::Reconnecting; }
    const SessionOptions &options() const { return m_options; }
    SessionOrigin origin() const { return m_options.origin; }
    // After the end: what became of the session, and what to tell the person
    // (empty after a normal end; a failure names the connection log).
    SessionOutcome outcome() const { return m_outcome; }
    QString message() const { return m_message; }
    // A lost session, or a client that died, is offered to be connected again.
    bool offersReconnect() const;
    // The question that offers it.
    QString reconnectQuestion() const;
    // What the state says to the person ("Conectando con ..."); empty when
    // it has nothing to say.
    QString stateText() const;

    // The address to connect again at, for the session whose address came
    // from a company (see addressWanted); empty: the one it had.
    void connectAgainAt(const QString &server);

Q_SIGNALS:
    void stateChanged(vqts::SessionState state);
    // A session lost on the way, whose address came from a company, is about
    // to be connected again on its own: its address is wanted afresh, through
    // connectAgainAt. Without a receiver it connects again at the same one.
    void addressWanted();
    // The session ended (also when it never opened): `outcome`, and
    // `message` for the person (empty after a normal end).
    void ended(vqts::SessionOutcome outcome, const QString &message);

private:
    bool askAndStart(SessionOptions options, std::unique_ptr<SessionHost> host, const QString &filled);
    void passwordLookedUp(quint64 lookup, const StoreReply &reply);
    void rememberOnceLoggedIn();
    void setState(SessionState state);
    // Starts the client with the options and the password in hand.
    void launch();
    void clientEnded();
    // Connects again on its own, after a pause, when `outcome` is a lost
    // connection and attempts are left; false otherwise.
    bool retryLater(SessionOutcome outcome);
    void retry();
    // The person ended the session between two attempts.
    void endBetweenAttempts();
    // The session is over, with `m_outcome` and `m_message`.
    void finish();
    void forgetPassword();
    void timedOut();
    void readClientLog(const QByteArray &chunk);
    void loginKept();

    std::unique_ptr<Msts> m_ownClient;
    Msts *m_client;
    std::unique_ptr<SessionHost> m_host;
    QTimer *m_connectTimer;
    QTimer *m_loginTimer;
    QTimer *m_retryTimer;
    ClientLog m_clientLog;
    ConnectionLog m_log;
    SessionOptions m_options;
    // The password the session started with, kept (in memory only) while it
    // may connect again on its own.
    std::optional<QString> m_password;
    // A start waiting for the remembered password.
    struct PendingStart
    {
        SessionOptions options;
        std::unique_ptr<SessionHost> host;
    };
    std::optional<PendingStart> m_pending;
    quint64 m_lookups = 0; // the latest lookup's number
    // The password given, to be remembered once the server accepted it.
    std::optional<QString> m_toRemember;
    SessionState m_state = SessionState::Idle;
    // Connecting again on its own: the attempts made, the message of the
    // loss, and whether the address is awaited.
    int m_retries = 0;
    QString m_certificate; // the one the client took when the session was up
    QString m_lossMessage;
    bool m_awaitingAddress = false;
    bool m_disconnecting = false;
    bool m_timedOut = false;
    bool m_loginKept = false;
    SessionOutcome m_outcome = SessionOutcome::Normal;
    QString m_message;
};

} // namespace vqts
