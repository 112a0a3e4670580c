#pragma once

#include "support/collection.h"
#include "support/db/database.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QVariant>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QScrollBar;

namespace vqts {
class ListView;
class Steps;
}

// The lookup dialog "Consulta...": one search box per column above a list of
// the query's rows. The lookup request (Lib_ClsCons3) fills the public members,
// runs Form_Load, shows the dialog modally and reads the chosen values back.
//
// Geometry is in twips (15 per pixel). Column and header addressing: a header
// index is 1-based (1 is the main text); ListView1's own column numbers and
// positions are 0-based (see lookup/listview/listview.h). Search box i belongs
// to header index i + 1.
//
// The window's concerns live in separate files: layout and resize
// (Lib_FrmCons3.cpp), columns and rows (Lib_FrmCons3_rows.cpp), load
// (Lib_FrmCons3_load.cpp), accept and cancel (Lib_FrmCons3_accept.cpp),
// incremental search (Lib_FrmCons3_search.cpp) and list keys
// (Lib_FrmCons3_keys.cpp).
//
// Wiring done by the layout: the three buttons' clicked signals run
// CmdAceptar_Click, CmdCancelar_Click and CmdNueva_Click; ListView1's
// columnClicked runs ListView1_ColumnClick; HScroll1's valueChanged runs
// HScroll1_Change; Esc runs CmdCancelar_Click (reject). Everything else that
// search and list keys need is wired by installSearchAndKeyHandling() and
// wireSearchBox().
class Lib_FrmCons3 : public QDialog
{
    Q_OBJECT
public:
    explicit Lib_FrmCons3(QWidget *parent = nullptr);
    ~Lib_FrmCons3() override;

    // ---- Members set by the lookup request (and read back by it) ----------
    QString SQL;                       // the query whose rows the list shows
    QString CampoDevuelto;             // caption of the column whose value is returned
    vqts::CollectionRef CmpsDevueltos; // captions of the columns returned (null allowed)
    bool CheckBoxes = false;           // a check box per row
    QString gConnString;               // connection text; the dialog never reads it
    QVariant ValorDevuelto;            // the value handed back
    QString FiltroInicial;             // text placed in search box 0 at load
    QString CampoBusqueda;             // search field name; the dialog never reads it
    bool OrdenarPorLwv = false;        // turn on the list's sorted mode after loading
    vqts::CollectionRef Valores;       // values picked in the list
    vqts::CollectionRef Cantidades;    // quantities per picked row
    bool UsaCantidades = false;        // quantity-entry mode of the list

    // ---- Working fields (public so the tests can look at them) ------------
    QVariant StkNivel1;                // colours of stock levels 1..4 (configuration text)
    QVariant StkNivel2;
    QVariant StkNivel3;
    QVariant StkNivel4;
    QString MostrarStock;              // "SI" (any case) turns stock colouring on
    bool EsArticulos = false;          // SQL mentions "articulos"
    int ItemActual = -1;               // position of the row last added or found; -1 none
    vqts::db::RecordSetPtr RsConsulta; // open only while Form_Load runs
    QString LlenarValores;             // "-1" once "Llenar Con Posibles Valores" was chosen
    int IndiceBusqueda = 0;            // search box that last had the focus
    QString SQLSinOrden;               // the query without its ORDER BY tail
    QString SQLBase;                   // the first query this dialog was loaded with
    QString SQLOrden;                  // the ORDER BY tail, "" when none

    // ---- Controls ----------------------------------------------------------
    QWidget *picFields = nullptr;          // panel holding search boxes and list
    // Search boxes: element 0 designed, the rest made by Encolumnar. A box's
    // field tag (its column's field name) is its QString property "Tag".
    QList<QComboBox *> CmbSearch;
    vqts::ListView *ListView1 = nullptr;
    QLabel *lblFieldName = nullptr;
    QScrollBar *HScroll1 = nullptr;
    QFrame *Frame1 = nullptr;              // button bar
    QPushButton *CmdAceptar = nullptr;     // "&Aceptar", default button
    QPushButton *CmdCancelar = nullptr;    // "&Cancelar", Esc
    QPushButton *CmdNueva = nullptr;       // "&Nueva Busqueda"
    QMenu *MNU_Emergente = nullptr;        // pop-up menu
    QAction *MNU_Llena = nullptr;          // "Llenar Con Posibles Valores"
    QAction *MNU_Separador = nullptr;
    QAction *MNU_Cancelar = nullptr;       // "Cancelar"

    // ---- Layout, load, rows and columns, accept and cancel ----------------
    void Form_Load();
    void Form_Resize();
    void Form_Unload();
    void Encolumnar();
    void Leer(int &Cdesde, int &Cuantas);
    // 1-based header index of the first column captioned `Columna` (blanks
    // trimmed, any case); 0 when none.
    int IndiceColumna(const QString &Columna);
    // `column` is ListView1's 0-based column number (0 = main text).
    void ListView1_ColumnClick(int column);
    void HScroll1_Change();
    void CmdAceptar_Click();
    void CmdCancelar_Click();

    // ---- Incremental search and list keys (Lib_FrmCons3_search.cpp,
    //      Lib_FrmCons3_keys.cpp) -----------------------------------------
    int Busqueda(int Clave, const QString &QueValor);
    void CmbSearch_GotFocus(int Index);
    void CmbSearch_Change(int Index);
    void CmbSearch_Click(int Index);
    void CmbSearch_KeyDown(int Index, int KeyCode, int Shift);
    void CmdNueva_Click();
    void ListView1_KeyDown(int &KeyCode, int &Shift);
    void ListView1_DblClick();
    void ListView1_BeforeLabelEdit(int &Cancel);
    void ListView1_AfterLabelEdit(int &Cancel, QString &NewString);
    void MNU_Llena_Click();
    // Called once, after the layout is built.
    void installSearchAndKeyHandling();
    // Called for every search box, box 0 included, when it is created.
    void wireSearchBox(int Index);

    bool eventFilter(QObject *watched, QEvent *event) override;

    // Esc: the cancel button's handler.
    void reject() override;

    // ---- Helpers -----------------------------------------------------------
    // The dialog's outer size in twips (caption and borders included).
    int outerWidth() const;
    int outerHeight() const;
    // Sets the outer width; a change applies the resize rules.
    void setOuterWidth(int twipsWidth);
    // The load's sizing steps: search boxes lined up with the columns, then
    // the widths of the list, the panel, the scroll bar and the dialog.
    void fitToColumns(vqts::Steps &steps);
    // A new search box with the designed settings, appended to CmbSearch and
    // wired; shown with the dialog.
    QComboBox *addSearchBox();
    // Search box `Index`; throws vqts::Failure when there is none.
    QComboBox *searchBox(int Index) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};
