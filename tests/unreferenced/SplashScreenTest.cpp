/*
 * Opens the splash screen on a navigation stack and checks its link button: where it sits, what a
 * tap pushes, and that each tap builds a new screen. A tap goes through the CameraConnect route,
 * whose factory supplies the screen to push, so a test can put its own factory there. The socket
 * service, link hooks, status bar and routes are shared by the process, and the fixture resets
 * them around the tests.
 */
#include "CameraLinkHooks.h"
#include "FakeCamera.h"
#include "HVAppDelegate.h"
#include "HVConnecViewController.h"
#include "HVSplashViewController.h"
#include "JNFatherNavigationController.h"
#include "KDSocketServe.h"
#include "OlderCameraButton.h"
#include "Routes.h"
#include "TestEnv.h"
#include "Window.h"

#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The square at 0 and the splash screen on it, as a screen that opened it would.
class SplashScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KDSocketServe::sharedSocketServe()->reset();
        CameraLinkHooks::resetToDefaults();
        StatusBar::setHidden(false);
        window = std::make_unique<Window>();
        window->resize(320, 568);
        nav = new JNFatherNavigationController(new ViewController());
        window->setRootViewController(nav);
        window->show();
        splash = new HVSplashViewController();
        // Pushed without animation, so the splash screen is already on top of a stack of two when
        // a test begins.
        nav->pushViewController(splash, false);
    }
    void TearDown() override
    {
        // The window goes first, so its screens are not left showing while the shared state
        // beneath them is reset.
        window.reset();
        KDSocketServe::sharedSocketServe()->reset();
        CameraLinkHooks::resetToDefaults();
        StatusBar::setHidden(false);
        // A test may have replaced the CameraConnect factory with one that captures its own local
        // list; installing the routes again removes that reference.
        HVAppDelegate::installRoutes();
    }

    std::unique_ptr<Window> window;
    JNFatherNavigationController *nav = nullptr;
    HVSplashViewController *splash = nullptr;
};

} // namespace

TEST_F(SplashScreen, LinkButtonPushesTheConnectScreenWhichStartsTheSession)
{
    FakeCamera camera;
    ASSERT_TRUE(camera.start());
    // Done before the tap, because the connect screen contacts the camera without any further step
    // from the test.
    camera.exportEndpoints();
    EXPECT_EQ(splash->titleLabel()->text(), QString::fromUtf8("XX相机"));
    EXPECT_EQ(splash->mottoLabel()->text(), QString::fromUtf8("所有的美好从这一刻开始"));
    EXPECT_EQ(splash->linkButton()->normalName(), QString("link_camera_bg"));
    EXPECT_EQ(splash->linkButton()->pressedName(), QString("link_camera_bg_oc"));
    saveScreenshot(window.get(), "unreferenced_splash_screen");

    QTest::mouseClick(splash->linkButton(), Qt::LeftButton);
    // The root, the splash screen and the new connect screen.
    ASSERT_EQ(nav->count(), 3);
    EXPECT_NE(qobject_cast<HVConnecViewController *>(nav->topViewController()), nullptr);
    EXPECT_EQ(nav->viewControllers().at(1), splash) << "the splash screen stays below";
    EXPECT_TRUE(StatusBar::isHidden());
    EXPECT_TRUE(camera.waitForCommand(257));
}

TEST_F(SplashScreen, EveryTapMakesANewConnectScreen)
{
    // A QPointer turns null when its object is deleted, so the list shows both how many screens
    // were made and whether one is still alive.
    QList<QPointer<ViewController>> made;
    Routes::registerFactory(Route::CameraConnect, [&made](const QVariantMap &) {
        auto *screen = new ViewController();
        made << screen;
        return screen;
    });
    QTest::mouseClick(splash->linkButton(), Qt::LeftButton);
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(nav->topViewController(), made[0].data());
    nav->popViewControllerAnimated(false);
    // Waiting until the first screen is really gone rules out that the second tap shows it again.
    ASSERT_TRUE(waitUntil([&] { return made[0].isNull(); }));
    QTest::mouseClick(splash->linkButton(), Qt::LeftButton);
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(nav->topViewController(), made[1].data());
}

TEST_F(SplashScreen, LinkButtonSitsSixtyAboveTheBottomAtEveryHeight)
{
    for (const int height : {480, 568, 667}) {
        SCOPED_TRACE(height);
        window->resize(320, height);
        ASSERT_TRUE(waitUntil([&] { return splash->height() > 0 && splash->window()->height() == height; }));
        QCoreApplication::processEvents();
        // Measured from the splash screen's own height: at a height of 568 the button starts at
        // 508 and, being 40 high, leaves 20 below it.
        EXPECT_EQ(splash->linkButton()->geometry(), QRect(18, splash->height() - 60, 283, 40));
    }
    // Checked after the last resize, so the title and motto keep their distance from the top
    // whatever the height.
    EXPECT_EQ(splash->titleLabel()->geometry(), QRect(0, 30, 320, 70));
    EXPECT_EQ(splash->mottoLabel()->geometry(), QRect(0, 90, 320, 40));
    EXPECT_EQ(splash->backgroundView()->geometry().topLeft(), QPoint(0, 0));
}
