// The launcher, end to end: a company whose authorizer answers the local RDP
// server, "&CONECTAR", the password typed into the real password box, the
// remote screen drawn in the launcher's own session window with its
// connection bar, and the session's end. The launcher runs in this process on
// a private virtual display with a window manager, with the real dialogs.
//
// With VQTS_SCREENSHOTS naming a folder, the screen is saved there at the
// moments worth showing.

#include "launcher/connectionbar.h"
#include "launcher/frmmain.h"
#include "launcher/session/connectionlog.h"
#include "launcher/session/msts.h"
#include "launcher/session/rdpsession.h"
#include "launcher/session/servercertificate.h"
#include "launcher/session/sessionend.h"
#include "launcher/sessionwindow.h"
#include "support/qtprompts.h"
#include "support/system.h"
#include "tests/common/fakepasswordstore.h"
#include "tests/launcher/appfolder.h"
#include "tests/session/rdplab.h"
#include "tests/session/xrdplab.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QRegularExpression>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace Qt::Literals::StringLiterals;
using namespace vqts::testing;
using vqts::ClientEnd;
using vqts::ConnectionBar;
using vqts::frmMain;
using vqts::SessionWindow;

namespace {

const QString Password = u"Clave del lanzador 2"_s;
const QString Company = u"Distribuciones de Prueba, S.L."_s;
const QString OtherCompany = u"Sin Servidor, S.A."_s;

// Picks `name` in the company list as a person does: open the list, move to
// the entry, press Enter.
void chooseCompany(frmMain &window, const QString &name)
{
    QComboBox *combo = window.controls().CmbEmpresas;
    const int index = combo->findText(name);
    QVERIFY(index >= 0);
    combo->showPopup();
    QTRY_VERIFY(combo->view()->isVisible());
    combo->view()->setCurrentIndex(combo->model()->index(index, 0));
    QTest::keyClick(combo->view(), Qt::Key_Return);
}

QString titleFor(const QString &server)
{
    return u"Terminal Services Connection "_s + server;
}

// The pointer moved and clicked by the display server, as a person does
// (the window manager and the focus rules take part).
void clickAt(QPoint global)
{
    QProcess::execute(u"xdotool"_s, {u"mousemove"_s, u"--sync"_s, QString::number(global.x()),
                                     QString::number(global.y()), u"click"_s, u"1"_s});
}

void click(QWidget *widget)
{
    QVERIFY(widget && widget->isVisible());
    clickAt(widget->mapToGlobal(widget->rect().center()));
}

void movePointer(QPoint global)
{
    QProcess::execute(u"xdotool"_s, {u"mousemove"_s, u"--sync"_s, QString::number(global.x()),
                                     QString::number(global.y())});
}

void saveScreen(const QString &name, const QRect &part = QRect())
{
    const QString folder = qEnvironmentVariable("VQTS_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    if (part.isValid())
        screen = screen.copy(part);
    screen.save(QDir(folder).filePath(name + u".png"_s));
}

// Where the client's window stands on the screen (device pixels).
QRect clientGeometry(const SessionWindow &session)
{
    QRect geometry;
    if (Display *display = XOpenDisplay(nullptr)) {
        XWindowAttributes attributes;
        int x = 0, y = 0;
        Window child = 0;
        const Window client = Window(session.clientWindow());
        if (client && XGetWindowAttributes(display, client, &attributes)
            && XTranslateCoordinates(display, client, DefaultRootWindow(display), 0, 0, &x, &y, &child))
            geometry = QRect(x, y, attributes.width, attributes.height);
        XCloseDisplay(display);
    }
    return geometry;
}

// Whether another program holds the keyboard (an active grab): a grab asked
// for with a time still to come is refused as "already grabbed" when another
// program holds it, as "invalid time" otherwise, so the look changes nothing.
bool keyboardHeldByAnother()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // The server's time, from a property change of a window of our own.
    const Window root = DefaultRootWindow(display);
    const Window probe = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, probe, PropertyChangeMask);
    const Atom name = XInternAtom(display, "VQTS_PROBE", False);
    XChangeProperty(display, probe, name, XA_STRING, 8, PropModeReplace, nullptr, 0);
    XEvent event;
    XWindowEvent(display, probe, PropertyChangeMask, &event);
    const Time later = event.xproperty.time + (1UL << 30);
    const int status = XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, later);
    XDestroyWindow(display, probe);
    XCloseDisplay(display);
    return status == AlreadyGrabbed;
}

// The window that has the X input focus.
qulonglong inputFocus()
{
    Window focus = 0;
    if (Display *display = XOpenDisplay(nullptr)) {
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        XCloseDisplay(display);
    }
    return focus;
}

// The window on top at `global`, among the root window's children.
qulonglong topWindowAt(QPoint global)
{
    Window child = 0;
    if (Display *display = XOpenDisplay(nullptr)) {
        int x = 0, y = 0;
        const Window root = DefaultRootWindow(display);
        XTranslateCoordinates(display, root, root, global.x(), global.y(), &x, &y, &child);
        XCloseDisplay(display);
    }
    return child;
}

bool looksLike(const QColor &seen, const QColor &expected)
{
    return qAbs(seen.red() - expected.red()) < 12 && qAbs(seen.green() - expected.green()) < 12
        && qAbs(seen.blue() - expected.blue()) < 12;
}

} // namespace

class TestLauncherE2E : public QObject
{
    Q_OBJECT

private:
    vqts::QtPrompts m_prompts;
    QTemporaryDir m_state;
    std::unique_ptr<RdpServer> m_server;
    std::unique_ptr<AppFolder> m_app;
    quint16 m_closedPort = 0;
    std::unique_ptr<XrdpLab> m_xrdp;

    // Answers the dialogs the launcher opens: types `m_typedPassword` into the
    // password box, and notes and closes every message box (Enter: its
    // default button).
    QTimer m_watcher;
    QString m_typedPassword;
    int m_passwordBoxes = 0;
    // What each password box held when it opened (a remembered password).
    QStringList m_passwordsFilled;
    QStringList m_messages;
    // Questions (a box with "Sí" and "No") and the answer they get.
    QStringList m_questions;
    bool m_answerYes = true;
    // Runs (without an event loop of its own) before the question that
    // offers to reconnect is answered.
    std::function<void()> m_beforeReconnectAnswer;
    QPointer<QWidget> m_answered;

