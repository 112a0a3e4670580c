#include "support/childprocess.h"

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace vqts {

void endWithParent(QProcess &process)
{
    // Runs in the child between fork and exec: only async-signal-safe calls.
    const pid_t parent = getpid();
    process.setChildProcessModifier([parent] {
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent)
            _exit(127);
    });
}

} // namespace vqts
