#pragma once

#include <QObject>
#include <QString>
#include <functional>

// Where the application keeps secrets (tokens, keys): never in plain files or
// settings. The real store is the system keyring; where none runs, nothing is
// kept and the user signs in again. Tests install a fake. Every handler runs
// later on the main thread, while its context lives.
class SecretStore
{
public:
    using ReadHandler = std::function<void(bool found, const QString &value)>;
    using DoneHandler = std::function<void(bool ok)>;

    virtual ~SecretStore() = default;
    virtual void read(const QString &key, QObject *context, ReadHandler handler) = 0;
    virtual void write(const QString &key, const QString &value, QObject *context, DoneHandler handler) = 0;
    virtual void remove(const QString &key, QObject *context, DoneHandler handler) = 0;

    // The installed store, else the system keyring.
    static SecretStore &shared();
    // Installs a store (not owned); nullptr goes back to the keyring.
    static void setShared(SecretStore *store);
};

// The system keyring through QtKeychain (the Secret Service on Linux).
class KeychainSecretStore : public SecretStore
{
public:
    explicit KeychainSecretStore(const QString &service = QStringLiteral("Zorvik"));
    void read(const QString &key, QObject *context, ReadHandler handler) override;
    void write(const QString &key, const QString &value, QObject *context, DoneHandler handler) override;
    void remove(const QString &key, QObject *context, DoneHandler handler) override;

private:
    QString m_service;
};
