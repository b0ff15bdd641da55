#include "AlertView.h"
#include "BatteryMonitor.h"
#include "CameraSession.h"
#include "Clock.h"
#include "EaglUIView.h"
#include "FakeCamera.h"
#include "HUD.h"
#include "HVCameraBottomView.h"
#include "HVCameraPlayView.h"
#include "HVCameraViewController.h"
#include "HVConnecViewController.h"
#include "HVFailViewController.h"
#include "HVFileViewController.h"
#include "HVLeadImgView.h"
#include "HVManagerCenter.h"
#include "HVViewController.h"
#include "JNFatherNavigationController.h"
#include "JNFirmwareDownloadingProgressViewController.h"
#include "KDBaseViewController.h"
#include "KDSocketServe.h"
#include "LivePlayer.h"
#include "LiveViewArt.h"
#include "Localization.h"
#include "MainScreen.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "RtspTestServer.h"
#include "TestEnv.h"
#include "TextFit.h"
#include "UserDefaults.h"
#include "ViewControllerHUD.h"
#include "Window.h"

#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// The live view as a user meets it: swipes and taps through the window (the
// platform routes them to the widget under the finger), the first-use guides,
// the picture around a capture, the photo-mode menu and the overlays.
namespace {

QVariantMap settings()
{
    return {{"app_status", "idle"},
            {"preview_status", "on"},
            {"dual_stream_status", "on"},
            {"system_mode", "record"},
            {"video_resolution", "1920x1080 30P 16:9"},
            {"photo_size", "16M (4608x3456 4:3)"},
            {"capture_mode", "precise quality"},
            {"precise_cont_time", "2.0 sec"},
            {"precise_selftime", "10s"},
            {"burst_capture_number", "7 p / 2s"},
            {"sd_card_status", "insert"},
            {"piv_enable", "on"}};
}

QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

int luminance(QRgb c)
{
    return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000;
}

// The share of pixels whose brightness differs by more than a little.
double changedShare(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 1.0;
    int changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            changed += qAbs(luminance(a.pixel(x, y)) - luminance(b.pixel(x, y))) > 40 ? 1 : 0;
    return double(changed) / (a.width() * a.height());
}

class LiveViewUse : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The screen's timers wait for the test to move time; sockets and streams run as they come.
        clock = std::make_unique<ManualClock>();
        serve = KDSocketServe::sharedSocketServe();
        serve->reset();
        camera.setReply(1025, QJsonObject{{"rval", -1}, {"msg_id", 1025}});
        camera.setReply(13, QJsonObject{{"rval", 0}, {"msg_id", 13}, {"type", "battery"}, {"param", "80"}});
        HVManagerCenter::sharedValueManager()->setMutDicAllSetting(settings());
        UserDefaults::standard().setObjectForKey(true, "photo");
        UserDefaults::standard().setObjectForKey(true, "video");
        HVCameraViewController::setCheckFirmwareToken(false);

        window = std::make_unique<Window>();
        nav = new JNFatherNavigationController(new ViewController());
        window->setRootViewController(nav);
        window->show();
        nav->pushViewController(new ViewController(), false);
        ASSERT_TRUE(startCameraSession(camera));
    }

    void TearDown() override
    {
        AlertView::dismissAll();
        if (HVLeadImgView::shareLeadImgView()->isShown())
            HVLeadImgView::shareLeadImgView()->hide();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        serve->reset();
        StatusBar::setHidden(false);
        qputenv("ZORVIK_LIVE_URL", "rtsp://127.0.0.1:9/live");
        clock.reset();
    }

    HVCameraViewController *pushLive()
    {
        auto *live = new HVCameraViewController();
        nav->pushViewController(live, false);
        clock->advance(HVCameraViewController::kLayoutWaitMs);
        EXPECT_TRUE(waitUntil([&] { return serve->queue().count() == 0 && serve->continuance(); }));
        camera.clearRecords();
        return live;
    }

    // A finger on the window at the centre of widget (or at a point of the window).
    QPoint centreOf(QWidget *widget) const { return widget->mapTo(window.get(), widget->rect().center()); }
    void tap(const QPoint &at) { QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at); }
    void tap(QWidget *widget) { tap(centreOf(widget)); }
    void drag(const QPoint &from, const QPoint &to)
    {
        QWindow *handle = window->windowHandle();
        QTest::mousePress(handle, Qt::LeftButton, {}, from);
        const int steps = 6;
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(handle, from + (to - from) * i / steps);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, to);
    }

    QStringList paramsOf(int msgId) const
    {
        QStringList out;
        for (const QJsonObject &c : camera.commands())
            if (c.value("msg_id").toInt() == msgId)
                out << c.value("param").toString();
        return out;
    }

    std::unique_ptr<ManualClock> clock;
    KDSocketServe *serve = nullptr;
    FakeCamera camera;
    std::unique_ptr<Window> window;
    JNFatherNavigationController *nav = nullptr;
};

} // namespace

