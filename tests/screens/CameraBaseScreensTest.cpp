/*
 * Drives camera link notifications into a real stack of screens and checks what the user would
 * see: banner, hints, countdown, failure screen and which screen is on top. Each fixture test
 * starts from three screens and usually pushes a base screen above them. Events go through the
 * shared notification centre, and outcomes are read from the widgets, the navigation stack and the
 * shared settings store. That store, the socket service and the countdown are process-wide, so
 * they are reset around each fixture test. Time moves only when a test advances its manual clock,
 * which lets delays be checked to the millisecond.
 */
#include "CameraSession.h"
#include "Clock.h"
#include "FakeCamera.h"
#include "HUD.h"
#include "HVFailViewController.h"
#include "HVManagerCenter.h"
#include "HVSendCommandHandler.h"
#include "HVTipsView.h"
#include "HVViewController.h"
#include "JNFatherNavigationController.h"
#include "KDBaseViewController.h"
#include "KDSocketServe.h"
#include "Localization.h"
#include "NotificationCenter.h"
#include "SelfTimerCountdown.h"
#include "TestEnv.h"
#include "TextFit.h"
#include "UserDefaults.h"
#include "Window.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Builds the event map the screens receive for a camera message. Only a null param is left out: an
// empty but non-null string still adds the "param" key.
void post(const QString &type, const QString &param = QString())
{
    QVariantMap event{{"msg_id", 7}, {"type", type}};
    if (!param.isNull())
        event.insert("param", param);
    NotificationCenter::defaultCenter().postNotificationName(LinkNotification::Video, event);
}

// Gathers the text of every HUD at any depth below the window, shown or hidden, so an empty list
// means that no HUD exists there at all.
QStringList hints(QWidget *window)
{
    QStringList out;
    for (HUD *hud : window->findChildren<HUD *>())
        out << hud->text();
    return out;
}

// Square, connect screen, live view, then the base screen under test at 3.
class CameraBaseScreens : public ::testing::Test
{
protected:
    // Clears what an earlier test may have left in the shared objects before any screen exists,
    // then builds the stack without animation so that positions 0 to 2 are settled when the test
    // body starts.
    void SetUp() override
    {
        KDSocketServe::sharedSocketServe()->reset();
        SelfTimerCountdown::shared()->stop();
        // Tests lean on these values: "5s" gives the countdown its first step of 4, and "record"
        // is the mode that a switch to capture must change.
        HVManagerCenter::sharedValueManager()->setMutDicAllSetting(
            QVariantMap{{"capture_mode", "precise quality"}, {"precise_selftime", "5s"}, {"system_mode", "record"}});
        UserDefaults::standard().removeObjectForKey("time");
        window = std::make_unique<Window>();
        square = new ViewController();
        nav = new JNFatherNavigationController(square);
        window->setRootViewController(nav);
        window->show();
        nav->pushViewController(new ViewController(), false); // connect screen
        live = new ViewController();
        nav->pushViewController(live, false);
    }
    // The countdown stops before the window goes, so no step reaches screens being torn down. The
    // status bar is shown again because a test may have hidden it.
    void TearDown() override
    {
        SelfTimerCountdown::shared()->stop();
        window.reset();
        KDSocketServe::sharedSocketServe()->reset();
        StatusBar::setHidden(false);
    }
    // Returns a raw pointer that holds only while the screen stays on the stack. A popped screen
    // is deleted later, so tests that outlive it keep a QPointer.
    KDBaseViewController *pushBase()
    {
        auto *screen = new KDBaseViewController();
        nav->pushViewController(screen, false);
        return screen;
    }
    QString store(const char *key) const { return HVManagerCenter::getValueWithPrama(key).toString(); }

    // Declared before the window, so it exists before the first screen is made and is destroyed
    // after the last one.
    ManualClock clock;
    std::unique_ptr<Window> window;
    ViewController *square = nullptr;
    ViewController *live = nullptr;
    JNFatherNavigationController *nav = nullptr;
};

} // namespace

