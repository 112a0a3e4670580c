// "&CONECTAR": the checks, the desktop size and the session client's set-up.
#include "launcher/frmmain.h"

#include "launcher/session/msts.h"
#include "support/prompts.h"
#include "support/text.h"
#include "support/twips.h"

#include <QComboBox>
#include <QLineEdit>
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
    session.Connect();
}

} // namespace vqts
