/*
 * Follows the network's reachability and passes the status to one main callback and a list of
 * listeners. startMonitoring() leads to connectBackendAndReport(), which ties Qt's change signals
 * to statusChanged(); that drops repeats and hands real changes to report(). Stopping keeps the
 * signal connections, so m_status goes on following the network, but nothing is delivered because
 * each delivery checks m_monitoring. In fake mode the real signals are ignored and setFakeStatus()
 * feeds the same path.
 */
#include "ReachabilityMonitor.h"

#include "FirstFrame.h"
#include "Logging.h"
#include "MainThread.h"

#include <QNetworkInformation>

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
    QNetworkInformation *info = QNetworkInformation::instance();
    if (!info)
        return Unknown;
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Unknown:
        return Unknown;
    case QNetworkInformation::Reachability::Disconnected:
        return NotReachable;
    // Local, Site and Online all land here, so a working link counts as reachable even without
    // internet access.
    default:
        break;
    }
    if (info->supports(QNetworkInformation::Feature::TransportMedium) &&
        info->transportMedium() == QNetworkInformation::TransportMedium::Cellular)
        return ReachableViaWWAN;
    // A desktop without transport information: treat a working link as Wi-Fi.
    return ReachableViaWiFi;
}

void ReachabilityMonitor::startMonitoring()
{
    m_monitoring = true;
    // Loading the system's network backend is not for the first picture to wait on.
    FirstFrame::run(this, [this] {
        // stopMonitoring() may have been called while this waited for the first frame.
        if (m_monitoring)
            connectBackendAndReport();
    });
}

void ReachabilityMonitor::connectBackendAndReport()
{
    if (!m_fake && !m_backendConnected) {
        // Set before the attempt, so a failed load is not repeated by later starts and the signals
        // are never connected twice.
        m_backendConnected = true;
        // Without NetworkManager the GLib monitor still tells whether a link is up.
        if (QNetworkInformation::loadDefaultBackend() ||
            QNetworkInformation::loadBackendByName(QStringLiteral("glib"))) {
            QNetworkInformation *info = QNetworkInformation::instance();
            const auto changed = [this] {
                // Tested when the signal arrives, because useFake() can be switched on after the
                // backend was connected.
                if (!m_fake)
                    statusChanged(realStatus());
            };
            connect(info, &QNetworkInformation::reachabilityChanged, this, changed);
            connect(info, &QNetworkInformation::transportMediumChanged, this, changed);
        } else {
            qCWarning(lcNetwork, "no network information backend loaded (available: %s): reachability stays unknown",
                      qUtf8Printable(QNetworkInformation::availableBackends().join(QStringLiteral(", "))));
        }
    }
    // Written directly, since statusChanged() would report at once and the delayed first report
    // would then repeat it. The delayed one is needed in any case, as an unchanged status must
    // also be reported after a start.
    if (!m_fake)
        m_status = realStatus();
    Delayed::perform(this, QStringLiteral("firstReport"), 0, [this] { report(); });
}

void ReachabilityMonitor::stopMonitoring()
{
    m_monitoring = false;
    // Pending first calls to single listeners are not cancelled here; they check m_monitoring when
    // they run.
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
        // Checked for each listener, since an earlier callback may have stopped the monitor or
        // destroyed an owner.
        if (still && listener.owner && m_monitoring)
            listener.block(m_status);
    }
}

int ReachabilityMonitor::addListener(QObject *owner, StatusBlock block)
{
    // The monitor stands in as owner, so such a listener stays until removeListener() is called
    // with its id.
    if (!owner)
        owner = this;
    const int id = m_nextListener++;
    m_listeners.append(Listener{id, owner, std::move(block)});
    if (owner != this)
        connect(owner, &QObject::destroyed, this, [this, id] { removeListener(id); });
    // The pending first report of a start reaches the new listener anyway.
    if (m_monitoring && !Delayed::isPending(this, QStringLiteral("firstReport"))) {
        // The id in the key lets removeListener() cancel just this call. The entry is looked up
        // again when it runs, because the list may have changed by then.
        Delayed::perform(this, QStringLiteral("listener%1").arg(id), 0, [this, id] {
            for (const Listener &listener : std::as_const(m_listeners)) {
                if (listener.id == id && listener.owner && m_monitoring) {
                    // Called through a copy, as the callback may remove its own entry and so
                    // destroy the stored function. The return right after it keeps the loop from
                    // going on over a changed list.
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
    // Sets the status without a report. After useFake(true) it is -1, so setFakeStatus(-1) stays
    // silent while setFakeStatus(2) is reported.
    m_status = fake ? int(Unknown) : realStatus();
}

void ReachabilityMonitor::setFakeStatus(int status)
{
    if (m_fake)
        statusChanged(status);
}
