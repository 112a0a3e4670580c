#pragma once

#include "launcher/addressresolver.h"
#include "launcher/bases.h"
#include "launcher/companydirectory.h"

#include <QPointer>
#include <QString>
#include <QStringView>
#include <QWidget>

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QShortcut;
class QToolButton;

namespace vqts {

class Msts;
class RdpSession;

// The entries of cboRes, in order: the screen's own size, then fixed sizes.
inline constexpr QStringView FullScreenEntry{u"Full-Screen "};
struct FixedResolution
{
    QStringView entry;
    QStringView width;
    QStringView height;
};
inline constexpr FixedResolution FixedResolutions[] = {
    {u"800 x 600", u"800", u"600"},
    {u"1024 x 768", u"1024", u"768"},
    {u"1152 x 864", u"1152", u"864"},
    {u"1280 x 1024", u"1280", u"1024"},
    {u"1600 x 1200", u"1600", u"1200"},
};

// The desktop size in pixels from the screen's size in twips and its twips
// per pixel: both are rounded to whole numbers (a half to the even
// neighbour), then divided with the remainder dropped.
qint64 screenPixels(double twips, double twipsPerPixel);

// The launcher window "VQTS - Terminal Server Client": lists the registered
// companies, resolves the chosen company's address and starts the session.
class frmMain : public QWidget
{
    Q_OBJECT
public:
    // The controls, by their names.
    struct Controls
    {
        QGroupBox *Frame1 = nullptr;
        QLabel *Label6 = nullptr;
        QComboBox *CmbEmpresas = nullptr;
        QLabel *Label10 = nullptr;
        QLineEdit *TxtRemota = nullptr;
        QLabel *Label4 = nullptr;
        QLineEdit *TxtRegNombre = nullptr;
        QLabel *Image1 = nullptr;
        QLabel *Label5 = nullptr;
        // Shown in place of Label5 while the authorizer is awaited, and
        // after it when it gave no usable address.
        QLabel *lblEstado = nullptr;
        QGroupBox *Frame2 = nullptr;
        QLabel *Label1 = nullptr;
        QLineEdit *txtServer = nullptr;
        QLabel *Label2 = nullptr;
        QLineEdit *txtUserName = nullptr;
        QLabel *Label3 = nullptr;
        QComboBox *cboRes = nullptr;
        QToolButton *cmdGo = nullptr;
    };

    // The window's own state.
    struct Fields
    {
        QString ServerText;
        QString UserText;
        QString WidthText;
        QString HeightText;
        QString ResText;
        QString BasesPath;
        EmpresaRemota Reg; // RegEmpresa, RegNombre, RegCampo3, RegCampo4, RegRemota
    };

    // `session` is the terminal services client to drive (not owned); without
    // one the window makes its own. The window loads (Form_Load) on creation.
    explicit frmMain(Msts *session = nullptr, QWidget *parent = nullptr);
    ~frmMain() override;

    const Controls &controls() const { return c; }
    const Fields &fields() const { return f; }
    Msts &msts() const { return *m_msts; }
    CompanyDirectory &companies() { return m_companies; }
    AddressResolver &resolver() { return m_resolver; }

    // Start-up and the company list.
    void Form_Load();
    void CargarBases();
    // A company chosen in CmbEmpresas; runs again for the company shown
    // there when called (the address is resolved afresh, and shown when the
    // authorizer has answered).
    void CmbEmpresas_Click();
    // "&CONECTAR": the checks, then Res and Connect.
    void cmdGo_Click();
    // The desktop size of ResText; false (after a message) when the entry is
    // not one of the list's.
    bool Res();
    // Sets up msts and starts the session; returns at once.
    void Connect();
    // "Opciones de sesión" (window-modal; returns at once).
    void showSessionOptions();

protected:
    // While a session is open, asks whether to end it too; the window goes
    // once it has ended, or stays with it.
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void setBusy(bool busy, const QString &pcName = QString());
    void clearChoice();
    // The status line in place of Label5; an empty text shows Label5 again
    // (in the demo, the demo's user and password).
    void showStatus(const QString &status);

    Controls c;
    Fields f;
    // The demo's user and password, shown in the status line when nothing
    // else is; empty outside the demo.
    QString m_demoNote;
    CompanyDirectory m_companies;
    AddressResolver m_resolver;
    // The session (frmmain_connect.cpp) and its client.
    std::unique_ptr<RdpSession> m_session;
    Msts *m_msts;
    QShortcut *m_cancelShortcut = nullptr;
    QPointer<QWidget> m_focusBeforeWait;

    void setUpSession();
    void sessionEnded();
    void reconnect();
    void connectAgain();
    void addressResolved(const QString &remote);
    // A reconnection waits for the company's address.
    bool m_connectWhenResolved = false;
    // The company of the session, looked up again (apart from the window's
    // own choice, which may have moved on) when it connects again on its own.
    EmpresaRemota m_sessionCompany;
    AddressResolver m_sessionResolver;
    void sessionAddressResolved(const QString &remote);
    // The session's state, while the status line shows it.
    QString m_sessionStatus;
    void showSessionStatus();
    QString m_reconnectUser;
    QString m_reconnectResolution;
    // The window is closing once the session has ended.
    bool m_closingWithSession = false;
    // txtServer holds the address resolved for the chosen company (not
    // edited since).
    bool m_serverFromCompany = false;
};

} // namespace vqts
