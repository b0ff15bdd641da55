/*
 * Drives the shared reachability monitor with a fake status to check which changes reach its
 * single callback, and when.
 */
#include "ReachabilityMonitor.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

TEST(ReachabilityMonitorTest, OneCallbackReportsChangesWhileMonitoring)
{
    ReachabilityMonitor &monitor = ReachabilityMonitor::sharedManager();
    monitor.useFake(true);
    QList<int> first, second;
    monitor.setReachabilityStatusChangeBlock([&](int s) { first << s; });
    monitor.startMonitoring();
    monitor.setReachabilityStatusChangeBlock([&](int s) { second << s; }); // replaces the first
    // The second block was set after startMonitoring and still gets Unknown, so the first report
    // is delivered later, to whichever block is set by then.
    settleEvents();
    monitor.setFakeStatus(ReachabilityMonitor::ReachableViaWiFi);
    monitor.setFakeStatus(ReachabilityMonitor::ReachableViaWiFi); // no change, no report
    monitor.setFakeStatus(ReachabilityMonitor::NotReachable);
    EXPECT_TRUE(first.isEmpty());
    EXPECT_EQ(second, (QList<int>{ReachabilityMonitor::Unknown, ReachabilityMonitor::ReachableViaWiFi,
                                  ReachabilityMonitor::NotReachable}));

    // Stopping silences the reports only: the status itself still follows the fake.
    monitor.stopMonitoring();
    second.clear();
    monitor.setFakeStatus(ReachabilityMonitor::ReachableViaWWAN);
    EXPECT_TRUE(second.isEmpty());
    EXPECT_EQ(monitor.networkReachabilityStatus(), ReachabilityMonitor::ReachableViaWWAN);
    monitor.setReachabilityStatusChangeBlock(nullptr);
}