    void answerDialogs()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == m_answered || !modal->isVisible())
            return;
        m_answered = modal;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            QAbstractButton *yes = nullptr, *no = nullptr;
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == u"Sí"_s)
                    yes = button;
                else if (button->text() == u"No"_s)
                    no = button;
            }
            if (yes && no) {
                m_questions << box->text();
                QTest::mouseClick(m_answerYes ? yes : no, Qt::LeftButton);
                return;
            }
            if (m_beforeReconnectAnswer && box->text().contains(u"¿Desea reconectar?"_s))
                m_beforeReconnectAnswer();
            m_messages << box->text();
            QTest::keyClick(box, Qt::Key_Return);
        } else if (auto *input = qobject_cast<QInputDialog *>(modal)) {
            ++m_passwordBoxes;
            if (m_passwordBoxes == 1 && !qEnvironmentVariableIsEmpty("VQTS_SCREENSHOTS")
                && QTest::qWaitForWindowExposed(input)) {
                // Once it is painted: its background on the screen.
                const bool painted = QTest::qWaitFor([input] {
                    return looksLike(input->screen()->grabWindow(0).toImage().pixelColor(input->mapToGlobal(QPoint(2, 2))),
                                     input->palette().color(QPalette::Window));
                });
                if (painted)
                    saveScreen(u"contrasena"_s);
            }
            QLineEdit *edit = input->findChild<QLineEdit *>();
            if (edit->echoMode() != QLineEdit::Password)
                m_messages << u"<the password box shows what is typed>"_s;
            m_passwordsFilled << edit->text();
            edit->clear();
            QTest::keyClicks(edit, m_typedPassword);
            QTest::keyClick(edit, Qt::Key_Return);
        }
    }

    void writeTable()
    {
        m_app->writeTable({u"PC-PRUEBA = "_s + m_server->address(),
                           u"PC-NADIE = 127.0.0.1:%1"_s.arg(m_closedPort)});
    }

    // The launcher window with `company` chosen and resolved to `address`.
    std::unique_ptr<frmMain> openWithCompany(vqts::Msts *msts = nullptr, const QString &company = Company,
                                             QString address = QString())
    {
        if (address.isEmpty())
            address = m_server->address();
        auto window = std::make_unique<frmMain>(msts);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        chooseCompany(*window, company);
        if (!QTest::qWaitFor([&] { return window->controls().txtServer->text() == address; }, 15000))
            return nullptr;
        return window;
    }

    // Connects and waits for the remote screen in the new session window.
    SessionWindow *connectAndWait(frmMain &window)
    {
        const QWidgetList before = QApplication::topLevelWidgets();
        QTest::mouseClick(window.controls().cmdGo, Qt::LeftButton);
        const std::optional<ClientWindow> shown = waitForDemoScreen(titleFor(m_server->address()));
        if (!shown) {
            qWarning("%s", window.msts().clientErrorOutput().constData());
            return nullptr;
        }
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *session = qobject_cast<SessionWindow *>(top);
                session && session->isVisible() && !before.contains(session)) {
                // Its own client's screen (another session may show the
                // same one).
                if (!QTest::qWaitFor([&] { return session->clientWindow() != 0; }, 15000))
                    return nullptr;
                return session;
            }
        }
        return nullptr;
    }

    // The session's end has gone through the launcher, which shows any
    // message as it handles the end or in an event it posts then: `ended`
    // (watched from after the launcher's own connection) has come and the
    // posted events are through. Nothing more comes after this.
    static bool endHandled(QSignalSpy &ended)
    {
        if (ended.isEmpty() && !ended.wait(15000))
            return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return true;
    }

    // A window is shown that keeps the program running (Qt ends it when the
    // last such window closes).
    static bool windowKeepsTheProgram()
    {
        const QWidgetList tops = QApplication::topLevelWidgets();
        return std::any_of(tops.begin(), tops.end(), [](QWidget *top) {
            return top->isVisible() && top->testAttribute(Qt::WA_QuitOnClose)
                && top->windowType() != Qt::ToolTip && top->windowType() != Qt::Popup;
        });
    }

    // The xrdp lab, started at its first use; null when it did not start.
    XrdpLab *xrdp()
    {
        if (!m_xrdp) {
            m_xrdp = std::make_unique<XrdpLab>();
            if (!m_xrdp->start()) {
                qWarning("%s", qPrintable(m_xrdp->error()));
                m_xrdp.reset();
            } else {
                // Its certificate trusted, as an office's administrator
                // would: no certificate question.
                vqts::CertificateProbe probe(m_xrdp->address(), 10000);
                QSignalSpy fetched(&probe, &vqts::CertificateProbe::finished);
                probe.start();
                if (fetched.wait(15000) && !fetched.first().first().toString().isEmpty())
                    vqts::trustedcertificates::trustAlways(m_xrdp->address(),
                                                           fetched.first().first().toString());
            }
        }
        return m_xrdp.get();
    }

    // The launcher with a server and a user typed by hand, "&CONECTAR" clicked.
    std::unique_ptr<frmMain> connectTyped(const QString &address, const QString &user)
    {
        auto window = std::make_unique<frmMain>();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        QTest::keyClicks(window->controls().txtServer, address);
        QTest::keyClicks(window->controls().txtUserName, user);
        window->controls().cboRes->setCurrentText(u"1024 x 768"_s);
        QTest::mouseClick(window->controls().cmdGo, Qt::LeftButton);
        return window;
    }

    // The launcher logged in to xrdp as the lab's user, its session up: its
    // window; null when the session did not start.
    std::unique_ptr<frmMain> xrdpSession(const XrdpLab &server)
    {
        m_typedPassword = server.password();
        const qsizetype sessions = xrdpSessions();
        std::unique_ptr<frmMain> window = connectTyped(server.address(), server.user());
        if (!window || !QTest::qWaitFor([&] { return xrdpSessions() > sessions; }, 30000))
            return nullptr;
        return window;
    }

    // How many sessions on xrdp the launcher's connection log has seen.
    static qsizetype xrdpSessions()
    {
        QFile file(vqts::ConnectionLog::path());
        return file.open(QIODevice::ReadOnly) ? file.readAll().count(XrdpSessionLine) : 0;
    }

    // The session window that is showing, if any.
    static SessionWindow *shownSessionWindow()
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *session = qobject_cast<SessionWindow *>(top); session && session->isVisible())
                return session;
        }
        return nullptr;
    }

    // The size of the remote desktop of the lab user's session, as its X
    // server tells; invalid when it cannot be read.
    static QSize remoteDesktopSize(XrdpLab &server)
    {
        static const QRegularExpression dimensions(u"dimensions:\\s+(\\d+)x(\\d+) pixels"_s);
        const QRegularExpressionMatch match = dimensions.match(server.runInSession({u"xdpyinfo"_s}));
        return match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt()) : QSize();
    }

    static bool barShownAtTop(SessionWindow *session)
    {
        ConnectionBar *bar = session->bar();
        const QRect screen = session->screen()->geometry();
        return bar->isVisible() && bar->geometry().top() == screen.top()
            && qAbs(bar->geometry().center().x() - screen.center().x()) <= 1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        vqts::setPrompts(&m_prompts);
        // First: the server's certificate is trusted in the configuration
        // folder that the application folder sets.
        m_app = std::make_unique<AppFolder>();
        // The server knows the login name that the launcher proposes.
        m_server = std::make_unique<RdpServer>(vqts::sys::userName(), Password, m_state.path());
        QVERIFY2(m_server->start(), qPrintable(m_server->error()));
        m_closedPort = freePort();

        m_app->writeBases({u"\"%1\",\"PRUEBA\",\"\",\"\",\"PC-PRUEBA/\""_s.arg(Company),
                           u"\"%1\",\"NADIE\",\"\",\"\",\"PC-NADIE/\""_s.arg(OtherCompany)});
        writeTable();

        connect(&m_watcher, &QTimer::timeout, this, &TestLauncherE2E::answerDialogs);
        m_watcher.start(50);
    }

    void init()
    {
        // Each test from the session options' defaults.
        QFile::remove(QSettings(QSettings::IniFormat, QSettings::UserScope, u"vqts"_s, u"vqts"_s).fileName());
        m_passwordBoxes = 0;
        m_passwordsFilled.clear();
        m_messages.clear();
        m_questions.clear();
        m_answerYes = true;
        m_typedPassword = Password;
    }

    void cleanupTestCase()
    {
        m_watcher.stop();
        m_xrdp.reset();
        m_server.reset();
        m_app.reset();
        vqts::setPrompts(nullptr);
    }

    // Full screen in the launcher's session window, the connection bar at the
    // top with the title, and the bar's ways out: minimise, a window of the
    // chosen size, full screen again, disconnect.
    void sessionWindowAndBar()
    {
        vqts::Msts msts;
        std::unique_ptr<frmMain> window = openWithCompany(&msts);
        QVERIFY(window);
        QSignalSpy ended(&msts, &vqts::Msts::ended);
        QCOMPARE(window->controls().txtUserName->text(), vqts::sys::userName());
        SessionWindow *session = connectAndWait(*window);
        QVERIFY(session);
        QPointer<SessionWindow> guard = session;
        QCOMPARE(m_passwordBoxes, 1);
        QCOMPARE(m_messages, QStringList());
        QVERIFY(findWindow(titleFor(m_server->address()))->fullScreen);
        QCOMPARE(session->geometry(), session->screen()->geometry());
        // The 800 x 600 desktop scaled to the 1280 x 1024 screen keeps its
        // proportions: bars above and below.
        QTRY_COMPARE(clientGeometry(*session), QRect(0, 32, 1280, 960));

        // The bar: at the top centre, with the title, above the session.
        ConnectionBar *bar = session->bar();
        QTRY_VERIFY(barShownAtTop(session));
        QCOMPARE(bar->title(), titleFor(m_server->address()));
        QCOMPARE(bar->findChild<QLabel *>(u"lblTitulo"_s)->text(), titleFor(m_server->address()));
        QTRY_VERIFY(looksLike(session->screen()->grabWindow(0).toImage().pixelColor(bar->geometry().topLeft() + QPoint(2, 2)),
                              bar->palette().color(QPalette::Window)));
        saveScreen(u"barra-de-conexion"_s);
        saveScreen(u"barra-de-conexion-detalle"_s, bar->geometry().adjusted(-40, 0, 40, 60));

        // The bar takes no focus: pinning it leaves the session active.
        QTRY_VERIFY(session->isActiveWindow());
        click(bar->findChild<QToolButton *>(u"cmdFijar"_s));
        QTRY_VERIFY(bar->isPinned());
        QVERIFY(session->isActiveWindow());
        QVERIFY(!bar->isActiveWindow());
        click(bar->findChild<QToolButton *>(u"cmdFijar"_s));
        QTRY_VERIFY(!bar->isPinned());

        // Not pinned, it goes away, and comes back at the top edge.
        movePointer(session->geometry().center());
        QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), ConnectionBar::ShownMs + 5000);
        movePointer(QPoint(session->geometry().center().x() + 200, session->geometry().top()));
        QTRY_VERIFY(barShownAtTop(session));

        // Minimise, and back (as the task bar does).
        click(bar->findChild<QToolButton *>(u"cmdMinimizar"_s));
        QTRY_VERIFY(session->isMinimized());
        QVERIFY(!bar->isVisible());
        QProcess::execute(u"xdotool"_s, {u"windowactivate"_s, QString::number(session->winId())});
        QTRY_VERIFY(!session->isMinimized() && session->isFullScreen());
        QTRY_VERIFY(barShownAtTop(session));

        // Out of full screen: a window whose session area is the chosen
        // desktop, with a way back.
        click(bar->findChild<QToolButton *>(u"cmdRestaurar"_s));
        QTRY_VERIFY(!session->isFullScreen());
        QWidget *area = session->findChild<QWidget *>(u"areaSesion"_s);
        QTRY_COMPARE(area->size(), QSize(800, 600));
        QVERIFY(!bar->isVisible());
        QVERIFY(waitForDemoScreen(titleFor(m_server->address())));
        QWidget *strip = session->findChild<QWidget *>(u"barraVentana"_s);
        QVERIFY(strip->isVisible());
        QTRY_VERIFY(looksLike(session->screen()->grabWindow(0).toImage().pixelColor(strip->mapToGlobal(QPoint(strip->width() / 2, 2))),
                              strip->palette().color(QPalette::Window)));
        saveScreen(u"sesion-en-ventana"_s);
        // The key combination that users know switches, typed in the
        // session, both ways.
        movePointer(area->mapToGlobal(area->rect().center()));
        QProcess::execute(u"xdotool"_s, {u"key"_s, u"ctrl+alt+Return"_s});
        QTRY_VERIFY(session->isFullScreen());
        // Once the window manager is through and the client has the
        // keyboard again.
        QTRY_COMPARE(session->geometry(), session->screen()->geometry());
        QTRY_COMPARE(inputFocus(), session->clientWindow());
        QTRY_VERIFY(keyboardHeldByAnother());
        QProcess::execute(u"xdotool"_s, {u"key"_s, u"ctrl+alt+Return"_s});
        QTRY_VERIFY(!session->isFullScreen());
        QTRY_COMPARE(area->size(), QSize(800, 600));
        // The window's button. (Clicked from here: the demo server moves
        // the pointer back to where its own screen's pointer is.)
        QTest::mouseClick(session->findChild<QToolButton *>(u"cmdPantallaCompleta"_s), Qt::LeftButton);
        QTRY_VERIFY(session->isFullScreen());
        QTRY_VERIFY(barShownAtTop(session));
        QVERIFY(waitForDemoScreen(titleFor(m_server->address())));

        // Disconnect, as the demo's screen says: the pointer to the top (the
        // bar may have gone meanwhile), then the button. A normal end,
        // nothing to tell, the window goes.
        movePointer(session->geometry().center());
        movePointer(QPoint(session->geometry().center().x() + 200, session->geometry().top()));
        QTRY_VERIFY(barShownAtTop(session));
        click(bar->findChild<QToolButton *>(u"cmdDesconectar"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!msts.isConnected(), 15000);
        QCOMPARE(msts.lastEnd().kind, ClientEnd::Exited);
        QCOMPARE(msts.lastEnd().exitCode, 0);
        QTRY_VERIFY(!guard || !guard->isVisible());
        QVERIFY(endHandled(ended));
        QCOMPARE(m_messages, QStringList());
        QCOMPARE(m_passwordBoxes, 1);
    }

    // Full screen, the session keeps the keyboard wherever the pointer is,
    // also on the connection bar and the black bars around the desktop: the
    // client holds it (no key combination goes to the local window manager)
    // and the bar never takes the focus.
    void keyboardStaysWithTheSession()
    {
        vqts::Msts msts;
        std::unique_ptr<frmMain> window = openWithCompany(&msts);
        QVERIFY(window);
        SessionWindow *session = connectAndWait(*window);
        QVERIFY(session);
        QTRY_VERIFY(session->isActiveWindow());
        const qulonglong client = session->clientWindow();
        ConnectionBar *bar = session->bar();

        movePointer(session->geometry().center());
        QTRY_VERIFY(keyboardHeldByAnother());
        QTRY_COMPARE(inputFocus(), client);
        // The pointer at the top edge, above the desktop, then on the bar.
        movePointer(QPoint(session->geometry().center().x(), session->geometry().top()));
        QTRY_VERIFY(barShownAtTop(session));
        QWidget *title = bar->findChild<QLabel *>(u"lblTitulo"_s);
        movePointer(title->mapToGlobal(title->rect().center()));
        QTRY_VERIFY(bar->underMouse());
        QTRY_VERIFY(keyboardHeldByAnother());
        QCOMPARE(inputFocus(), client);
        // Pinned from the bar, the same.
        click(bar->findChild<QToolButton *>(u"cmdFijar"_s));
        QTRY_VERIFY(bar->isPinned());
        QTRY_VERIFY(keyboardHeldByAnother());
        QCOMPARE(inputFocus(), client);
        QVERIFY(session->isActiveWindow());

        // Out of full screen, the pointer off the session lets the keyboard
        // go, as on any window.
        click(bar->findChild<QToolButton *>(u"cmdRestaurar"_s));
        QTRY_VERIFY(!session->isFullScreen());
        QWidget *strip = session->findChild<QWidget *>(u"barraVentana"_s);
        QTRY_VERIFY(strip->isVisible());
        movePointer(strip->mapToGlobal(strip->rect().center()));
        QTRY_VERIFY(!keyboardHeldByAnother());
        session->close();
        QTRY_VERIFY_WITH_TIMEOUT(!msts.isConnected(), 15000);
    }

    // Two launchers, each with its full-screen session: each bar shows only
    // over its own session and acts only on it.
    void twoSessionsEachWithItsBar()
    {
        vqts::Msts firstMsts, secondMsts;
        std::unique_ptr<frmMain> firstWindow = openWithCompany(&firstMsts);
        QVERIFY(firstWindow);
        QPointer<SessionWindow> first = connectAndWait(*firstWindow);
        QVERIFY(first);
        ConnectionBar *firstBar = first->bar();
        QTRY_VERIFY(barShownAtTop(first));
        // The first bar pinned: it stays in sight over its session.
        click(firstBar->findChild<QToolButton *>(u"cmdFijar"_s));
        QTRY_VERIFY(firstBar->isPinned());

        std::unique_ptr<frmMain> secondWindow = openWithCompany(&secondMsts);
        QVERIFY(secondWindow);
        QPointer<SessionWindow> second = connectAndWait(*secondWindow);
        QVERIFY(second);
        QVERIFY(second != first);
        ConnectionBar *secondBar = second->bar();
        QTRY_VERIFY(second->isActiveWindow() && second->isFullScreen());
        QTRY_VERIFY(barShownAtTop(second));
        // The first session's bar does not show over the second session.
        QTRY_VERIFY(!firstBar->isVisible());

        // The pointer at the top edge: only the bar of the session in view.
        movePointer(second->geometry().center());
        QTRY_VERIFY_WITH_TIMEOUT(!secondBar->isVisible(), ConnectionBar::ShownMs + 5000);
        movePointer(QPoint(second->geometry().center().x() + 200, second->geometry().top()));
        QTRY_VERIFY(barShownAtTop(second));
        QVERIFY(!firstBar->isVisible());
        auto *disconnect = secondBar->findChild<QToolButton *>(u"cmdDesconectar"_s);
        const QPoint onDisconnect = disconnect->mapToGlobal(disconnect->rect().center());
        QCOMPARE(topWindowAt(onDisconnect), qulonglong(secondBar->winId()));

        // "Desconectar" there ends the session in view; the other stays, and
        // its bar comes back over it once it is in view again (as from the
        // task bar).
        clickAt(onDisconnect);
        QTRY_VERIFY_WITH_TIMEOUT(!secondMsts.isConnected(), 15000);
        QTRY_VERIFY(!second || !second->isVisible());
        QVERIFY(firstMsts.isConnected());
        QVERIFY(first && first->isVisible());
        QProcess::execute(u"xdotool"_s, {u"windowactivate"_s, QString::number(first->winId())});
        QTRY_VERIFY(first->isActiveWindow());
        QTRY_VERIFY(barShownAtTop(first));
        auto *firstDisconnect = firstBar->findChild<QToolButton *>(u"cmdDesconectar"_s);
        QTRY_COMPARE(topWindowAt(firstDisconnect->mapToGlobal(firstDisconnect->rect().center())),
                     qulonglong(firstBar->winId()));
        click(firstDisconnect);
        QTRY_VERIFY_WITH_TIMEOUT(!firstMsts.isConnected(), 15000);
        QCOMPARE(m_messages, QStringList());
    }

    // A desktop as big as the screen, out of full screen: a window that fits
    // the screen's free area, the whole desktop in it scaled with its
    // proportions.
    void leavingFullScreenOfAScreenSizedDesktop()
    {
        vqts::Msts msts;
        std::unique_ptr<frmMain> window = openWithCompany(&msts);
        QVERIFY(window);
        window->controls().cboRes->setCurrentText(u"Full-Screen "_s);
        SessionWindow *session = connectAndWait(*window);
        QVERIFY(session);
        QCOMPARE(msts.DesktopWidth, 1280);
        QTRY_VERIFY(barShownAtTop(session));
        click(session->bar()->findChild<QToolButton *>(u"cmdRestaurar"_s));
        QTRY_VERIFY(!session->isFullScreen());

        const QRect available = session->screen()->availableGeometry();
        QWidget *area = session->findChild<QWidget *>(u"areaSesion"_s);
        QTRY_VERIFY2(area->width() >= available.width() * 3 / 4 && area->height() >= available.height() * 3 / 4,
                     qPrintable(u"%1x%2"_s.arg(area->width()).arg(area->height())));
        QVERIFY(available.contains(session->frameGeometry()));
        // The client is fitted to the new area once it has followed it.
        const auto fitted = [&] {
            const QRect client = clientGeometry(*session);
            return client.isValid() && qAbs(client.width() * 1024 - client.height() * 1280) <= 1280 * 2
                && QRect(area->mapToGlobal(QPoint(0, 0)), area->size()).contains(client);
        };
        QTRY_VERIFY2_WITH_TIMEOUT(fitted(), qPrintable(u"client %1, area %2x%3"_s
                                                          .arg(QDebug::toString(clientGeometry(*session)))
                                                          .arg(area->width())
                                                          .arg(area->height())),
                                  15000);
        saveScreen(u"sesion-pantalla-completa-en-ventana"_s);
        window->controls().cboRes->setCurrentText(u"800 x 600"_s);
    }

    // In a window, the window's close button disconnects, as the bar does.
    void closingTheSessionWindowDisconnects()
    {
        vqts::Msts msts;
        std::unique_ptr<frmMain> window = openWithCompany(&msts);
        QVERIFY(window);
        QSignalSpy ended(&msts, &vqts::Msts::ended);
        SessionWindow *session = connectAndWait(*window);
        QVERIFY(session);
        session->leaveFullScreen();
        QTRY_VERIFY(!session->isFullScreen());

        QVERIFY(closeWindow(session->winId()));
        QTRY_VERIFY_WITH_TIMEOUT(!msts.isConnected(), 15000);
        QCOMPARE(msts.lastEnd().kind, ClientEnd::Exited);
        QCOMPARE(msts.lastEnd().exitCode, 0);
        QTRY_VERIFY(!findWindow(titleFor(m_server->address())));
        QVERIFY(endHandled(ended));
        QCOMPARE(m_messages, QStringList());
    }

    // A second "&CONECTAR" while a session is open is answered at once, and
    // closing the launcher ends the session normally (a close request).
    void closingTheLauncherEndsTheSession()
    {
        vqts::Msts msts;
        std::unique_ptr<frmMain> window = openWithCompany(&msts);
        QVERIFY(window);
        QVERIFY(connectAndWait(*window));

        QTest::mouseClick(window->controls().cmdGo, Qt::LeftButton);
        QTRY_COMPARE(m_messages.size(), 1);
        QVERIFY(m_messages.first().startsWith(u"Ya hay una sesión abierta"_s));
        QVERIFY(msts.isConnected());

        // The launcher goes (as at the end of the program): the session ends
        // normally, through a close request.
        QVERIFY(msts.isConnected());
        window.reset();
        QVERIFY(!msts.isConnected());
        QCOMPARE(msts.lastEnd().kind, ClientEnd::Exited);
        QCOMPARE(msts.lastEnd().exitCode, 0);
        QVERIFY(!findWindow(titleFor(m_server->address())));
        QCOMPARE(m_messages.size(), 1);
    }

    // Closing the launcher while a session is open asks once whether to end
    // the session too. Yes: the session ends normally and the launcher goes,
    // the last window, so the program ends. No: both stay.
    void closingTheLauncherAsks_data()
    {
        QTest::addColumn<bool>("endSession");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void closingTheLauncherAsks()
    {
        QFETCH(bool, endSession);
        m_answerYes = endSession;
        vqts::Msts msts;
        std::unique_ptr<frmMain> window = openWithCompany(&msts);
        QVERIFY(window);
        QPointer<SessionWindow> session = connectAndWait(*window);
        QVERIFY(session);

        QVERIFY(closeWindow(window->winId()));
        QTRY_COMPARE(m_questions, QStringList{u"¿Cerrar también la sesión remota?"_s});
        if (endSession) {
            QTRY_VERIFY_WITH_TIMEOUT(!msts.isConnected(), 15000);
            QCOMPARE(msts.lastEnd().kind, ClientEnd::Exited);
            QCOMPARE(msts.lastEnd().exitCode, 0);
            QTRY_VERIFY(!window->isVisible());
            QTRY_VERIFY(!session);
            QTRY_VERIFY(!windowKeepsTheProgram());
            QVERIFY(!findWindow(titleFor(m_server->address())));
        } else {
            // The close was refused as the question was answered.
            QVERIFY(window->isVisible());
            QVERIFY(msts.isConnected());
            QVERIFY(session && session->isVisible());
            QVERIFY(windowKeepsTheProgram());
        }
        QCOMPARE(m_questions.size(), 1);
        QCOMPARE(m_messages, QStringList());
    }

    // A server that takes the connection and never answers: from the click
    // the session window says that it is connecting, with a way to cancel;
    // after the time-out (a setting) the client is ended and the person is
    // told that the server does not answer.
    void silentServer_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("time-out") << false;
        QTest::newRow("cancelled") << true;
    }

    void silentServer()
    {
        QFETCH(bool, cancel);
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QList<QTcpSocket *> held;
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *socket = silent.nextPendingConnection())
                held << socket;
        });
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, u"vqts"_s, u"vqts"_s);
        settings.setValue(u"Sesion/EsperaConexion"_s, cancel ? 60 : 3);
        settings.sync();
        const QString address = u"127.0.0.1:%1"_s.arg(silent.serverPort());

        vqts::Msts msts;
        frmMain window(&msts);
        QSignalSpy ended(&msts, &vqts::Msts::ended);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.controls().txtServer->setText(address);
        window.controls().txtUserName->setText(u"ana"_s);
        window.controls().cboRes->setCurrentText(u"800 x 600"_s);
        QTest::mouseClick(window.controls().cmdGo, Qt::LeftButton);

        QPointer<SessionWindow> session;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *s = qobject_cast<SessionWindow *>(top); s && s->isVisible())
                session = s;
        }
        QVERIFY(session);
        auto *text = session->findChild<QLabel *>(u"lblConectando"_s);
        auto *cancelButton = session->findChild<QToolButton *>(u"cmdCancelar"_s);
        QVERIFY(text && cancelButton);
        QTRY_VERIFY(text->isVisible() && cancelButton->isVisible());
        QCOMPARE(text->text(), u"Conectando con %1…"_s.arg(address));
        QTRY_VERIFY(!held.isEmpty()); // the client reached the server
        QVERIFY(msts.isConnected());

        if (cancel)
            click(cancelButton);
        QTRY_VERIFY_WITH_TIMEOUT(!msts.isConnected(), 20000);
        QTRY_VERIFY(!session);
        if (cancel) {
            QVERIFY(endHandled(ended));
            QCOMPARE(m_messages, QStringList());
        } else {
            QTRY_COMPARE(m_messages.size(), 1);
            QVERIFY2(m_messages.first().startsWith(u"El servidor %1 no responde"_s.arg(address)),
                     qPrintable(m_messages.first()));
        }
        settings.remove(u"Sesion/EsperaConexion"_s);
        qDeleteAll(held);
    }

    // A wrong password and a server that does not answer are told apart.
    void refusedOrUnreachable_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<bool>("serverAnswers");
        QTest::newRow("wrong password") << Company << true;
        QTest::newRow("nothing listens") << OtherCompany << false;
    }

    void refusedOrUnreachable()
    {
        QFETCH(QString, company);
        QFETCH(bool, serverAnswers);
        m_typedPassword = u"otra clave"_s;
        const QString address = serverAnswers ? m_server->address() : u"127.0.0.1:%1"_s.arg(m_closedPort);
        std::unique_ptr<frmMain> window = openWithCompany(nullptr, company, address);
        QVERIFY(window);

        QTest::mouseClick(window->controls().cmdGo, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!m_messages.isEmpty(), 20000);
        // Asked before connecting, whether the server answers or not.
        QCOMPARE(m_passwordBoxes, 1);
        const QString message = m_messages.first();
        QVERIFY2(message.contains(u"\"%1\""_s.arg(address)), qPrintable(message));
        QCOMPARE(message.contains(u"no aceptó el usuario o la contraseña"_s), serverAnswers);
        QCOMPARE(message.contains(u"no respondió o rechazó la conexión"_s), !serverAnswers);
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(!window->msts().isConnected());
    }

    // The session is lost, and the server stays away while the session tries
    // to connect again on its own; then the person is offered to reconnect.
    // For a company, the remote PC comes back at another address:
    // reconnecting looks the address up again, asks the password again and
    // opens the session there. An address typed by hand is connected again
    // as it is.
    void lostSessionReconnects_data()
    {
        QTest::addColumn<bool>("fromCompany");
        QTest::newRow("company, address looked up again") << true;
        QTest::newRow("address typed by hand") << false;
    }

    void lostSessionReconnects()
    {
        QFETCH(bool, fromCompany);
        std::unique_ptr<frmMain> window;
        if (fromCompany) {
            window = openWithCompany();
        } else {
            window = std::make_unique<frmMain>();
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            QTest::keyClicks(window->controls().txtServer, m_server->address());
            QTest::keyClicks(window->controls().txtUserName, vqts::sys::userName());
            window->controls().cboRes->setCurrentText(u"1024 x 768"_s);
        }
        QVERIFY(window);
        QVERIFY(connectAndWait(*window));
        const QString before = m_server->address();

        // The question to reconnect comes once the attempts to connect again
        // on their own are over (the server is away), and it is answered
        // once the company's new address is in the authorizer's table.
        const quint16 port = m_server->port();
        m_server->stop();
        int passwordBoxesAsked = -1;
        bool serverBack = false;
        m_beforeReconnectAnswer = [&] {
            passwordBoxesAsked = m_passwordBoxes;
            m_server = std::make_unique<RdpServer>(vqts::sys::userName(), Password, m_state.path(),
                                                   fromCompany ? 0 : port);
            serverBack = m_server->start();
            writeTable();
        };
        // The question is answered with its default button: reconnect.
        QTRY_VERIFY_WITH_TIMEOUT(!m_messages.isEmpty(), 90000);
        m_beforeReconnectAnswer = nullptr;
        QCOMPARE(passwordBoxesAsked, 1); // the attempts asked nothing
        QVERIFY2(serverBack, qPrintable(m_server->error()));
        QCOMPARE(m_server->address() != before, fromCompany);
        QVERIFY2(m_messages.first().startsWith(u"Se perdió la conexión con el servidor \"%1\""_s.arg(before)),
                 qPrintable(m_messages.first()));
        QVERIFY(m_messages.first().contains(u"¿Desea reconectar?"_s));
        QTRY_COMPARE_WITH_TIMEOUT(window->controls().txtServer->text(), m_server->address(), 15000);
        // A second connection in a row: the server and the client start
        // again, so this wait is longer than the first one's.
        QVERIFY2(waitForDemoScreen(titleFor(m_server->address()), 45000),
                 qPrintable(QString::fromLocal8Bit(window->msts().clientErrorOutput())));
        QCOMPARE(m_passwordBoxes, 2);
        // The same user and resolution.
        QCOMPARE(window->controls().txtUserName->text(), vqts::sys::userName());
        QCOMPARE(window->msts().DesktopWidth, fromCompany ? 800 : 1024);
        QCOMPARE(m_messages.size(), 1);
    }

    // The network goes away without a word (a dead link, not a closed one):
    // within seconds the session says so and connects again on its own, at
    // the address the authorizer gives now, without asking the password
    // again. Server and client run in a network of their own, whose link the
    // test cuts and mends.
    void deadLinkConnectsAgain()
    {
        PrivateNetwork network;
        if (!network.entered())
            QSKIP(qPrintable(network.error()));
        // The server of this test runs in that network; the others' comes back after it.
        std::unique_ptr<RdpServer> outside = std::move(m_server);
        const auto restore = qScopeGuard([&] {
            m_server = std::move(outside);
            writeTable();
        });
        m_server = std::make_unique<RdpServer>(vqts::sys::userName(), Password, m_state.path());
        QVERIFY2(m_server->start(), qPrintable(m_server->error()));
        writeTable();
        std::unique_ptr<frmMain> window = openWithCompany();
        QVERIFY(window);
        QPointer<SessionWindow> session = connectAndWait(*window);
        QVERIFY(session);
        const QString before = m_server->address();
        const QPointer<QLabel> text = session->findChild<QLabel *>(u"lblConectando"_s);
        QVERIFY(text);

        QVERIFY(network.setLinkUp(false));
        // FreeRDP's TCP keep-alive and acknowledgement time-out notice it.
        const QString lost = u"Conexión perdida con %1; reintentando…"_s.arg(before);
        QTRY_VERIFY_WITH_TIMEOUT(text && text->isVisible() && text->text() == lost, 15000);
        QCOMPARE(window->controls().lblEstado->toolTip(), lost);

        // Meanwhile the remote PC comes back at another address.
        m_server->stop();
        m_server = std::make_unique<RdpServer>(vqts::sys::userName(), Password, m_state.path());
        QVERIFY2(m_server->start(), qPrintable(m_server->error()));
        QVERIFY(m_server->address() != before);
        writeTable();
        QVERIFY(network.setLinkUp(true));

        QTRY_VERIFY_WITH_TIMEOUT(text && window->msts().isConnected() && !text->isVisible(), 45000);
        QCOMPARE(window->msts().Server, m_server->address());
        QCOMPARE(window->controls().txtServer->text(), m_server->address());
        QVERIFY(waitForDemoScreen(titleFor(before), 30000));
        QCOMPARE(m_passwordBoxes, 1);
        QCOMPARE(m_messages, QStringList());
        window.reset();
        QTRY_VERIFY(!session);
    }

    // The same steps log in to xrdp, whose login is inside the connection:
    // the password asked first and handed to the client. A refused login
    // stays on xrdp's login box until the launcher gives up on it, and says
    // so; it never reads as a server out of reach. A logoff is a normal end.
    void xrdpLogin_data()
    {
        QTest::addColumn<bool>("knownUser");
        QTest::addColumn<bool>("rightPassword");
        QTest::addColumn<QString>("message"); // a part of it; empty: the session opens
        const QString refused = u"no aceptó el usuario o la contraseña"_s;
        QTest::newRow("right password, then logoff") << true << true << QString();
        QTest::newRow("wrong password") << true << false << refused;
        QTest::newRow("unknown user") << false << true << refused;
    }

    void xrdpLogin()
    {
        QFETCH(bool, knownUser);
        QFETCH(bool, rightPassword);
        QFETCH(QString, message);
        if (!xrdpTestsEnabled())
            QSKIP("the xrdp tests create a local user: they run with VQTS_TEST_XRDP=1");
        XrdpLab *server = xrdp();
        QVERIFY(server);
        m_typedPassword = rightPassword ? server->password() : u"mala"_s;
        const qsizetype sessions = xrdpSessions();
        std::unique_ptr<frmMain> window = connectTyped(server->address(), knownUser ? server->user() : u"vqts-nadie"_s);
        QVERIFY(window);
        QSignalSpy ended(&window->msts(), &vqts::Msts::ended);
        if (message.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(xrdpSessions() > sessions, 30000);
            QCOMPARE(m_passwordBoxes, 1);
            QVERIFY(server->logOff());
            QTRY_VERIFY_WITH_TIMEOUT(!window->msts().isConnected(), 30000);
            QCOMPARE(window->msts().lastEnd().exitCode, 12);
            QVERIFY(endHandled(ended));
            QCOMPARE(m_messages, QStringList());
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!m_messages.isEmpty(), vqts::LoginWaitMs + 30000);
        QVERIFY2(m_messages.first().contains(message), qPrintable(m_messages.first()));
        QVERIFY2(m_messages.first().contains(u"\"%1\""_s.arg(server->address())), qPrintable(m_messages.first()));
        QVERIFY(!m_messages.first().contains(u"no respondió"_s));
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_passwordBoxes, 1);
        QCOMPARE(xrdpSessions(), sessions);
        QVERIFY(!window->msts().isConnected());
    }

    // The server drops the connection of a session: the session connects
    // again on its own, without asking the password again, and opens again.
    void xrdpDroppedSessionReconnects()
    {
        if (!xrdpTestsEnabled())
            QSKIP("the xrdp tests create a local user: they run with VQTS_TEST_XRDP=1");
        XrdpLab *server = xrdp();
        QVERIFY(server);
        const qsizetype sessions = xrdpSessions();
        std::unique_ptr<frmMain> window = xrdpSession(*server);
        QVERIFY(window);

        QVERIFY(server->cutConnection());
        QTRY_VERIFY_WITH_TIMEOUT(xrdpSessions() > sessions + 1, 30000);
        QCOMPARE(m_passwordBoxes, 1);
        QCOMPARE(m_messages, QStringList());
        QVERIFY(server->logOff());
        QTRY_VERIFY_WITH_TIMEOUT(!window->msts().isConnected(), 30000);
    }

    // "ResolucionDinamica": in a window, the remote desktop takes the
    // window's size, and follows it when the window is resized.
    void xrdpDynamicResolution()
    {
        if (!xrdpTestsEnabled())
            QSKIP("the xrdp tests create a local user: they run with VQTS_TEST_XRDP=1");
        XrdpLab *server = xrdp();
        QVERIFY(server);
        vqts::SessionSettings settings;
        settings.dynamicResolution = true;
        settings.write();
        std::unique_ptr<frmMain> window = xrdpSession(*server);
        QVERIFY(window);
        QVERIFY(window->msts().arguments().contains(u"/dynamic-resolution"_s));
        QTRY_VERIFY(shownSessionWindow());
        QPointer<SessionWindow> session = shownSessionWindow();
        QPointer<QWidget> area = session->findChild<QWidget *>(u"areaSesion"_s);
        // The remote desktop has the session area's size (odd sides made
        // even), and the session goes on.
        const auto followed = [&] {
            const QSize remote = remoteDesktopSize(*server);
            return area && remote.isValid() && remote.width() == (area->width() & ~1)
                && remote.height() == (area->height() & ~1);
        };
        const auto sizes = [&] {
            return u"remote %1, area %2; messages: %3"_s.arg(QDebug::toString(remoteDesktopSize(*server)),
                                                             area ? QDebug::toString(area->size()) : u"gone"_s,
                                                             m_messages.join(u" | "_s));
        };
        // Full screen: the screen's size, not the 1024 x 768 chosen.
        QTRY_VERIFY2_WITH_TIMEOUT(followed(), qPrintable(sizes()), 30000);
        QCOMPARE(area->size(), session->screen()->geometry().size());

        session->leaveFullScreen();
        QTRY_VERIFY(!session->isFullScreen());
        QTRY_VERIFY2_WITH_TIMEOUT(followed(), qPrintable(sizes()), 30000);
        const QSize before = area->size();
        session->resize(session->size() - QSize(200, 100));
        QTRY_COMPARE(area->size(), before - QSize(200, 100));
        QTRY_VERIFY2_WITH_TIMEOUT(followed(), qPrintable(sizes()), 30000);
        // Full screen again: back to the screen's size.
        session->enterFullScreen();
        QTRY_VERIFY(session->isFullScreen());
        QTRY_VERIFY2_WITH_TIMEOUT(followed() && area->size() == session->screen()->geometry().size(),
                                  qPrintable(sizes()), 30000);

        QVERIFY(server->logOff());
        QTRY_VERIFY_WITH_TIMEOUT(!window->msts().isConnected(), 30000);
        QCOMPARE(m_messages, QStringList());
    }

    // "RecordarClave" with xrdp, whose login screen comes up before it checks
    // the password: the password is kept once the session has started, fills
    // the box the next time, and is forgotten when xrdp does not accept the
    // one typed instead.
    void xrdpRememberedPassword()
    {
        if (!xrdpTestsEnabled())
            QSKIP("the xrdp tests create a local user: they run with VQTS_TEST_XRDP=1");
        XrdpLab *server = xrdp();
        QVERIFY(server);
        vqts::testing::FakePasswordStore store;
        vqts::SessionSettings settings;
        settings.rememberPassword = true;
        settings.write();
        const QString key = vqts::PasswordStore::key(server->address(), server->user());
        {
            std::unique_ptr<frmMain> window = xrdpSession(*server);
            QVERIFY(window);
            QTRY_COMPARE(store.kept.value(key), server->password());
            QCOMPARE(m_passwordsFilled, QStringList{QString()});
            QVERIFY(server->logOff());
            QTRY_VERIFY_WITH_TIMEOUT(!window->msts().isConnected(), 30000);
        }
        m_typedPassword = u"mala"_s;
        std::unique_ptr<frmMain> window = connectTyped(server->address(), server->user());
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(!m_messages.isEmpty(), vqts::LoginWaitMs + 30000);
        QVERIFY2(m_messages.first().contains(u"no aceptó el usuario o la contraseña"_s), qPrintable(m_messages.first()));
        QCOMPARE(m_passwordsFilled, (QStringList{QString(), server->password()}));
        QTRY_VERIFY(!store.kept.contains(key));
        // Kept once, after the session started; never the wrong one.
        QCOMPARE(store.requests, (QStringList{u"read "_s + key, u"write "_s + key, u"read "_s + key,
                                              u"forget "_s + key}));
    }

    // Text copied on either side can be pasted on the other.
    void xrdpClipboardBothWays()
    {
        if (!xrdpTestsEnabled())
            QSKIP("the xrdp tests create a local user: they run with VQTS_TEST_XRDP=1");
        XrdpLab *server = xrdp();
        QVERIFY(server);
        std::unique_ptr<frmMain> window = xrdpSession(*server);
        QVERIFY(window);

        const QString failure = server->clipboardFailure();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(server->logOff());
        QTRY_VERIFY_WITH_TIMEOUT(!window->msts().isConnected(), 30000);
        QCOMPARE(m_messages, QStringList());
    }
};

int main(int argc, char **argv)
{
    return runOnVirtualDisplay(argc, argv, QSize(1280, 1024), [&] {
        TestLauncherE2E test;
        return QTest::qExec(&test, argc, argv);
    });
}

#include "test_launcher_e2e.moc"
