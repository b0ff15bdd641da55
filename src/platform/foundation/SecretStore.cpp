#include "SecretStore.h"

#include <QPointer>
#include <qt6keychain/keychain.h>

namespace {
SecretStore *&installed()
{
    static SecretStore *store = nullptr;
    return store;
}

// A handler's context: none given means always alive.
struct Guard
{
    explicit Guard(QObject *context) : pointer(context), given(context != nullptr) {}
    bool alive() const { return !given || pointer; }
    QPointer<QObject> pointer;
    bool given;
};

template <typename Job> Job *newJob(const QString &service, const QString &key)
{
    auto *job = new Job(service);
    job->setAutoDelete(true);
    // Never the plain-settings fallback: without a keyring nothing is kept.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}
} // namespace

SecretStore &SecretStore::shared()
{
    if (installed())
        return *installed();
    static KeychainSecretStore keyring;
    return keyring;
}

void SecretStore::setShared(SecretStore *store)
{
    installed() = store;
}

KeychainSecretStore::KeychainSecretStore(const QString &service) : m_service(service) {}

void KeychainSecretStore::read(const QString &key, QObject *context, ReadHandler handler)
{
    auto *job = newJob<QKeychain::ReadPasswordJob>(m_service, key);
    const Guard guard(context);
    QObject::connect(job, &QKeychain::Job::finished, job, [guard, handler](QKeychain::Job *done) {
        if (!guard.alive() || !handler)
            return;
        auto *read = static_cast<QKeychain::ReadPasswordJob *>(done);
        if (read->error() == QKeychain::NoError)
            handler(true, read->textData());
        else
            handler(false, QString());
    });
    job->start();
}

void KeychainSecretStore::write(const QString &key, const QString &value, QObject *context, DoneHandler handler)
{
    auto *job = newJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    const Guard guard(context);
    QObject::connect(job, &QKeychain::Job::finished, job, [guard, handler](QKeychain::Job *done) {
        if (guard.alive() && handler)
            handler(done->error() == QKeychain::NoError);
    });
    job->start();
}

void KeychainSecretStore::remove(const QString &key, QObject *context, DoneHandler handler)
{
    auto *job = newJob<QKeychain::DeletePasswordJob>(m_service, key);
    const Guard guard(context);
    QObject::connect(job, &QKeychain::Job::finished, job, [guard, handler](QKeychain::Job *done) {
        if (guard.alive() && handler)
            handler(done->error() == QKeychain::NoError || done->error() == QKeychain::EntryNotFound);
    });
    job->start();
}
