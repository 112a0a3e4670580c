#pragma once

#include <QWidget>

class QLabel;
class QTimer;
class QToolButton;

namespace vqts {

// The bar at the top centre of a full-screen session: the session's title
// and buttons to keep the bar in sight, minimise, leave full screen and
// disconnect. It never takes the keyboard (typing goes on to the session):
// a frameless tool window that does not accept focus, with buttons that take
// none. Unless pinned it hides itself a few seconds after it was shown.
//
// It belongs to its session window and is stacked right above it, not above
// every window: another window over the session (another session in full
// screen) is over the bar too.
class ConnectionBar : public QWidget
{
    Q_OBJECT
public:
    // How long the bar stays in sight when it is not pinned.
    static constexpr int ShownMs = 3000;

    // `session` is the window the bar belongs to and stays above.
    explicit ConnectionBar(QWidget *session);

    void setTitle(const QString &title);
    QString title() const;
    bool isPinned() const;

    // Shows the bar at the top centre of `screen` (global coordinates), for
    // a while unless pinned.
    void showAt(const QRect &screen);
    // The pointer is over the bar or at the screen's top edge: keep it.
    void keepShown();
    // Right above the session window again (the window manager may have
    // raised the session over the bar).
    void stayAboveSession();

Q_SIGNALS:
    void minimiseRequested();
    void restoreRequested();
    void disconnectRequested();

private:
    void hideUnlessPinned();

    QToolButton *m_pin;
    QLabel *m_title;
    QTimer *m_hideTimer;
};

} // namespace vqts
