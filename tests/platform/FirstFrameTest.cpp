/*
 * Exercises the gate that holds back work until the first frame: run() calls at once while nothing
 * is held, queues after hold(), and release() or the time limit runs the queue. The gate is static
 * state, so each test must leave it open for the next.
 */
#include "FirstFrame.h"
#include "Clock.h"
#include "TestEnv.h"

#include <QObject>
#include <gtest/gtest.h>
#include <memory>

TEST(FirstFrame, HeldWorkRunsInOrderOnceTheFirstFrameIsShown)
{
    QStringList ran;
    FirstFrame::run(nullptr, [&] { ran << "not held: at once"; });
    EXPECT_EQ(ran, QStringList{"not held: at once"});
    ran.clear();

    FirstFrame::hold();
    auto gone = std::make_unique<QObject>();
    QObject context;
    FirstFrame::run(&context, [&] { ran << "first"; });
    FirstFrame::run(gone.get(), [&] { ran << "context gone"; });
    FirstFrame::run(&context, [&] {
        ran << "second";
        FirstFrame::run(&context, [&] { ran << "handed in while opening"; });
    });
    // Destroyed while its job is still queued, so release() must skip that job.
    gone.reset();
    EXPECT_TRUE(FirstFrame::isHeld());
    EXPECT_TRUE(ran.isEmpty());

    FirstFrame::release();
    EXPECT_FALSE(FirstFrame::isHeld());
    EXPECT_EQ(ran, (QStringList{"first", "second", "handed in while opening"}));
}

TEST(FirstFrame, OpensByItselfWhenTheWindowNeverPaints)
{
    ManualClock clock;
    bool ran = false;
    FirstFrame::hold(2000);
    QObject context;
    FirstFrame::run(&context, [&] { ran = true; });
    // The limit is 2000: at 1999 the work still waits, and one more millisecond opens the gate.
    clock.advance(1999);
    EXPECT_FALSE(ran);
    clock.advance(1);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(FirstFrame::isHeld());
}