// Walks one banner through a run of events, then checks its layout, its colours and how it is
// dismissed.
TEST_F(CameraBaseScreens, BannerFollowsTheCameraOnASubScreen)
{
    // One event and the banner expected after it. A null captureMode keeps the mode stored by an
    // earlier row.
    struct Case
    {
        const char *type;
        const char *captureMode;
        bool visible;
        const char *text; // localisation key; nullptr: unchanged
    };
    // The order matters, because each row starts from the banner the previous one left. "vf_start"
    // expects it still visible from the recording row, and "switch_to_rec_mode" still visible from
    // the unrecognised capture mode, which falls back to the normal photo text.
    const Case cases[] = {
        {"start_video_record", nullptr, true, "Camera Recording"},
        {"vf_start", nullptr, true, nullptr},
        {"video_record_complete", nullptr, false, nullptr},
        {"start_photo_capture", "precise quality cont.", true, "camera_take_photo_timeslape"},
        {"precise_cont_complete", nullptr, false, nullptr},
        {"start_photo_capture", "burst quality", true, "camera_take_photo_burst"},
        {"burst_complete", nullptr, false, nullptr},
        {"start_photo_capture", "precise self quality", true, "camera_take_photo_timing"},
        {"photo_taken", nullptr, false, nullptr},
        {"start_photo_capture", "something new", true, "camera_take_photo_normal"},
        {"switch_to_rec_mode", nullptr, true, nullptr},
    };
    KDBaseViewController *screen = pushBase();
    HVTipsView *banner = screen->tipsView();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->parentWidget(), window.get());
    EXPECT_FALSE(banner->isVisible());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        if (c.captureMode)
            HVManagerCenter::setValueForKey(QString::fromLatin1(c.captureMode), "capture_mode");
        post(c.type);
        EXPECT_EQ(banner->isVisible(), c.visible);
        if (c.text) {
            EXPECT_EQ(banner->labelTip()->text(), localized(c.text));
        }
    }
    EXPECT_EQ(store("precise_cont_capturing"), "on");
    EXPECT_EQ(store("precise_self_running"), "on");
    EXPECT_EQ(store("system_mode"), "record");
    post("switch_to_cap_mode");
    EXPECT_EQ(store("system_mode"), "capture");
    settleEvents();
    saveScreenshot(window.get(), "camera_event_banner");
    // The first line centred on the banner, the second at the left edge, 40
    // points below the middle.
    const int w = banner->width();
    const int h = banner->height();
    // With a banner 400 wide and 600 high this is QRect(40, 285, 320, 30), whose middle lies at
    // 300; the second line then starts at y 340.
    EXPECT_EQ(banner->labelTip()->geometry(), QRect((w - 320) / 2, h / 2 - 15, 320, 30));
    EXPECT_EQ(banner->findChild<QLabel *>("labelUserHint")->geometry(), QRect(0, h / 2 + 40, 320, 30));
    // Its lines are white words on a clear background: beside the words the
    // label shows what lies beneath it, as just outside its frame.
    const QImage shot = window->grab().toImage();
    for (QLabel *line : banner->findChildren<QLabel *>()) {
        SCOPED_TRACE(line->text().toStdString());
        const QRect frame = TextFit::inWindow(line);
        const QRect letters = TextFit::labelTextInWindow(line);
        // The pixel read two columns inside the frame must lie clear of the letters, or it would
        // measure ink instead of background.
        ASSERT_GT(letters.left() - frame.left(), 4);
        const int y = letters.center().y();
        // Reads two pixels left of the frame where there is room. The second line starts at x 0,
        // so its frame ends at column 319 and the pixel comes from column 322 instead.
        const QRgb beneath = shot.pixel(frame.left() > 2 ? frame.left() - 2 : frame.right() + 3, y);
        EXPECT_EQ(shot.pixel(frame.left() + 2, y), beneath);
        // qRgb sets full alpha; the mask drops it so that only the colour channels are compared.
        EXPECT_EQ(TextFit::inkColour(shot, letters, beneath), qRgb(255, 255, 255) & RGB_MASK);
    }

    // A double tap hides the banner and returns to the live view.
    QTest::mouseDClick(banner, Qt::LeftButton);
    EXPECT_FALSE(banner->isVisible());
    EXPECT_EQ(nav->topViewController(), live);
    // The screen goes when it leaves the stack, and its banner with it.
    QPointer<HVTipsView> bannerGuard(banner);
    ASSERT_TRUE(waitUntil([&] { return bannerGuard.isNull(); }));
}

