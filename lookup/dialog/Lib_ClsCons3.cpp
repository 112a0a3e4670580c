#include "lookup/dialog/Lib_ClsCons3.h"

#include "lookup/dialog/Lib_FrmCons3.h"
#include "lookup/query/composition.h"
#include "support/steps.h"
#include "support/text.h"

using namespace Qt::Literals::StringLiterals;

Lib_ClsCons3::Lib_ClsCons3() = default;

Lib_ClsCons3::~Lib_ClsCons3()
{
    CmpsDevueltos.reset();
    Valores.reset();
}

void Lib_ClsCons3::ConsultaSearch(const QString &SQL, vqts::CollectionRef &CmpsDevueltos,
                                  const QString &Clave, QString &CampoBusqueda,
                                  const QVariant &Where)
{
    Q_UNUSED(Where);
    auto steps = vqts::Steps::continueOnError();

    QString query = SQL;
    steps([&] {
        query = vqts::composeQuery(SQL, CampoBusqueda, gUsarMascarasConsultas,
                                   gRutaMascaraConsultas, MascaraConsulta);
    });

    // A fresh dialog for every lookup, with no owner window.
    Lib_FrmCons3 dialog;
    dialog.OrdenarPorLwv = !vqts::text::containsIgnoreCase(query, u"ORDER BY");
    dialog.FiltroInicial = Clave;
    dialog.CampoBusqueda = CampoBusqueda;
    dialog.SQL = query;
    dialog.gConnString = gConnString;
    dialog.CampoDevuelto = CampoDevuelto;
    dialog.CheckBoxes = Checks;
    dialog.UsaCantidades = UsaCantidades;

    // The caller's collection itself; the results start as nothing until the
    // load makes them.
    Valores.reset();
    Cantidades.reset();
    dialog.CmpsDevueltos = CmpsDevueltos;
    dialog.Valores = Valores;
    dialog.Cantidades = Cantidades;

    // Accepting or cancelling hides the dialog, closing it unloads it: either
    // ends the modal wait.
    Aceptada = false;
    steps([&] { dialog.Form_Load(); });
    steps([&] { Aceptada = dialog.exec() == QDialog::Accepted; });

    Checks = false;
    Valores = dialog.Valores;
    Cantidades = dialog.Cantidades;
    ValorDevuelto = dialog.ValorDevuelto;
    dialog.CampoDevuelto.clear();
    CampoDevuelto.clear();

    // The caller's list of columns is consumed.
    if (CmpsDevueltos)
        CmpsDevueltos->clear();
    CmpsDevueltos.reset();

    dialog.Valores.reset();
    dialog.Cantidades.reset();
    steps([&] { dialog.close(); });
}
