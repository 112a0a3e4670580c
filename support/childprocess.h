#pragma once

class QProcess;

namespace vqts {

// Ties the life of the process that `process` is about to start to this
// program's: should this program end in any way (a signal, a crash, SIGKILL),
// the child receives SIGTERM. Call before start(); a child whose parent is
// already gone when it starts ends at once.
void endWithParent(QProcess &process);

} // namespace vqts
