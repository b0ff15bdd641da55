/*
 * Keeps one listener on the shared reachability monitor, remembered by a function-local id where 0
 * means none. Each status raises an alert if needed and then reaches the caller's block.
 */
#include "JNWhetherWifi.h"

#include "AlertView.h"
#include "Localization.h"
#include "ReachabilityMonitor.h"

#include <QCoreApplication>

namespace {
int &listenerId()
{
    static int id = 0;
    return id;
}

void showAlert(const char *titleKey)
{
    auto *alert = new AlertView(localized(titleKey), QString(), localized("sns_confirm"), {});
    alert->show();
}
} // namespace

void JNWhetherWifi::whetherWifiBlock(Block block)
{
    ReachabilityMonitor &monitor = ReachabilityMonitor::sharedManager();
    // Removes the previous caller's listener first; overwriting its id would leave it registered.
    stop();
    listenerId() = monitor.addListener(QCoreApplication::instance(), [block](int status) {
        if (status == ReachabilityMonitor::NotReachable)
            showAlert("sns_no_network");
        else if (status == ReachabilityMonitor::Unknown)
            showAlert("sns_unknow_network_link");
        if (block)
            block(status);
    });
    // Monitoring may already run for other listeners.
    if (!monitor.isMonitoring())
        monitor.startMonitoring();
}

void JNWhetherWifi::stop()
{
    if (listenerId() != 0)
        ReachabilityMonitor::sharedManager().removeListener(listenerId());
    // Makes a second stop() do nothing.
    listenerId() = 0;
}

bool JNWhetherWifi::isListening()
{
    return listenerId() != 0;
}
