#include "support/system.h"

#include <QCoreApplication>
#include <QProcessEnvironment>

#include <pwd.h>
#include <unistd.h>

namespace vqts::sys {

QString userName()
{
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

QString applicationFolder()
{
    const QString overridden = qEnvironmentVariable("VQTS_APP_DIR");
    if (!overridden.isEmpty())
        return overridden;
    return QCoreApplication::applicationDirPath();
}

QString environmentIgnoringCase(const QString &name)
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (env.contains(name))
        return env.value(name);
    const QStringList keys = env.keys();
    for (const QString &key : keys) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return env.value(key);
    }
    return QString();
}

} // namespace vqts::sys