TEST_F(LiveViewUse, DragsOverThePictureAndTheBarSwitchTheModeAndButtonsKeepTheirTaps)
{
    HVCameraViewController *live = pushLive();
    QWidget *picture = live->cameraPlayView();
    HVCameraBottomView *bar = live->cameraBottomView();
    const QPoint overPicture = centreOf(picture);
    const QPoint overBar = bar->mapTo(window.get(), QPoint(bar->width() / 2, 130));
    struct Case
    {
        const char *name;
        QPoint from;
        QPoint to;
        const char *sent; // the system mode sent, or nullptr
        unsigned mode;    // the layout after the wait
    };
    const Case cases[] = {
        {"short drag over the picture", overPicture, overPicture + QPoint(-25, 0), nullptr, 0},
        {"left over the picture", overPicture + QPoint(60, 0), overPicture + QPoint(-60, 5), "capture", 2},
        {"left again: already photo", overPicture + QPoint(60, 0), overPicture + QPoint(-60, 0), nullptr, 2},
        {"right over the bottom bar", overBar + QPoint(-80, 0), overBar + QPoint(80, -5), "record", 0},
        {"left from the shutter", centreOf(bar->buttonOperation()), centreOf(bar->buttonOperation()) + QPoint(-90, 0),
         "capture", 2},
        {"right over the top bar's title", centreOf(live->cameraView()) + QPoint(-120, 20),
         centreOf(live->cameraView()) + QPoint(0, 20), "record", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        camera.clearRecords();
        drag(c.from, c.to);
        ASSERT_TRUE(waitForQueuedCommands(camera));
        EXPECT_EQ(paramsOf(2), c.sent ? QStringList{c.sent} : QStringList{});
        EXPECT_EQ(camera.countOf(513) + camera.countOf(16777220), 0) << "a swipe is no shutter press";
        clock->advance(HVCameraViewController::kLayoutWaitMs);
        EXPECT_EQ(live->currentMode(), c.mode);
        EXPECT_EQ(live->cameraView()->segment()->selectedSegmentIndex(), c.mode == 2 ? 1 : 0);
    }
    EXPECT_FALSE(bar->buttonOperation()->isDown());

    // A tap on the shutter is still a tap.
    camera.clearRecords();
    tap(bar->buttonOperation());
    ASSERT_TRUE(camera.waitForCommand(513));
}

TEST_F(LiveViewUse, FirstUseGuidesShowTheirPictureAndGoOnTheFirstTap)
{
    UserDefaults::standard().removeObjectForKey("photo");
    UserDefaults::standard().removeObjectForKey("video");
    HVCameraViewController *live = pushLive();
    HVLeadImgView *guide = HVLeadImgView::shareLeadImgView();
    struct Case
    {
        const char *picture;
        bool photo;
        int modeAfterSwipe; // the other layout
        const char *png;
    };
    const Case cases[] = {{"lead_image_video_6", false, 2, "live_view_guide_record"},
                          {"lead_image_photo_6", true, 0, "live_view_guide_photo"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.picture);
        ASSERT_TRUE(guide->isShown());
        EXPECT_EQ(guide->imageName(), c.picture);
        ASSERT_FALSE(guide->pixmap().isNull()) << "no invisible layer";
        EXPECT_EQ(guide->geometry(), window->rect());
        // Each guide names the layout the user is in, as its segment does.
        const LiveViewArt::GuideText text = LiveViewArt::guideText(c.photo);
        EXPECT_EQ(text.title, live->cameraView()->segment()->segmentButton(c.photo ? 1 : 0)->text());
        EXPECT_EQ(live->cameraView()->segment()->selectedSegmentIndex(), c.photo ? 1 : 0);
        // The guide veils the screen: the bright shutter ring shows dimmed through it.
        const QImage shot = window->grab().toImage();
        const QPoint ring = centreOf(live->cameraBottomView()->buttonOperation()) + QPoint(0, 36);
        EXPECT_LT(luminance(shot.pixel(ring)), 150);
        saveScreenshot(window.get(), c.png);

        // The first tap, on the shutter, takes the guide away and goes no further.
        camera.clearRecords();
        tap(live->cameraBottomView()->buttonOperation());
        EXPECT_FALSE(guide->isShown());
        ASSERT_TRUE(waitForQueuedCommands(camera));
        EXPECT_EQ(camera.countOf(513) + camera.countOf(16777220), 0);

        // The swipe the guide shows leads to the other layout (whose guide comes next).
        const QPoint centre = centreOf(live->cameraPlayView());
        drag(centre - QPoint(60 * text.swipeDirection, 0), centre + QPoint(60 * text.swipeDirection, 0));
        clock->advance(HVCameraViewController::kLayoutWaitMs);
        EXPECT_EQ(live->currentMode(), c.modeAfterSwipe);
    }
    EXPECT_FALSE(guide->isShown()) << "each guide once";
    // The next tap is the shutter's.
    tap(live->cameraBottomView()->buttonOperation());
    ASSERT_TRUE(camera.waitForCommand(513));
}

// A guide explains the screen it came with: when the camera goes and the
// failure screen comes on top without a touch, the guide goes too instead of
// covering that screen with the live view's words.
TEST_F(LiveViewUse, AGuideGoesWhenAnotherScreenComesOnTopOfItsOwn)
{
    UserDefaults::standard().removeObjectForKey("video");
    QObject heard;
    int failures = 0;
    NotificationCenter::defaultCenter().addObserver(&heard, LinkNotification::ConnectFail,
                                                    [&](const Notification &) { ++failures; });
    camera.setSilent(13); // the battery's reply never comes
    nav->pushViewController(new HVCameraViewController(), false);
    clock->advance(HVCameraViewController::kLayoutWaitMs);
    HVLeadImgView *guide = HVLeadImgView::shareLeadImgView();
    ASSERT_TRUE(guide->isShown());
    ASSERT_TRUE(camera.waitForCommand(13));
    camera.closeCommand(true);
    ASSERT_TRUE(waitUntil([&] { return failures > 0; }));
    EXPECT_TRUE(guide->isShown()) << "still the live view's";
    clock->advance(KDBaseViewController::kFailDelayMs);
    ASSERT_NE(qobject_cast<HVFailViewController *>(nav->topViewController()), nullptr);
    EXPECT_FALSE(guide->isShown());
    saveScreenshot(window.get(), "live_view_lost_under_its_guide");
}

// A layout set while another screen covers the live view (the user went on
// before the layout's wait ended, a mode switch the camera reports on a
// sub-screen) shows its guide all the same, over the whole application, and
// marks it shown; the first tap takes it away and goes no further.
TEST_F(LiveViewUse, ALayoutsGuideIsShownWhateverScreenIsOnTop)
{
    UserDefaults::standard().removeObjectForKey("photo");
    UserDefaults::standard().removeObjectForKey("video");
    auto *live = new HVCameraViewController();
    nav->pushViewController(live, false);
    auto *above = new ViewController();
    auto *button = new QPushButton(QStringLiteral("above"), above);
    button->setGeometry(100, 300, 120, 44);
    int taps = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++taps; });
    nav->pushViewController(above, false);
    HVLeadImgView *guide = HVLeadImgView::shareLeadImgView();
    struct Case
    {
        int type;
        const char *picture;
        const char *flag;
    };
    // The restore after appearing sets the record layout; the camera then
    // reports the photo mode.
    for (const Case &c : {Case{0, "lead_image_video_6", "video"}, Case{1, "lead_image_photo_6", "photo"}}) {
        SCOPED_TRACE(c.picture);
        if (c.type == 0)
            clock->advance(HVCameraViewController::kLayoutWaitMs);
        else
            live->setCameraType(c.type);
        ASSERT_TRUE(guide->isShown());
        EXPECT_EQ(guide->imageName(), c.picture);
        EXPECT_EQ(guide->geometry(), window->rect());
        EXPECT_TRUE(UserDefaults::standard().boolForKey(c.flag));
        EXPECT_EQ(nav->topViewController(), above);
        tap(button);
        EXPECT_FALSE(guide->isShown());
        EXPECT_EQ(taps, 0) << "the tap went to the guide";
    }
    nav->popViewControllerAnimated(false);
    live->setCameraType(0);
    live->setCameraType(1);
    EXPECT_FALSE(guide->isShown()) << "each guide once";
}

