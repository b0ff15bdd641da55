/*
 * Taps the square's camera button in a shown window and checks which screen the navigation
 * controller puts on top: the connect screen on a camera's network, the guide otherwise. The
 * fixture stacks window, navigation controller and square, and each network test replaces the
 * CaptiveNetwork source before it taps or asks for the network. Other cases cover the button's
 * rest after a tap, its geometry, and how the top screen decides rotation and the status bar.
 */
#include "CaptiveNetwork.h"
#include "Clock.h"
#include "HVConnecViewController.h"
#include "JNFatherNavigationController.h"
#include "JNGuidingViewController.h"
#include "JNSquareController.h"
#include "MainScreen.h"
#include "MediaPlayer.h"
#include "TestEnv.h"
#include "Window.h"

#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class CommunityNavigationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The screen and the status bar are static state shared by the tests, so both are put back
        // before the window is built.
        MainScreen::reset();
        StatusBar::setHidden(false);
        window = std::make_unique<Window>();
        square = new JNSquareController();
        nav = new JNFatherNavigationController(square);
        window->setRootViewController(nav);
        window->show();
    }
    void TearDown() override
    {
        // The source is static too; left in place, it would answer in the next test.
        CaptiveNetwork::setSource(nullptr);
        window.reset();
        StatusBar::setHidden(false);
    }
    void onNetwork(const QVariantMap &network)
    {
        // The map is captured by value because the source is called at the tap, after this
        // function has returned.
        CaptiveNetwork::setSource([network] {
            return QList<CaptiveNetwork::Interface>{{QStringLiteral("wlan0"), network}};
        });
    }
    QPushButton *button() const { return square->cameraButton(); }

    // The fixture owns only the window; it never deletes the two raw pointers, which must not be
    // used once TearDown has reset it.
    std::unique_ptr<Window> window;
    JNSquareController *square = nullptr;
    JNFatherNavigationController *nav = nullptr;
};

// A null argument leaves its key out of the map altogether, which is not the same as an empty
// string.
QVariantMap net(const char *ssid, const char *bssid)
{
    QVariantMap m;
    if (ssid)
        m.insert(QStringLiteral("SSID"), QString::fromUtf8(ssid));
    if (bssid)
        m.insert(QStringLiteral("BSSID"), QString::fromUtf8(bssid));
    return m;
}

} // namespace

TEST_F(CommunityNavigationTest, CameraNetworkTable)
{
    struct Case
    {
        const char *ssid;
        const char *bssid;
        bool camera;
    };
    // Either a BSSID prefix or a name fragment is enough: "HomeWifi" passes by its address alone,
    // "my-KVPL" by its name alone. "14:e6:76:0:0:1" contains "4:e6:76" but does not start with it,
    // so it fails.
    const Case cases[] = {
        {"HomeWifi", "04:E6:76:12:34:56", true}, // Linux writes it so; normalised to "4:e6:76:..."
        {nullptr, "4:e6:76:a:b:c", true},
        {"Cafe", "4:e6:7", false}, // too short for the prefix
        {"Cafe", "14:e6:76:0:0:1", false},
        {"Q47_1234", "00:11:22:33:44:55", true},
        {"my-KVPL", nullptr, true},
        {"RavaraRivada-5G", nullptr, true},
        {"q47_1234", nullptr, false}, // containment is case-sensitive
        {"kvpl", nullptr, false},
        {"ravararivada", nullptr, false},
        {"Home", "00:11:22:33:44:55", false},
        {nullptr, nullptr, false}, // no information at all
    };
    for (const Case &c : cases) {
        // The previous row left its screen pushed; without this pop the count would be 3 after the
        // next tap.
        nav->popToRootViewControllerAnimated(false);
        StatusBar::setHidden(false);
        onNetwork(net(c.ssid, c.bssid));
        button()->setEnabled(true); // the rest after the previous tap is tested below
        QTest::mouseClick(button(), Qt::LeftButton);
        ASSERT_EQ(nav->count(), 2) << (c.ssid ? c.ssid : "-") << " " << (c.bssid ? c.bssid : "-");
        ViewController *top = nav->topViewController();
        EXPECT_EQ(qobject_cast<HVConnecViewController *>(top) != nullptr, c.camera) << (c.ssid ? c.ssid : "-");
        // Checked as well as the line above, so that a screen of some third kind fails on the rows
        // without a camera.
        EXPECT_EQ(qobject_cast<JNGuidingViewController *>(top) != nullptr, !c.camera);
        EXPECT_EQ(StatusBar::isHidden(), c.camera);
    }
}

