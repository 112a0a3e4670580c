#pragma once

#include <QString>

namespace vqts {

// How the session client's process ended.
struct ClientEnd
{
    enum Kind {
        Exited,     // it returned `exitCode`
        Crashed,    // killed by a signal, or crashed
        NotStarted, // the program could not be started
    };
    Kind kind = Exited;
    int exitCode = 0;
    // The person cancelled the password box (the client then gives up).
    bool passwordCancelled = false;
};

// The message that tells the person how the session with `server` ended:
// empty after a normal end (or a cancelled password), otherwise a Spanish text
// that names the cause. The one place where the client's exit codes are read.
QString sessionEndMessage(const ClientEnd &end, const QString &server);

// The file where the client keeps the certificates it trusts, one line per
// server and port.
QString knownHostsFile();

} // namespace vqts
