// "&CONECTAR": the checks, the desktop size, the session client's set-up, the
// session's window and what the person is told when it ends.
#include "launcher/frmmain.h"

#include "launcher/session/msts.h"
#include "launcher/session/sessioncontroller.h"
#include "launcher/sessionwindow.h"
#include "support/prompts.h"
#include "support/text.h"
#include "support/twips.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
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
    session.Server = f.ServerText;
    session.UserName = f.UserText;
    if (session.SecuredSettingsEnabled != 0) {
        session.SecuredSettings.FullScreen = 1;
    } else {
        showMessage(u"Su actual nivel de seguridad no le permite configurar la resolucion, "
                    u"automaticamente se ejecutara en modo fullscreen.\r\n"
                    u"Debe usar ctrl-alt-pause to para pasar a modo fullscreen"_s);
    }
    session.DesktopHeight = f.HeightText.toInt();
    session.DesktopWidth = f.WidthText.toInt();
    session.FullScreenTitle = u"Terminal Services Connection \r\n"_s + f.ServerText;
    if (session.isConnected()) {
        session.Connect(); // tells the person that a session is open
        return;
    }

    // The remote screen is drawn in a window of ours.
    if (!m_sessionWindow) {
        m_sessionWindow = std::make_unique<SessionWindow>();
        connect(m_sessionWindow.get(), &SessionWindow::screenShown, m_session.get(),
                &SessionController::screenShown);
        connect(m_sessionWindow.get(), &SessionWindow::disconnectRequested, m_session.get(),
                &SessionController::disconnect);
    }
    session.ParentWindow = m_sessionWindow->areaWindow();
    m_sessionWindow->open(oneLineTitle(session.FullScreenTitle),
                          QSize(session.DesktopWidth, session.DesktopHeight),
                          session.SecuredSettings.FullScreen != 0);
    const auto origin = m_serverFromCompany ? SessionController::Origin::Company
                                            : SessionController::Origin::Typed;
    if (!m_session->start(origin) && m_sessionWindow) {
        m_sessionWindow->sessionEnded();
        m_sessionWindow.release()->deleteLater();
    }
}

void frmMain::setUpSession()
{
    m_session = std::make_unique<SessionController>(*m_msts);
    // The client may outlive this window (it need not be the window's own).
    m_msts->setCloseRequest([window = QPointer<frmMain>(this)] {
        return window && window->m_sessionWindow && window->m_sessionWindow->requestClientClose();
    });
    connect(m_session.get(), &SessionController::ended, this, &frmMain::sessionEnded);

    // Where the server's address comes from: the company chosen, or typed.
    connect(c.CmbEmpresas, &QComboBox::activated, this, [this] { m_serverFromCompany = true; });
    connect(c.txtServer, &QLineEdit::textEdited, this, [this] { m_serverFromCompany = false; });
}

void frmMain::sessionEnded()
{
    if (m_sessionWindow) {
        m_sessionWindow->sessionEnded();
        m_sessionWindow.release()->deleteLater();
    }
    if (m_session->offersReconnect()) {
        // After the client's notice has been dealt with.
        QMetaObject::invokeMethod(
            this,
            [this] {
                QMessageBox box(QMessageBox::NoIcon, appTitle(), m_session->reconnectQuestion(),
                                QMessageBox::NoButton, this);
                QPushButton *again = box.addButton(u"Reconectar"_s, QMessageBox::AcceptRole);
                box.addButton(u"Cerrar"_s, QMessageBox::RejectRole);
                box.setDefaultButton(again);
                box.exec();
                if (box.clickedButton() == again)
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
    const QString user = f.UserText;
    const QString resolution = f.ResText;
    if (m_session->origin() == SessionController::Origin::Company) {
        // The remote PC's address is dynamic: look it up again.
        CmbEmpresas_Click();
    } else {
        c.txtServer->setText(f.ServerText);
    }
    c.txtUserName->setText(user);
    c.cboRes->setCurrentText(resolution);
    cmdGo_Click();
}

} // namespace vqts
