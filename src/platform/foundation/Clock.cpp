/*
 * Runs timers either on a QTimer or, while a ManualClock exists, on a list of deadlines that
 * advance() walks through. g_manual decides which: start() looks at it once and notes the choice
 * in m_manual, so stop() later undoes the right one. Manual timers sit in armed as plain pointers,
 * which start(), stop(), advance() and both destructors keep up to date. g_mutex guards that state
 * and is not held while a timeout runs, because slots start and stop timers themselves.
 */
#include "Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QVector>

namespace {

struct ManualState
{
    qint64 now = 0;
    quint64 nextSequence = 1;
    QVector<ClockTimer *> armed;
};

QMutex g_mutex;
ManualState *g_manual = nullptr;

qint64 realNow()
{
    static QElapsedTimer origin = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return origin.elapsed();
}

} // namespace

namespace Clock {

qint64 nowMs()
{
    QMutexLocker lock(&g_mutex);
    return g_manual ? g_manual->now : realNow();
}

bool isManual()
{
    QMutexLocker lock(&g_mutex);
    return g_manual != nullptr;
}

void singleShot(int ms, QObject *context, std::function<void()> fn)
{
    if (!context)
        return;
    if (ms <= 0) {
        QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
        return;
    }
    // The timer is context's child, so it dies with context and fn is then not called.
    auto *timer = new ClockTimer(context);
    timer->setSingleShot(true);
    QObject::connect(timer, &ClockTimer::timeout, context, [timer, fn = std::move(fn)] {
        // Deleted later because this lambda runs inside the timer's own signal.
        timer->deleteLater();
        fn();
    });
    timer->start(ms);
}

} // namespace Clock

ClockTimer::ClockTimer(QObject *parent) : QObject(parent) {}

ClockTimer::~ClockTimer()
{
    // Takes the plain pointer out of armed, or advance() would later touch a deleted timer.
    stop();
}

void ClockTimer::start(int ms)
{
    setInterval(ms);
    start();
}

void ClockTimer::start()
{
    // Starting again replaces the old deadline; without this a timer could stand in armed twice.
    stop();
    m_active = true;
    QMutexLocker lock(&g_mutex);
    if (g_manual) {
        m_manual = true;
        m_deadline = g_manual->now + m_interval;
        m_sequence = g_manual->nextSequence++;
        g_manual->armed.push_back(this);
        return;
    }
    lock.unlock();
    m_manual = false;
    if (!m_real) {
        m_real = new QTimer(this);
        m_real->setTimerType(Qt::PreciseTimer);
        connect(m_real, &QTimer::timeout, this, &ClockTimer::fire);
    }
    m_real->setSingleShot(m_singleShot);
    m_real->start(m_interval);
}

void ClockTimer::stop()
{
    if (!m_active)
        return;
    m_active = false;
    if (m_manual) {
        QMutexLocker lock(&g_mutex);
        if (g_manual)
            g_manual->armed.removeAll(this);
        m_manual = false;
    } else if (m_real) {
        m_real->stop();
    }
}

int ClockTimer::remainingTime() const
{
    if (!m_active)
        return -1;
    if (m_manual) {
        QMutexLocker lock(&g_mutex);
        return g_manual ? int(qMax<qint64>(0, m_deadline - g_manual->now)) : -1;
    }
    return m_real ? m_real->remainingTime() : -1;
}

void ClockTimer::fire()
{
    // A call queued by advance() for another thread can arrive after stop().
    if (!m_active)
        return;
    // Stopped before the signal goes out, so a slot that calls start() again is not undone
    // afterwards.
    if (m_singleShot) {
        stop();
    }
    Q_EMIT timeout();
}

ManualClock::ManualClock()
{
    QMutexLocker lock(&g_mutex);
    Q_ASSERT(!g_manual);
    g_manual = new ManualState;
    // Starts at the real time, so nowMs() does not jump when the manual clock takes over.
    g_manual->now = realNow();
}

ManualClock::~ManualClock()
{
    QVector<QPointer<ClockTimer>> armed;
    {
        QMutexLocker lock(&g_mutex);
        for (ClockTimer *t : g_manual->armed)
            armed.push_back(t);
        delete g_manual;
        g_manual = nullptr;
    }
    // Timers still armed go quiet: they were waiting on a clock that is gone.
    for (const auto &t : armed) {
        if (t) {
            t->m_active = false;
            t->m_manual = false;
        }
    }
}

qint64 ManualClock::now() const
{
    QMutexLocker lock(&g_mutex);
    return g_manual->now;
}

int ManualClock::pendingTimers() const
{
    QMutexLocker lock(&g_mutex);
    return int(g_manual->armed.size());
}

void ManualClock::advance(int ms)
{
    // With a repeating timer of 30 ms and a single one of 50 ms, both started at 0, advance(100)
    // fires at 30, 50, 60 and 90, then leaves the clock at 100.
    qint64 target;
    {
        QMutexLocker lock(&g_mutex);
        target = g_manual->now + qMax(0, ms);
    }
    for (;;) {
        QPointer<ClockTimer> due;
        {
            QMutexLocker lock(&g_mutex);
            ClockTimer *best = nullptr;
            // Searched afresh each round, since slots may have started or stopped timers; equal
            // deadlines fire in the order they were armed.
            for (ClockTimer *t : g_manual->armed) {
                if (t->m_deadline > target)
                    continue;
                if (!best || t->m_deadline < best->m_deadline ||
                    (t->m_deadline == best->m_deadline && t->m_sequence < best->m_sequence))
                    best = t;
            }
            if (!best)
                break;
            g_manual->now = qMax(g_manual->now, best->m_deadline);
            if (best->m_singleShot) {
                g_manual->armed.removeAll(best);
            } else {
                // A repeating timer of 0 ms would never let time pass.
                best->m_deadline += qMax(1, best->m_interval);
                // A fresh number puts it behind timers already armed for the same deadline.
                best->m_sequence = g_manual->nextSequence++;
            }
            due = best;
        }
        if (due->thread() == QThread::currentThread())
            due->fire();
        else
            QMetaObject::invokeMethod(
                due.data(),
                [due] {
                    if (due)
                        due->fire();
                },
                Qt::QueuedConnection);
        QCoreApplication::processEvents();
    }
    {
        QMutexLocker lock(&g_mutex);
        g_manual->now = target;
    }
    QCoreApplication::processEvents();
}
