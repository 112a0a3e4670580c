// Starts `sleep 60` tied to its own life, prints the child's pid and waits to
// be killed.
#include "support/childprocess.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QProcess child;
    vqts::endWithParent(child);
    child.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    if (!child.waitForStarted())
        return 1;
    std::printf("%lld\n", static_cast<long long>(child.processId()));
    std::fflush(stdout);
    return app.exec();
}
