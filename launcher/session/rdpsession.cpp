#include "launcher/session/rdpsession.h"

#include "launcher/session/msts.h"
#include "launcher/session/passwordstore.h"
#include "support/prompts.h"

#include <QPointer>
#include <QTimer>

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace vqts {

SessionHost::~SessionHost() = default;

RdpSession::RdpSession(Msts *client, QObject *parent)
    : QObject(parent), m_client(client), m_connectTimer(new QTimer(this)), m_loginTimer(new QTimer(this))
{
    if (!m_client) {
        m_ownClient = std::make_unique<Msts>();
        m_client = m_ownClient.get();
    }
    m_connectTimer->setSingleShot(true);
    connect(m_connectTimer, &QTimer::timeout, this, &RdpSession::timedOut);
    m_loginTimer->setSingleShot(true);
    connect(m_loginTimer, &QTimer::timeout, this, &RdpSession::loginKept);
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
    if (m_host)
        m_host.release()->ended();
    if (m_pending && m_pending->host)
        m_pending->host.release()->ended();
}

bool RdpSession::start(SessionOptions options, std::unique_ptr<SessionHost> host)
{
    if (m_client->isConnected() || m_pending) {
        if (m_client->isConnected())
            m_client->Connect(); // tells the person that a session is open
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
    m_disconnecting = false;
    m_timedOut = false;
    m_loginKept = false;
    m_clientLog.reset();
    m_outcome = SessionOutcome::Normal;
    m_message.clear();
    m_host = std::move(host);

    Msts &client = *m_client;
    client.Server = m_options.server;
    client.UserName = m_options.user;
    client.DesktopWidth = m_options.desktop.width();
    client.DesktopHeight = m_options.desktop.height();
    client.SecuredSettings.FullScreen = m_options.fullScreen ? 1 : 0;
    client.FullScreenTitle = m_options.title;
    client.ParentWindow = 0;
    client.Settings = m_options.settings;
    client.setPassword(*m_options.password);
    m_toRemember.reset();
    if (m_options.settings.rememberPassword)
        m_toRemember = *m_options.password;
    // Not kept beyond the start (but to be remembered).
    m_options.password->fill(u'\0');
    m_options.password.reset();
    if (m_host) {
        client.ParentWindow = m_host->areaWindow();
        m_host->open(m_options);
    }

    setState(again ? SessionState::Reconnecting : SessionState::Connecting);
    m_log.begin(m_options.server, m_options.user);
    for (const QString &problem : m_options.settings.problems)
        m_log.note(problem);
    if (m_options.settings.connectTimeoutMs > 0)
        m_connectTimer->start(m_options.settings.connectTimeoutMs);
    client.Connect();
    // A client that reported its end at once has already moved the state on;
    // one that started nothing leaves the session as it was before.
    if (isOpen() && !client.isConnected()) {
        m_connectTimer->stop();
        setState(SessionState::Idle);
        if (m_host)
            m_host.release()->ended();
    }
    return isOpen();
}

void RdpSession::screenShown()
{
    if (m_state != SessionState::Connecting && m_state != SessionState::Reconnecting)
        return;
    m_connectTimer->stop();
    m_client->markEstablished();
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
    m_client->Disconnect();
}

void RdpSession::endNow()
{
    if (!isOpen())
        return;
    m_disconnecting = true;
    m_client->endNow();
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
    if (m_host) {
        QString text;
        if (state == SessionState::Connecting)
            text = u"Conectando con %1…"_s.arg(m_options.server);
        else if (state == SessionState::Reconnecting)
            text = u"Conectando de nuevo con %1…"_s.arg(m_options.server);
        m_host->showState(state, text);
    }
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
    if (m_disconnecting && !m_loginKept && !m_timedOut) {
        // Ended on the person's request, however the client went: nothing to tell.
        m_outcome = SessionOutcome::Normal;
        m_message.clear();
    } else {
        m_outcome = sessionOutcome(end);
        m_message = sessionEndMessage(end, m_options.server);
    }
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
    m_toRemember.reset();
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
    m_timedOut = false;
    m_loginKept = false;
    setState(SessionState::Ended);
    if (m_host)
        m_host.release()->ended();
    Q_EMIT ended(m_outcome, m_message);
}

} // namespace vqts
