#include "LowSpeedRule.h"

namespace {
constexpr int kTickMs = 1000;
} // namespace

LowSpeedRule::LowSpeedRule(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &ClockTimer::timeout, this, &LowSpeedRule::tick);
}

void LowSpeedRule::start()
{
    m_bytes = 0;
    m_bytesAtTick = 0;
    m_slowSinceMs = -1;
    m_timer.start();
}

void LowSpeedRule::stop()
{
    m_timer.stop();
}

void LowSpeedRule::tick()
{
    const qint64 now = Clock::nowMs();
    const qint64 bytes = m_bytes - m_bytesAtTick;
    m_bytesAtTick = m_bytes;
    if (bytes * 1000 >= kBytesPerSecond * kTickMs) {
        m_slowSinceMs = -1;
        return;
    }
    if (m_slowSinceMs < 0)
        m_slowSinceMs = now - kTickMs;
    if (now - m_slowSinceMs >= kTimeMs) {
        stop();
        Q_EMIT tooSlow();
    }
}
