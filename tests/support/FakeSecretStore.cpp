/*
 * Settles each request against the map at call time and queues only the answer, so a
 * setAvailable() made before the answer arrives does not change it.
 */
#include "FakeSecretStore.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
void later(QObject *context, std::function<void()> fn)
{
    // The guard is null both when no context was given and when the context was destroyed. The
    // flag tells them apart: the first still gets its answer, the second does not.
    const bool guarded = context != nullptr;
    QPointer<QObject> guard(context);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guarded, guard, fn] {
            if (!guarded || guard)
                fn();
        },
        Qt::QueuedConnection);
}
} // namespace

void FakeSecretStore::read(const QString &key, QObject *context, ReadHandler handler)
{
    const bool found = m_available && m_secrets.contains(key);
    const QString value = m_secrets.value(key);
    later(context, [handler, found, value] {
        if (handler)
            handler(found, found ? value : QString());
    });
}

void FakeSecretStore::write(const QString &key, const QString &value, QObject *context, DoneHandler handler)
{
    if (m_available)
        m_secrets.insert(key, value);
    const bool ok = m_available;
    later(context, [handler, ok] {
        if (handler)
            handler(ok);
    });
}

void FakeSecretStore::remove(const QString &key, QObject *context, DoneHandler handler)
{
    if (m_available)
        m_secrets.remove(key);
    // Tells whether the store was available, not whether the key existed.
    const bool ok = m_available;
    later(context, [handler, ok] {
        if (handler)
            handler(ok);
    });
}
