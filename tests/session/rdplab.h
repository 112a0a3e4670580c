#pragma once

// The pieces of the end-to-end session tests: a private virtual display with
// a window manager for the test itself, the local RDP server of the demo,
// and a look at the client's window. Everything listens on 127.0.0.1 only,
// and everything started here dies with the test, even when it crashes.

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace vqts::testing {

// Runs `tests` with a QApplication on the xcb platform, on a private virtual
// display of `size` (Xvfb) managed by openbox, with HOME, the XDG folders and
// TEMP in a temporary folder. Returns the tests' exit code, or 1 when the
// display could not be started.
int runOnVirtualDisplay(int argc, char **argv, QSize size, const std::function<int()> &tests);

// A free TCP port on 127.0.0.1.
quint16 freePort();

// A helper program that is stopped when the test no longer needs it, and
// killed by the system if the test dies first.
class Helper
{
public:
    Helper();
    ~Helper();
    Helper(const Helper &) = delete;
    Helper &operator=(const Helper &) = delete;

    QProcess &process() { return *m_process; }
    void start(const QString &program, const QStringList &arguments);
    // TERM, then KILL after a while.
    void stop();

private:
    std::unique_ptr<QProcess> m_process;
};

// The demo's RDP server (demo/rdp/rdp-server.sh) on a free port, for one user.
class RdpServer
{
public:
    // `stateDir` keeps the server's certificate: the same folder, the same
    // certificate. Without a port, a free one is chosen.
    RdpServer(QString user, QString password, QString stateDir, quint16 port = 0);
    ~RdpServer();

    // Starts it (again on the same port when it ran before); false, with the
    // reason in `error()`, when it does not listen.
    bool start();
    void stop();
    quint16 port() const { return m_port; }
    QString address() const;
    // The SHA-256 fingerprint of the server's certificate, once it started.
    QString fingerprint() const { return m_fingerprint; }
    // Whether start() trusts the server's certificate for the test's user,
    // as an administrator would (the default): no certificate question.
    void setPreTrusted(bool preTrusted) { m_preTrusted = preTrusted; }
    QString error() const { return m_error; }

private:
    QString m_user;
    QString m_password;
    QString m_stateDir;
    QTemporaryDir m_work;
    quint16 m_port = 0;
    QString m_error;
    QString m_fingerprint;
    bool m_preTrusted = true;
    std::unique_ptr<Helper> m_helper;
};

// The calling thread, and the programs it starts from then on, in a network
// of their own with only a loopback link, until this goes away: a link the
// test can cut without a word (down: every packet is lost, nothing is
// closed) and mend, touching nothing of the machine's. Needs root (a new
// network namespace) and iproute2's "ip".
class PrivateNetwork
{
public:
    PrivateNetwork();
    // Back to the thread's own network.
    ~PrivateNetwork();
    PrivateNetwork(const PrivateNetwork &) = delete;
    PrivateNetwork &operator=(const PrivateNetwork &) = delete;

    // False, with the reason in `error()`, when it could not be had.
    bool entered() const { return m_original >= 0 && m_error.isEmpty(); }
    QString error() const { return m_error; }
    // Takes the loopback link up or down; false when "ip" failed.
    bool setLinkUp(bool up);

private:
    int m_original = -1;
    QString m_error;
    // The displays' names held in the network's own abstract socket space.
    std::vector<int> m_displayNames;
};

// A top-level window of the test's display, found by its exact title.
struct ClientWindow
{
    qulonglong id = 0;
    QRect geometry;
    bool fullScreen = false; // _NET_WM_STATE_FULLSCREEN
};
std::optional<ClientWindow> findWindow(const QString &title);

// Asks the window to close, as its close button does (WM_DELETE_WINDOW).
bool closeWindow(qulonglong id);

// Waits for the window titled `title` to show the background colour of the
// demo screen where no text covers it; the window, or nullopt after `ms`
// (the screen is then saved as vqts-session-e2e.png in the temporary folder).
std::optional<ClientWindow> waitForDemoScreen(const QString &title, int ms = 20000);

} // namespace vqts::testing
