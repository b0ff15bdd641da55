/*
 * Drives Clock's timers by hand through a ManualClock, so deadlines are checked to the millisecond
 * without real waiting. Each test queues timers and single shots, moves time with advance(), then
 * looks at what ran and how many timers are still pending. Callbacks capture locals by reference,
 * so they must run before the test returns.
 */
#include "Clock.h"
#include "TestEnv.h"

#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

TEST(ManualClock, FiresDueTimersInDeadlineOrderOnlyWhenAdvanced)
{
    ManualClock clock;
    QObject context;
    QList<QString> fired;
    const qint64 start = Clock::nowMs();
    ClockTimer repeating(&context);
    repeating.setInterval(300);
    QObject::connect(&repeating, &ClockTimer::timeout, &context,
                     [&] { fired << QStringLiteral("r@%1").arg(Clock::nowMs() - start); });
    repeating.start();
    Clock::singleShot(500, &context, [&] { fired << QStringLiteral("s@%1").arg(Clock::nowMs() - start); });
    Clock::singleShot(0, &context, [&] { fired << QStringLiteral("queued"); });

    settleEvents();
    EXPECT_EQ(fired, QList<QString>{QStringLiteral("queued")}); // a 0 ms delay is a plain queued call
    EXPECT_EQ(Clock::nowMs(), start);
    clock.advance(299);
    EXPECT_EQ(fired.size(), 1);
    // 299 + 701 reaches 1000 in one step, yet each callback reads its own deadline from nowMs():
    // 300, 500, 600, 900.
    clock.advance(701);
    EXPECT_EQ(fired, (QList<QString>{"queued", "r@300", "s@500", "r@600", "r@900"}));
    // The last repeat was at 900, so the next is due at 1200, 200 ms from now.
    EXPECT_EQ(repeating.remainingTime(), 200);
    EXPECT_EQ(Clock::nowMs(), start + 1000);

    repeating.stop();
    clock.advance(5000);
    EXPECT_EQ(fired.size(), 5);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST(ManualClock, ATimerStoppedOrDestroyedInsideACallbackNeverFires)
{
    ManualClock clock;
    auto context = std::make_unique<QObject>();
    int late = 0;
    ClockTimer *second = new ClockTimer(context.get());
    second->setSingleShot(true);
    QObject::connect(second, &ClockTimer::timeout, [&] { ++late; });
    second->start(200);
    Clock::singleShot(100, context.get(), [&] { second->stop(); });
    // Deletes the context of the very call that is running, and with it its child, the timer
    // stopped at 100.
    Clock::singleShot(150, context.get(), [&] { context.reset(); });
    clock.advance(1000);
    EXPECT_EQ(late, 0);
    EXPECT_EQ(clock.pendingTimers(), 0);
}
