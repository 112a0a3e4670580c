// Start-up and the company list.
#include "launcher/frmmain.h"

#include "launcher/session/msts.h"
#include "support/ansifile.h"
#include "support/prompts.h"
#include "support/system.h"

#include <QComboBox>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace vqts {

void frmMain::Form_Load()
{
    m_msts->Visible = false;
    f.BasesPath = basesPathIn(sys::applicationFolder());
    CargarBases();
}

void frmMain::CargarBases()
{
    c.CmbEmpresas->clear();
    if (!QFileInfo(f.BasesPath).isFile())
        return;
    const std::optional<QString> contents = readAnsiFile(f.BasesPath);
    if (!contents) {
        showMessage(u"No se pudo leer el archivo de empresas registradas:\r\n%1"_s.arg(f.BasesPath));
        return;
    }

    c.CmbEmpresas->addItem(QString());
    BasesReader reader(*contents);
    while (std::optional<EmpresaRemota> record = reader.next()) {
        f.Reg = std::move(*record);
        if (f.Reg.RegRemota.contains(u'/'))
            c.CmbEmpresas->addItem(f.Reg.RegEmpresa);
    }
    c.CmbEmpresas->setCurrentIndex(0);
    CmbEmpresas_Click();
}

} // namespace vqts
