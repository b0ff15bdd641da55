/*
 * Wraps a ClockTimer so that its next firing can be moved. Each start, pause, fireSoon or
 * invalidate raises m_generation, and a firing queued by fireSoon drops itself when the number it
 * captured is out of date.
 */
#include "PlayerTimer.h"

PlayerTimer::PlayerTimer(int intervalMs, QObject *parent) : QObject(parent), m_interval(intervalMs)
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &ClockTimer::timeout, this, &PlayerTimer::timeout);
}

void PlayerTimer::start()
{
    if (!m_valid)
        return;
    ++m_generation;
    m_soon = false;
    m_timer.start();
}

void PlayerTimer::pause()
{
    if (!m_valid)
        return;
    ++m_generation;
    m_soon = false;
    m_timer.stop();
}

void PlayerTimer::fireSoon()
{
    if (!m_valid)
        return;
    m_timer.stop();
    m_soon = true;
    const quint64 generation = ++m_generation;
    Clock::singleShot(0, this, [this, generation] {
        // A pause or another move since then wins.
        if (!m_valid || generation != m_generation)
            return;
        // State and timer are settled before the signal, so a slot that pauses or invalidates has
        // the last word.
        m_soon = false;
        m_timer.start();
        Q_EMIT timeout();
    });
}

void PlayerTimer::invalidate()
{
    m_valid = false;
    m_soon = false;
    ++m_generation;
    m_timer.stop();
}
