/*
 * Reads the battery from small text files below a power supply folder and keeps the last state and
 * level for callers on the monitor. The source goes back to the files on every call, while the
 * monitor's getters answer from its stored pair. A timer drives refresh(), which reads the source
 * again, compares with that pair, stores the new one and posts what differs.
 */
#include "BatteryMonitor.h"
#include "Clock.h"
#include "MainThread.h"

#include "NotificationCenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {
QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The files' text ends in a newline, so without trimming no comparison with "Battery" or
    // "Charging" would match.
    return QString::fromUtf8(file.read(256)).trimmed();
}
} // namespace

SysfsBatterySource::SysfsBatterySource(const QString &root) : m_root(root)
{
    if (m_root.isEmpty())
        m_root = qEnvironmentVariable("ZORVIK_POWER_SUPPLY_ROOT", QStringLiteral("/sys/class/power_supply"));
}

QString SysfsBatterySource::batteryFolder() const
{
    const QDir dir(m_root);
    const QStringList entries = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Sorted by name, so with several batteries the same one is picked on each call.
    for (const QString &entry : entries) {
        if (readText(dir.filePath(entry + QStringLiteral("/type"))) == QLatin1String("Battery"))
            return dir.filePath(entry);
    }
    return QString();
}

BatterySource::State SysfsBatterySource::stateFromStatusText(const QString &status)
{
    if (status == QLatin1String("Charging"))
        return Charging;
    if (status == QLatin1String("Full"))
        return Full;
    // A phone on a cable that reports "Not charging" therefore counts as Unplugged too.
    if (status == QLatin1String("Discharging") || status == QLatin1String("Not charging"))
        return Unplugged;
    return Unknown;
}

BatterySource::State SysfsBatterySource::state() const
{
    const QString folder = batteryFolder();
    return folder.isEmpty() ? Unknown : stateFromStatusText(readText(folder + QStringLiteral("/status")));
}

double SysfsBatterySource::level() const
{
    const QString folder = batteryFolder();
    if (folder.isEmpty())
        return -1.0;
    bool ok = false;
    const int capacity = readText(folder + QStringLiteral("/capacity")).toInt(&ok);
    // An empty or missing file fails the conversion as well, so it reads as no battery rather than
    // as 0 percent.
    if (!ok)
        return -1.0;
    // "87" gives 0.87; a gauge that reports 104 is held to 1.0.
    return qBound(0, capacity, 100) / 100.0;
}

BatteryMonitor *BatteryMonitor::shared()
{
    static BatteryMonitor *instance = livingOnMainThread(new BatteryMonitor());
    return instance;
}

// The poll is a child, so it moves to the main thread with the monitor
// whichever thread made it.
BatteryMonitor::BatteryMonitor() : m_source(std::make_shared<SysfsBatterySource>()), m_poll(this)
{
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &ClockTimer::timeout, this, &BatteryMonitor::refresh);
}

void BatteryMonitor::setBatteryMonitoringEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (enabled) {
        // Filled before the timer starts, so the getters answer at once and the first poll posts
        // only what changed since now.
        m_state = m_source->state();
        m_level = m_source->level();
        m_poll.start();
    } else {
        m_poll.stop();
        m_state = State::Unknown;
        m_level = -1.0;
    }
}

BatteryMonitor::State BatteryMonitor::batteryState() const
{
    return m_enabled ? m_state : State::Unknown;
}

double BatteryMonitor::batteryLevel() const
{
    return m_enabled ? m_level : -1.0;
}

void BatteryMonitor::setSource(std::shared_ptr<BatterySource> source)
{
    m_source = source ? std::move(source) : std::make_shared<SysfsBatterySource>();
    // Switching the source posts nothing; the next refresh() compares with the new source's
    // readings.
    if (m_enabled) {
        m_state = m_source->state();
        m_level = m_source->level();
    }
}

void BatteryMonitor::refresh()
{
    if (!m_enabled)
        return;
    const State state = m_source->state();
    const double level = m_source->level();
    const bool stateChanged = state != m_state;
    // qFuzzyCompare is relative and useless near zero, so the range -1.0 to 1.0 is shifted to 1.0
    // to 3.0: 0.0 against 0.01 becomes 2.0 against 2.01, a change.
    const bool levelChanged = !qFuzzyCompare(level + 2.0, m_level + 2.0);
    m_state = state;
    m_level = level;
    // Both values are stored by now, so an observer of the state notification already gets the new
    // level.
    if (stateChanged)
        NotificationCenter::defaultCenter().postNotificationName(stateDidChangeNotification());
    if (levelChanged)
        NotificationCenter::defaultCenter().postNotificationName(levelDidChangeNotification());
}
