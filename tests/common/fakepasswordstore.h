#pragma once

#include "launcher/session/passwordstore.h"

#include <QHash>
#include <QObject>
#include <QStringList>

namespace vqts::testing {

// A password store in memory that answers a moment later, as the desktop's
// does. Records each request ("read jperez@10.0.0.5", "write ...",
// "forget ..."). Installs itself for its lifetime.
class FakePasswordStore final : public PasswordStore
{
public:
    FakePasswordStore() { setPasswordStore(this); }
    ~FakePasswordStore() override { setPasswordStore(nullptr); }
    FakePasswordStore(const FakePasswordStore &) = delete;
    FakePasswordStore &operator=(const FakePasswordStore &) = delete;

    // False: every request answers Unavailable.
    bool available = true;
    // False: reads are never answered (a store waiting to be unlocked).
    bool answersReads = true;
    // Kept passwords, by key ("usuario@servidor").
    QHash<QString, QString> kept;
    QStringList requests;

    void read(const QString &server, const QString &user, QObject *context, Done done) override
    {
        const QString k = key(server, user);
        requests << QStringLiteral("read ") + k;
        StoreReply reply{StoreReply::NotFound, {}, {}};
        if (kept.contains(k))
            reply = {StoreReply::Done, kept.value(k), {}};
        if (answersReads)
            answer(context, std::move(done), reply);
    }
    void write(const QString &server, const QString &user, const QString &password, QObject *context,
               Done done) override
    {
        const QString k = key(server, user);
        requests << QStringLiteral("write ") + k;
        if (available)
            kept.insert(k, password);
        answer(context, std::move(done), {StoreReply::Done, {}, {}});
    }
    void forget(const QString &server, const QString &user, QObject *context, Done done) override
    {
        const QString k = key(server, user);
        requests << QStringLiteral("forget ") + k;
        if (available)
            kept.remove(k);
        answer(context, std::move(done), {StoreReply::Done, {}, {}});
    }
    void checkAvailable(QObject *context, Done done) override
    {
        answer(context, std::move(done), {StoreReply::Done, {}, {}});
    }

private:
    void answer(QObject *context, Done done, StoreReply reply)
    {
        if (!available)
            reply = {StoreReply::Unavailable, {}, QStringLiteral("no secret service")};
        QMetaObject::invokeMethod(
            context,
            [done = std::move(done), reply] {
                if (done)
                    done(reply);
            },
            Qt::QueuedConnection);
    }
};

} // namespace vqts::testing
