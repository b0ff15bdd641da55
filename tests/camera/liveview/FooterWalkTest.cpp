/*
 * Walks from the square's camera button through the connect screen, with the link, the screens and
 * a fake camera working together. Both tests replace the list of network interfaces so that the
 * button finds the camera's network, and both put the shared source, link and status bar back at
 * the end. The first runs in real time and waits for the live view; the second freezes time to
 * hold the screen in the middle of its push and taps again.
 */
#include "AppNames.h"
#include "CameraLinkHooks.h"
#include "CaptiveNetwork.h"
#include "Clock.h"
#include "FakeCamera.h"
#include "HVCameraViewController.h"
#include "HVConnecViewController.h"
#include "HVManagerCenter.h"
#include "JNFatherNavigationController.h"
#include "JNSquareController.h"
#include "KDSocketServe.h"
#include "TestEnv.h"
#include "TouchShield.h"
#include "UserDefaults.h"
#include "Window.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// From the square's camera button on the camera's network, through the connect
// screen, to the live view, against a camera on loopback.
TEST(FooterWalk, CameraButtonThroughTheConnectScreenToTheLiveView)
{
    KDSocketServe::sharedSocketServe()->reset();
    CameraLinkHooks::resetToDefaults();
    // Clears the stored settings, so the path taken depends on the camera's reply in this test and
    // not on values kept from an earlier one.
    HVManagerCenter::sharedValueManager()->setMutDicAllSetting(std::nullopt);
    FakeCamera camera;
    ASSERT_TRUE(camera.start());
    camera.exportEndpoints();
    // Idle with the preview on is the combination that leads to the clock and viewfinder commands,
    // and the resolution must not be empty or the screen would keep asking.
    camera.setResponder(3, [](const QJsonObject &) {
        QJsonArray param{QJsonObject{{"app_status", "idle"}}, QJsonObject{{"video_resolution", "1920x1080 30P 16:9"}},
                         QJsonObject{{"preview_status", "on"}}};
        return QJsonDocument(QJsonObject{{"rval", 0}, {"msg_id", 3}, {"param", param}}).toJson(QJsonDocument::Compact);
    });
    // The zero timer lets the reply go back before the event is sent, so the screen hears
    // "vf_start" after the answer to 259.
    camera.setResponder(259, [&](const QJsonObject &) {
        QTimer::singleShot(0, &camera, [&] { camera.sendEvent("vf_start"); });
        return QByteArray(R"({"rval":0,"msg_id":259})");
    });
    CaptiveNetwork::setSource([] {
        return QList<CaptiveNetwork::Interface>{{QStringLiteral("wlan0"), QVariantMap{{"SSID", "Q47_SIM"}}}};
    });

    {
        // The inner scope destroys the window and its screens before the network source and the
        // link are reset below.
        Window window;
        auto *square = new JNSquareController();
        auto *nav = new JNFatherNavigationController(square);
        window.setRootViewController(nav);
        window.show();
        QTest::mouseClick(square->cameraButton(), Qt::LeftButton);
        ASSERT_NE(qobject_cast<HVConnecViewController *>(nav->topViewController()), nullptr);
        EXPECT_TRUE(StatusBar::isHidden());
        // No manual clock is installed here, so the limit of 5000 ms has to cover the socket
        // traffic and the push delay in real time.
        ASSERT_TRUE(waitUntil([&] { return qobject_cast<HVCameraViewController *>(nav->topViewController()); }, 5000));
        EXPECT_EQ(nav->count(), 3);
        EXPECT_EQ(camera.commandIds().mid(0, 4), (QList<int>{257, 3, 2, 259}));
    }
    CaptiveNetwork::setSource(nullptr);
    KDSocketServe::sharedSocketServe()->reset();
    StatusBar::setHidden(false);
}

// A fast double tap on the camera button: the second tap lands on the connect
// screen while it is being pushed, where its back button is, and is ignored.
TEST(FooterWalk, FastDoubleTapOnTheCameraButtonLeavesTheConnectScreenOpen)
{
    // With time standing still the pause after the push cannot run out between the taps, however
    // slow the machine is.
    ManualClock clock;
    KDSocketServe::sharedSocketServe()->reset();
    CameraLinkHooks::resetToDefaults();
    FakeCamera camera;
    ASSERT_TRUE(camera.start());
    camera.exportEndpoints();
    CaptiveNetwork::setSource([] {
        return QList<CaptiveNetwork::Interface>{{QStringLiteral("wlan0"), QVariantMap{{"SSID", "Q47_SIM"}}}};
    });
    // A later launch: the square's first-use picture, which takes the first
    // touch anywhere on the window, has been seen.
    UserDefaults::standard().setObjectForKey(true, DefaultsKey::SquareGuideShown);
    {
        Window window;
        auto *square = new JNSquareController();
        auto *nav = new JNFatherNavigationController(square);
        window.setRootViewController(nav);
        window.show();
        // The clicks go to the native window and not to a widget, so Qt picks the receiver by
        // position as it does for a real touch. A click sent straight to the button would bypass
        // whatever covers it.
        QWindow *handle = window.windowHandle();
        const QPoint cameraButton = square->cameraButton()->mapTo(&window, square->cameraButton()->rect().center());
        QTest::mouseClick(handle, Qt::LeftButton, {}, cameraButton);
        auto *connect = qobject_cast<HVConnecViewController *>(nav->topViewController());
        ASSERT_NE(connect, nullptr);
        auto *back = connect->findChild<QPushButton *>("connectBackButton");
        const QPoint backButton = back->mapTo(&window, back->rect().center());
        // The second tap is tried on the spot of the first one and on the back button itself,
        // where an accepted click would pop the connect screen.
        for (const QPoint &second : {cameraButton, backButton}) {
            QTest::mouseClick(handle, Qt::LeftButton, {}, second);
            EXPECT_EQ(nav->topViewController(), connect);
        }
        EXPECT_TRUE(TouchShield::isCovered(connect));
        QCoreApplication::processEvents();
        saveScreenshot(&window, "camera_connect_screen_after_double_tap");
        // Once the push is over, the back button works.
        clock.advance(TouchShield::kPushPauseMs);
        EXPECT_FALSE(TouchShield::isCovered(connect));
        // The same point as in the loop above. Only the time has changed, which shows that the
        // cover had stopped the earlier tap and not a wrong position.
        QTest::mouseClick(handle, Qt::LeftButton, {}, backButton);
        EXPECT_EQ(nav->count(), 1);
    }
    CaptiveNetwork::setSource(nullptr);
    KDSocketServe::sharedSocketServe()->reset();
    StatusBar::setHidden(false);
}
