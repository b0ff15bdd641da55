#pragma once

#include "Clock.h"
#include <QObject>
#include <QString>
#include <memory>

// Where the phone's battery readings come from.
class BatterySource
{
public:
    enum State { Unknown = 0, Unplugged = 1, Charging = 2, Full = 3 };
    virtual ~BatterySource() = default;
    virtual State state() const = 0;
    // 0.0 to 1.0, or -1.0 when there is no battery.
    virtual double level() const = 0;
};

// The first battery under /sys/class/power_supply (or ZORVIK_POWER_SUPPLY_ROOT):
// its "status" and "capacity" files.
class SysfsBatterySource : public BatterySource
{
public:
    explicit SysfsBatterySource(const QString &root = QString());
    State state() const override;
    double level() const override;
    static State stateFromStatusText(const QString &status);

private:
    QString batteryFolder() const;
    QString m_root;
};

// Readings set by hand, for tests and machines without a battery.
class FakeBatterySource : public BatterySource
{
public:
    State state() const override { return m_state; }
    double level() const override { return m_level; }
    void set(State state, double level)
    {
        m_state = state;
        m_level = level;
    }

private:
    State m_state = Unknown;
    double m_level = -1.0;
};

// The phone's battery as the screens see it. Readings are kept only while
// monitoring is on; then changes are looked for every few seconds and posted as
// "BatteryStateDidChangeNotification" and "BatteryLevelDidChangeNotification".
class BatteryMonitor : public QObject
{
    Q_OBJECT
public:
    using State = BatterySource::State;
    static constexpr int kPollMs = 5000;
    static QString stateDidChangeNotification() { return QStringLiteral("BatteryStateDidChangeNotification"); }
    static QString levelDidChangeNotification() { return QStringLiteral("BatteryLevelDidChangeNotification"); }

    static BatteryMonitor *shared();

    void setBatteryMonitoringEnabled(bool enabled);
    bool isBatteryMonitoringEnabled() const { return m_enabled; }
    // Unknown and -1.0 while monitoring is off.
    State batteryState() const;
    double batteryLevel() const;

    // Tests install a fake; nullptr puts the sysfs source back.
    void setSource(std::shared_ptr<BatterySource> source);
    // Reads the source now and posts what changed.
    void refresh();

private:
    BatteryMonitor();

    std::shared_ptr<BatterySource> m_source;
    ClockTimer m_poll;
    bool m_enabled = false;
    State m_state = State::Unknown;
    double m_level = -1.0;
};
