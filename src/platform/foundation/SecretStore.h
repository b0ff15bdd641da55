#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// Where the application keeps secrets (tokens, keys): never in plain files or
// settings. The real store is the system keyring, in a module of its own that
// is loaded when a secret is first kept or read (the program starts without
// the keyring's libraries); where no keyring runs, or the module is missing,
// nothing is kept and the user signs in again. Tests install a fake. Every
// handler runs later on the main thread, while its context lives.
//
// The module implements this class: it stays free of Qt's meta-object system
// and of out-of-line members, so the module needs nothing from the program.
class SecretStore
{
public:
    using ReadHandler = std::function<void(bool found, const QString &value)>;
    using DoneHandler = std::function<void(bool ok)>;

    // The module's entry points (extern "C"): its build of this interface,
    // and the keyring store for a service name.
    static constexpr int kInterfaceVersion = 1;
    using Factory = SecretStore *(*)(const QString &service);
    static constexpr const char *kVersionSymbol = "zorvikSecretStoreInterfaceVersion";
    static constexpr const char *kFactorySymbol = "zorvikCreateSecretStore";

    virtual ~SecretStore() = default;
    virtual void read(const QString &key, QObject *context, ReadHandler handler) = 0;
    virtual void write(const QString &key, const QString &value, QObject *context, DoneHandler handler) = 0;
    virtual void remove(const QString &key, QObject *context, DoneHandler handler) = 0;

    // The installed store, else the system keyring (else one that keeps
    // nothing). Main thread.
    static SecretStore &shared();
    // Installs a store (not owned); nullptr goes back to the keyring.
    static void setShared(SecretStore *store);
    // A keyring store from the module (loaded on the first call), or one that
    // keeps nothing when the module cannot be loaded. Main thread.
    static std::unique_ptr<SecretStore> keyring();
};
