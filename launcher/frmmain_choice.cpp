// A company chosen in the list: its record, the address resolution and the
// window's busy state while the authorizer is awaited.
#include "launcher/frmmain.h"

#include "support/prompts.h"
#include "support/system.h"
#include "support/text.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace vqts {

void frmMain::CmbEmpresas_Click()
{
    const QString nombre = text::trimBlanks(c.CmbEmpresas->currentText());
    if (nombre.isEmpty()) {
        c.TxtRegNombre->clear();
        c.TxtRemota->clear();
        return;
    }

    QString ruta;
    switch (m_common.BuscarEmpresa(nombre, f.Reg, ruta)) {
    case JQW_Common::Busqueda::Encontrada:
        break;
    case JQW_Common::Busqueda::NoEncontrada:
        clearChoice();
        showMessage(u"La empresa \"%1\" ya no figura en el archivo de empresas registradas:\r\n"
                    u"%2\r\n\r\nElija otra empresa, o cierre y vuelva a abrir el programa para "
                    u"actualizar la lista."_s.arg(nombre, ruta));
        return;
    case JQW_Common::Busqueda::ArchivoNoDisponible:
        clearChoice();
        showMessage(u"No se pudo abrir el archivo de empresas registradas:\r\n%1\r\n\r\n"
                    u"No se cargaron los datos de la empresa \"%2\"."_s.arg(ruta, nombre));
        return;
    }

    c.TxtRemota->setText(textoAntesDeBarra(f.Reg.RegRemota));
    c.txtUserName->setText(sys::userName());
    if (c.cboRes->currentText().isEmpty())
        c.cboRes->setCurrentText(u"800 x 600"_s);
    c.TxtRegNombre->setText(f.Reg.RegNombre);
    m_common.ResolverRemota(f.Reg.RegRemota, f.Reg.RegNombre);
    c.txtServer->setText(TextoTrasBarra(f.Reg.RegRemota));
}

// A choice that found no record leaves nothing of an earlier company behind.
void frmMain::clearChoice()
{
    f.Reg = EmpresaRemota();
    c.TxtRegNombre->clear();
    c.TxtRemota->clear();
    c.txtServer->clear();
}

void frmMain::setBusy(bool busy, const QString &NombrePc)
{
    if (busy) {
        m_focusBeforeWait = focusWidget();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        c.lblEstado->setText(u"Obteniendo la dirección de la PC remota \"%1\"... "
                             u"(Esc para cancelar)"_s.arg(text::trimBlanks(NombrePc)));
    } else {
        QApplication::restoreOverrideCursor();
    }
    c.CmbEmpresas->setEnabled(!busy);
    c.cmdGo->setEnabled(!busy);
    c.Label5->setVisible(!busy);
    c.lblEstado->setVisible(busy);
    m_cancelShortcut->setEnabled(busy);
    if (!busy && m_focusBeforeWait)
        m_focusBeforeWait->setFocus();
}

} // namespace vqts
