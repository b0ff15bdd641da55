#include "ReachabilityMonitor.h"

#include "FirstFrame.h"
#include "MainThread.h"
#include "NetworkBackend.h"

#include <algorithm>

ReachabilityMonitor::ReachabilityMonitor() = default;

ReachabilityMonitor &ReachabilityMonitor::sharedManager()
{
    // Created once, whichever thread asks first; lives on the main thread for the run.
    static ReachabilityMonitor *monitor = livingOnMainThread(new ReachabilityMonitor());
    return *monitor;
}

int ReachabilityMonitor::realStatus() const
{
    // Before the backend is watched nothing is known (and nothing is loaded).
    if (!m_backendConnected || !NetworkBackend::isLoaded())
        return Unknown;
    switch (NetworkBackend::shared()->reachability()) {
    case NetworkBackend::Reachability::Unknown:
        return Unknown;
    case NetworkBackend::Reachability::Disconnected:
        return NotReachable;
    case NetworkBackend::Reachability::Cellular:
        return ReachableViaWWAN;
    case NetworkBackend::Reachability::Other:
        break;
    }
    // A desktop without transport information: treat a working link as Wi-Fi.
    return ReachableViaWiFi;
}

void ReachabilityMonitor::startMonitoring()
{
    m_monitoring = true;
    // Loading the system's network backend is not for the first picture to wait on.
    FirstFrame::run(this, [this] {
        if (m_monitoring)
            connectBackendAndReport();
    });
}

void ReachabilityMonitor::connectBackendAndReport()
{
    if (!m_fake && !m_backendConnected) {
        m_backendConnected = true;
        if (NetworkBackend *backend = NetworkBackend::shared()) {
            // The monitor lives for the run.
            backend->watchReachability([this] {
                if (!m_fake)
                    statusChanged(realStatus());
            });
        }
    }
    if (!m_fake)
        m_status = realStatus();
    Delayed::perform(this, QStringLiteral("firstReport"), 0, [this] { report(); });
}

void ReachabilityMonitor::stopMonitoring()
{
    m_monitoring = false;
    Delayed::cancel(this, QStringLiteral("firstReport"));
}

void ReachabilityMonitor::setReachabilityStatusChangeBlock(StatusBlock block)
{
    m_block = std::move(block);
}

void ReachabilityMonitor::statusChanged(int status)
{
    if (status == m_status)
        return;
    m_status = status;
    report();
}

void ReachabilityMonitor::report()
{
    if (!m_monitoring)
        return;
    if (m_block) {
        StatusBlock block = m_block; // the callback may replace itself
        block(m_status);
    }
    // A listener may add or remove listeners: walk a copy, skip the removed.
    const QList<Listener> listeners = m_listeners;
    for (const Listener &listener : listeners) {
        const bool still = std::any_of(m_listeners.cbegin(), m_listeners.cend(),
                                       [&](const Listener &l) { return l.id == listener.id; });
        if (still && listener.owner && m_monitoring)
            listener.block(m_status);
    }
}

int ReachabilityMonitor::addListener(QObject *owner, StatusBlock block)
{
    if (!owner)
        owner = this;
    const int id = m_nextListener++;
    m_listeners.append(Listener{id, owner, std::move(block)});
    if (owner != this)
        connect(owner, &QObject::destroyed, this, [this, id] { removeListener(id); });
    // The pending first report of a start reaches the new listener anyway.
    if (m_monitoring && !Delayed::isPending(this, QStringLiteral("firstReport"))) {
        Delayed::perform(this, QStringLiteral("listener%1").arg(id), 0, [this, id] {
            for (const Listener &listener : std::as_const(m_listeners)) {
                if (listener.id == id && listener.owner && m_monitoring) {
                    StatusBlock block = listener.block;
                    block(m_status);
                    return;
                }
            }
        });
    }
    return id;
}

void ReachabilityMonitor::removeListener(int id)
{
    Delayed::cancel(this, QStringLiteral("listener%1").arg(id));
    m_listeners.erase(
        std::remove_if(m_listeners.begin(), m_listeners.end(), [id](const Listener &l) { return l.id == id; }),
        m_listeners.end());
}

int ReachabilityMonitor::listenerCount() const
{
    return int(
        std::count_if(m_listeners.cbegin(), m_listeners.cend(), [](const Listener &l) { return bool(l.owner); }));
}

void ReachabilityMonitor::useFake(bool fake)
{
    m_fake = fake;
    m_status = fake ? int(Unknown) : realStatus();
}

void ReachabilityMonitor::setFakeStatus(int status)
{
    if (m_fake)
        statusChanged(status);
}
