// Incremental search: the search boxes, "&Nueva Busqueda" and F5.
#include "lookup/dialog/Lib_FrmCons3.h"

#include "lookup/listview/listview.h"
#include "lookup/search/keys.h"
#include "lookup/search/narrowing.h"
#include "lookup/search/search.h"
#include "support/steps.h"
#include "support/text.h"

#include <QComboBox>
#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

int Lib_FrmCons3::Busqueda(int Clave, const QString &QueValor)
{
    const int column = Clave < 1 ? 0 : Clave;
    const int found = ListView1->findPosition(column, vqts::search::PrefixMatch(QueValor));
    ItemActual = found;
    return found + 1;
}

void Lib_FrmCons3::CmbSearch_GotFocus(int Index)
{
    IndiceBusqueda = Index;
}

void Lib_FrmCons3::CmbSearch_Change(int Index)
{
    auto steps = vqts::Steps::continueOnError();
    int position = 0;
    steps([&] {
        const int clave = int(vqts::text::textToNumber(QString::number(Index)));
        position = Busqueda(clave, vqts::text::trimBlanks(searchBox(Index)->currentText()));
    });
    steps([&] {
        if (position == 0)
            return;
        ListView1->setSelectedPosition(position - 1);
        ListView1->ensurePositionVisible(position - 1);
    });
}

void Lib_FrmCons3::CmbSearch_Click(int Index)
{
    CmbSearch_Change(Index);
}

void Lib_FrmCons3::CmbSearch_KeyDown(int Index, int KeyCode, int Shift)
{
    Q_UNUSED(Shift);
    using namespace vqts::keys;
    auto steps = vqts::Steps::continueOnError();

    if (KeyCode == F5) {
        // The box's text becomes a condition on its field; the query is run
        // again with it.
        steps([&] { SQLOrden.clear(); });
        steps([&] {
            const qsizetype tail = vqts::search::sortTailPosition(SQL);
            if (tail < 0)
                return;
            SQLOrden = SQL.mid(tail);
            SQLSinOrden = SQL.left(tail);
        });
        steps([&] {
            const QComboBox *box = searchBox(Index);
            SQL = vqts::search::narrowedQuery(SQL, SQLSinOrden, SQLOrden,
                                              box->property("Tag").toString(), box->currentText());
        });
        steps([&] { searchBox(Index)->clearEditText(); });
        steps([&] { SQLSinOrden = SQL; });
        steps([&] { Form_Load(); });
        return;
    }

    if (isListNavigationKey(KeyCode)) {
        steps([&] {
            int code = KeyCode;
            int shift = 0;
            ListView1_KeyDown(code, shift);
        });
        steps([&] { ListView1->setFocus(); });
    }
}

void Lib_FrmCons3::CmdNueva_Click()
{
    auto steps = vqts::Steps::continueOnError();
    steps([&] { SQL = SQLBase; });
    steps([&] { Form_Load(); });
    steps([&] { searchBox(0)->setFocus(); });
}

void Lib_FrmCons3::wireSearchBox(int Index)
{
    QComboBox *box = searchBox(Index);
    connect(box, &QComboBox::editTextChanged, this, [this, Index] { CmbSearch_Change(Index); });
    connect(box, &QComboBox::activated, this, [this, Index] { CmbSearch_Click(Index); });
    // The box takes focus and keys itself; its edit field, the right-click.
    box->installEventFilter(this);
    box->lineEdit()->installEventFilter(this);
}