TEST_F(CommunityNavigationTest, WifiOffOrNoInterfacesOpensTheGuide)
{
    // No interface at all, unlike the table's last row, where wlan0 exists but carries an empty
    // map.
    CaptiveNetwork::setSource([] { return QList<CaptiveNetwork::Interface>{}; });
    QTest::mouseClick(button(), Qt::LeftButton);
    ASSERT_EQ(nav->count(), 2);
    EXPECT_NE(qobject_cast<JNGuidingViewController *>(nav->topViewController()), nullptr);
    settleEvents();
    saveScreenshot(window.get(), QStringLiteral("community_guide_placeholder"));
}

TEST_F(CommunityNavigationTest, FirstInterfaceWithANetworkWins)
{
    // p2p0 comes first but has an empty map, so it is passed over; wlan0 then wins and wlan1's
    // "Home" is not used.
    CaptiveNetwork::setSource([] {
        return QList<CaptiveNetwork::Interface>{{QStringLiteral("p2p0"), {}},
                                                {QStringLiteral("wlan0"), net("Q47_cam", nullptr)},
                                                {QStringLiteral("wlan1"), net("Home", nullptr)}};
    });
    EXPECT_EQ(square->fetchSSIDInfo().value(QStringLiteral("SSID")).toString(), QStringLiteral("Q47_cam"));
}

TEST_F(CommunityNavigationTest, ButtonRestsHalfASecondAfterATap)
{
    // Made before the tap, so that the rest is timed by this clock and the test need not really
    // wait.
    ManualClock clock;
    onNetwork(net("Home", nullptr));
    QTest::mouseClick(button(), Qt::LeftButton);
    QTest::mouseClick(button(), Qt::LeftButton); // within 0.5 s: ignored
    EXPECT_EQ(nav->count(), 2);
    EXPECT_FALSE(button()->isEnabled());
    // Checks both sides of the limit: still resting at 499 ms, enabled again at 499 + 1 = 500 ms.
    clock.advance(499);
    EXPECT_FALSE(button()->isEnabled());
    clock.advance(1);
    EXPECT_TRUE(button()->isEnabled());
}

TEST_F(CommunityNavigationTest, FootButtonGeometryAndBarLook)
{
    const QRect frame = button()->geometry();
    // 49 scaled by 375 / 320 gives about 57.4, so x is near 158.8 and y near 545.6; the tolerance
    // of 1 absorbs rounding to whole pixels.
    const double s = 49.0 * 375 / 320;
    EXPECT_NEAR(frame.width(), s, 1);
    EXPECT_NEAR(frame.x(), 375 / 2.0 - s / 2, 1);
    EXPECT_NEAR(frame.y(), 667 - s - 44 - 20, 1);
    ASSERT_NE(square->scrolleView(), nullptr);
    EXPECT_EQ(square->scrolleView()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(JNFatherViewController::createImageWithColor(QColor(206, 67, 49)).pixelColor(0, 0), QColor(206, 67, 49));
    EXPECT_TRUE(square->allDataArrayForRefresh().isEmpty());
    settleEvents();
    saveScreenshot(window.get(), QStringLiteral("community_square_root"));
}

TEST_F(CommunityNavigationTest, RotationOnlyWithTheVideoPlayerOnTop)
{
    EXPECT_EQ(nav->supportedInterfaceOrientations(), 2);
    EXPECT_FALSE(nav->shouldAutorotate());
    EXPECT_FALSE(nav->rotateToLandscape(true));
    EXPECT_EQ(nav->preferredInterfaceOrientationForPresentation(), 1);

    nav->pushViewController(new MediaPlayer(), false);
    // 26 is 16 + 8 + 2, so the value 2 allowed on the square stays allowed here.
    EXPECT_EQ(nav->supportedInterfaceOrientations(), 26);
    EXPECT_TRUE(nav->shouldAutorotate());
    EXPECT_TRUE(nav->rotateToLandscape(true));
    EXPECT_GT(window->width(), window->height());

    // Any other screen on top, and back on the square: portrait again.
    nav->pushViewController(new JNGuidingViewController(), false);
    EXPECT_EQ(nav->supportedInterfaceOrientations(), 2);
    EXPECT_LT(window->width(), window->height());
    // The window is already upright at this point; the pop must not bring the player's landscape
    // back.
    nav->popToRootViewControllerAnimated(false);
    EXPECT_LT(window->width(), window->height());
}

TEST_F(CommunityNavigationTest, ReturningFromTheCameraSideShowsTheStatusBar)
{
    onNetwork(net(nullptr, "4:e6:76:1:2:3"));
    QTest::mouseClick(button(), Qt::LeftButton);
    // The bar starts out shown, so without this check the last expectation would pass even if the
    // tap had never hidden it.
    ASSERT_TRUE(StatusBar::isHidden());
    nav->popViewControllerAnimated(false);
    EXPECT_FALSE(StatusBar::isHidden());
}