TEST_F(CameraBaseScreens, UnknownEventStillShowsItsErrorHint)
{
    pushBase();
    post("STORAGE_RUNOUT");
    EXPECT_TRUE(hints(window.get()).contains(localized("camera_error_no_more_space")));
}

// The base screen takes the live view's place at position 2. Events that act on a base screen at
// position 3 must leave no banner, hint, countdown, stored mode or stack change here.
TEST_F(CameraBaseScreens, NothingHappensWhileTheLiveViewIsOnTop)
{
    nav->popToIndexAnimated(1, false);
    KDBaseViewController *screen = pushBase(); // at position 2: three screens
    for (const char *type : {"start_video_record", "switch_to_cap_mode", "STORAGE_RUNOUT", "start_usb_storage"})
        post(type);
    // This mode is the one that starts the countdown, so the capture event below would set it
    // running if the screen reacted.
    HVManagerCenter::setValueForKey(QStringLiteral("precise self quality"), "capture_mode");
    post("start_photo_capture");
    EXPECT_FALSE(screen->tipsView()->isVisible());
    EXPECT_EQ(store("system_mode"), "record");
    EXPECT_TRUE(hints(window.get()).isEmpty());
    EXPECT_FALSE(SelfTimerCountdown::shared()->isRunning());
    EXPECT_EQ(nav->count(), 3);
}

TEST_F(CameraBaseScreens, OnlyTheScreenOnTopReacts)
{
    KDBaseViewController *below = pushBase();
    KDBaseViewController *above = pushBase();
    post("start_video_record");
    EXPECT_TRUE(above->tipsView()->isVisible());
    EXPECT_FALSE(below->tipsView()->isVisible());
    // Leaving the top hides the banner it can no longer clear.
    nav->popViewControllerAnimated(false);
    // The popped screen is still read here, so its deletion has to wait for the event loop. Either
    // the screen or its banner being hidden satisfies the check.
    EXPECT_FALSE(above->isVisible() && above->tipsView()->isVisible());
    post("video_record_complete");
    EXPECT_FALSE(below->tipsView()->isVisible());
}

TEST_F(CameraBaseScreens, UsbStorageLeavesTheCameraSideOnlyFromTheSubScreenBase)
{
    FakeCamera camera;
    ASSERT_TRUE(startCameraSession(camera));

    // The file browser's base stays.
    auto *browser = new HVViewController();
    nav->pushViewController(browser, false);
    EXPECT_EQ(KDSocketServe::sharedSocketServe()->delegate(), browser);
    post("start_usb_storage");
    EXPECT_EQ(nav->topViewController(), browser);
    settleEvents();
    saveScreenshot(window.get(), "camera_file_browser_base");
    nav->popViewControllerAnimated(false);

    // Both bars are hidden first, so finding them shown afterwards proves that the return to the
    // square restored them.
    StatusBar::setHidden(true);
    nav->setNavigationBarHiddenAnimated(true);
    pushBase();
    post("start_usb_storage");
    EXPECT_EQ(nav->count(), 1);
    EXPECT_EQ(nav->topViewController(), square);
    EXPECT_FALSE(StatusBar::isHidden());
    EXPECT_FALSE(nav->isNavigationBarHidden());
    EXPECT_TRUE(hints(window.get()).contains(localized("camera_enter_usb_storage")));
    ASSERT_TRUE(camera.waitForCommand(258));
}

