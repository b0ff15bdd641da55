#pragma once

#include "Clock.h"

#include <QObject>
#include <array>

// The one rule for a transfer that trickles, as curl's low-speed limit: fewer
// than kBytesPerSecond on average over the last kTimeMs ends it. The rate is
// measured over that whole window, one sample a second, so a peer that sends a
// burst now and then (300 bytes every 29 s) is caught as surely as a silent
// one. It runs on the application's clock.
class LowSpeedRule : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kBytesPerSecond = 300;
    static constexpr int kTimeMs = 30000;

    explicit LowSpeedRule(QObject *parent = nullptr);

    // Watches from now, with nothing counted: the first verdict comes kTimeMs on.
    void start();
    void stop();
    // Bytes that arrived.
    void count(qint64 bytes) { m_bytes += bytes; }

Q_SIGNALS:
    // Once; the watch stops with it.
    void tooSlow();

private:
    static constexpr int kTickMs = 1000;
    static constexpr int kSamples = kTimeMs / kTickMs;

    void tick();

    ClockTimer m_timer;
    qint64 m_bytes = 0;
    qint64 m_bytesAtTick = 0;
    // Bytes in each of the last kSamples seconds, and their sum.
    std::array<qint64, kSamples> m_samples{};
    qint64 m_inWindow = 0;
    int m_ticks = 0;
};
