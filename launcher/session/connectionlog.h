#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vqts {

// The log of the last sessions' connections, for support: when each began,
// with which server, user and client arguments, all that the client wrote,
// and how it ended. One per user, in $XDG_STATE_HOME/vqts/ (default
// ~/.local/state/vqts/). Kept under a size cap: the file is rotated before a
// session starts once it is over the cap, and a few older ones are kept.
// It never holds a password: the client's input is not written, and the
// client is never given one on its command line.
class ConnectionLog
{
public:
    static constexpr qint64 Cap = 512 * 1024;
    static constexpr int KeptFiles = 3; // besides the current one

    // The log file.
    static QString path();

    // A session starts: a heading line with the time, the server and the
    // user.
    void begin(const QString &server, const QString &user);
    // The client starts with `arguments` (which never hold a password), in a
    // line of their own.
    void clientStarts(const QStringList &arguments);
    // The client's output, as it comes.
    void write(const QByteArray &output);
    // A remark of ours (not the client's), in a line of its own.
    void note(const QString &text);
    // How the session ended, in a line of its own.
    void end(const QString &how);

private:
    void append(const QByteArray &bytes);
    bool m_atLineStart = true;
};

} // namespace vqts
