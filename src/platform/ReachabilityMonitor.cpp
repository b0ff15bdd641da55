/*
 * Maps Qt's network information to a single status and passes changes to one callback. Backend
 * signals and fake statuses both go through statusChanged(), which drops repeats, and then
 * report(), which needs monitoring to be on and a callback to be set. While the fake is on,
 * backend signals are ignored and the status comes from setFakeStatus().
 */
#include "ReachabilityMonitor.h"

#include "MainThread.h"

#include <QNetworkInformation>

ReachabilityMonitor::ReachabilityMonitor() = default;

ReachabilityMonitor &ReachabilityMonitor::sharedManager()
{
    // Created once on the main thread's first use; lives for the run.
    static ReachabilityMonitor *monitor = new ReachabilityMonitor();
    return *monitor;
}

int ReachabilityMonitor::realStatus() const
{
    QNetworkInformation *info = QNetworkInformation::instance();
    // instance() is null until a backend has been loaded.
    if (!info)
        return Unknown;
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Unknown:
        return Unknown;
    case QNetworkInformation::Reachability::Disconnected:
        return NotReachable;
    // Local, Site and Online all count as a link, and the medium then decides: Site over Ethernet
    // gives ReachableViaWiFi.
    default:
        break;
    }
    if (info->supports(QNetworkInformation::Feature::TransportMedium)) {
        switch (info->transportMedium()) {
        case QNetworkInformation::TransportMedium::Cellular:
            return ReachableViaWWAN;
        default:
            return ReachableViaWiFi;
        }
    }
    // A desktop without transport information: treat a working link as Wi-Fi.
    return ReachableViaWiFi;
}

void ReachabilityMonitor::startMonitoring()
{
    m_monitoring = true;
    if (!m_fake && !m_backendConnected) {
        // Set before loading, so later calls neither load again nor connect the signals twice.
        m_backendConnected = true;
        // Without NetworkManager the GLib monitor still tells whether a link is up.
        if (QNetworkInformation::loadDefaultBackend() ||
            QNetworkInformation::loadBackendByName(QStringLiteral("glib"))) {
            QNetworkInformation *info = QNetworkInformation::instance();
            connect(info, &QNetworkInformation::reachabilityChanged, this, [this] {
                if (!m_fake)
                    statusChanged(realStatus());
            });
            connect(info, &QNetworkInformation::transportMediumChanged, this, [this] {
                if (!m_fake)
                    statusChanged(realStatus());
            });
        }
    }
    if (!m_fake)
        m_status = realStatus();
    // Goes straight to report(), so the callback hears the current status even if it has not
    // changed. stopMonitoring() cancels it by the same name.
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
    // One network change can raise both backend signals; the second finds the same status and ends
    // here.
    if (status == m_status)
        return;
    m_status = status;
    report();
}

void ReachabilityMonitor::report()
{
    if (m_monitoring && m_block) {
        StatusBlock block = m_block; // the callback may replace itself
        block(m_status);
    }
}

void ReachabilityMonitor::useFake(bool fake)
{
    m_fake = fake;
    // Sets the status silently; this call does not reach the callback.
    m_status = fake ? int(Unknown) : realStatus();
}

void ReachabilityMonitor::setFakeStatus(int status)
{
    if (m_fake)
        statusChanged(status);
}
