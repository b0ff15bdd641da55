#pragma once

#include "SecretStore.h"

#include <QMap>

// A secret store in memory for tests, answering on the next turn of the event
// loop as the keyring does. Unavailable, it keeps nothing, as a machine
// without a keyring.
class FakeSecretStore : public SecretStore
{
public:
    FakeSecretStore() { SecretStore::setShared(this); }
    ~FakeSecretStore() override { SecretStore::setShared(nullptr); }

    void read(const QString &key, QObject *context, ReadHandler handler) override;
    void write(const QString &key, const QString &value, QObject *context, DoneHandler handler) override;
    void remove(const QString &key, QObject *context, DoneHandler handler) override;

    void setAvailable(bool available) { m_available = available; }
    QMap<QString, QString> secrets() const { return m_secrets; }
    void setSecret(const QString &key, const QString &value) { m_secrets.insert(key, value); }

private:
    QMap<QString, QString> m_secrets;
    bool m_available = true;
};
