#include "launcher/sessionwindow.h"

#include "launcher/connectionbar.h"
#include "launcher/session/msts.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace Qt::Literals::StringLiterals;

namespace vqts {

namespace {

// How often the pointer is looked at in full screen (at the top edge, the
// bar comes back).
constexpr int PointerWatchMs = 150;

Display *x11Display()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// The client's window may go at any moment: requests about a window that is
// gone are of no consequence here.
XErrorHandler previousHandler = nullptr;
int ignoreGoneWindows(Display *display, XErrorEvent *error)
{
    if (error->error_code == BadWindow || error->error_code == BadDrawable || error->error_code == BadMatch)
        return 0;
    return previousHandler ? previousHandler(display, error) : 0;
}

void installErrorHandler()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    previousHandler = XSetErrorHandler(ignoreGoneWindows);
}

// A button of the window's own bars: it never takes the keyboard from the
// session.
QToolButton *toolButton(QWidget *parent, const QString &name, const QString &text, const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(tip);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The first mapped child of `parent`, 0 when none.
Window mappedChild(Display *display, Window parent)
{
    Window root = 0, parentOut = 0;
    Window *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &parentOut, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
            found = children[i];
    }
    if (children)
        XFree(children);
    return found;
}

// The client's own full-screen switch (Ctrl+Alt+Enter) has no effect on a
// window inside another, but it shows: the client then asks for its window
// decorations to be on (window) or off (full screen). -1 when not known.
int clientDecorations(Display *display, Window client)
{
    const Atom hints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    int decorations = -1;
    if (XGetWindowProperty(display, client, hints, 0, 5, False, AnyPropertyType, &type, &format, &count,
                           &after, &data)
            == Success
        && data && format == 32 && count >= 3)
        decorations = int(reinterpret_cast<const long *>(data)[2]);
    if (data)
        XFree(data);
    return decorations;
}

} // namespace

SessionWindow::SessionWindow(QWidget *parent)
    : QWidget(parent, Qt::Window), m_connecting(new QWidget(this)),
      m_connectingText(new QLabel(m_connecting)), m_strip(new QWidget(this)), m_area(new QWidget(this)),
      m_bar(new ConnectionBar(this)), m_pointerWatch(new QTimer(this))
{
    setObjectName(u"frmSesion"_s);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Closing the launcher ends the program, and with it the session.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::StrongFocus);

    m_connecting->setObjectName(u"barraConectando"_s);
    m_connectingText->setObjectName(u"lblConectando"_s);
    m_connectingText->setWordWrap(true);
    auto *cancel = toolButton(m_connecting, u"cmdCancelar"_s, u"Cancelar"_s, u"Dejar de esperar al servidor"_s);
    auto *connectingLayout = new QHBoxLayout(m_connecting);
    connectingLayout->setContentsMargins(8, 4, 8, 4);
    connectingLayout->addWidget(m_connectingText, 1);
    connectingLayout->addWidget(cancel);
    // Over the top of the session area (native, so that it stays above the
    // client's window).
    m_connecting->setAttribute(Qt::WA_NativeWindow);
    m_connecting->setAttribute(Qt::WA_DontCreateNativeAncestors);
    m_connecting->setAutoFillBackground(true);
    m_connecting->hide();
    connect(cancel, &QToolButton::clicked, this, &SessionWindow::disconnectRequested);

    m_strip->setObjectName(u"barraVentana"_s);
    auto *fullScreen = toolButton(m_strip, u"cmdPantallaCompleta"_s, u"Pantalla completa"_s,
                                  u"Ver la sesión en pantalla completa (Ctrl+Alt+Intro)"_s);
    auto *disconnect = toolButton(m_strip, u"cmdDesconectarVentana"_s, u"Desconectar"_s,
                                  u"Desconectar y cerrar la sesión"_s);
    auto *stripLayout = new QHBoxLayout(m_strip);
    stripLayout->setContentsMargins(4, 2, 4, 2);
    stripLayout->addWidget(fullScreen);
    stripLayout->addStretch(1);
    stripLayout->addWidget(disconnect);

    // The client's window is a child of this native area.
    m_area->setObjectName(u"areaSesion"_s);
    m_area->setAttribute(Qt::WA_NativeWindow);
    m_area->setAttribute(Qt::WA_DontCreateNativeAncestors);
    m_area->setAutoFillBackground(true);
    QPalette palette = m_area->palette();
    palette.setColor(QPalette::Window, Qt::black);
    m_area->setPalette(palette);
    m_area->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_strip);
    layout->addWidget(m_area, 1);

    auto *toggle = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Return), this);
    connect(toggle, &QShortcut::activated, this, [this] {
        if (isFullScreen())
            leaveFullScreen();
        else
            enterFullScreen();
    });
    connect(fullScreen, &QToolButton::clicked, this, &SessionWindow::enterFullScreen);
    connect(disconnect, &QToolButton::clicked, this, &SessionWindow::disconnectRequested);
    connect(m_bar, &ConnectionBar::minimiseRequested, this, [this] {
        m_bar->hide();
        showMinimized();
    });
    connect(m_bar, &ConnectionBar::restoreRequested, this, &SessionWindow::leaveFullScreen);
    connect(m_bar, &ConnectionBar::disconnectRequested, this, &SessionWindow::disconnectRequested);

    m_pointerWatch->setInterval(PointerWatchMs);
    connect(m_pointerWatch, &QTimer::timeout, this, &SessionWindow::watchPointer);
}

