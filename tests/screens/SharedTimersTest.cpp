#include "BatteryMonitor.h"
#include "Clock.h"
#include "HVDownServe.h"
#include "KDSocketServe.h"
#include "SelfTimerCountdown.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <memory>

// The shared objects that hold timers, made first on a worker of the pool (as
// a command built there could): they live on the main thread with their
// timers, which fire on the test clock. ctest runs each test in a process of
// its own, so these are their first makings.
TEST(SharedTimers, MadeFirstOnAWorkerTheirTimersStillFire)
{
    ManualClock clock;
    QThreadPool pool;
    pool.start([] {
        SelfTimerCountdown::shared();
        BatteryMonitor::shared();
        HVDownServe::sharedDownServe();
        KDSocketServe::sharedSocketServe();
    });
    ASSERT_TRUE(pool.waitForDone(30000));

    SelfTimerCountdown *countdown = SelfTimerCountdown::shared();
    countdown->start(3);
    EXPECT_EQ(countdown->time(), 2);
    clock.advance(SelfTimerCountdown::kStepMs);
    EXPECT_EQ(countdown->time(), 1);
    countdown->stop();

    BatteryMonitor *battery = BatteryMonitor::shared();
    auto source = std::make_shared<FakeBatterySource>();
    source->set(BatterySource::Unplugged, 0.5);
    battery->setSource(source);
    battery->setBatteryMonitoringEnabled(true);
    source->set(BatterySource::Charging, 0.5);
    clock.advance(BatteryMonitor::kPollMs);
    EXPECT_EQ(battery->batteryState(), BatterySource::Charging);
    battery->setBatteryMonitoringEnabled(false);
    battery->setSource(nullptr);

    // The link's silence and reply bounds, and the download's tick and retry.
    const QList<std::pair<QObject *, int>> owners = {{KDSocketServe::sharedSocketServe(), 2},
                                                     {HVDownServe::sharedDownServe(), 2}};
    for (const auto &[owner, timers] : owners) {
        SCOPED_TRACE(owner->metaObject()->className());
        const QList<ClockTimer *> children = owner->findChildren<ClockTimer *>(Qt::FindDirectChildrenOnly);
        EXPECT_GE(children.size(), timers);
        for (const ClockTimer *timer : children)
            EXPECT_EQ(timer->thread(), QCoreApplication::instance()->thread());
    }
}