TEST_F(LiveViewUse, FrozenPictureSitsWhereTheLivePictureWasAndPlaysAgainAfterARecording)
{
    RtspTestServer rtsp{[] {
        RtspTestServer::Options o;
        o.width = 640; // 16:9, like the camera's picture
        o.height = 360;
        o.pattern = "smpte";
        return o;
    }()};
    ASSERT_TRUE(rtsp.start()) << rtsp.errorString().toStdString();
    qputenv("ZORVIK_LIVE_URL", rtsp.url().toUtf8());
    HVManagerCenter::sharedValueManager()->setMutDicAllSetting([] {
        QVariantMap m = settings();
        m["app_status"] = "vf";
        return m;
    }());
    // The camera records and stops, but says no "vf_start" afterwards; asked, it is idle.
    camera.setResponder(513, [this](const QJsonObject &) {
        QTimer::singleShot(0, &camera, [this] { camera.sendEvent("start_video_record"); });
        return json({{"rval", 0}, {"msg_id", 513}});
    });
    camera.setResponder(514, [this](const QJsonObject &) {
        QTimer::singleShot(0, &camera, [this] {
            camera.sendEvent("video_record_complete", QJsonObject{{"param", "/tmp/fuse_d/DCIM/100MEDIA/V1.mp4"}});
        });
        return json({{"rval", 0}, {"msg_id", 514}});
    });
    camera.setResponder(1, [](const QJsonObject &) {
        return json({{"rval", 0}, {"msg_id", 1}, {"type", "app_status"}, {"param", "idle"}});
    });
    camera.setResponder(259, [this](const QJsonObject &) {
        QTimer::singleShot(0, &camera, [this] { camera.sendEvent("vf_start"); });
        return json({{"rval", 0}, {"msg_id", 259}});
    });
    HVCameraViewController *live = pushLive();
    LivePlayer *player = live->mediaPlayer();
    EaglUIView *surface = live->cameraPlayView()->playView();
    ASSERT_TRUE(waitUntil([&] { return player->framesShown() > 3; }, 15000));
    const QImage before = surface->grab().toImage();

    // The shutter freezes the picture in the same place and shape.
    QWidget *shutter = live->cameraBottomView()->buttonOperation();
    tap(shutter);
    ASSERT_FALSE(surface->snapshotImage().isNull());
    const QImage frozen = surface->grab().toImage();
    saveScreenshot(window.get(), "live_view_frozen_picture");
    saveScreenshot(surface, "live_view_live_surface_before_freeze");
    EXPECT_EQ(surface->snapshotImgView()->geometry(), surface->rect());
    // The test picture stands still: frozen, it looks as it did live (a stretch would move every band).
    EXPECT_LT(changedShare(before, frozen), 0.03);

    // Recording, then stopped: the picture stays frozen until the viewfinder is back.
    ASSERT_TRUE(waitUntil([&] { return live->cameraStatus() == HVCameraViewController::StatusRecording; }));
    ASSERT_TRUE(waitUntil([&] { return shutter->isEnabled(); }));
    tap(shutter);
    ASSERT_TRUE(waitUntil([&] { return live->cameraStatus() == HVCameraViewController::StatusIdle; }));
    EXPECT_EQ(player->state(), LivePlayer::State::Stopped);
    camera.clearRecords();
    clock->advance(HVCameraViewController::kViewfinderWaitMs - 1);
    ASSERT_TRUE(waitForQueuedCommands(camera));
    EXPECT_EQ(camera.countOf(1), 0) << "the camera has its time to say vf_start";
    EXPECT_FALSE(surface->snapshotImage().isNull());
    // No "vf_start": the screen asks, the idle answer restarts the viewfinder, the picture moves again.
    clock->advance(1);
    ASSERT_TRUE(camera.waitForCommand(259));
    const quint64 shown = player->framesShown();
    ASSERT_TRUE(waitUntil([&] { return player->framesShown() > shown + 3; }, 15000));
    EXPECT_TRUE(surface->snapshotImage().isNull());
}