SessionWindow::~SessionWindow()
{
    if (m_open)
        qApp->removeNativeEventFilter(this);
}

qulonglong SessionWindow::areaWindow()
{
    // A window of our own inside the area, of the desktop's proportions,
    // takes the client: black bars around it fill the rest.
    Display *display = x11Display();
    if (!display)
        return m_area->winId();
    if (!m_screen) {
        m_screen = XCreateSimpleWindow(display, Window(m_area->winId()), 0, 0, 1, 1, 0, 0,
                                       BlackPixel(display, DefaultScreen(display)));
        XMapWindow(display, Window(m_screen));
        placeScreen();
    }
    return m_screen;
}

void SessionWindow::open(const QString &title, QSize desktop, bool fullScreen)
{
    setWindowTitle(title);
    m_bar->setTitle(title);
    m_desktop = desktop;
    placeScreen();
    // Full screen, or the window, on the monitor the window was given.
    if (m_monitor && m_monitor != screen() && !isVisible()) {
        if (windowHandle())
            windowHandle()->setScreen(m_monitor);
        move(m_monitor->availableGeometry().topLeft());
    }
    if (x11Display())
        installErrorHandler();
    if (fullScreen)
        enterFullScreen();
    else
        leaveFullScreen();
    m_open = true;
    followClient();
}

void SessionWindow::followClient()
{
    Display *display = x11Display();
    if (!display)
        return;
    // The client's window comes, goes and is sized as a child of the area:
    // its structure notifications tell (on top of the events Qt asks for).
    const Window area = Window(areaWindow());
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, area, &attributes) != 0)
        XSelectInput(display, area, attributes.your_event_mask | SubstructureNotifyMask);
    XFlush(display);
    qApp->installNativeEventFilter(this);
    if (const Window child = mappedChild(display, area))
        clientShown(child);
}

bool SessionWindow::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (!m_open || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const qulonglong area = m_screen ? m_screen : m_area->winId();
    switch (event->response_type & ~0x80) {
    case XCB_MAP_NOTIFY: {
        const auto *map = static_cast<const xcb_map_notify_event_t *>(message);
        if (map->event == area && map->window != area && !m_client)
            clientShown(map->window);
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        // The client may size its window again once the session is up (it
        // does after a reconnect): the session always fills our area.
        const auto *configure = static_cast<const xcb_configure_notify_event_t *>(message);
        if (m_client && configure->event == area && configure->window == m_client
            && QRect(configure->x, configure->y, configure->width, configure->height) != clientGeometry())
            fitClient();
        break;
    }
    case XCB_UNMAP_NOTIFY: {
        const auto *unmap = static_cast<const xcb_unmap_notify_event_t *>(message);
        if (m_client && unmap->window == m_client)
            m_client = 0;
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto *destroy = static_cast<const xcb_destroy_notify_event_t *>(message);
        if (m_client && destroy->window == m_client)
            m_client = 0;
        break;
    }
    case XCB_FOCUS_IN: {
        // The window manager gives the keyboard to our window (as it
        // switches full screen, say): it goes on to the client. (Focus
        // moves that grabs make are not the window manager's.)
        const auto *focus = static_cast<const xcb_focus_in_event_t *>(message);
        if (m_client && focus->event == winId() && focus->detail != XCB_NOTIFY_DETAIL_POINTER
            && (focus->mode == XCB_NOTIFY_MODE_NORMAL || focus->mode == XCB_NOTIFY_MODE_WHILE_GRABBED))
            focusClient();
        break;
    }
    case XCB_ENTER_NOTIFY: {
        // The pointer is on one of our windows over the session (the bar,
        // the black bars around the desktop).
        const auto *enter = static_cast<const xcb_enter_notify_event_t *>(message);
        const QWidget *widget = QWidget::find(WId(enter->event));
        if (widget && (widget->window() == this || widget->window() == m_bar))
            keepKeyboardWithClient();
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto *property = static_cast<const xcb_property_notify_event_t *>(message);
        if (m_client && property->window == m_client)
            clientDecorationsChanged();
        break;
    }
    default:
        break;
    }
    return false;
}

