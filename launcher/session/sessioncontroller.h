#pragma once

#include "launcher/session/sessionend.h"

#include <QObject>
#include <QString>

namespace vqts {

class Msts;

// One terminal session's course, without windows: connecting, connected (the
// remote screen is up), ended with an outcome; and whether a lost session is
// worth connecting again. The window that hosts the session tells it when the
// remote screen is up and when the person disconnects.
class SessionController : public QObject
{
    Q_OBJECT
public:
    enum class State { Idle, Connecting, Connected, Ended };
    // Where the server's address came from.
    enum class Origin {
        Company, // resolved for the company chosen in the list: it may change
        Typed,   // typed by hand
    };

    // `msts` is the client (not owned), set up by the caller before start.
    explicit SessionController(Msts &msts, QObject *parent = nullptr);
    // A session still open ends as a disconnection does, before returning.
    ~SessionController() override;

    // Starts a session with the client as it is set up; false when one is
    // already open (the client then tells the person) or the client did not
    // start one.
    bool start(Origin origin);
    // The remote screen is up.
    void screenShown();
    // The person ends the session: a normal end, nothing to tell, even when
    // the client, with no window yet to ask, has to be terminated.
    void disconnect();

    State state() const { return m_state; }
    Origin origin() const { return m_origin; }
    // After the end: what became of the session, and what to tell the person
    // (empty after a normal end).
    SessionOutcome outcome() const { return m_outcome; }
    QString message() const { return m_message; }
    // A lost session is offered to be connected again.
    bool offersReconnect() const;
    // The question that offers it.
    QString reconnectQuestion() const;

Q_SIGNALS:
    void stateChanged(vqts::SessionController::State state);
    // The session ended (also when it never opened).
    void ended();

private:
    void setState(State state);
    void clientEnded(const QString &message);

    Msts &m_msts;
    State m_state = State::Idle;
    Origin m_origin = Origin::Typed;
    bool m_disconnecting = false;
    SessionOutcome m_outcome = SessionOutcome::Normal;
    QString m_message;
};

} // namespace vqts
