#pragma once

#include "Clock.h"

#include <QObject>

// A repeating timer whose next firing can be moved, as the player's timers
// need: paused (the next firing put off for good, the timer still valid) or
// due now (it fires on the next turn of the event loop, then every interval).
// Runs on the application's clock.
class PlayerTimer : public QObject
{
    Q_OBJECT
public:
    explicit PlayerTimer(int intervalMs, QObject *parent = nullptr);

    int interval() const { return m_interval; }
    // Starts firing every interval (the first after one interval).
    void start();
    void pause();
    void fireSoon();
    // Stops for good; later pause/fireSoon calls do nothing.
    void invalidate();
    bool isValid() const { return m_valid; }
    bool isPaused() const { return m_valid && !m_timer.isActive() && !m_soon; }

Q_SIGNALS:
    void timeout();

private:
    ClockTimer m_timer;
    int m_interval;
    bool m_valid = true;
    bool m_soon = false;
    quint64 m_generation = 0;
};