void SessionWindow::clientShown(qulonglong window)
{
    Display *display = x11Display();
    m_client = window;
    // Its property changes tell when the person switches full screen in
    // the session.
    XSelectInput(display, Window(window), PropertyChangeMask | StructureNotifyMask);
    m_clientDecorations = clientDecorations(display, Window(window));
    fitClient();
    if (isActiveWindow())
        focusClient();
    // The bar shows itself as the session opens.
    showBar();
    Q_EMIT screenShown();
}

void SessionWindow::clientDecorationsChanged()
{
    // Ctrl+Alt+Enter, pressed in the session, switches our window.
    const int decorations = clientDecorations(x11Display(), Window(m_client));
    if (decorations >= 0 && m_clientDecorations >= 0 && decorations != m_clientDecorations) {
        if (isFullScreen())
            leaveFullScreen();
        else
            enterFullScreen();
    }
    m_clientDecorations = decorations;
}

void SessionWindow::setMonitor(QScreen *monitor)
{
    m_monitor = monitor;
}

void SessionWindow::open(const SessionOptions &options)
{
    m_followsArea = options.settings.dynamicResolution;
    open(oneLineTitle(options.title), options.desktop, options.fullScreen);
}

void SessionWindow::showState(SessionState state, const QString &text)
{
    m_connectingText->setText(text);
    m_connecting->setVisible(state == SessionState::Connecting || state == SessionState::Reconnecting);
    placeConnecting();
}

void SessionWindow::placeConnecting()
{
    if (m_connecting->isHidden())
        return;
    const QRect area = m_area->geometry();
    m_connecting->setGeometry(area.left(), area.top(), area.width(),
                              m_connecting->heightForWidth(area.width()) > 0
                                  ? m_connecting->heightForWidth(area.width())
                                  : m_connecting->sizeHint().height());
    m_connecting->raise();
}

void SessionWindow::ended()
{
    sessionEnded();
    deleteLater();
}

void SessionWindow::enterFullScreen()
{
    m_wantsFullScreen = true;
    updateChrome();
    showFullScreen();
    activateWindow();
    // A window manager still busy with a switch just before may leave the
    // window at its former size: cover the screen then.
    QTimer::singleShot(500, this, [this] {
        if (m_wantsFullScreen && isFullScreen() && geometry() != screen()->geometry())
            setGeometry(screen()->geometry());
    });
}

void SessionWindow::leaveFullScreen()
{
    m_wantsFullScreen = false;
    m_bar->hide();
    updateChrome();
    showNormal();
    m_normalGeometry = windowGeometry();
    if (m_normalGeometry.isValid())
        setGeometry(m_normalGeometry);
    activateWindow();
}

QRect SessionWindow::windowGeometry() const
{
    if (!m_desktop.isValid())
        return QRect();
    // The window manager's frame, as far as it is known.
    const QMargins frame(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                         frameGeometry().right() - geometry().right(),
                         frameGeometry().bottom() - geometry().bottom());
    const QRect available = screen()->availableGeometry().marginsRemoved(frame);
    const int strip = m_strip->sizeHint().height();
    // The chosen desktop at its size, or smaller with its proportions kept
    // when it does not fit: the whole desktop is in sight.
    QSize area = (QSizeF(m_desktop) / devicePixelRatio()).toSize();
    const QSize room(available.width(), qMax(1, available.height() - strip));
    if (area.width() > room.width() || area.height() > room.height())
        area = area.scaled(room, Qt::KeepAspectRatio);
    const QSize window(area.width(), area.height() + strip);
    return QRect(QPoint(available.left() + (available.width() - window.width()) / 2,
                        available.top() + (available.height() - window.height()) / 2),
                 window);
}

void SessionWindow::updateChrome()
{
    m_strip->setVisible(!m_wantsFullScreen);
}

bool SessionWindow::requestClientClose()
{
    Display *display = x11Display();
    if (!display || !m_client)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(m_client);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, Window(m_client), False, NoEventMask, &event);
    XFlush(display);
    return sent != 0;
}

void SessionWindow::showBar()
{
    // Only over the session in view: another one may be full screen on the
    // same monitor.
    if (isFullScreen() && !isMinimized() && isActiveWindow())
        m_bar->showAt(screen()->geometry());
}

