// "&CONECTAR": the checks, the desktop size, the session client's set-up, the
// session's window and what the person is told when it ends.
#include "launcher/frmmain.h"

#include "launcher/session/msts.h"
#include "launcher/session/rdpsession.h"
#include "launcher/sessionwindow.h"
#include "support/prompts.h"
#include "support/text.h"
#include "support/twips.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QScreen>

using namespace Qt::Literals::StringLiterals;

namespace vqts {

qint64 screenPixels(double twips, double twipsPerPixel)
{
    return text::roundHalfEven(twips) / text::roundHalfEven(twipsPerPixel);
}

void frmMain::cmdGo_Click()
{
    f.ServerText = c.txtServer->text();
    f.UserText = c.txtUserName->text();
    f.ResText = c.cboRes->currentText();

    if (f.ServerText.isEmpty()) {
        showMessage(u"Por favor, ingrese la direccion del Servidor"_s);
        c.txtServer->setFocus();
    } else if (f.UserText.isEmpty()) {
        showMessage(u"Por favor ingrese el nombre de usuario"_s);
        c.txtUserName->setFocus();
    } else if (!f.ResText.isEmpty()) {
        // An entry that is not in the list gets its message and no session.
        if (Res())
            Connect();
    } else {
        showMessage(u"Por favor, seleccione una resolución"_s);
        c.cboRes->setFocus();
    }
}

bool frmMain::Res()
{
    if (f.ResText == FullScreenEntry) {
        const QScreen *s = screen();
        const double ratio = s->devicePixelRatio();
        const QSize pixels = s->geometry().size();
        f.WidthText = QString::number(
            screenPixels(pixels.width() * ratio * twips::PerPixel, twips::PerPixel));
        f.HeightText = QString::number(
            screenPixels(pixels.height() * ratio * twips::PerPixel, twips::PerPixel));
        return true;
    }
    for (const FixedResolution &r : FixedResolutions) {
        if (f.ResText == r.entry) {
            f.WidthText = r.width.toString();
            f.HeightText = r.height.toString();
            return true;
        }
    }
    showMessage(u"Por Favor, seleccione una resolucion de pantalla"_s);
    return false;
}

void frmMain::Connect()
{
    Msts &session = *m_msts;
    SessionOptions options;
    options.server = f.ServerText;
    options.user = f.UserText;
    options.fullScreen = session.SecuredSettingsEnabled != 0;
    if (!options.fullScreen) {
        showMessage(u"Su actual nivel de seguridad no le permite configurar la resolucion, "
                    u"automaticamente se ejecutara en modo fullscreen.\r\n"
                    u"Debe usar ctrl-alt-pause to para pasar a modo fullscreen"_s);
    }
    options.desktop = QSize(f.WidthText.toInt(), f.HeightText.toInt());
    options.title = u"Terminal Services Connection \r\n"_s + f.ServerText;
    options.origin = m_serverFromCompany ? SessionOrigin::Company : SessionOrigin::Typed;
    // Read afresh: a change holds from the next connection on.
    options.settings = SessionSettings::read();
    if (m_session->isOpen()) {
        m_session->start(options); // tells the person that a session is open
        return;
    }
    m_sessionCompany = f.Reg;
    // The remote desktop follows the window's size, which it can shrink to
    // and grow back from, but not grow beyond the size it started with (the
    // client drops the connection to xrdp then): it starts as big as the
    // monitor, as the window in full screen.
    if (options.settings.dynamicResolution) {
        const QScreen *s = screen();
        options.desktop = (QSizeF(s->geometry().size()) * s->devicePixelRatio()).toSize();
    }
    // Every monitor: the client's own full-screen window spans them all (in
    // a window of ours, one monitor's, it would shrink them into it).
    if (options.settings.allMonitors && options.fullScreen) {
        m_session->start(std::move(options));
        return;
    }

    // The remote screen is drawn in a window of ours, which the session owns.
    auto window = std::make_unique<SessionWindow>();
    // On the launcher's monitor, whose size "Full-Screen " is.
    window->setMonitor(screen());
    connect(window.get(), &SessionWindow::screenShown, m_session.get(), &RdpSession::screenShown);
    connect(window.get(), &SessionWindow::disconnectRequested, m_session.get(), &RdpSession::disconnect);
    m_session->start(std::move(options), std::move(window));
}

void frmMain::setUpSession()
{
    connect(m_session.get(), &RdpSession::ended, this, &frmMain::sessionEnded);
    // Connecting again on its own is told on the status line too.
    connect(m_session.get(), &RdpSession::stateChanged, this, [this](SessionState state) {
        if (state == SessionState::Reconnecting)
            showSessionStatus();
        else if (!m_sessionStatus.isEmpty() && std::exchange(m_sessionStatus, QString()) == c.lblEstado->toolTip())
            showStatus(QString());
    });
    // A company's remote PC may be at another address by now.
    connect(m_session.get(), &RdpSession::addressWanted, this,
            [this] { m_sessionResolver.start(m_sessionCompany.RegRemota, m_sessionCompany.RegNombre); });
    connect(&m_sessionResolver, &AddressResolver::resolved, this, &frmMain::sessionAddressResolved);

    // Where the server's address comes from: the company chosen, or typed.
    connect(c.CmbEmpresas, &QComboBox::activated, this, [this] { m_serverFromCompany = true; });
    connect(c.txtServer, &QLineEdit::textEdited, this, [this] { m_serverFromCompany = false; });
}

void frmMain::sessionAddressResolved(const QString &remote)
{
    const QString address = textAfterSlash(remote);
    m_session->connectAgainAt(address);
    // The window shows it while its choice is still the session's company.
    if (!address.isEmpty() && m_serverFromCompany && f.Reg.RegNombre == m_sessionCompany.RegNombre
        && textBeforeSlash(f.Reg.RegRemota) == textBeforeSlash(remote)) {
        f.Reg.RegRemota = remote;
        c.txtServer->setText(address);
    }
    if (m_session->state() == SessionState::Reconnecting)
        showSessionStatus();
}

void frmMain::showSessionStatus()
{
    m_sessionStatus = m_session->stateText();
    showStatus(m_sessionStatus);
}

void frmMain::closeEvent(QCloseEvent *event)
{
    if (!m_session->isOpen()) {
        event->accept();
        return;
    }
    // The window stays until the session has ended, or when the person
    // keeps it: no session without a window to come back to.
    event->ignore();
    if (m_closingWithSession)
        return;
    if (!prompts().question(u"¿Cerrar también la sesión remota?"_s, appTitle()))
        return;
    m_closingWithSession = true;
    setEnabled(false);
    m_session->disconnect();
}

void frmMain::sessionEnded()
{
    if (m_closingWithSession) {
        m_closingWithSession = false;
        setEnabled(true);
        close();
        return;
    }
    if (m_session->offersReconnect()) {
        // After the client's notice has been dealt with.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (prompts().choice(m_session->reconnectQuestion(), appTitle(), {u"Reconectar"_s, u"Cerrar"_s}, 0, 1)
                    == 0)
                    reconnect();
            },
            Qt::QueuedConnection);
        return;
    }
    if (!m_session->message().isEmpty())
        showMessage(m_session->message());
}

void frmMain::reconnect()
{
    // The same user and resolution; the password is asked again.
    m_reconnectUser = f.UserText;
    m_reconnectResolution = f.ResText;
    if (m_session->origin() == SessionOrigin::Company) {
        // The remote PC's address is dynamic: look it up again, then connect.
        CmbEmpresas_Click();
        if (m_resolver.waiting()) {
            m_connectWhenResolved = true;
            return;
        }
    } else {
        c.txtServer->setText(f.ServerText);
    }
    connectAgain();
}

void frmMain::connectAgain()
{
    c.txtUserName->setText(m_reconnectUser);
    c.cboRes->setCurrentText(m_reconnectResolution);
    cmdGo_Click();
}

} // namespace vqts
