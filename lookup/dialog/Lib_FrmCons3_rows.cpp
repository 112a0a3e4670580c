// Columns, search boxes and rows built from the open record set; finding a
// column by caption; sorting by a clicked column.
#include "lookup/dialog/Lib_FrmCons3.h"

#include "lookup/dialog/required.h"
#include "lookup/dialog/stocklevel.h"
#include "support/twips.h"
#include "lookup/listview/listview.h"
#include "support/prompts.h"
#include "support/steps.h"
#include "support/text.h"

#include <QComboBox>
#include <QFontMetrics>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
namespace twips = vqts::twips;

namespace {

// A column is as wide as this many letters "X" at most.
constexpr qint64 MaxLetters = 60;

// The field's value as a currency amount. A field the record set does not
// have sets `missing`.
qint64 currencyField(const vqts::db::RecordSet &recordSet, QStringView name, bool &missing)
{
    try {
        return vqts::db::toCurrency(vqts::db::fieldValue(recordSet, name));
    } catch (const vqts::Failure &failure) {
        if (failure.number() != vqts::errors::ItemNotFound)
            throw;
        missing = true;
        return 0;
    }
}

} // namespace

QComboBox *Lib_FrmCons3::searchBox(int Index) const
{
    if (Index < 0 || Index >= CmbSearch.size())
        throw vqts::Failure(u"El elemento %1 de la matriz de controles no existe"_s.arg(Index), 340);
    return CmbSearch.at(Index);
}

void Lib_FrmCons3::Encolumnar()
{
    try {
        // The headers go first: a load whose query did not open keeps none of
        // the previous query's columns.
        ListView1->clearColumns();
        const vqts::db::RecordSet &rs = vqts::required(RsConsulta);
        const QFontMetrics metrics(font());
        for (int i = 0; i < rs.fieldCount(); ++i) {
            const int letters = int(std::clamp<qint64>(rs.definedSize(i), 0, MaxLetters));
            // Boxes made by an earlier load of this dialog are reused.
            if (i != 0 && i >= CmbSearch.size())
                addSearchBox();
            QComboBox *box = searchBox(i);
            box->setProperty("Tag", rs.fieldName(i));
            box->setVisible(true);
            ListView1->addColumn(rs.fieldName(i), metrics.horizontalAdvance(QString(letters, u'X'))
                                                      * twips::PerPixel);
        }
    } catch (const vqts::Failure &failure) {
        vqts::prompts().message(failure.description(), vqts::appTitle());
    }
}

void Lib_FrmCons3::Leer(int &Cdesde, int &Cuantas)
{
    Q_UNUSED(Cdesde);
    Q_UNUSED(Cuantas);

    auto steps = vqts::Steps::reportAndAsk(u"Leer"_s);
    // Once a row has been coloured, failures are no longer handled here: they
    // leave Leer and reach the load's row-filling step.
    bool ownHandling = true;
    auto step = [&](const std::function<void()> &action) {
        if (!ownHandling) {
            action();
            return true;
        }
        return steps(action);
    };

    bool done = true; // a test that fails counts as true
    if (!step([&] { done = vqts::required(RsConsulta).bof(); }) || done)
        return;

    // The row's steps are made once and run for every record.
    bool missing = false;
    qint64 puntoPedido = 0;
    qint64 stock = 0;
    QString colour;
    QStringList cells;
    const std::function<void()> atEnd = [&] { done = vqts::required(RsConsulta).eof(); };
    const std::function<void()> readPuntoPedido = [&] {
        puntoPedido = currencyField(vqts::required(RsConsulta), u"PUNTOPEDIDO", missing);
    };
    const std::function<void()> readStock = [&] {
        stock = currencyField(vqts::required(RsConsulta), u"Stock", missing);
    };
    const std::function<void()> chooseColour = [&] {
        const QVariant *levels[] = {&StkNivel1, &StkNivel2, &StkNivel3, &StkNivel4};
        colour = levels[vqts::stock::level(puntoPedido, stock) - 1]->toString();
    };
    const std::function<void()> addRow = [&] {
        const vqts::db::RecordSet &rs = vqts::required(RsConsulta);
        const int fields = rs.fieldCount();
        cells.clear();
        cells.reserve(fields);
        cells.append(vqts::text::trimBlanks(rs.text(0)));
        for (int j = 1; j < fields; ++j)
            cells.append(vqts::db::displayText(rs.text(j)));
        ItemActual = ListView1->addRow(std::move(cells));
    };
    const std::function<void()> colourRow = [&] {
        if (!vqts::text::equalsIgnoreCase(MostrarStock, u"SI") || !EsArticulos
            || vqts::text::trimBlanks(colour).isEmpty())
            return;
        ownHandling = false;
        const int row = ItemActual;
        for (int j = 1; j < ListView1->columnCount(); ++j) {
            vqts::tryStep([&] { ListView1->setCellBold(row, 0, true); });
            vqts::tryStep([&] { ListView1->setRowForeground(row, vqts::stock::colourFromText(colour)); });
            vqts::tryStep([&] { ListView1->setCellForeground(row, j, vqts::stock::colourFromText(colour)); });
            vqts::tryStep([&] { ListView1->setCellBold(row, j, true); });
        }
    };
    const std::function<void()> moveNext = [&] { vqts::required(RsConsulta).moveNext(); };

    for (;;) {
        done = true;
        if (!step(atEnd) || done)
            return;
        if (EsArticulos) {
            missing = false;
            if (!step(readPuntoPedido) || !step(readStock) || !step(chooseColour))
                return;
            if (missing)
                colour.clear();
        }
        if (!step(addRow) || !step(colourRow) || !step(moveNext))
            return;
    }
}

int Lib_FrmCons3::IndiceColumna(const QString &Columna)
{
    const QString wanted = vqts::text::trimBlanks(Columna);
    for (int i = 1; i <= ListView1->columnCount(); ++i) {
        if (vqts::text::equalsIgnoreCase(vqts::text::trimBlanks(ListView1->columnCaption(i - 1)),
                                         wanted))
            return i;
    }
    return 0;
}

void Lib_FrmCons3::ListView1_ColumnClick(int column)
{
    ListView1->setSorted(true);
    ListView1->setSortKey(column);
    ListView1->setSortOrder(ListView1->sortOrder() == vqts::ListView::SortOrder::Ascending
                                ? vqts::ListView::SortOrder::Descending
                                : vqts::ListView::SortOrder::Ascending);
}