TEST_F(LiveViewUse, PhotoModeMenuMarksTheCurrentModeInEachMode)
{
    HVCameraViewController *live = pushLive();
    const char *captureModes[] = {"precise quality", "precise quality cont.", "precise self quality", "burst quality"};
    const QStringList bases{"big_photo", "big_time", "big_fixedtime", "big_lianpai"};
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        HVManagerCenter::setValueForKey(captureModes[mode], "capture_mode");
        live->setPhotoType();
        live->setCameraType(1);
        tap(live->cameraBottomView()->buttonCapture());
        ASSERT_TRUE(waitUntil([&] { return live->menuView() && live->menuView()->isOpen(); }));
        PopupIconMenu *menu = live->menuView();
        for (int i = 0; i < 4; ++i) {
            QToolButton *item = menu->itemButton(i);
            EXPECT_EQ(item->property("iconName").toString(), bases[i] + (i == mode ? "_pre" : "_nor"));
            // The marked item is drawn red, the others dark.
            const QImage icon = item->icon().pixmap(QSize(60, 60)).toImage();
            ASSERT_FALSE(icon.isNull()) << i;
            const QColor fill = icon.pixelColor(icon.width() / 2, 3);
            EXPECT_EQ(fill.red() > 150 && fill.green() < 100, i == mode) << i << " " << fill.name().toStdString();
        }
        saveScreenshot(window.get(), QStringLiteral("live_view_menu_mode_%1").arg(mode));
        menu->dismiss();
    }
}

