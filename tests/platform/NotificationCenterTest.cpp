/*
 * Checks how notifications reach their observers, how keyed delayed calls are replaced or dropped,
 * and how work passes from a worker thread to the main one. The notification tests share the one
 * default center, so each ends with its observers removed or their owners destroyed; a leftover
 * handler would refer to locals that are gone. The delayed tests create a ManualClock first and
 * move time by hand, which makes the millisecond limits exact.
 */
#include "NotificationCenter.h"
#include "Clock.h"
#include "MainThread.h"
#include "TestEnv.h"

#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

TEST(NotificationCenter, DeliversInPostingOrderToMatchingObservers)
{
    QObject a, b;
    QStringList seen;
    auto &center = NotificationCenter::defaultCenter();
    center.addObserver(&a, QStringLiteral("one"), [&](const Notification &n) { seen << "a:" + n.name; });
    center.addObserver(&b, QStringLiteral("two"), [&](const Notification &n) {
        seen << "b:" + n.name + ":" + n.object.toString() + ":" + n.userInfo.value("k").toString();
    });
    // The empty name matches every notification posted here. Delivery goes by post first and by
    // registration second, so "b*:one" comes before "b:two", although this observer was added
    // last.
    center.addObserver(&b, QString(), [&](const Notification &n) { seen << "b*:" + n.name; });

    center.postNotificationName(QStringLiteral("one"));
    center.postNotificationName(QStringLiteral("two"), QStringLiteral("obj"), {{"k", "v"}});
    EXPECT_EQ(seen, (QStringList{"a:one", "b*:one", "b:two:obj:v", "b*:two"}));
    center.removeObserver(&a);
    center.removeObserver(&b);
}

TEST(NotificationCenter, RemovedOrDestroyedObserversAreNeverCalled)
{
    auto &center = NotificationCenter::defaultCenter();
    int calls = 0;
    auto owner = std::make_unique<QObject>();
    QObject keeper;
    center.addObserver(owner.get(), QStringLiteral("n"), [&](const Notification &) { ++calls; });
    center.addObserver(&keeper, QStringLiteral("n"), [&](const Notification &) { ++calls; });
    center.removeObserver(&keeper, QStringLiteral("n"));
    center.postNotificationName(QStringLiteral("n"));
    EXPECT_EQ(calls, 1);

    // The owner dies without removeObserver; its registration must go with it, which the count of
    // 0 checks besides the missing call.
    owner.reset();
    center.postNotificationName(QStringLiteral("n"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(center.observerCount(QStringLiteral("n")), 0);
}

TEST(NotificationCenter, ObserverDeletedByAnEarlierHandlerIsSkipped)
{
    auto &center = NotificationCenter::defaultCenter();
    QObject first;
    auto *second = new QObject;
    bool secondCalled = false;
    // The deletion happens while "x" is being delivered, so the center has to check that an
    // observer still lives just before calling it. A second post of "x" would delete the same
    // object twice.
    center.addObserver(&first, QStringLiteral("x"), [&](const Notification &) { delete second; });
    center.addObserver(second, QStringLiteral("x"), [&](const Notification &) { secondCalled = true; });
    center.postNotificationName(QStringLiteral("x"));
    EXPECT_FALSE(secondCalled);
    center.removeObserver(&first);
}

TEST(NotificationCenter, PostsFromOtherThreadsArriveOnTheMainThreadInOrder)
{
    auto &center = NotificationCenter::defaultCenter();
    QObject owner;
    QList<int> order;
    bool onMain = true;
    center.addObserver(&owner, QStringLiteral("bg"), [&](const Notification &n) {
        onMain = onMain && QThread::currentThread() == qApp->thread();
        order << n.object.toInt();
    });
    std::unique_ptr<QThread> worker(QThread::create([&] {
        for (int i = 0; i < 20; ++i)
            center.postNotificationName(QStringLiteral("bg"), i);
    }));
    worker->start();
    // The worker refers to locals of this test, so it must end before they do. The main thread is
    // blocked meanwhile, and the handlers run there only afterwards, during waitUntil.
    worker->wait();
    ASSERT_TRUE(waitUntil([&] { return order.size() == 20; }));
    EXPECT_TRUE(onMain);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(order.at(i), i);
}

TEST(Delayed, SameKeyCancelsAndRearms)
{
    ManualClock clock;
    QObject target;
    QList<int> calls;
    Delayed::perform(&target, QStringLiteral("GoMainVC"), 80, [&] { calls << 1; });
    clock.advance(40);
    // Re-arming at 40 moves the call from 80 to 40 + 80 = 120, while "other" is due at 50. So 79
    // more (119) lets only 3 run, and the last 1 lets 2 run.
    Delayed::perform(&target, QStringLiteral("GoMainVC"), 80, [&] { calls << 2; });
    Delayed::perform(&target, QStringLiteral("other"), 10, [&] { calls << 3; });
    EXPECT_TRUE(Delayed::isPending(&target, QStringLiteral("GoMainVC")));
    clock.advance(79);
    EXPECT_EQ(calls, (QList<int>{3}));
    clock.advance(1);
    EXPECT_EQ(calls, (QList<int>{3, 2}));
    clock.advance(1000);
    EXPECT_EQ(calls, (QList<int>{3, 2}));
    EXPECT_FALSE(Delayed::isPending(&target, QStringLiteral("GoMainVC")));
}

TEST(Delayed, CancelAndDestroyedTargetDropThePendingCall)
{
    ManualClock clock;
    int calls = 0;
    {
        // This target dies with its call still pending, which must drop the call just as a cancel
        // does.
        QObject target;
        Delayed::perform(&target, QStringLiteral("k"), 20, [&] { ++calls; });
    }
    QObject target;
    Delayed::perform(&target, QStringLiteral("k"), 20, [&] { ++calls; });
    Delayed::perform(&target, QStringLiteral("j"), 20, [&] { ++calls; });
    Delayed::cancel(&target, QStringLiteral("k"));
    Delayed::cancelAll(&target);
    clock.advance(1000);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST(MainThread, RunOnMainThreadFromWorkerSkipsDeadContext)
{
    int calls = 0;
    auto context = std::make_unique<QObject>();
    QObject *raw = context.get();
    std::unique_ptr<QThread> worker(QThread::create([&] {
        runOnMainThread([&] { ++calls; });
        runOnMainThread(raw, [&] { calls += 10; });
    }));
    worker->start();
    worker->wait();
    // The context dies after the worker has posted and before the main thread handles events, so
    // only the call without a context runs: 1, not 11.
    context.reset();
    settleEvents();
    EXPECT_EQ(calls, 1);
}
