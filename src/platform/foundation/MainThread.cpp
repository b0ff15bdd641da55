/*
 * Hands work to the application object's thread, through queued calls for work due now and through
 * ClockTimer children of the target for delayed work. A timer's object name carries its key, so
 * the target's children are the only record of what is pending. Clearing that name takes a timer
 * out of the record at once, before deleteLater() removes it.
 */
#include "MainThread.h"

#include "Clock.h"
#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QThread>

bool isMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    // Before an application object exists, any thread passes as the main one.
    return !app || QThread::currentThread() == app->thread();
}

void moveToMainThread(QObject *object)
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (object && app && object->thread() != app->thread())
        object->moveToThread(app->thread());
}

void runOnMainThread(std::function<void()> fn)
{
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application object fn is dropped, not run later.
    if (!app)
        return;
    // Queued even when the caller is on the main thread, so fn never runs inside this call.
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

void runOnMainThread(QObject *context, std::function<void()> fn)
{
    if (context)
        runOnMainThread(QPointer<QObject>(context), std::move(fn));
}

void runOnMainThread(const QPointer<QObject> &guard, std::function<void()> fn)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [guard, fn = std::move(fn)] {
            if (guard)
                fn();
        },
        Qt::QueuedConnection);
}

namespace {
// The pending timers live as children of their target, so they die with it.
QString timerName(const QString &key)
{
    return QStringLiteral("zorvik.delayed.") + key;
}
} // namespace

namespace Delayed {

void perform(QObject *target, const QString &key, int delayMs, std::function<void()> fn)
{
    ZORVIK_ASSERT_MAIN_THREAD();
    if (!target)
        return;
    // A call with a 500 ms delay, repeated 300 ms later, runs once, 800 ms after the first.
    cancel(target, key);
    auto *timer = new ClockTimer(target);
    timer->setObjectName(timerName(key));
    timer->setSingleShot(true);
    QObject::connect(timer, &ClockTimer::timeout, target, [timer, fn = std::move(fn)] {
        // Both steps come before fn(), which may destroy the target and this timer with it, or
        // perform the same key again without finding this timer still pending.
        timer->setObjectName(QString());
        timer->deleteLater();
        fn();
    });
    timer->start(delayMs);
}

void cancel(QObject *target, const QString &key)
{
    if (!target)
        return;
    const auto timers = target->findChildren<ClockTimer *>(timerName(key), Qt::FindDirectChildrenOnly);
    for (ClockTimer *t : timers) {
        t->stop();
        // The timer stays a child until the event loop deletes it; without its name isPending()
        // answers false straight away.
        t->setObjectName(QString());
        t->deleteLater();
    }
}

void cancelAll(QObject *target)
{
    if (!target)
        return;
    const auto timers = target->findChildren<ClockTimer *>(Qt::FindDirectChildrenOnly);
    for (ClockTimer *t : timers) {
        // The prefix spares ClockTimers the target owns for other purposes.
        if (t->objectName().startsWith(QStringLiteral("zorvik.delayed."))) {
            t->stop();
            t->setObjectName(QString());
            t->deleteLater();
        }
    }
}

bool isPending(QObject *target, const QString &key)
{
    if (!target)
        return false;
    return !target->findChildren<ClockTimer *>(timerName(key), Qt::FindDirectChildrenOnly).isEmpty();
}

} // namespace Delayed
