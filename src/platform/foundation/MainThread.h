#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

// True on the thread that runs the event loop of the application object.
bool isMainThread();
// Marks a method that only the main thread may call; checked in debug builds.
#define ZORVIK_ASSERT_MAIN_THREAD() Q_ASSERT_X(isMainThread(), Q_FUNC_INFO, "called off the main thread")

// Moves a shared object, just made on whatever thread asked for it first, to
// the main thread, so its timers, replies and queued calls have an event loop
// there; answers it. Call it on the thread that made the object.
void moveToMainThread(QObject *object);
template <typename T> T *livingOnMainThread(T *object)
{
    moveToMainThread(object);
    return object;
}

// Runs fn on the main thread, queued behind what is already waiting there.
void runOnMainThread(std::function<void()> fn);

// Runs fn on the main thread while context is alive (skipped once it is gone).
void runOnMainThread(QObject *context, std::function<void()> fn);
// The same from any thread: the guard is only looked at on the main thread.
void runOnMainThread(const QPointer<QObject> &guard, std::function<void()> fn);

// Keyed delayed calls on the main thread: a new perform with the same target and
// key cancels the pending one and arms it again, so a burst of reasons ends in
// one call. A destroyed target's pending calls are dropped.
namespace Delayed {
void perform(QObject *target, const QString &key, int delayMs, std::function<void()> fn);
void cancel(QObject *target, const QString &key);
void cancelAll(QObject *target);
bool isPending(QObject *target, const QString &key);
} // namespace Delayed
