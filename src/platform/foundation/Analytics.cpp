/*
 * Holds the analytics settings and the recorded page views and events of the process in memory.
 * Setters, recorders and getters take one mutex, and getters return copies, so threads can use the
 * shared object together. Recording does not depend on startWithChannel() having been called.
 */
#include "Analytics.h"

#include <QMutexLocker>

Analytics &Analytics::shared()
{
    // Made at the first call; C++ guarantees that this happens once even when threads race for it.
    static Analytics analytics;
    return analytics;
}

void Analytics::startWithChannel(const QString &channel, int reportPolicy)
{
    QMutexLocker lock(&m_mutex);
    m_started = true;
    m_channel = channel;
    m_policy = reportPolicy;
}

void Analytics::setLogSendInterval(double interval)
{
    QMutexLocker lock(&m_mutex);
    m_interval = interval;
}

void Analytics::setNetworkStatisticsEnabled(bool enabled, UrlMapper mapper)
{
    QMutexLocker lock(&m_mutex);
    m_network = enabled;
    m_mapper = std::move(mapper);
}

void Analytics::setCrashReportEnabled(bool enabled, int mode)
{
    QMutexLocker lock(&m_mutex);
    m_crash = enabled;
    m_crashMode = mode;
}

void Analytics::beginLogPageView(const QString &page)
{
    QMutexLocker lock(&m_mutex);
    m_pages.push_back(page);
}

// The end of a page view leaves no trace; pageViews() lists the beginnings, repeats included.
void Analytics::endLogPageView(const QString &) {}

void Analytics::event(const QString &name)
{
    QMutexLocker lock(&m_mutex);
    m_events.push_back(name);
}

QString Analytics::reportRequest(const QString &url)
{
    UrlMapper mapper;
    {
        QMutexLocker lock(&m_mutex);
        // With statistics off or no mapper set, the address goes back unchanged.
        if (!m_network || !m_mapper)
            return url;
        // Copied under the lock and called after it is released: QMutex is not recursive, so a
        // mapper that called back into this object would otherwise deadlock.
        mapper = m_mapper;
    }
    return mapper(url);
}

bool Analytics::isStarted() const
{
    QMutexLocker lock(&m_mutex);
    return m_started;
}

QString Analytics::channel() const
{
    QMutexLocker lock(&m_mutex);
    return m_channel;
}

int Analytics::reportPolicy() const
{
    QMutexLocker lock(&m_mutex);
    return m_policy;
}

double Analytics::logSendInterval() const
{
    QMutexLocker lock(&m_mutex);
    return m_interval;
}

bool Analytics::networkStatisticsEnabled() const
{
    QMutexLocker lock(&m_mutex);
    return m_network;
}

bool Analytics::crashReportEnabled() const
{
    QMutexLocker lock(&m_mutex);
    return m_crash;
}

int Analytics::crashReportMode() const
{
    QMutexLocker lock(&m_mutex);
    return m_crashMode;
}

QStringList Analytics::pageViews() const
{
    QMutexLocker lock(&m_mutex);
    return m_pages;
}

QStringList Analytics::events() const
{
    QMutexLocker lock(&m_mutex);
    return m_events;
}

// Puts each field back to its initial value in one locked step.
void Analytics::reset()
{
    QMutexLocker lock(&m_mutex);
    m_started = false;
    m_channel.clear();
    m_policy = 0;
    m_interval = 0;
    m_network = false;
    m_mapper = nullptr;
    m_crash = false;
    m_crashMode = 0;
    m_pages.clear();
    m_events.clear();
}
