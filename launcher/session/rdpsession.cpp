#include "launcher/session/rdpsession.h"

#include "launcher/session/msts.h"
#include "launcher/session/passwordstore.h"
#include "support/prompts.h"

#include <QMetaMethod>
#include <QPointer>
#include <QTimer>

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace vqts {

namespace {

// The server was not reached, or its connection went.
bool connectionFailed(SessionOutcome outcome)
{
    return outcome == SessionOutcome::Lost || outcome == SessionOutcome::Unreachable
        || outcome == SessionOutcome::Silent || outcome == SessionOutcome::NameNotFound;
}

} // namespace

SessionHost::~SessionHost() = default;

RdpSession::RdpSession(Msts *client, QObject *parent)
    : QObject(parent), m_client(client), m_connectTimer(new QTimer(this)), m_loginTimer(new QTimer(this)),
      m_retryTimer(new QTimer(this))
{
    if (!m_client) {
        m_ownClient = std::make_unique<Msts>();
        m_client = m_ownClient.get();
    }
    m_connectTimer->setSingleShot(true);
    connect(m_connectTimer, &QTimer::timeout, this, &RdpSession::timedOut);
    m_loginTimer->setSingleShot(true);
    connect(m_loginTimer, &QTimer::timeout, this, &RdpSession::loginKept);
    m_retryTimer->setSingleShot(true);
    connect(m_retryTimer, &QTimer::timeout, this, &RdpSession::retry);
    connect(m_client, &Msts::ended, this, &RdpSession::clientEnded);
    connect(m_client, &Msts::output, this, [this](const QByteArray &chunk) {
        m_log.write(chunk);
        readClientLog(chunk);
    });
    // As the client is started: the certificate it is to take is known then.
    connect(m_client, &Msts::clientStarting, this, [this](const QStringList &arguments) {
        m_log.clientStarts(arguments);
    });
    // The time the person takes to type the password does not count.
    connect(m_client, &Msts::passwordAsked, m_connectTimer, &QTimer::stop);
    connect(m_client, &Msts::passwordAnswered, this, [this] {
        if ((m_state == SessionState::Connecting || m_state == SessionState::Reconnecting)
            && m_options.settings.connectTimeoutMs > 0)
            m_connectTimer->start(m_options.settings.connectTimeoutMs);
    });
    // The client may outlive this session (it need not be the session's own).
    m_client->setCloseRequest([session = QPointer<RdpSession>(this)] {
        return session && session->m_host && session->m_host->requestClientClose();
    });
}

RdpSession::~RdpSession()
{
    // The owner is going: nobody is to be told.
    blockSignals(true);
    if (isOpen())
        endNow();
    m_client->disconnect(this);
    m_client->setCloseRequest({});
    forgetPassword();
    if (m_host)
        m_host.release()->ended();
    if (m_pending && m_pending->host)
        m_pending->host.release()->ended();
}

bool RdpSession::start(SessionOptions options, std::unique_ptr<SessionHost> host)
{
    if (isOpen() || m_client->isConnected() || m_pending) {
        // Tells the person that a session is open.
        if (m_client->isConnected())
            m_client->Connect();
        else if (isOpen())
            showMessage(sessionOpenMessage(m_options.server));
        if (host)
            host.release()->ended();
        return false;
    }
    if (!options.password && options.settings.rememberPassword) {
        const QString server = options.server;
        const QString user = options.user;
        m_pending = PendingStart{std::move(options), std::move(host)};
        const quint64 lookup = ++m_lookups;
        passwordStore().read(server, user, this,
                             [this, lookup](const StoreReply &reply) { passwordLookedUp(lookup, reply); });
        // A store that keeps quiet (its unlock box left open) does not hold
        // the connection up for ever: the box comes empty.
        QTimer::singleShot(PasswordLookupMs, this, [this, lookup] {
            passwordLookedUp(lookup, {StoreReply::Failed, {}, u"sin respuesta a tiempo"_s});
        });
        return true;
    }
    return askAndStart(std::move(options), std::move(host), QString());
}

void RdpSession::passwordLookedUp(quint64 lookup, const StoreReply &reply)
{
    if (!m_pending || lookup != m_lookups)
        return;
    PendingStart pending = std::move(*m_pending);
    m_pending.reset();
    if (reply.status != StoreReply::Done && reply.status != StoreReply::NotFound)
        pending.options.settings.problems << u"No se pudo leer la contraseña guardada: %1"_s.arg(reply.error);
    askAndStart(std::move(pending.options), std::move(pending.host), reply.password);
}

bool RdpSession::askAndStart(SessionOptions options, std::unique_ptr<SessionHost> host, const QString &filled)
{
    // The password first: the client then logs in the same way to every kind
    // of server (some never ask for it).
    if (!options.password) {
        options.password = prompts().password(passwordPrompt(options.user, options.server), appTitle(), filled);
        if (!options.password) {
            if (host)
                host.release()->ended();
            return false;
        }
    }
    const bool again = offersReconnect();
    m_options = std::move(options);
    // Kept out of the options, in memory only, while the session may
    // connect again on its own.
    forgetPassword();
    m_password = std::exchange(m_options.password, std::nullopt);
    // Remembered once the server has taken it.
    if (m_options.settings.rememberPassword)
        m_toRemember = m_password;
    m_retries = 0;
    m_lossMessage.clear();
    m_awaitingAddress = false;
    m_outcome = SessionOutcome::Normal;
    m_message.clear();
    m_host = std::move(host);
    if (m_host)
        m_host->open(m_options);

    setState(again ? SessionState::Reconnecting : SessionState::Connecting);
    launch();
    // A client that reported its end at once has already moved the state on;
    // one that started nothing leaves the session as it was before.
    if (isOpen() && !m_client->isConnected()) {
        m_connectTimer->stop();
        forgetPassword();
        setState(SessionState::Idle);
        if (m_host)
            m_host.release()->ended();
    }
    return isOpen();
}

void RdpSession::launch()
{
    m_disconnecting = false;
    m_timedOut = false;
    m_loginKept = false;
    m_clientLog.reset();
    Msts &client = *m_client;
    client.Server = m_options.server;
    client.UserName = m_options.user;
    client.DesktopWidth = m_options.desktop.width();
    client.DesktopHeight = m_options.desktop.height();
    client.SecuredSettings.FullScreen = m_options.fullScreen ? 1 : 0;
    client.FullScreenTitle = m_options.title;
    client.ParentWindow = m_host ? m_host->areaWindow() : 0;
    client.Settings = m_options.settings;
    if (m_password)
        client.setPassword(*m_password);
    // Connecting again on its own: the certificate the person accepted for
    // this session, if the server still shows it, is not asked about again.
    if (m_retries > 0)
        client.acceptCertificateOnce(m_certificate);
    m_log.begin(m_options.server, m_options.user);
    for (const QString &problem : m_options.settings.problems)
        m_log.note(problem);
    if (m_options.settings.connectTimeoutMs > 0)
        m_connectTimer->start(m_options.settings.connectTimeoutMs);
    client.Connect();
}

void RdpSession::screenShown()
{
    if (m_state != SessionState::Connecting && m_state != SessionState::Reconnecting)
        return;
    m_connectTimer->stop();
    m_client->markEstablished();
    m_certificate = m_client->acceptedCertificate();
    // Up again: a later loss has its own attempts.
    m_retries = 0;
    setState(SessionState::Connected);
    rememberOnceLoggedIn();
}

void RdpSession::rememberOnceLoggedIn()
{
    if (!m_toRemember || m_state != SessionState::Connected)
        return;
    // A server with its own login screen inside the connection shows that
    // screen before it checks the password: its session has to start.
    const ClientLogFacts &facts = m_clientLog.facts();
    if (facts.login == ServerLogin::InSession && !facts.sessionStarted)
        return;
    const QString password = *std::exchange(m_toRemember, std::nullopt);
    passwordStore().write(m_options.server, m_options.user, password, this, [this](const StoreReply &reply) {
        m_log.note(reply.status == StoreReply::Done
                       ? u"contraseña guardada en el depósito de claves del escritorio"_s
                       : u"no se pudo guardar la contraseña en el depósito de claves: %1"_s.arg(reply.error));
    });
}

void RdpSession::disconnect()
{
    if (!isOpen())
        return;
    m_disconnecting = true;
    if (m_client->isConnected()) {
        m_client->Disconnect();
        return;
    }
    // Between two attempts to connect again nothing runs: no further one,
    // and the end is told from the event loop, as a client's is.
    m_retryTimer->stop();
    m_awaitingAddress = false;
    QMetaObject::invokeMethod(this, &RdpSession::endBetweenAttempts, Qt::QueuedConnection);
}

void RdpSession::endNow()
{
    if (!isOpen())
        return;
    m_disconnecting = true;
    if (m_client->isConnected()) {
        m_client->endNow();
        return;
    }
    m_retryTimer->stop();
    m_awaitingAddress = false;
    endBetweenAttempts();
}

void RdpSession::endBetweenAttempts()
{
    if (!isOpen() || m_client->isConnected())
        return;
    m_outcome = SessionOutcome::Normal;
    m_message.clear();
    finish();
}

void RdpSession::readClientLog(const QByteArray &chunk)
{
    if (!m_clientLog.read(chunk) || !isOpen())
        return;
    const ClientLogFacts &facts = m_clientLog.facts();
    // In the client's own window, its log tells when its screen is up.
    if (!m_host && facts.connected)
        screenShown();
    rememberOnceLoggedIn();
    // Connected to a server that checks the user inside the connection: its
    // session is to start with the password given.
    if (facts.login == ServerLogin::InSession && facts.connected && !facts.sessionStarted) {
        if (!m_loginTimer->isActive())
            m_loginTimer->start(LoginWaitMs);
    } else {
        m_loginTimer->stop();
    }
}

void RdpSession::loginKept()
{
    if (!isOpen() || m_clientLog.facts().sessionStarted)
        return;
    m_loginKept = true;
    m_client->Disconnect();
}

void RdpSession::timedOut()
{
    if (m_state != SessionState::Connecting && m_state != SessionState::Reconnecting)
        return;
    m_timedOut = true;
    m_client->Disconnect();
}

bool RdpSession::offersReconnect() const
{
    return m_state == SessionState::Ended
        && (m_outcome == SessionOutcome::Lost || m_outcome == SessionOutcome::ClientCrashed);
}

QString RdpSession::stateText() const
{
    switch (m_state) {
    case SessionState::Connecting:
        return u"Conectando con %1…"_s.arg(m_options.server);
    case SessionState::Reconnecting:
        return m_retries > 0 ? u"Conexión perdida con %1; reintentando…"_s.arg(m_options.server)
                             : u"Conectando de nuevo con %1…"_s.arg(m_options.server);
    case SessionState::Idle:
    case SessionState::Connected:
    case SessionState::Ended:
        break;
    }
    return QString();
}

QString RdpSession::reconnectQuestion() const
{
    const QString again = m_options.origin == SessionOrigin::Company
        ? u"¿Desea reconectar? Se buscará de nuevo la dirección de la PC remota y se le pedirá la "
          "contraseña."_s
        : u"¿Desea reconectar? Se le pedirá la contraseña."_s;
    return m_message + u"\r\n\r\n"_s + again;
}

void RdpSession::setState(SessionState state)
{
    if (m_state == state)
        return;
    m_state = state;
    if (m_host)
        m_host->showState(state, stateText());
    Q_EMIT stateChanged(state);
}

void RdpSession::clientEnded()
{
    m_connectTimer->stop();
    m_loginTimer->stop();
    ClientEnd end = m_client->lastEnd();
    end.log = m_clientLog.facts();
    if (m_timedOut)
        end = {ClientEnd::TimedOut, 0, false};
    else if (m_loginKept)
        end = {ClientEnd::LoginKept, 0, false};
    const bool onRequest = m_disconnecting && !m_loginKept && !m_timedOut;
    // Ended on the person's request, however the client went: nothing to tell.
    const SessionOutcome outcome = onRequest ? SessionOutcome::Normal : sessionOutcome(end);
    m_message = onRequest ? QString() : sessionEndMessage(end, m_options.server);
    const ClientEnd &client = m_client->lastEnd();
    QString how;
    if (m_timedOut)
        how = u"sin respuesta a tiempo"_s;
    else if (m_loginKept)
        how = u"sin sesión tras la pantalla de inicio del servidor"_s;
    else if (client.kind == ClientEnd::NotStarted)
        how = u"el programa no se pudo iniciar"_s;
    else if (client.kind == ClientEnd::Crashed)
        how = u"el programa se interrumpió"_s;
    else
        how = u"código %1"_s.arg(client.exitCode);
    m_log.end(m_message.isEmpty() ? how : how + u"; "_s + m_message);
    m_disconnecting = false;
    m_timedOut = false;
    m_loginKept = false;
    if (retryLater(outcome))
        return;
    m_outcome = outcome;
    // The attempts to connect again were in vain: the session stays lost.
    if (m_retries > 0 && connectionFailed(outcome)) {
        m_outcome = SessionOutcome::Lost;
        m_message = m_lossMessage;
    }
    finish();
}

bool RdpSession::retryLater(SessionOutcome outcome)
{
    // The session was up and its connection went; or, while connecting
    // again, the server is not reached yet.
    const bool lost = m_retries == 0 ? outcome == SessionOutcome::Lost : connectionFailed(outcome);
    if (!lost || m_retries >= m_options.reconnectAttempts)
        return false;
    if (m_retries == 0)
        m_lossMessage = m_message;
    m_retryTimer->start(m_options.reconnectPauseMs << m_retries);
    ++m_retries;
    m_log.note(u"Conexión perdida; intento %1 de %2 de conectar de nuevo"_s.arg(m_retries).arg(
        m_options.reconnectAttempts));
    setState(SessionState::Reconnecting);
    return true;
}

void RdpSession::retry()
{
    if (m_options.origin == SessionOrigin::Company
        && isSignalConnected(QMetaMethod::fromSignal(&RdpSession::addressWanted))) {
        m_awaitingAddress = true;
        Q_EMIT addressWanted();
        return;
    }
    launch();
}

void RdpSession::connectAgainAt(const QString &server)
{
    if (!std::exchange(m_awaitingAddress, false))
        return;
    if (!server.isEmpty() && server != m_options.server) {
        m_options.server = server;
        if (m_host)
            m_host->showState(m_state, stateText());
    }
    launch();
}

void RdpSession::finish()
{
    forgetPassword();
    // The password kept is not the server's (or the user is not): it goes.
    if (m_outcome == SessionOutcome::LogonRefused && m_options.settings.rememberPassword) {
        m_log.note(u"se olvida la contraseña guardada"_s);
        passwordStore().forget(m_options.server, m_options.user, this, [this](const StoreReply &reply) {
            if (reply.status != StoreReply::Done)
                m_log.note(u"no se pudo olvidar la contraseña guardada: %1"_s.arg(reply.error));
        });
    }
    if (!m_message.isEmpty())
        m_message += u"\r\n\r\nLos mensajes del programa de conexión están en %1"_s.arg(ConnectionLog::path());
    m_disconnecting = false;
    setState(SessionState::Ended);
    if (m_host)
        m_host.release()->ended();
    Q_EMIT ended(m_outcome, m_message);
}

void RdpSession::forgetPassword()
{
    for (std::optional<QString> *password : {&m_password, &m_toRemember}) {
        if (*password)
            (*password)->fill(u'\0');
        password->reset();
    }
}

} // namespace vqts
