/*
 * Counts whole seconds down on one shared object whose repeating timer lives on the main thread.
 * start runs the first step itself and the timer runs the later ones; a step lowers the count,
 * updates the user default and then emits the new value.
 */
#include "SelfTimerCountdown.h"
#include "AppNames.h"
#include "Clock.h"
#include "MainThread.h"

#include "HVManagerCenter.h"
#include "UserDefaults.h"

SelfTimerCountdown *SelfTimerCountdown::shared()
{
    static SelfTimerCountdown *instance = livingOnMainThread(new SelfTimerCountdown());
    return instance;
}

// The timer is a child, so it moves to the main thread with the countdown
// whichever thread made it.
SelfTimerCountdown::SelfTimerCountdown() : m_timer(this)
{
    m_timer.setInterval(kStepMs);
    connect(&m_timer, &ClockTimer::timeout, this, [this] { step(); });
}

int SelfTimerCountdown::secondsOf(const QString &selfTime)
{
    // "10s" is cut at index 2 and gives 10, a plain "5" is read whole, and "off" fails toInt and
    // gives 0.
    const qsizetype s = selfTime.indexOf(QLatin1Char('s'));
    bool ok = false;
    const int seconds = (s < 0 ? selfTime : selfTime.left(s)).trimmed().toInt(&ok);
    return ok ? seconds : 0;
}

void SelfTimerCountdown::start(int seconds)
{
    m_timer.stop();
    m_time = seconds;
    if (m_time <= 0) {
        m_time = 0;
        return;
    }
    // The timer starts before the first step so that step can stop it: start(1) reaches 0 at once.
    m_timer.start();
    step();
}

void SelfTimerCountdown::stop()
{
    m_timer.stop();
    m_time = 0;
}

void SelfTimerCountdown::step()
{
    if (m_time <= 0) {
        m_timer.stop();
        return;
    }
    m_time -= 1;
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setObjectForKey(m_time, DefaultsKey::SelfTimerRemaining);
    defaults.synchronize();
    const int stored = m_time;
    if (m_time <= 0) {
        m_timer.stop();
        defaults.removeObjectForKey(DefaultsKey::SelfTimerRemaining);
        HVManagerCenter::setValueForKey(QStringLiteral("off"), QStringLiteral("precise_self_running"));
    }
    Q_EMIT stepped(stored);
}
