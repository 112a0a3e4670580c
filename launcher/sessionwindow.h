#pragma once

#include "launcher/session/rdpsession.h"

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QSize>
#include <QWidget>

class QLabel;
class QScreen;
class QTimer;
class QToolButton;

namespace vqts {

class ConnectionBar;

// The window that hosts a terminal session: the session client draws the
// remote screen into a native area of this window, scaled to its size, and
// this window owns the window states. In full screen a connection bar at the
// top centre gives the ways out; in a window, a strip above the session
// leads back to full screen. Ctrl+Alt+Enter switches between the two, in the
// session as in the window's own parts.
//
// From the click until the remote screen is up, a line at the top says that
// it is connecting, with a button that cancels.
class SessionWindow : public QWidget, public SessionHost, private QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    explicit SessionWindow(QWidget *parent = nullptr);
    ~SessionWindow() override;

    // SessionHost
    qulonglong areaWindow() override;
    void open(const SessionOptions &options) override;
    void showState(SessionState state, const QString &text) override;
    bool requestClientClose() override;
    // Closes the window, which then goes.
    void ended() override;

    // Shows the window titled `title` (one line): full screen, or a window
    // whose session area has the size of the chosen desktop.
    void open(const QString &title, QSize desktop, bool fullScreen);

    // The monitor to open on (the launcher's); the primary one without it.
    void setMonitor(QScreen *monitor);

    void enterFullScreen();
    // A window of the chosen desktop's size.
    void leaveFullScreen();

    // The client's own window inside the area, once it is there (0 before).
    qulonglong clientWindow() const { return m_client; }

    ConnectionBar *bar() const { return m_bar; }

    // The session has ended: the window goes.
    void sessionEnded();

Q_SIGNALS:
    // The client's window (the remote screen) is there.
    void screenShown();
    // The person asked to end the session (the bar, the strip or the window's
    // close button). The window stays until the session has ended.
    void disconnectRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    // The client's window, followed through the X events of our area.
    void followClient();
    void clientShown(qulonglong window);
    void clientDecorationsChanged();
    // The bar, when the session is full screen and in view.
    void showBar();
    void watchPointer();
    // The pointer is on our windows over the session: the client keeps the
    // keyboard in full screen.
    void keepKeyboardWithClient();
    // Out of full screen: the chosen desktop's size, or what of it fits the
    // screen's free area with its proportions.
    QRect windowGeometry() const;
    // The client's parent window inside the area: the desktop scaled to the
    // room there is with its proportions kept, centred.
    void placeScreen();
    // Where the client window belongs inside our area, in device pixels.
    QRect clientGeometry() const;
    void fitClient();
    void focusClient();
    void placeConnecting();
    void updateChrome();

    QWidget *m_connecting;
    QLabel *m_connectingText;
    QWidget *m_strip;
    QWidget *m_area;
    qulonglong m_screen = 0; // see placeScreen
    QRect m_screenGeometry;  // in the area, device pixels
    ConnectionBar *m_bar;
    QTimer *m_pointerWatch;
    bool m_open = false; // from open() until the session has ended
    QPointer<QScreen> m_monitor;
    QSize m_desktop;
    // The remote desktop takes the area's size (no bars around it).
    bool m_followsArea = false;
    QRect m_normalGeometry; // to be had once the window manager has left full screen
    qulonglong m_client = 0;
    int m_clientDecorations = -1;
    bool m_wantsFullScreen = false;
    bool m_pointerAtTop = false;
};

} // namespace vqts
