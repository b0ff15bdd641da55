#include "Background.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <memory>

// A job's result comes back on the main thread while its context lives; a
// context gone before the delivery gets nothing, whether it went while the job
// ran or after it had finished.
TEST(Background, ResultsComeBackOnTheMainThreadOnlyWhileTheContextLives)
{
    struct Case
    {
        const char *name;
        bool contextLives;
        bool goneBeforeTheJobEnds;
    };
    const Case cases[] = {{"lives", true, false}, {"gone while running", false, true}, {"gone after", false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto context = std::make_unique<QObject>();
        QSemaphore gate;
        QThread *ranOn = nullptr;
        QThread *deliveredOn = nullptr;
        int delivered = -1;
        Background::run(
            context.get(),
            [&] {
                ranOn = QThread::currentThread();
                gate.acquire();
                return 42;
            },
            [&](int value) {
                deliveredOn = QThread::currentThread();
                delivered = value;
            });
        if (!c.contextLives && c.goneBeforeTheJobEnds)
            context.reset();
        gate.release();
        QThreadPool::globalInstance()->waitForDone();
        if (!c.contextLives)
            context.reset();
        settleEvents();
        EXPECT_NE(ranOn, QCoreApplication::instance()->thread());
        if (c.contextLives) {
            EXPECT_EQ(delivered, 42);
            EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());
        } else {
            EXPECT_EQ(delivered, -1);
        }
    }
}
