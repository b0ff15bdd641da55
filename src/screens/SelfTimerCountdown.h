#pragma once

#include "Clock.h"
#include <QObject>

// The camera's self-timer as the phone counts it: one step per second on the
// main thread, the first at once, each step storing the seconds still to run
// under the user default "time". At 0 the key is removed and the settings
// store's "precise_self_running" becomes "off". A new capture restarts the one
// countdown instead of starting a second, and a count never steps below 0.
class SelfTimerCountdown : public QObject
{
    Q_OBJECT
public:
    static constexpr int kStepMs = 1000;

    static SelfTimerCountdown *shared();

    // Starts counting down from seconds (nothing runs for 0 or less).
    void start(int seconds);
    void stop();
    int time() const { return m_time; }
    bool isRunning() const { return m_timer.isActive(); }

    // The seconds of a "precise_selftime" value: the whole number before the
    // first "s" ("10s" gives 10); 0 when missing or unreadable.
    static int secondsOf(const QString &selfTime);

Q_SIGNALS:
    // After each step, with the value just stored.
    void stepped(int time);

private:
    SelfTimerCountdown();
    void step();

    ClockTimer m_timer;
    int m_time = 0;
};
