/*
 * Tests the failure screen by itself, on navigation stacks built by hand. Its back button has to
 * empty the stack down to the root, stop the camera session and bring both bars back, while its
 * retry button goes to position 1 whatever lies between. The last test lays the screen out for
 * each size, language and message and compares the widgets' geometry. Language, screen size,
 * status bar and link are shared by the process, so the tests set or reset the ones they depend
 * on.
 */
#include "CameraSession.h"
#include "FakeCamera.h"
#include "HVFailViewController.h"
#include "HVSendCommandHandler.h"
#include "JNFatherNavigationController.h"
#include "KDSocketServe.h"
#include "Localization.h"
#include "MainScreen.h"
#include "NotificationCenter.h"
#include "TestEnv.h"
#include "Window.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

TEST(FailScreen, BackToTheSquareFromAnyDepthStopsTheSessionAndRestoresTheBars)
{
    KDSocketServe *serve = KDSocketServe::sharedSocketServe();
    serve->reset();
    FakeCamera camera;
    // A session has to be open first, so that the back button has something to stop and the camera
    // can receive command 258.
    ASSERT_TRUE(startCameraSession(camera));

    // depth is the number of screens below the failure screen. For 2 the loop pushes one screen
    // above the square; for 4 it pushes three, and the failure screen becomes the fifth.
    for (int depth : {2, 4}) {
        SCOPED_TRACE(depth);
        Window window;
        auto *square = new ViewController();
        auto *nav = new JNFatherNavigationController(square);
        window.setRootViewController(nav);
        for (int i = 1; i < depth; ++i)
            nav->pushViewController(new ViewController(), false);
        StatusBar::setHidden(true);
        auto *fail = new HVFailViewController();
        nav->pushViewController(fail, true);
        EXPECT_TRUE(nav->isNavigationBarHidden());
        // The camera lives through both rounds and keeps its records, so the stop command is
        // awaited as one more than the count before the click, not as the first.
        const int stops = camera.countOf(258);
        QTest::mouseClick(fail->findChild<QPushButton *>("failBackButton"), Qt::LeftButton);
        EXPECT_EQ(nav->count(), 1);
        EXPECT_EQ(nav->topViewController(), square);
        EXPECT_FALSE(nav->isNavigationBarHidden());
        EXPECT_FALSE(StatusBar::isHidden());
        EXPECT_TRUE(StatusBar::isLightContent());
        ASSERT_TRUE(camera.waitForCommand(258, 5000, stops + 1));
    }
    serve->reset();
}

// The stack is root, connect, live view, failure screen, and a click takes it from 4 to 2. Plain
// ViewControllers are enough here, because the target is found by position and not by class.
TEST(FailScreen, RetryPopsToPositionOne)
{
    Window window;
    auto *nav = new JNFatherNavigationController(new ViewController());
    window.setRootViewController(nav);
    auto *connect = new ViewController();
    nav->pushViewController(connect, false);
    nav->pushViewController(new ViewController(), false); // the live view
    auto *fail = new HVFailViewController();
    nav->pushViewController(fail, false);
    QTest::mouseClick(fail->findChild<QPushButton *>("failRetryButton"), Qt::LeftButton);
    EXPECT_EQ(nav->count(), 2);
    EXPECT_EQ(nav->topViewController(), connect);
    EXPECT_FALSE(nav->isNavigationBarHidden());
}

TEST(FailScreen, TextFitsAtEveryScreenSizeInEnglishAndChinese)
{
    struct Size
    {
        int width;
        int height;
    };
    // Three sizes, two languages and two messages make 12 layouts. SCOPED_TRACE names the one that
    // fails.
    for (const Size size : {Size{320, 568}, Size{375, 667}, Size{414, 736}}) {
        for (const char *language : {"en", "zh-Hans"}) {
            for (bool otherConnect : {false, true}) {
                SCOPED_TRACE(QStringLiteral("%1x%2 %3 other=%4")
                                 .arg(size.width)
                                 .arg(size.height)
                                 .arg(language)
                                 .arg(otherConnect)
                                 .toStdString());
                // Language and screen size are set before any widget exists, so that the texts and
                // the layout are built from them.
                setCurrentLanguage(QString::fromLatin1(language));
                MainScreen::setSize(QSize(size.width, size.height));
                Window window;
                window.resize(size.width, size.height);
                auto *nav = new JNFatherNavigationController(new ViewController());
                window.setRootViewController(nav);
                window.show();
                auto *fail = new HVFailViewController();
                // Set before the push, so the message is already the right one when the screen is
                // laid out and measured.
                fail->setOtherConnect(otherConnect);
                nav->pushViewController(fail, false);

                auto *title = fail->findChild<QLabel *>("failTitleLabel");
                auto *message = fail->findChild<QLabel *>("failMessageLabel");
                QWidget *rule = fail->findChild<QWidget *>("failRule");
                QWidget *picture = fail->findChild<QWidget *>("failPicture");
                auto *retry = fail->findChild<QPushButton *>("failRetryButton");
                ASSERT_TRUE(title && message && rule && picture && retry);
                // Each text has the height it needs, and they follow each other without overlap.
                EXPECT_LE(title->heightForWidth(title->width()), title->height());
                EXPECT_LE(message->heightForWidth(message->width()), message->height());
                // QRect::bottom() is the last row inside the widget, so touching is allowed and
                // sharing a row is not: a title at top 100 with height 20 has bottom 119, and a
                // message at 120 passes.
                EXPECT_GT(message->geometry().top(), title->geometry().bottom());
                EXPECT_GT(rule->geometry().top(), message->geometry().bottom());
                EXPECT_GT(picture->geometry().top(), rule->geometry().bottom());
                EXPECT_GT(retry->geometry().top(), picture->geometry().bottom());
                EXPECT_LE(retry->geometry().bottom(), size.height);
                EXPECT_LE(message->geometry().right(), size.width);
                if (!otherConnect)
                    saveScreenshot(
                        &window,
                        QStringLiteral("camera_fail_screen_%1x%2_%3").arg(size.width).arg(size.height).arg(language));
            }
        }
    }
    // Both settings outlive the test. Left at the last round's values, they would give later tests
    // a Chinese interface on a 414x736 screen.
    MainScreen::reset();
    setCurrentLanguage(QStringLiteral("en"));
}
