/*
 * Keeps a list of observers behind one mutex and hands a posted notification to those whose name
 * matches or is empty. A post ends in deliver(), at once or through the event loop of this
 * object's thread. The mutex guards the list alone and is released before a handler runs, so a
 * handler may post, add or remove without a deadlock.
 */
#include "NotificationCenter.h"

#include "MainThread.h"

#include <QCoreApplication>
#include <QThread>

NotificationCenter::NotificationCenter() = default;

NotificationCenter &NotificationCenter::defaultCenter()
{
    // A function-local static is created once, thread-safely.
    static NotificationCenter *center = livingOnMainThread(new NotificationCenter());
    return *center;
}

void NotificationCenter::addObserver(QObject *owner, const QString &name, Handler handler)
{
    if (!owner || !handler)
        return;
    bool firstForOwner = true;
    {
        QMutexLocker lock(&m_mutex);
        for (const Observer &o : m_observers) {
            if (o.ownerKey == owner) {
                firstForOwner = false;
                break;
            }
        }
        // The id is not reused, so deliver() can find this very entry again. The owner is stored
        // twice: the QPointer is already null when destroyed() is emitted, so removal compares the
        // plain address in ownerKey.
        m_observers.push_back(Observer{m_nextId++, owner, owner, name, std::move(handler)});
    }
    // One connection serves all entries of an owner, as its slot removes them together.
    if (firstForOwner) {
        connect(
            owner, &QObject::destroyed, this, [this, owner] { removeObserver(owner); }, Qt::DirectConnection);
    }
}

void NotificationCenter::removeObserver(QObject *owner)
{
    QMutexLocker lock(&m_mutex);
    m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(),
                                     [owner](const Observer &o) { return o.ownerKey == owner; }),
                      m_observers.end());
}

// An empty name here matches just the entries added with an empty name, not all of the owner's.
void NotificationCenter::removeObserver(QObject *owner, const QString &name)
{
    QMutexLocker lock(&m_mutex);
    m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(),
                                     [&](const Observer &o) { return o.ownerKey == owner && o.name == name; }),
                      m_observers.end());
}

int NotificationCenter::observerCount(const QString &name) const
{
    QMutexLocker lock(&m_mutex);
    return int(
        std::count_if(m_observers.begin(), m_observers.end(), [&](const Observer &o) { return o.name == name; }));
}

void NotificationCenter::postNotificationName(const QString &name, const QVariant &object, const QVariantMap &userInfo)
{
    postNotification(Notification{name, object, userInfo});
}

void NotificationCenter::postNotification(const Notification &notification)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        deliver(notification);
        return;
    }
    // The lambda holds a copy, as the poster's notification may be gone when the event runs.
    QMetaObject::invokeMethod(
        this, [this, notification] { deliver(notification); }, Qt::QueuedConnection);
}

void NotificationCenter::deliver(const Notification &notification)
{
    // Snapshot the matching observers so a handler may add or remove observers;
    // each one is checked again before its call, so one removed (or destroyed)
    // by an earlier handler of this delivery is not called.
    QVector<quint64> ids;
    {
        QMutexLocker lock(&m_mutex);
        for (const Observer &o : m_observers) {
            if (o.name.isEmpty() || o.name == notification.name)
                ids.push_back(o.id);
        }
    }
    for (quint64 id : ids) {
        Handler handler;
        {
            QMutexLocker lock(&m_mutex);
            auto it =
                std::find_if(m_observers.begin(), m_observers.end(), [id](const Observer &o) { return o.id == id; });
            if (it == m_observers.end() || it->owner.isNull())
                continue;
            // Copied so that a handler that removes its own entry does not destroy the function
            // being run.
            handler = it->handler;
        }
        handler(notification);
    }
}
