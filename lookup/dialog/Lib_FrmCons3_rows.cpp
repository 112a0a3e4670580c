// Columns, search boxes and rows built from the open record set; finding a
// column by caption; sorting by a clicked column.
#include "lookup/dialog/Lib_FrmCons3.h"

#include "lookup/dialog/required.h"
#include "lookup/dialog/stocklevel.h"
#include "support/twips.h"
#include "lookup/listview/listrowsmodel.h"
#include "lookup/listview/listview.h"
#include "support/prompts.h"
#include "support/steps.h"
#include "support/text.h"

#include <QComboBox>
#include <QFontMetrics>

#include <algorithm>
#include <exception>

using namespace Qt::Literals::StringLiterals;
namespace twips = vqts::twips;

namespace {

// A column is as wide as this many letters "X" at most.
constexpr qint64 MaxLetters = 60;

// The value of the field at `index` as a currency amount; a field the record
// set does not have (index -1) sets `missing`.
qint64 currencyField(const vqts::db::RecordSet &recordSet, int index, bool &missing)
{
    if (index < 0) {
        missing = true;
        return 0;
    }
    return vqts::db::toCurrency(vqts::db::fieldValue(recordSet, index));
}

// Runs `action` with its failures ignored (vqts::tryStep without building a
// std::function for every cell); true when it succeeded.
template<typename Action>
bool ignoringFailure(Action &&action)
{
    try {
        action();
        return true;
    } catch (const vqts::Failure &) {
        return false;
    } catch (const std::exception &) {
        return false;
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
    // The two stock fields are looked up by name once per fill: a record
    // set's fields do not change while it is read.
    int puntoPedidoField = -2;
    int stockField = -2;
    const std::function<void()> readPuntoPedido = [&] {
        const vqts::db::RecordSet &rs = vqts::required(RsConsulta);
        if (puntoPedidoField == -2)
            puntoPedidoField = rs.fieldIndex(u"PUNTOPEDIDO");
        puntoPedido = currencyField(rs, puntoPedidoField, missing);
    };
    const std::function<void()> readStock = [&] {
        const vqts::db::RecordSet &rs = vqts::required(RsConsulta);
        if (stockField == -2)
            stockField = rs.fieldIndex(u"Stock");
        stock = currencyField(rs, stockField, missing);
    };
    const std::function<void()> chooseColour = [&] {
        const QVariant *levels[] = {&StkNivel1, &StkNivel2, &StkNivel3, &StkNivel4};
        colour = levels[vqts::stock::level(puntoPedido, stock) - 1]->toString();
    };
    const std::function<void()> addRow = [&] {
        const vqts::db::RecordSet &rs = vqts::required(RsConsulta);
        const int fields = rs.fieldCount();
        // The list keeps its room from row to row: the row gets a shared
        // copy, which is let go before the next row.
        cells.clear();
        cells.reserve(fields);
        cells.append(vqts::text::trimBlanks(rs.text(0)));
        for (int j = 1; j < fields; ++j)
            cells.append(vqts::db::displayText(rs.text(j)));
        ItemActual = ListView1->addRow(cells);
    };
    // The four settings come out the same for every cell of the row: the
    // colour is read once per row, the main text and the row are set once,
    // and the sub-items' colour and bold go in one call.
    const std::function<void()> colourRow = [&] {
        if (!vqts::text::equalsIgnoreCase(MostrarStock, u"SI") || !EsArticulos
            || vqts::text::isBlank(colour))
            return;
        ownHandling = false;
        const int row = ItemActual;
        const int columns = ListView1->columnCount();
        if (columns < 2)
            return;
        QColor rgb;
        const bool hasColour = ignoringFailure([&] { rgb = vqts::stock::colourFromText(colour); });
        ignoringFailure([&] { ListView1->setCellBold(row, 0, true); });
        if (hasColour) {
            ignoringFailure([&] { ListView1->setRowForeground(row, rgb); });
            ignoringFailure([&] {
                ListView1->rowsModel()->setCellsStyle(row, 1, columns - 1, rgb, true);
            });
            return;
        }
        // A colour text that is not a colour: the cells are still made bold.
        for (int j = 1; j < columns; ++j)
            ignoringFailure([&] { ListView1->setCellBold(row, j, true); });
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
