#pragma once

#include "Clock.h"

#include <QObject>

// The one rule for a transfer that trickles, as curl's speed limit: fewer than
// kBytesPerSecond in each second for kTimeMs in a row ends it. A silent peer
// is caught the same way. It runs on the application's clock.
class LowSpeedRule : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kBytesPerSecond = 300;
    static constexpr int kTimeMs = 30000;

    explicit LowSpeedRule(QObject *parent = nullptr);

    // Watches from now, with nothing counted.
    void start();
    void stop();
    // Bytes that arrived.
    void count(qint64 bytes) { m_bytes += bytes; }

Q_SIGNALS:
    // Once; the watch stops with it.
    void tooSlow();

private:
    void tick();

    ClockTimer m_timer;
    qint64 m_bytes = 0;
    qint64 m_bytesAtTick = 0;
    qint64 m_slowSinceMs = -1;
};
