// Stands for the launcher in a test: resolves the address of PC1 for GESTION
// with the application folder its environment names, prints the pid of the
// authorizer as soon as the wait begins, and waits to be killed.
#include "launcher/addressresolver.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    vqts::AddressResolver resolver(vqts::Registry(QDir::tempPath() + QStringLiteral("/unused.ini")));
    QObject::connect(&resolver, &vqts::AddressResolver::waitStarted, &resolver, [&] {
        std::printf("%lld\n", static_cast<long long>(resolver.authorizerProcessId()));
        std::fflush(stdout);
    });
    resolver.runAuthorizer(QStringLiteral("GESTION"), QStringLiteral("PC1"));
    return 0;
}
