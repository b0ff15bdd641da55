#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

// The shared network-reachability monitor. Statuses: -1 not yet known,
// 0 not reachable, 1 reachable over the cellular network, 2 over Wi-Fi.
// Backed by QNetworkInformation (its backend loaded at the first start); tests
// switch it to a fake whose status they set.
// The application's own handler (the firmware check) is the one status-change
// block; anyone else listens beside it, so no listener silences another.
class ReachabilityMonitor : public QObject
{
    Q_OBJECT
public:
    enum Status { Unknown = -1, NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };
    using StatusBlock = std::function<void(int status)>;

    static ReachabilityMonitor &sharedManager();

    // Starts (again) watching; the current status is reported once soon after,
    // a repeated start replacing the pending first report.
    void startMonitoring();
    void stopMonitoring();
    bool isMonitoring() const { return m_monitoring; }
    // Replaces the application's status-change callback.
    void setReachabilityStatusChangeBlock(StatusBlock block);

    // A further listener, called after the status-change block for every report
    // while monitoring, until removeListener or until owner goes away. While the
    // monitor runs, a new listener gets the current status soon after it is added.
    int addListener(QObject *owner, StatusBlock block);
    void removeListener(int id);
    int listenerCount() const;

    int networkReachabilityStatus() const { return m_status; }

    // Tests: a fake backend whose status setFakeStatus changes.
    void useFake(bool fake);
    void setFakeStatus(int status);

private:
    ReachabilityMonitor();
    void connectBackendAndReport();
    int realStatus() const;
    void statusChanged(int status);
    void report();

    struct Listener
    {
        int id;
        QPointer<QObject> owner;
        StatusBlock block;
    };

    StatusBlock m_block;
    QList<Listener> m_listeners;
    int m_nextListener = 1;
    bool m_monitoring = false;
    bool m_fake = false;
    bool m_backendConnected = false;
    int m_status = Unknown;
};