void SessionWindow::watchPointer()
{
    // In full screen, the pointer at the top edge brings the bar back.
    if (!isFullScreen() || isMinimized())
        return;
    const QRect screenArea = screen()->geometry();
    const QPoint pointer = QCursor::pos();
    const bool atTop = pointer.y() <= screenArea.top() + 1 && screenArea.contains(pointer);
    if (atTop && !m_pointerAtTop)
        showBar();
    else if (m_bar->isVisible() && (atTop || m_bar->geometry().contains(pointer)))
        m_bar->keepShown();
    // Above the session, also after the session window was raised.
    if (m_bar->isVisible())
        m_bar->stayAboveSession();
    m_pointerAtTop = atTop;
}

QRect SessionWindow::clientGeometry() const
{
    if (m_screen)
        return QRect(QPoint(0, 0), m_screenGeometry.size());
    const qreal ratio = m_area->devicePixelRatio();
    return QRect(0, 0, int(qMax(1.0, m_area->width() * ratio)), int(qMax(1.0, m_area->height() * ratio)));
}

void SessionWindow::placeScreen()
{
    Display *display = x11Display();
    if (!display || !m_screen)
        return;
    const qreal ratio = m_area->devicePixelRatio();
    const QSize area(int(qMax(1.0, m_area->width() * ratio)), int(qMax(1.0, m_area->height() * ratio)));
    const QSize fitted = m_desktop.isValid() && !m_followsArea
                             ? m_desktop.scaled(area, Qt::KeepAspectRatio).expandedTo(QSize(1, 1))
                             : area;
    m_screenGeometry = QRect(QPoint((area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2), fitted);
    XMoveResizeWindow(display, Window(m_screen), m_screenGeometry.x(), m_screenGeometry.y(),
                      unsigned(m_screenGeometry.width()), unsigned(m_screenGeometry.height()));
    XFlush(display);
}

void SessionWindow::fitClient()
{

    Display *display = x11Display();
    if (!display || !m_client)
        return;
    const QRect geometry = clientGeometry();
    XMoveResizeWindow(display, Window(m_client), 0, 0, unsigned(geometry.width()),
                      unsigned(geometry.height()));
    XFlush(display);
}

void SessionWindow::focusClient()
{
    Display *display = x11Display();
    if (!display || !m_client)
        return;
    // The client takes the keyboard (and grabs it while the pointer is over
    // the session, so that Alt+Tab and the like go to the remote desktop).
    XSetInputFocus(display, Window(m_client), RevertToParent, CurrentTime);
    XFlush(display);
}

void SessionWindow::keepKeyboardWithClient()
{
    Display *display = x11Display();
    if (!display || !m_client || !isFullScreen() || isMinimized() || !isActiveWindow())
        return;
    // The client lets the keyboard go whenever the pointer leaves its
    // window, and takes it again when the pointer comes in: it is told that
    // the pointer is back, so that every key still goes to the session.
    XEvent event{};
    event.xcrossing.type = EnterNotify;
    event.xcrossing.display = display;
    event.xcrossing.window = Window(m_client);
    event.xcrossing.root = DefaultRootWindow(display);
    event.xcrossing.time = CurrentTime;
    event.xcrossing.mode = NotifyNormal;
    event.xcrossing.detail = NotifyNonlinear;
    event.xcrossing.same_screen = True;
    XSendEvent(display, Window(m_client), False, EnterWindowMask, &event);
    XFlush(display);
}

void SessionWindow::closeEvent(QCloseEvent *event)
{
    // The window's close button disconnects; the window goes once the
    // session has ended.
    if (m_open) {
        event->ignore();
        Q_EMIT disconnectRequested();
        return;
    }
    m_bar->hide();
    event->accept();
}

void SessionWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        // The bar comes and goes with the session in view.
        if (isActiveWindow()) {
            focusClient();
            showBar();
        } else {
            m_bar->hide();
        }
    }
    if (event->type() == QEvent::WindowStateChange) {
        if (isFullScreen() && !isMinimized()) {
            showBar();
            m_pointerWatch->start();
        } else {
            m_bar->hide();
            m_pointerWatch->stop();
        }
        // A window manager may put back a size of its own as full screen
        // ends: the window fits the screen as it was meant to.
        if (!isFullScreen() && !isMinimized() && m_normalGeometry.isValid()
            && geometry().size() != m_normalGeometry.size())
            setGeometry(std::exchange(m_normalGeometry, QRect()));
        else if (!isFullScreen())
            m_normalGeometry = QRect();
    }
}

bool SessionWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area && event->type() == QEvent::Resize) {
        placeScreen();
        fitClient();
        placeConnecting();
    }
    return QWidget::eventFilter(watched, event);
}

void SessionWindow::sessionEnded()
{
    if (m_open)
        qApp->removeNativeEventFilter(this);
    m_open = false;
    m_pointerWatch->stop();
    m_client = 0;
    m_clientDecorations = -1;
    m_bar->hide();
    close();
}

} // namespace vqts
