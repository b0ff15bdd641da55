/*
 * Chooses the store callers get. An installed one wins; otherwise shared() builds one keyring
 * store on first need and keeps it for the rest of the process. keyring() asks PluginModules for
 * the module's factory and falls back to a store that keeps nothing. That fallback answers through
 * queued calls, so no handler runs inside the call that was given it.
 */
#include "SecretStore.h"

#include "PluginModules.h"

#include <QCoreApplication>

#ifndef ZORVIK_SECRET_STORE_MODULE
#define ZORVIK_SECRET_STORE_MODULE "libzorvik_keyring.so"
#endif

namespace {
SecretStore *&installed()
{
    static SecretStore *store = nullptr;
    return store;
}

// No keyring: nothing is found and nothing kept; answers come later, as the
// keyring's do.
class NoSecretStore : public SecretStore
{
public:
    void read(const QString &, QObject *context, ReadHandler handler) override
    {
        if (handler)
            later(context, [handler] { handler(false, QString()); });
    }
    void write(const QString &, const QString &, QObject *context, DoneHandler handler) override
    {
        if (handler)
            later(context, [handler] { handler(false); });
    }
    void remove(const QString &, QObject *context, DoneHandler handler) override
    {
        // True although nothing was done: the key is absent afterwards, which is what the caller
        // asked for.
        if (handler)
            later(context, [handler] { handler(true); });
    }

private:
    static void later(QObject *context, std::function<void()> call)
    {
        // Without a context the application object receives the call; without either, the handler
        // is dropped. A context destroyed before the queued call arrives cancels it.
        QObject *receiver = context ? context : QCoreApplication::instance();
        if (receiver)
            QMetaObject::invokeMethod(receiver, std::move(call), Qt::QueuedConnection);
    }
};

} // namespace

std::unique_ptr<SecretStore> SecretStore::keyring()
{
    const auto factory = reinterpret_cast<SecretStore::Factory>(PluginModules::load(
        PluginModules::folders(), {QString::fromUtf8(ZORVIK_SECRET_STORE_MODULE), SecretStore::kVersionSymbol,
                                   SecretStore::kInterfaceVersion, SecretStore::kFactorySymbol}));
    if (SecretStore *store = factory ? factory(QStringLiteral("Zorvik")) : nullptr)
        return std::unique_ptr<SecretStore>(store);
    return std::make_unique<NoSecretStore>();
}

SecretStore &SecretStore::shared()
{
    if (installed())
        return *installed();
    // Built once: after a test's setShared(nullptr), callers get this same instance again.
    static const std::unique_ptr<SecretStore> store = keyring();
    return *store;
}

void SecretStore::setShared(SecretStore *store)
{
    installed() = store;
}