TEST_F(CameraBaseScreens, SelfTimerCountsDownFromItsFirstStepAndRestartsOnANewCapture)
{
    pushBase();
    HVManagerCenter::setValueForKey(QStringLiteral("precise self quality"), "capture_mode");
    QList<int> values;
    QList<qint64> times;
    QList<bool> keyPresent;
    // Ends the connection with the test body: the shared countdown lives on, while the lambda
    // refers to local lists.
    QObject context;
    QObject::connect(SelfTimerCountdown::shared(), &SelfTimerCountdown::stepped, &context, [&](int t) {
        values << t;
        times << clock.now();
        keyPresent << UserDefaults::standard().objectForKey("time").isValid();
    });
    const qint64 start = clock.now();
    post("start_photo_capture");
    EXPECT_EQ(values, QList<int>{4}); // at once
    EXPECT_EQ(UserDefaults::standard().integerForKey("time"), 4);
    clock.advance(999);
    EXPECT_EQ(values, QList<int>{4});
    // Brings the total to 5000 ms. From "5s" the steps are 4 at 0 ms, then 3, 2, 1 and 0 at 1000
    // to 4000 ms, and the last second shows that nothing follows 0. The stored "time" is already
    // gone when the step to 0 is announced.
    clock.advance(4001);
    EXPECT_FALSE(SelfTimerCountdown::shared()->isRunning());
    EXPECT_EQ(values, (QList<int>{4, 3, 2, 1, 0}));
    EXPECT_EQ(times, (QList<qint64>{start, start + 1000, start + 2000, start + 3000, start + 4000}));
    EXPECT_EQ(keyPresent, (QList<bool>{true, true, true, true, false}));
    EXPECT_EQ(store("precise_self_running"), "off");

    // A second capture mid-way restarts the one countdown; it never passes 0.
    values.clear();
    HVManagerCenter::setValueForKey(QStringLiteral("3s"), "precise_selftime");
    post("start_photo_capture");
    clock.advance(1000);
    EXPECT_EQ(values, (QList<int>{2, 1}));
    post("start_photo_capture");
    // The restart gives 2 at once, then 1 and 0. Had the first countdown also kept running, extra
    // values would appear in the list.
    clock.advance(5000);
    EXPECT_FALSE(SelfTimerCountdown::shared()->isRunning());
    EXPECT_EQ(values, (QList<int>{2, 1, 2, 1, 0}));
}

// Only a whole number, with or without the trailing "s", counts; other text gives 0. A negative
// start leaves the countdown idle.
TEST(SelfTimerCountdown, SecondsOfTheSetting)
{
    const QList<QPair<QString, int>> cases{{"10s", 10}, {"5s", 5},  {"3", 3},   {"", 0},
                                           {"s", 0},    {"abc", 0}, {"2.5s", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(SelfTimerCountdown::secondsOf(c.first), c.second) << c.first.toStdString();
    SelfTimerCountdown::shared()->start(-3);
    EXPECT_FALSE(SelfTimerCountdown::shared()->isRunning());
}

TEST_F(CameraBaseScreens, FailureBurstPushesOneFailureScreenASecondAfterTheLast)
{
    KDBaseViewController *screen = pushBase();
    // Stays at -1 until a failure screen first reaches the top; later stack changes do not
    // overwrite the time.
    qint64 pushedAt = -1;
    QObject::connect(nav, &NavigationController::stackChanged, screen, [&] {
        if (pushedAt < 0 && qobject_cast<HVFailViewController *>(nav->topViewController()))
            pushedAt = clock.now();
    });
    // Failures come at 0, 300 and 600 ms, and the loop ends at 900. Each one restarts the
    // one-second wait, so the push is due at 1600, not 1000; the 700 ms step lands exactly on it.
    qint64 last = 0;
    for (const QString &name :
         {LinkNotification::ConnectFail, LinkNotification::DownloadConnectFail, LinkNotification::ConnectFail}) {
        NotificationCenter::defaultCenter().postNotificationName(name);
        last = clock.now();
        clock.advance(300);
    }
    EXPECT_EQ(pushedAt, -1);
    clock.advance(700);
    EXPECT_EQ(pushedAt, last + 1000);
    clock.advance(2000);
    int failures = 0;
    for (ViewController *vc : nav->viewControllers())
        failures += qobject_cast<HVFailViewController *>(vc) ? 1 : 0;
    EXPECT_EQ(failures, 1);
    // Square, connect screen, live view, base screen and the single failure screen.
    EXPECT_EQ(nav->count(), 5);
}

TEST_F(CameraBaseScreens, ScreenThatLeavesPushesNothingLater)
{
    QPointer<KDBaseViewController> screen = pushBase();
    post("start_video_record");
    QPointer<HVTipsView> banner = screen->tipsView();
    NotificationCenter::defaultCenter().postNotificationName(LinkNotification::ConnectFail);
    nav->popViewControllerAnimated(false);
    ASSERT_TRUE(waitUntil([&] { return screen.isNull(); }));
    // The banner's parent is the window, so Qt's parent ownership alone would not remove it with
    // the screen; the screen has to take it along.
    EXPECT_TRUE(banner.isNull());
    // Runs well past the one-second wait begun by the failure above, which must have ended with
    // its screen.
    clock.advance(2000);
    EXPECT_EQ(nav->topViewController(), live);
}
