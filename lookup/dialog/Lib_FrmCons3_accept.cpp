// Accept and cancel: the values handed back to the lookup request.
#include "lookup/dialog/Lib_FrmCons3.h"

#include "lookup/dialog/required.h"
#include "lookup/listview/listview.h"
#include "lookup/search/quantity.h"
#include "support/steps.h"
#include "support/text.h"

using namespace Qt::Literals::StringLiterals;

void Lib_FrmCons3::CmdAceptar_Click()
{
    auto steps = vqts::Steps::reportAndAsk(u"CmdAceptar_Click"_s);
    QString current;

    if (CheckBoxes) {
        steps([&] {
            if (CampoDevuelto.isEmpty())
                CampoDevuelto = ListView1->columnCaption(0);
        });
        int rows = 0;
        steps([&] { rows = ListView1->rowCount(); });
        for (int position = 0; position < rows && !steps.left(); ++position) {
            bool checked = true; // a test that fails counts as true
            steps([&] { checked = ListView1->isChecked(position); });
            if (!checked)
                continue;
            // A caption that names no column asks for sub-item -1, which fails.
            steps([&] { current = ListView1->text(position, IndiceColumna(CampoDevuelto) - 1); });
            steps([&] { vqts::required(Valores).append(current); });
            // In quantity mode each returned row brings its quantity along,
            // in the order of Valores.
            steps([&] {
                if (!UsaCantidades)
                    return;
                const int column = IndiceColumna(vqts::search::QuantityCaption.toString());
                vqts::required(Cantidades)
                    .append(column >= 1 ? vqts::search::readQuantity(ListView1->text(position, column - 1)) : 0.0);
            });
        }
    } else {
        const int selected = ListView1->selectedPosition();
        if (selected < 0) {
            done(QDialog::Accepted);
            return;
        }
        // Column 0 (no such caption) leaves the current value as it is.
        auto takeColumn = [&](const QString &caption) {
            const int column = IndiceColumna(caption);
            if (column >= 1)
                current = ListView1->text(selected, column - 1);
        };
        if (CmpsDevueltos) {
            qsizetype count = 0;
            steps([&] { count = CmpsDevueltos->size(); });
            for (qsizetype k = 0; k < count && !steps.left(); ++k) {
                steps([&] { takeColumn(vqts::required(CmpsDevueltos).at(k).toString()); });
                steps([&] { vqts::required(Valores).append(current); });
            }
        }
        steps([&] {
            if (!vqts::text::isBlank(CampoDevuelto))
                takeColumn(CampoDevuelto);
        });
        steps([&] { ValorDevuelto = current; });
    }
    if (!steps.left())
        done(QDialog::Accepted);
}

void Lib_FrmCons3::CmdCancelar_Click()
{
    auto steps = vqts::Steps::continueOnError();
    steps([&] { ValorDevuelto = QString(); });
    steps([&] { CmpsDevueltos.reset(); });
    steps([&] { Valores.reset(); });
    steps([&] { done(QDialog::Rejected); });
}
