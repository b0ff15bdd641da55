#pragma once

#include <QObject>
#include <functional>

class QTimer;

// The application's one clock. Delays, repeating timers and time-outs run on
// it: a monotonic real clock normally, a manual one that tests advance by hand,
// so "nothing happens within a second" costs a test no second and never fails
// on a busy machine.
namespace Clock {
// Monotonic milliseconds (an arbitrary origin).
qint64 nowMs();
// Calls fn on context's thread after ms, unless context is gone. A delay of 0
// or less is a plain queued call: it runs on the next turn of the event loop
// whatever the clock says.
void singleShot(int ms, QObject *context, std::function<void()> fn);
bool isManual();
} // namespace Clock

// A timer on the application's clock, with QTimer's shape.
class ClockTimer : public QObject
{
    Q_OBJECT
public:
    explicit ClockTimer(QObject *parent = nullptr);
    ~ClockTimer() override;

    void setInterval(int ms) { m_interval = ms < 0 ? 0 : ms; }
    int interval() const { return m_interval; }
    void setSingleShot(bool singleShot) { m_singleShot = singleShot; }
    bool isSingleShot() const { return m_singleShot; }

    void start();
    void start(int ms);
    void stop();
    bool isActive() const { return m_active; }
    // Milliseconds until the next timeout, -1 when inactive.
    int remainingTime() const;

Q_SIGNALS:
    void timeout();

private:
    friend class ManualClock;
    void fire();

    QTimer *m_real = nullptr;
    int m_interval = 0;
    bool m_singleShot = false;
    bool m_active = false;
    bool m_manual = false;
    qint64 m_deadline = 0;
    quint64 m_sequence = 0;
};

// Tests: while one exists, time stands still for ClockTimer and Clock until
// advance() moves it. Timers started before it keep running on the real clock.
class ManualClock
{
public:
    ManualClock();
    ~ManualClock();
    ManualClock(const ManualClock &) = delete;
    ManualClock &operator=(const ManualClock &) = delete;

    // Moves time forward by ms, firing every timer that falls due on the way in
    // deadline order (events are processed after each), then processes events.
    void advance(int ms);
    qint64 now() const;
    // Timers armed on the manual clock (tests that check nothing is pending).
    int pendingTimers() const;
};
