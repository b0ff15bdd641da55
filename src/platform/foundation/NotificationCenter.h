#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QVector>
#include <functional>

// One posted notification: its name, the object it is about and extra data.
struct Notification
{
    QString name;
    QVariant object;
    QVariantMap userInfo;

    // The object as a QObject subclass, or nullptr when it holds something else.
    template <typename T> T *objectAs() const { return qobject_cast<T *>(object.value<QObject *>()); }
};

// The application's one notification centre. Observers are keyed by an owner
// QObject; an owner that is destroyed is forgotten and never called again.
// Delivery is on the main thread: a post from the main thread is delivered before
// postNotificationName returns, a post from another thread is queued to it.
class NotificationCenter : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const Notification &)>;

    static NotificationCenter &defaultCenter();

    // An empty name observes every notification.
    void addObserver(QObject *owner, const QString &name, Handler handler);
    void removeObserver(QObject *owner);
    void removeObserver(QObject *owner, const QString &name);

    void postNotificationName(const QString &name, const QVariant &object = QVariant(),
                              const QVariantMap &userInfo = QVariantMap());
    void postNotification(const Notification &notification);

    int observerCount(const QString &name) const;

private:
    NotificationCenter();
    void deliver(const Notification &notification);

    struct Observer
    {
        quint64 id;
        QPointer<QObject> owner;
        QObject *ownerKey;
        QString name;
        Handler handler;
    };
    mutable QMutex m_mutex;
    QVector<Observer> m_observers;
    quint64 m_nextId = 1;
};

// Wraps a QObject pointer for Notification::object.
inline QVariant notificationObject(QObject *object)
{
    return QVariant::fromValue(object);
}
