#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <functional>

// The usage-analytics and crash-report service. Everything stays in memory:
// nothing leaves the machine and nothing is logged.
class Analytics
{
public:
    using UrlMapper = std::function<QString(const QString &url)>;

    static Analytics &shared();

    void startWithChannel(const QString &channel, int reportPolicy);
    void setLogSendInterval(double interval);
    void setNetworkStatisticsEnabled(bool enabled, UrlMapper mapper);
    void setCrashReportEnabled(bool enabled, int mode);

    void beginLogPageView(const QString &page);
    void endLogPageView(const QString &page);
    void event(const QString &name);
    // A request the networking layer reports; answers the address as mapped.
    QString reportRequest(const QString &url);

    bool isStarted() const;
    QString channel() const;
    int reportPolicy() const;
    double logSendInterval() const;
    bool networkStatisticsEnabled() const;
    bool crashReportEnabled() const;
    int crashReportMode() const;
    QStringList pageViews() const;
    QStringList events() const;

    void reset();

private:
    Analytics() = default;
    mutable QMutex m_mutex;
    bool m_started = false;
    QString m_channel;
    int m_policy = 0;
    double m_interval = 0;
    bool m_network = false;
    UrlMapper m_mapper;
    bool m_crash = false;
    int m_crashMode = 0;
    QStringList m_pages;
    QStringList m_events;
};
