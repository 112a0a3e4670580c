#pragma once

// A real xrdp server on 127.0.0.1 for the end-to-end tests (tools/xrdp-lab.sh:
// xrdp and sesman with settings of their own, a dedicated test user), and the
// plain xfreerdp client run against it. The lab creates a local user, so it
// runs only when asked: VQTS_TEST_XRDP=1.

#include "tests/session/rdplab.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace vqts::testing {

// Whether the xrdp tests were asked for (VQTS_TEST_XRDP=1).
bool xrdpTestsEnabled();

class XrdpLab
{
public:
    // `settings` ("key=value") are added to xrdp.ini's [Globals], e.g.
    // "require_credentials=true".
    explicit XrdpLab(QStringList settings = {});
    ~XrdpLab();
    XrdpLab(const XrdpLab &) = delete;
    XrdpLab &operator=(const XrdpLab &) = delete;

    // Starts xrdp and sesman and waits until clients can connect; false, with
    // the reason in `error()`, when they do not.
    bool start();
    void stop();

    QStringList settings() const { return m_settings; }
    quint16 port() const { return m_port; }
    QString address() const; // "127.0.0.1:port"
    QString user() const;
    QString password() const;
    QString home() const; // the test user's home folder
    // The folder of xrdp.log and xrdp-sesman.log while the lab runs.
    QString logFolder() const { return m_logFolder; }
    QString error() const { return m_error; }

    // What the server side can do to a session: end it (its Xorg stops),
    // log its user off (its window manager ends), or cut the network
    // connection (xrdp's process for it dies). False when there was nothing
    // to act on.
    bool dropSession();
    bool logOff();
    bool cutConnection();

    // Runs `command` as the test user on the display of their session, with
    // `input` on its standard input; its standard output (UTF-8), empty when
    // it failed.
    QString runInSession(const QStringList &command, const QByteArray &input = {});
    // The session's clipboard text (through xclip), and setting it.
    QString sessionClipboard();
    void setSessionClipboard(const QString &text);
    // Text copied here reaches the session's clipboard, and text copied in
    // the session reaches ours (accents included), each within 20 s; empty,
    // or what did not arrive.
    QString clipboardFailure();

private:
    bool runCommand(const QString &command);

    QStringList m_settings;
    quint16 m_port = 0;
    QString m_logFolder;
    QString m_error;
    std::unique_ptr<Helper> m_helper;
};

// Plain xfreerdp on the test's display, with the password on its input
// (/from-stdin:force) and its log (wLog, INFO) collected line by line.
class RdpClient
{
public:
    RdpClient();
    ~RdpClient();

    void start(const QString &address, const QString &user, const QString &password,
               const QStringList &extraArguments = {});
    // Waits until the log has a line containing `text`, or the client ends,
    // or the deadline; whether the line came.
    bool waitForLine(const QString &text, QDeadlineTimer deadline);
    // Waits for the client to end; its exit code, or -1 when it still runs.
    int waitForExit(QDeadlineTimer deadline);
    bool running() const;
    void stop();

    QString log() const { return m_log; }
    // The log's lines containing `text`.
    QStringList linesWith(const QString &text) const;
    QString windowTitle() const; // "FreeRDP: <address>"

private:
    void read();

    QString m_address;
    QString m_log;
    std::unique_ptr<QProcess> m_process;
};

// The line of the client's log that shows the session runs on xrdp: the
// session's own xrdp-chansrv has sent its "user logged on" notice on the
// device channel. FreeRDP 2.11 warns about it (and drops it: it comes before
// the server's capabilities, so no drive is ever announced to xrdp 0.9).
inline constexpr auto XrdpSessionLine = "RDPDR_USER_LOGGEDON_PDU";

} // namespace vqts::testing