// The picture's tip and the self-timer's count are white words on a clear
// background: around their letters the picture shows through their frames as
// it does beside them. The tip is 320 x 30 at (W/2 - 160, 80), the count
// 100 x 100 at (W/2 - 50, 70).
TEST_F(LiveViewUse, OverlaysAreWhiteWordsOnAClearBackground)
{
    HVCameraViewController *live = pushLive();
    HVCameraPlayView *area = live->cameraPlayView();
    EaglUIView *surface = area->playView();
    const QColor colour(40, 90, 140);
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(colour);
    const int W = area->width();
    struct Case
    {
        const char *captureMode;
        QRect frame;
        const char *png;
    };
    for (const Case &c :
         {Case{"precise quality cont.", QRect(W / 2 - 160, 80, 320, 30), "live_view_timelapse_banner"},
          Case{"precise self quality", QRect(W / 2 - 50, 70, 100, 100), "live_view_self_timer_digits"}}) {
        SCOPED_TRACE(c.captureMode);
        live->setCameraStatus(HVCameraViewController::StatusIdle);
        HVManagerCenter::setValueForKey(c.captureMode, "capture_mode");
        live->setPhotoType();
        live->setCameraType(1);
        surface->setFrame(picture);
        camera.sendEvent("start_photo_capture");
        QLabel *overlay = QString(c.captureMode) == "precise self quality" ? live->timingLabel() : area->labelTip();
        ASSERT_TRUE(waitUntil([&] { return live->cameraStatus() != HVCameraViewController::StatusIdle; }));
        clock->advance(HVCameraViewController::kLayoutWaitMs);
        surface->setFrame(picture);
        ASSERT_TRUE(overlay->isVisible());
        ASSERT_FALSE(overlay->text().isEmpty());
        EXPECT_EQ(overlay->geometry(), c.frame);
        const QImage shot = window->grab().toImage();
        const QRect frame = TextFit::inWindow(overlay);
        const QRect letters = TextFit::labelTextInWindow(overlay);
        const QRect pictureInWindow = TextFit::inWindow(surface) & TextFit::inWindow(area);
        const QRgb beside = colour.rgb() & RGB_MASK;
        for (int x : {pictureInWindow.left(), pictureInWindow.right()})
            EXPECT_EQ(shot.pixel(x, frame.center().y()) & RGB_MASK, beside) << "the picture reaches the edge at " << x;
        int covered = 0;
        for (int y = frame.top(); y <= frame.bottom(); ++y)
            for (int x = frame.left(); x <= frame.right(); ++x)
                if (!letters.adjusted(-2, -2, 2, 2).contains(x, y) && (shot.pixel(x, y) & RGB_MASK) != beside)
                    ++covered;
        EXPECT_EQ(covered, 0) << "pixels of the frame around the letters that hide the picture";
        EXPECT_EQ(TextFit::inkColour(shot, letters, beside), qRgb(255, 255, 255) & RGB_MASK);
        saveScreenshot(window.get(), c.png);
        live->timingPhotoEnd();
        area->hideTips();
    }
}

