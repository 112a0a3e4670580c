#pragma once

#include <QString>

#include <functional>

class QObject;

namespace vqts {

// What a password store answered.
struct StoreReply
{
    enum Status {
        Done,        // read, kept or forgotten
        NotFound,    // nothing kept under that key
        Unavailable, // no store on this desktop
        Failed,      // the store is there but did not do it
    };
    Status status = Failed;
    QString password; // what a read found
    QString error;    // the store's own words when it failed
};

// Where remembered passwords are kept: the desktop's secret store, never a
// file. Each password is kept under the server and user it opens a session
// with. Every request answers later, on the caller's thread, through `done`,
// and only while `context` is alive; none waits for the store.
class PasswordStore
{
public:
    using Done = std::function<void(const StoreReply &)>;

    virtual ~PasswordStore();

    // The key a password is kept under: "usuario@servidor".
    static QString key(const QString &server, const QString &user);

    virtual void read(const QString &server, const QString &user, QObject *context, Done done) = 0;
    virtual void write(const QString &server, const QString &user, const QString &password, QObject *context,
                       Done done) = 0;
    virtual void forget(const QString &server, const QString &user, QObject *context, Done done) = 0;
    // Whether passwords can be kept here: a reply Done, or Unavailable with
    // the reason.
    virtual void checkAvailable(QObject *context, Done done) = 0;
};

// The desktop's secret store (Secret Service or KWallet, through QtKeychain),
// service "vqts". Nothing is ever written elsewhere when there is none.
class KeychainPasswordStore final : public PasswordStore
{
public:
    void read(const QString &server, const QString &user, QObject *context, Done done) override;
    void write(const QString &server, const QString &user, const QString &password, QObject *context,
               Done done) override;
    void forget(const QString &server, const QString &user, QObject *context, Done done) override;
    void checkAvailable(QObject *context, Done done) override;
};

// The process-wide store: the desktop's, unless another one is installed.
PasswordStore &passwordStore();
// Installs `store` (not owned); nullptr restores the desktop's.
void setPasswordStore(PasswordStore *store);

// Why a password cannot be remembered, for the person (Spanish).
QString noPasswordStoreText();

} // namespace vqts
