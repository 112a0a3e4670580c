/*
 * Keeps remembered passwords in the desktop's secret store through QtKeychain, one entry per user
 * and server under one service name. Each request builds a QKeychain job, and run starts it with
 * the plain-text fallback off, lets it delete itself once finished, and turns its result into a
 * StoreReply. Read, forget and checkAvailable each pass their own reading of the finished job, and
 * write uses the plain mapping. Replies reach `done` through the job's finished signal, queued on
 * the receiver, which is `context` when given. passwordStore hands out the installed store, else a
 * static keychain store.
 */
#include "launcher/session/passwordstore.h"

#include <qt6keychain/keychain.h>

using namespace Qt::Literals::StringLiterals;

namespace vqts {

PasswordStore::~PasswordStore() = default;

QString PasswordStore::key(const QString &server, const QString &user)
{
    // User "admin" on server "host" gives "admin@host", so the same user on two servers gets two
    // entries.
    return user + u'@' + server;
}

QString noPasswordStoreText()
{
    return u"No disponible: este escritorio no ofrece un depósito de claves (Servicio de secretos o KWallet) "
           "en el que guardarla; la contraseña se pide en cada conexión"_s;
}

namespace {

const QString Service = u"vqts"_s;
// Looked up to learn whether there is a store; never written.
const QString ProbeKey = u"vqts-comprobacion"_s;

// Four statuses come out: no backend and not implemented both mean Unavailable, and any error not
// listed is Failed.
StoreReply replyOf(const QKeychain::Job &job)
{
    StoreReply reply;
    switch (job.error()) {
    case QKeychain::NoError:
        reply.status = StoreReply::Done;
        break;
    case QKeychain::EntryNotFound:
        reply.status = StoreReply::NotFound;
        break;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        reply.status = StoreReply::Unavailable;
        break;
    default:
        reply.status = StoreReply::Failed;
        break;
    }
    // The store's error text is kept only for a reply that is not Done.
    if (reply.status != StoreReply::Done)
        reply.error = job.errorString();
    return reply;
}

// Starts `job` (which goes by itself once finished) and answers `done` with
// what `read` makes of it.
void run(QKeychain::Job *job, QObject *context, PasswordStore::Done done,
         std::function<StoreReply(const QKeychain::Job &)> read = replyOf)
{
    // Never the plain-text file some platforms fall back to.
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    // With no context the job itself receives the signal, so the reply still comes; while a
    // context is given, its destruction drops the connection and `done` is never called.
    QObject::connect(job, &QKeychain::Job::finished, context ? context : job,
                     [done = std::move(done), read = std::move(read)](QKeychain::Job *finished) {
                         // An empty `done` lets the request run with its result unused.
                         if (done)
                             done(read(*finished));
                     });
    job->start();
}

} // namespace

void KeychainPasswordStore::read(const QString &server, const QString &user, QObject *context, Done done)
{
    auto *job = new QKeychain::ReadPasswordJob(Service);
    job->setKey(key(server, user));
    run(job, context, std::move(done), [](const QKeychain::Job &finished) {
        StoreReply reply = replyOf(finished);
        if (reply.status == StoreReply::Done)
            reply.password = static_cast<const QKeychain::ReadPasswordJob &>(finished).textData();
        return reply;
    });
}

void KeychainPasswordStore::write(const QString &server, const QString &user, const QString &password,
                                  QObject *context, Done done)
{
    auto *job = new QKeychain::WritePasswordJob(Service);
    job->setKey(key(server, user));
    job->setTextData(password);
    run(job, context, std::move(done));
}

void KeychainPasswordStore::forget(const QString &server, const QString &user, QObject *context, Done done)
{
    auto *job = new QKeychain::DeletePasswordJob(Service);
    job->setKey(key(server, user));
    run(job, context, std::move(done), [](const QKeychain::Job &finished) {
        StoreReply reply = replyOf(finished);
        // Nothing kept: nothing to forget.
        if (reply.status == StoreReply::NotFound)
            reply = {StoreReply::Done, {}, {}};
        return reply;
    });
}

void KeychainPasswordStore::checkAvailable(QObject *context, Done done)
{
    auto *job = new QKeychain::ReadPasswordJob(Service);
    job->setKey(ProbeKey);
    run(job, context, std::move(done), [](const QKeychain::Job &finished) {
        // A store that answered, even with a refusal, is there. One that
        // cannot be reached at all (no secret service on the session's bus,
        // no bus) fails otherwise.
        switch (finished.error()) {
        case QKeychain::NoError:
        case QKeychain::EntryNotFound:
        case QKeychain::AccessDenied:
        case QKeychain::AccessDeniedByUser:
            return StoreReply{StoreReply::Done, {}, {}};
        default:
            return StoreReply{StoreReply::Unavailable, {}, finished.errorString()};
        }
    });
}

namespace {

// Not owned; nullptr means the desktop store is handed out.
PasswordStore *installed = nullptr;

} // namespace

PasswordStore &passwordStore()
{
    // Built on the first call and kept until the program ends, whether or not another store is
    // installed.
    static KeychainPasswordStore desktop;
    return installed ? *installed : desktop;
}

void setPasswordStore(PasswordStore *store)
{
    installed = store;
}

} // namespace vqts