TEST_F(LiveViewUse, EveryBackButtonIsAFortyFourPointTargetThatTakesATapAtItsEdge)
{
    struct Case
    {
        const char *name;
        std::function<ViewController *()> make;
        const char *button;
        bool pops; // a tap pops the screen (the live view asks first)
    };
    const Case cases[] = {
        {"placeholder screen (the bar's back)", [] { return new ViewController(); }, "navigationBackButton", true},
        {"camera-side screen", [] { return new HVViewController(); }, "viewNavBackButton", true},
        {"connect screen", [] { return new HVConnecViewController(); }, "connectBackButton", true},
        {"live view", [] { return new HVCameraViewController(); }, "buttonBack", false},
        {"camera file browser", [] { return new HVFileViewController(); }, "backButton", true},
        {"firmware download", [] { return new JNFirmwareDownloadingProgressViewController(); }, "backButton", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        nav->popToIndexAnimated(1, false);
        nav->setNavigationBarHiddenAnimated(false, false);
        ViewController *screen = c.make();
        nav->pushViewController(screen, false);
        QCoreApplication::processEvents();
        QWidget *back = nullptr;
        for (QWidget *w : window->findChildren<QWidget *>(QString::fromLatin1(c.button)))
            if (w->isVisible())
                back = w;
        ASSERT_NE(back, nullptr);
        // The visible part of the button, in the window.
        const QRect target = QRect(back->mapTo(window.get(), QPoint(0, 0)), back->size()).intersected(window->rect());
        EXPECT_GE(target.width(), 44);
        EXPECT_GE(target.height(), 44);
        saveScreenshot(window.get(), QStringLiteral("back_button_%1")
                                         .arg(QString::fromLatin1(c.name).section(QLatin1Char(' '), 0, 1))
                                         .replace(QLatin1Char(' '), QLatin1Char('_')));
        // A tap near the target's lower right corner, far from the chevron, still counts.
        tap(target.bottomRight() - QPoint(3, 3));
        if (c.pops) {
            EXPECT_TRUE(waitUntil([&] { return nav->topViewController() != screen; }));
        } else {
            ASSERT_EQ(AlertView::visibleAlerts().size(), 1);
            AlertView::dismissAll();
        }
    }
}

// A camera whose program stops while its system still takes the bytes
// (kill -STOP): the live view's first question waits, the shutter pressed
// meanwhile waits behind it, and once the camera has said nothing for the
// bound the failure screen comes. The camera running again later never gets
// the old press: no recording starts a minute after the user pressed.
TEST_F(LiveViewUse, ACameraThatStopsIsLostAndTheShutterPressedMeanwhileNeverReachesIt)
{
    QObject heard;
    int failures = 0;
    NotificationCenter::defaultCenter().addObserver(&heard, LinkNotification::ConnectFail,
                                                    [&](const Notification &) { ++failures; });
    camera.setStopped(true);
    auto *live = new HVCameraViewController();
    nav->pushViewController(live, false);
    clock->advance(HVCameraViewController::kLayoutWaitMs);
    ASSERT_TRUE(waitUntil([&] { return serve->dObject() && !serve->continuance(); }));

    tap(live->cameraBottomView()->buttonOperation());
    const auto queued = [&](int msgId) {
        for (const HVSendObjectPtr &command : serve->queue().queue()) {
            if (command->msg_id() == msgId)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(queued(513)) << "the press waits behind the question";
    clock->advance(KDSocketServe::kCameraSilenceLimitMs - 1);
    EXPECT_EQ(failures, 0);
    clock->advance(1);
    EXPECT_EQ(failures, 1);
    clock->advance(KDBaseViewController::kFailDelayMs);
    ASSERT_NE(qobject_cast<HVFailViewController *>(nav->topViewController()), nullptr);
    saveScreenshot(window.get(), "live_view_camera_stopped");

    // Running again, the camera reads all that was ever written to it.
    ASSERT_TRUE(waitUntil([&] { return !camera.hasCommandClient(); }));
    camera.setStopped(false);
    EXPECT_FALSE(camera.commands().isEmpty());
    EXPECT_EQ(camera.countOf(513), 0);
    NotificationCenter::defaultCenter().removeObserver(&heard);
}
