#include "CameraSession.h"
#include "FakeCamera.h"
#include "HVFailViewController.h"
#include "HVSendCommandHandler.h"
#include "JNFatherNavigationController.h"
#include "KDSocketServe.h"
#include "NotificationCenter.h"
#include "TestEnv.h"
#include "Window.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

TEST(FailScreen, BackToTheSquareFromAnyDepthStopsTheSessionAndRestoresTheBars)
{
    KDSocketServe *serve = KDSocketServe::sharedSocketServe();
    serve->reset();
    FakeCamera camera;
    ASSERT_TRUE(startCameraSession(camera));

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
