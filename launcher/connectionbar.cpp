/*
 * Shows a frameless, unfocusable bar over the top of a full-screen session. The constructor builds
 * the pin, the title and three buttons whose clicks are passed on as the class's signals. showAt
 * sizes and places the bar, stacks it over the session window through Xlib, shows it and starts
 * the single-shot hide timer. When the timer fires, hideUnlessPinned hides the bar, unless it is
 * pinned or the pointer is over it, in which case it restarts the timer. Toggling the pin stops
 * the countdown or starts it again.
 */
#include "launcher/connectionbar.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>

using namespace Qt::Literals::StringLiterals;

namespace vqts {

namespace {

constexpr int IconSize = 16;
const QColor Ink(0x20, 0x20, 0x20);

// The buttons' pictures, drawn here.
QIcon drawnIcon(const std::function<void(QPainter &)> &draw)
{
    // The pixmap has twice the icon size and a device pixel ratio of 2, so the drawers work in
    // 16-unit coordinates while the lines are painted at double resolution.
    QPixmap pixmap(IconSize * 2, IconSize * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    draw(p);
    return QIcon(pixmap);
}

QIcon pinIcon()
{
    return drawnIcon([](QPainter &p) {
        p.setBrush(QColor(0xc0, 0x30, 0x30));
        p.drawEllipse(QRectF(5, 1.5, 7, 7));
        p.drawLine(QPointF(8.5, 8.5), QPointF(5, 14.5));
    });
}

QIcon minimiseIcon()
{
    return drawnIcon([](QPainter &p) { p.drawLine(QPointF(3.5, 12.5), QPointF(12.5, 12.5)); });
}

QIcon restoreIcon()
{
    return drawnIcon([](QPainter &p) {
        p.drawRect(QRectF(3.5, 6.5, 7, 6));
        p.drawPolyline(QList<QPointF>{{6.5, 6.5}, {6.5, 3.5}, {13.5, 3.5}, {13.5, 9.5}, {10.5, 9.5}});
    });
}

QIcon disconnectIcon()
{
    return drawnIcon([](QPainter &p) {
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    });
}

QToolButton *barButton(QWidget *parent, const QString &name, const QIcon &icon, const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(icon);
    button->setIconSize(QSize(IconSize, IconSize));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// With the window-manager bypass hint, the window manager does not stack the bar, so
// stayAboveSession does it by hand.
ConnectionBar::ConnectionBar(QWidget *session)
    : QWidget(session, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus
                           | Qt::X11BypassWindowManagerHint),
      m_hideTimer(new QTimer(this))
{
    setObjectName(u"barraConexion"_s);
    setWindowTitle(u"Barra de conexión"_s);
    // Showing the bar must not pull the keyboard away from the session.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xdd, 0xe6, 0xf3));
    palette.setColor(QPalette::WindowText, Ink);
    setPalette(palette);

    m_pin = barButton(this, u"cmdFijar"_s, pinIcon(), u"Fijar la barra para que no se oculte"_s);
    m_pin->setCheckable(true);
    m_title = new QLabel(this);
    m_title->setObjectName(u"lblTitulo"_s);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFocusPolicy(Qt::NoFocus);
    QFont font = m_title->font();
    font.setBold(true);
    m_title->setFont(font);
    QToolButton *minimise = barButton(this, u"cmdMinimizar"_s, minimiseIcon(), u"Minimizar la sesión"_s);
    QToolButton *restore = barButton(this, u"cmdRestaurar"_s, restoreIcon(),
                                     u"Salir de pantalla completa (ver la sesión en una ventana)"_s);
    QToolButton *disconnect = barButton(this, u"cmdDesconectar"_s, disconnectIcon(),
                                        u"Desconectar y cerrar la sesión"_s);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(4);
    layout->addWidget(m_pin);
    layout->addSpacing(12);
    layout->addWidget(m_title, 1);
    layout->addSpacing(12);
    layout->addWidget(minimise);
    layout->addWidget(restore);
    layout->addWidget(disconnect);

    connect(minimise, &QToolButton::clicked, this, &ConnectionBar::minimiseRequested);
    connect(restore, &QToolButton::clicked, this, &ConnectionBar::restoreRequested);
    connect(disconnect, &QToolButton::clicked, this, &ConnectionBar::disconnectRequested);
    // Unpinning restarts the full ShownMs countdown instead of hiding the bar at once.
    connect(m_pin, &QToolButton::toggled, this, [this](bool pinned) {
        if (pinned)
            m_hideTimer->stop();
        else
            keepShown();
    });

    // Single-shot: each start() gives one timeout, and a new start() while it is running restarts
    // the 3000 ms.
    m_hideTimer->setSingleShot(true);
    m_hideTimer->setInterval(ShownMs);
    connect(m_hideTimer, &QTimer::timeout, this, &ConnectionBar::hideUnlessPinned);
}

void ConnectionBar::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString ConnectionBar::title() const
{
    return m_title->text();
}

bool ConnectionBar::isPinned() const
{
    return m_pin->isChecked();
}

void ConnectionBar::showAt(const QRect &screen)
{
    // The width is the hint plus 40, kept between 400 (or the screen width if smaller) and two
    // thirds of the screen. Example: a hint of 700 on a 1920-wide screen gives 740, which lies in
    // [400, 1280], so the bar is 740 wide and sits at x = (1920 - 740) / 2 = 590 from the screen's
    // left.
    const int width = qBound(qMin(400, screen.width()), sizeHint().width() + 40, screen.width() * 2 / 3);
    setGeometry(screen.x() + (screen.width() - width) / 2, screen.y(), width, sizeHint().height());
    // Stacked before it is mapped: it never shows over another window.
    stayAboveSession();
    show();
    keepShown();
}

void ConnectionBar::stayAboveSession()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display *display = x11 ? x11->display() : nullptr;
    // Without an X11 display the bar is only raised, which puts it above every window instead of
    // just above the session.
    if (!display) {
        raise();
        return;
    }
    // The session's window as the window manager stacks it: its frame.
    Window session = Window(parentWidget()->window()->winId());
    // The loop climbs the parent chain until the parent is the root, reaching the top-level frame
    // the window manager put around the session window.
    for (;;) {
        Window root = 0, parent = 0;
        Window *children = nullptr;
        unsigned count = 0;
        // If the tree cannot be queried, the bar is left where it is stacked.
        if (!XQueryTree(display, session, &root, &parent, &children, &count))
            return;
        // The child list is not needed, but Xlib allocated it, so it is freed.
        if (children)
            XFree(children);
        if (parent == root || !parent)
            break;
        session = parent;
    }
    // With sibling and stack mode Above, the bar goes directly over that frame, not over all
    // windows.
    XWindowChanges changes{};
    changes.sibling = session;
    changes.stack_mode = Above;
    XConfigureWindow(display, Window(winId()), CWSibling | CWStackMode, &changes);
    XFlush(display);
}

void ConnectionBar::keepShown()
{
    if (!isPinned())
        m_hideTimer->start();
}

void ConnectionBar::hideUnlessPinned()
{
    if (isPinned())
        return;
    // Not while the person is on it.
    if (geometry().contains(QCursor::pos())) {
        m_hideTimer->start();
        return;
    }
    hide();
}

} // namespace vqts
