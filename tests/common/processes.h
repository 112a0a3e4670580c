#pragma once

#include <QFile>
#include <QString>

namespace vqts::testing {

// A process that runs: not ended, and not a zombie waiting to be reaped.
inline bool processRunning(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close <= 0 || line.size() <= close + 2)
        return false;
    const char state = line.at(close + 2);
    return state != 'Z' && state != 'X';
}

} // namespace vqts::testing
