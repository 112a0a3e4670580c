// The dialog's load: display settings, the query, columns, rows and sizes.
// It runs for the first show and again for every new search.
#include "lookup/dialog/Lib_FrmCons3.h"

#include "support/twips.h"
#include "lookup/listview/listview.h"
#include "lookup/query/cfg.h"
#include "support/steps.h"
#include "support/text.h"

#include <QComboBox>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>

using namespace Qt::Literals::StringLiterals;
namespace twips = vqts::twips;

void Lib_FrmCons3::Form_Load()
{
    // The record set is closed however the load ends, also when a failing
    // step leaves it early.
    const auto closeOnExit = qScopeGuard([this] {
        vqts::tryStep([this] { vqts::db::closeRecordSet(RsConsulta); });
        RsConsulta.reset();
    });

    auto steps = vqts::Steps::reportAndAsk(u"FORM_LOAD"_s);
    steps([&] { MostrarStock = vqts::Cfg(u"MostrarStockenConsultas"_s); });
    steps([&] { StkNivel1 = vqts::Cfg(u"Stk_Nivel1"_s); });
    steps([&] { StkNivel2 = vqts::Cfg(u"Stk_Nivel2"_s); });
    steps([&] { StkNivel3 = vqts::Cfg(u"Stk_Nivel3"_s); });
    steps([&] { StkNivel4 = vqts::Cfg(u"Stk_Nivel4"_s); });
    steps([&] { EsArticulos = vqts::text::containsIgnoreCase(SQL, u"articulos"); });
    steps([&] { Valores = vqts::newCollection(); });
    steps([&] { Cantidades = vqts::newCollection(); });
    steps([&] { ListView1->clearRows(); });
    steps([&] {
        if (SQLBase.isEmpty())
            SQLBase = SQL;
    });
    steps([&] { SQLSinOrden = SQL; });
    steps([&] { RsConsulta = vqts::db::openQuery(SQL); });
    steps([&] { ListView1->setCheckBoxes(CheckBoxes); });
    steps([&] { Encolumnar(); });
    steps([&] {
        int Cdesde = 1;
        int Cuantas = 0;
        Leer(Cdesde, Cuantas);
    });

    fitToColumns(steps);
    steps([&] {
        if (OrdenarPorLwv)
            ListView1->setSorted(true);
    });
    steps([&] {
        if (vqts::text::isBlank(FiltroInicial))
            return;
        // The box runs its search on a change of text; a reload that finds the
        // filter there already must still select the filter's row.
        QComboBox *box = searchBox(0);
        if (box->currentText() == FiltroInicial)
            CmbSearch_Change(0);
        else
            box->setEditText(FiltroInicial);
    });
    steps([&] { vqts::db::closeRecordSet(RsConsulta); });
    steps([&] { RsConsulta.reset(); });
}

void Lib_FrmCons3::fitToColumns(vqts::Steps &steps)
{
    // Search boxes lined up with the columns.
    const int columns = ListView1->columnCount();
    int total = 0;
    for (int i = 1; i <= columns && !steps.left(); ++i) {
        steps([&] { twips::setLeft(searchBox(i - 1), ListView1->columnLeft(i - 1)); });
        steps([&] { twips::setWidth(searchBox(i - 1), ListView1->columnWidth(i - 1) - 50); });
        steps([&] { total += ListView1->columnWidth(i - 1); });
    }

    steps([&] { twips::setWidth(ListView1, total + 360); });
    steps([&] { twips::setWidth(picFields, int(vqts::text::roundHalfEven(total)) + 360); });
    steps([&] { twips::setWidth(HScroll1, total); });
    steps([&] {
        const int panel = twips::width(picFields);
        HScroll1->setMaximum(panel > 32700 ? 32700
                                           : int(vqts::text::roundHalfEven((panel + 480) * 0.6)));
    });
    steps([&] {
        const int screenWidth = screen()->geometry().width() * twips::PerPixel;
        const int list = twips::width(ListView1);
        setOuterWidth(list + 360 < screenWidth ? list + 280 : screenWidth - 480);
    });
}
