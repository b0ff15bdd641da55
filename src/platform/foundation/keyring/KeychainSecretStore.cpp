// The system keyring (the Secret Service on Linux) through QtKeychain, built
// into a module the program loads when it first keeps or reads a secret.
#include "SecretStore.h"

#include <QPointer>
#include <qt6keychain/keychain.h>

namespace {

// A handler's context: none given means always alive.
struct Guard
{
    // A QPointer turns null when its object dies, which would look like no context at all; the
    // separate flag keeps the two cases apart.
    explicit Guard(QObject *context) : pointer(context), given(context != nullptr) {}
    bool alive() const { return !given || pointer; }
    QPointer<QObject> pointer;
    bool given;
};

// Prepares what reading, writing and removing share. The job deletes itself after it finishes, so
// callers set what is left, connect and start it, and never delete it.
template <typename Job> Job *newJob(const QString &service, const QString &key)
{
    auto *job = new Job(service);
    job->setAutoDelete(true);
    // Never the plain-settings fallback: without a keyring nothing is kept.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Each call starts one QtKeychain job and returns; the answer comes with the job's finished
// signal. The job is the context of its own connection, so the guard alone decides whether the
// handler still runs.
class KeychainSecretStore : public SecretStore
{
public:
    explicit KeychainSecretStore(const QString &service) : m_service(service) {}

    void read(const QString &key, QObject *context, ReadHandler handler) override
    {
        auto *job = newJob<QKeychain::ReadPasswordJob>(m_service, key);
        const Guard guard(context);
        QObject::connect(job, &QKeychain::Job::finished, job, [guard, handler](QKeychain::Job *done) {
            if (!guard.alive() || !handler)
                return;
            auto *read = static_cast<QKeychain::ReadPasswordJob *>(done);
            // A missing entry and a failed keyring both give false with an empty string; the
            // reader cannot tell them apart.
            if (read->error() == QKeychain::NoError)
                handler(true, read->textData());
            else
                handler(false, QString());
        });
        job->start();
    }

    void write(const QString &key, const QString &value, QObject *context, DoneHandler handler) override
    {
        auto *job = newJob<QKeychain::WritePasswordJob>(m_service, key);
        job->setTextData(value);
        const Guard guard(context);
        QObject::connect(job, &QKeychain::Job::finished, job, [guard, handler](QKeychain::Job *done) {
            // A context that died meanwhile silences only the answer; the write itself was already
            // started.
            if (guard.alive() && handler)
                handler(done->error() == QKeychain::NoError);
        });
        job->start();
    }

    void remove(const QString &key, QObject *context, DoneHandler handler) override
    {
        auto *job = newJob<QKeychain::DeletePasswordJob>(m_service, key);
        const Guard guard(context);
        QObject::connect(job, &QKeychain::Job::finished, job, [guard, handler](QKeychain::Job *done) {
            // An entry that was not there counts as removed, so removing the same key twice
            // reports true both times.
            if (guard.alive() && handler)
                handler(done->error() == QKeychain::NoError || done->error() == QKeychain::EntryNotFound);
        });
        job->start();
    }

private:
    QString m_service;
};

} // namespace

// The exported name must equal SecretStore::kVersionSymbol; extern "C" keeps it unmangled so it
// can be looked up by that string.
extern "C" Q_DECL_EXPORT int zorvikSecretStoreInterfaceVersion()
{
    return SecretStore::kInterfaceVersion;
}

// The caller owns the result: SecretStore::keyring() puts it in a unique_ptr.
extern "C" Q_DECL_EXPORT SecretStore *zorvikCreateSecretStore(const QString &service)
{
    return new KeychainSecretStore(service);
}
