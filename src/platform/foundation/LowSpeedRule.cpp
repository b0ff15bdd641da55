/*
 * Turns the running byte total into one sample per tick, kept in a ring with a running sum, so a
 * tick never adds up the whole window.
 */
#include "LowSpeedRule.h"

LowSpeedRule::LowSpeedRule(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &ClockTimer::timeout, this, &LowSpeedRule::tick);
}

void LowSpeedRule::start()
{
    m_bytes = 0;
    m_bytesAtTick = 0;
    m_samples.fill(0);
    m_inWindow = 0;
    m_ticks = 0;
    m_timer.start();
}

void LowSpeedRule::stop()
{
    m_timer.stop();
}

void LowSpeedRule::tick()
{
    const qint64 bytes = m_bytes - m_bytesAtTick;
    m_bytesAtTick = m_bytes;
    qint64 &slot = m_samples[size_t(m_ticks % kSamples)];
    m_inWindow += bytes - slot;
    slot = bytes;
    ++m_ticks;
    // A whole window watched, and its average under the floor.
    if (m_ticks >= kSamples && m_inWindow * 1000 < kBytesPerSecond * kTimeMs) {
        // With 8,970 bytes after 30 ticks, 8,970,000 is below 9,000,000 and the rule fires; 9,000
        // bytes pass. Stopping comes first, so a slot may call start() again.
        stop();
        Q_EMIT tooSlow();
    }
}
