/*
 * Runs the live view screen in a real window, over loopback sockets, and checks what it shows,
 * what it sends and when. The fixture builds the navigation stack and a camera session. A test
 * then pushes the screen, feeds it events through the NotificationCenter or replies through the
 * FakeCamera, and reads the result from the screen's accessors. Two kinds of time are in play: the
 * screen's own timers move only by clock->advance(), while sockets, streams and frames run in real
 * time and have to be awaited. Settings, battery source, socket service, status bar and live URL
 * are shared by the whole process, so SetUp() and TearDown() put them in a known state around each
 * test.
 */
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
#include "HVFailViewController.h"
#include "HVLeadImgView.h"
#include "HVManagerCenter.h"
#include "HVResultObject.h"
#include "HVSendCommandHandler.h"
#include "JNFatherNavigationController.h"
#include "KDSocketServe.h"
#include "LivePlayer.h"
#include "LiveViewArt.h"
#include "Localization.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "RtspTestServer.h"
#include "TestEnv.h"
#include "UserDefaults.h"
#include "ViewControllerHUD.h"
#include "VlcLibrary.h"
#include "VolumeButtonCapture.h"
#include "Window.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Compact output keeps a responder's reply free of line breaks and padding.
QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Encodes a one-colour 160x90 picture in memory, with the buffer opened for writing before save()
// uses it. JPEG is lossy, so a reader should test a colour channel against a threshold and not for
// its exact value.
QByteArray jpegBytes(const QColor &color)
{
    QImage image(160, 90, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// Looks through the HUDs of the shared hint window for an exact text match. A HUD that is already
// hiding doesn't count, so a hint left from an earlier step can't satisfy a later check. With no
// hint window yet the answer is false.
bool hintShown(const QString &text)
{
    QWidget *window = ViewControllerHUD::hintWindow();
    if (!window)
        return false;
    for (HUD *hud : window->findChildren<HUD *>()) {
        if (hud->text() == text && !hud->isHiding())
            return true;
    }
    return false;
}

// Fills the store with one full set of camera settings in which only the two statuses vary. Tests
// that need another value change a single key afterwards, or remove it, as the layout test does
// with "video_resolution".
QVariantMap baseSettings(const QString &appStatus, const QString &preview)
{
    return {{"app_status", appStatus},
            {"preview_status", preview},
            {"dual_stream_status", "on"},
            {"system_mode", "record"},
            {"video_resolution", "1920x1080 30P 16:9"},
            {"photo_size", "16M (4608x3456 4:3)"},
            {"capture_mode", "precise quality"},
            {"precise_cont_time", "2.0 sec"},
            {"precise_selftime", "10s"},
            {"burst_capture_number", "7 p / 2s"}};
}

// Square at 0, a stand-in connect screen at 1, the live view at 2, against a
// FakeCamera on loopback (both sockets up, session started).
class LiveViewScreen : public ::testing::Test
{
protected:
    // The settings, battery source and clock are in place before a controller is built, and the
    // camera session comes last. If that session fails, the fatal assertion keeps the test body
    // from running, while TearDown() still does.
    void SetUp() override
    {
        // The screen's timers wait for the test to move time; sockets and streams run as they come.
        clock = std::make_unique<ManualClock>();
        // One service is shared by all tests, so it is reset here as well as in TearDown(),
        // whatever state the previous user left it in.
        serve = KDSocketServe::sharedSocketServe();
        serve->reset();

        // Data requests are refused unless a test serves them, so the queue never waits on bytes.
        camera.setReply(1025, QJsonObject{{"rval", -1}, {"msg_id", 1025}});
        // The charging state and 0.57 are the starting point the phone battery test expects to
        // read as "57".
        battery = std::make_shared<FakeBatterySource>();
        battery->set(BatterySource::Charging, 0.57);
        BatteryMonitor::shared()->setSource(battery);
        HVManagerCenter::sharedValueManager()->setMutDicAllSetting(baseSettings("idle", "on"));
        // The self-timer test writes this user default. A value left there could change where a
        // later countdown resumes.
        UserDefaults::standard().removeObjectForKey("time");

        window = std::make_unique<Window>();
        square = new ViewController();
        nav = new JNFatherNavigationController(square);
        window->setRootViewController(nav);
        window->show();
        // Fills index 1, so that the live view lands at index 2 and popToIndexAnimated(1, false)
        // removes it without leaving the stack at its root.
        nav->pushViewController(new ViewController(), false);

        ASSERT_TRUE(startCameraSession(camera));
    }

    // Takes things down in dependency order: the window with its screens, then objects waiting for
    // deletion, then the shared services, and the clock last, because the screens' timers depend
    // on it.
    void TearDown() override
    {
        window.reset();
        // deleteLater() only posts an event. Delivering those events here makes the deletions
        // happen while the service, the battery monitor and the clock still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        serve->reset();
        BatteryMonitor::shared()->setSource(nullptr);
        BatteryMonitor::shared()->setBatteryMonitoringEnabled(false);
        StatusBar::setHidden(false);
        // The environment outlives the test, so the URL written by startLiveStream() is replaced
        // by a closed port before the next one starts.
        qputenv("ZORVIK_LIVE_URL", "rtsp://127.0.0.1:9/live");
        clock.reset();
    }

    // Clears the recorded commands before the push, so what a test reads afterwards was sent by
    // this appearance of the screen. The flag is set before the push too, because the screen is
    // told that way that it was entered from the square and not uncovered again.
    HVCameraViewController *pushLive()
    {
        camera.clearRecords();
        auto *live = new HVCameraViewController();
        live->setIsFromSquare(true);
        nav->pushViewController(live, false);
        return live;
    }

    // Pushes the live view and lets the layout restore run.
    HVCameraViewController *pushLiveAndSettle()
    {
        HVCameraViewController *live = pushLive();
        clock->advance(HVCameraViewController::kLayoutWaitMs);
        return live;
    }

    // Posts the event straight to the NotificationCenter, bypassing the socket, so tests can check
    // most effects right after the call. A null or undefined param is left out of the map:
    // event("vf_stop") carries no "param" key at all, while event("battery", 85) carries the
    // number.
    void event(const QString &type, const QJsonValue &param = QJsonValue())
    {
        QVariantMap e{{"msg_id", 7}, {"type", type}};
        if (!param.isUndefined() && !param.isNull())
            e.insert("param", param.toVariant());
        NotificationCenter::defaultCenter().postNotificationName(LinkNotification::Video, QVariant(e));
    }

    // Keeps the order in which the camera recorded the commands. The list may be empty, so callers
    // either wait for the command before taking [0] or read it with value(0).
    QList<QJsonObject> commandsOf(int msgId) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &c : camera.commands())
            if (c.value("msg_id").toInt() == msgId)
                out << c;
        return out;
    }

    // Call this before pushing the live view. It sets both things the screen needs in order to
    // play when it is built: a URL that answers, and a store that says "vf" with the preview on.
    void startLiveStream()
    {
        ASSERT_TRUE(rtsp.start()) << rtsp.errorString().toStdString();
        qputenv("ZORVIK_LIVE_URL", rtsp.url().toUtf8());
        HVManagerCenter::sharedValueManager()->setMutDicAllSetting(baseSettings("vf", "on"));
    }

    KDSocketServe *serve = nullptr;
    FakeCamera camera;
    // Constructed for each test, but it serves nothing until startLiveStream() calls start(), so
    // tests without a picture keep the closed port.
    RtspTestServer rtsp{[] {
        RtspTestServer::Options o;
        o.pattern = "ball";
        o.horizontalSpeed = 2;
        return o;
    }()};
    std::shared_ptr<FakeBatterySource> battery;
    // Declared before the window, so member destruction, which runs in reverse, would also remove
    // the window first.
    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<Window> window;
    ViewController *square = nullptr;
    JNFatherNavigationController *nav = nullptr;
};

} // namespace

// Goes through three status pairs, giving each a new screen. Playing needs both "vf" and "on":
// "idle" with "on" stays stopped without a tip, and "vf" with "off" stays stopped and explains
// itself with the closed-preview tip.
TEST_F(LiveViewScreen, SetUpBuildsTheScreenAndPlaysOnlyWithPreviewOnAndViewfinderRunning)
{
    struct Case
    {
        const char *app;
        const char *preview;
        // Only compared as stopped or not stopped. A player that has begun opening may already
        // have moved to another state when the check runs.
        LivePlayer::State state;
        bool tip;
    };
    const Case cases[] = {
        {"vf", "on", LivePlayer::State::Opening, false},
        {"idle", "on", LivePlayer::State::Stopped, false},
        {"vf", "off", LivePlayer::State::Stopped, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.app) + " / " + c.preview);
        // Removes the previous round's live view, so the next push builds one from the new
        // settings. In the first round the stack is already at index 1.
        nav->popToIndexAnimated(1, false);
        HVManagerCenter::sharedValueManager()->setMutDicAllSetting(baseSettings(c.app, c.preview));
        HVCameraViewController *live = pushLive();
        ASSERT_NE(live->mediaPlayer(), nullptr);
        EXPECT_EQ(live->mediaPlayer()->state() == LivePlayer::State::Stopped, c.state == LivePlayer::State::Stopped);
        EXPECT_EQ(live->cameraPlayView()->isTipShown(), c.tip);
        if (c.tip) {
            EXPECT_EQ(live->cameraPlayView()->labelTip()->text(), localized("Preview is Closed"));
        }
        EXPECT_EQ(serve->delegate(), live);
        EXPECT_EQ(live->cameraView()->geometry(), QRect(0, 0, 375, 64));
        EXPECT_EQ(live->cameraStatus(), 0);
        EXPECT_TRUE(live->timingLabel()->isHidden());
        EXPECT_TRUE(live->scrolleView()->isTouch());
        EXPECT_TRUE(nav->isNavigationBarHidden());
        EXPECT_TRUE(StatusBar::isHidden());
        EXPECT_TRUE(live->tipsView()->isHidden());
    }
    // 16:9 recording: the area is 9/16 of the width less 2 points, the bar fills the rest.
    HVCameraViewController *live = qobject_cast<HVCameraViewController *>(nav->topViewController());
    // Integer division matters here: 375 * 9 / 16 is 210, less 2 gives a height of 208, so the
    // area covers y 64 to 271. QRect::bottom() is the last row inside, hence 666 for a bar that
    // ends at 667.
    EXPECT_EQ(live->cameraPlayView()->geometry(), QRect(0, 64, 375, 375 * 9 / 16 - 2));
    EXPECT_EQ(live->cameraBottomView()->geometry().bottom(), 666);
    // Without a resolution in the store the record layout is 4:3.
    QVariantMap noResolution = baseSettings("idle", "on");
    noResolution.remove("video_resolution");
    HVManagerCenter::sharedValueManager()->setMutDicAllSetting(noResolution);
    // Covering and uncovering the screen makes it appear again, which is when it lays itself out
    // from the changed store. The expected height is 375 * 3 / 4, or 281 after integer division.
    nav->pushViewController(new ViewController(), false);
    nav->popViewControllerAnimated(false);
    EXPECT_EQ(live->cameraPlayView()->height(), 375 * 3 / 4);
}

TEST_F(LiveViewScreen, EveryAppearanceAsksAppStatusThenBatteryWithObserversRegisteredOnce)
{
    HVCameraViewController *live = pushLiveAndSettle();
    // 13 is the second of the two queries, so once it has arrived the 1 before it is recorded as
    // well, and the order can be checked by index.
    ASSERT_TRUE(camera.waitForCommand(13));
    QList<int> ids = camera.commandIds();
    ASSERT_GE(ids.size(), 2);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(commandsOf(1).value(0).value("type").toString(), "app_status");
    EXPECT_EQ(ids[1], 13);
    EXPECT_TRUE(live->buttonStealer()->isStealing());

    // A sub-screen over it and back: the same two queries again, and the keys captured again.
    auto *sub = new ViewController();
    nav->pushViewController(sub, false);
    EXPECT_FALSE(live->buttonStealer()->isStealing());
    // Being covered clears the flag, so coming back isn't taken for a new entry from the square.
    EXPECT_FALSE(live->isFromSquare());
    camera.clearRecords();
    nav->popViewControllerAnimated(false);
    ASSERT_TRUE(camera.waitForCommand(13));
    EXPECT_EQ(camera.commandIds().mid(0, 2), (QList<int>{1, 13}));
    // Lets the pending layout restore finish before the records are cleared, so that nothing it
    // sends is mixed into the count below.
    clock->advance(HVCameraViewController::kLayoutWaitMs);

    // One "adapter_status" "0" event sends exactly one battery query: one observer.
    camera.clearRecords();
    event("adapter_status", "0");
    // Waits until the queued commands have gone out. Without this, a count of one could merely
    // mean that a second query hadn't been sent yet.
    ASSERT_TRUE(waitForQueuedCommands(camera));
    // The screen has appeared twice by now. Had each appearance added its own observer, this
    // single event would have produced two queries.
    EXPECT_EQ(camera.countOf(13), 1);

    // Off screen nothing is heard.
    nav->pushViewController(new ViewController(), false);
    camera.clearRecords();
    event("adapter_status", "0");
    // The same wait makes the zero below meaningful, since a late query would otherwise go unseen.
    ASSERT_TRUE(waitForQueuedCommands(camera));
    EXPECT_EQ(camera.countOf(13), 0);
}

// Follows one player through playing, freezing, resuming and a change of layout. framesShown() is
// read as a running count, so each stage takes a new baseline and waits for it to grow.
TEST_F(LiveViewScreen, LivePictureFromLoopbackRtspPlaysFreezesAndResumesInBothLayouts)
{
    startLiveStream();
    HVCameraViewController *live = pushLiveAndSettle();
    LivePlayer *player = live->mediaPlayer();
    ASSERT_TRUE(waitUntil([&] { return player->framesShown() > 5; }, 15000));
    EXPECT_FALSE(live->cameraPlayView()->playView()->currentFrame().isNull());
    // Gives the camera battery a value for the screenshot; no check in this test reads it.
    live->cameraBottomView()->labelCameraVlaue()->setText("85");
    saveScreenshot(window.get(), "live_view_record_layout");

    // freeze() does three things that are checked here: it returns the last picture, leaves a
    // snapshot in the play view, and stops the player.
    const QImage frozen = player->freeze();
    EXPECT_FALSE(frozen.isNull());
    EXPECT_FALSE(live->cameraPlayView()->playView()->snapshotImage().isNull());
    EXPECT_EQ(player->state(), LivePlayer::State::Stopped);

    // playVideoWithVLC brings it back; a second call does not restart it.
    const quint64 before = player->framesShown();
    live->playVideoWithVLC();
    ASSERT_TRUE(waitUntil([&] { return player->isPlaying() && player->framesShown() > before + 3; }, 15000));
    live->playVideoWithVLC();
    EXPECT_TRUE(player->isPlaying());

    // The photo layout: 4:3 area, photo shutter and the mode's strip.
    HVManagerCenter::setValueForKey("precise quality cont.", "capture_mode");
    live->setCurrentMode(2);
    live->setPhotoType();
    live->setCameraType(1);
    EXPECT_EQ(live->cameraPlayView()->height(), 375 * 3 / 4);
    EXPECT_EQ(live->cameraView()->segment()->selectedSegmentIndex(), 1);
    EXPECT_EQ(live->cameraBottomView()->buttonOperation()->normalName(), "shutter_nor");
    EXPECT_TRUE(live->cameraBottomView()->isParamSelectShown());
    // The player isn't restarted after the layout change, so more frames here show that the
    // running stream survived the switch.
    const quint64 now = player->framesShown();
    ASSERT_TRUE(waitUntil([&] { return player->framesShown() > now + 3; }, 15000));
    saveScreenshot(window.get(), "live_view_photo_layout");
}

// The failure comes from a real connection attempt, hence the long real-time wait for the
// notification. The tip is given a wait of its own, because it need not be visible at the moment
// the notification is counted.
TEST_F(LiveViewScreen, StreamErrorsPostTheNotificationAndShowATip)
{
    // The test main points the live URL at a closed loopback port.
    HVManagerCenter::sharedValueManager()->setMutDicAllSetting(baseSettings("vf", "on"));
    int posted = 0;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(&observer, VlcLibrary::errorNotificationName(),
                                                    [&](const Notification &) { ++posted; });
    HVCameraViewController *live = pushLive();
    ASSERT_TRUE(waitUntil([&] { return posted > 0; }, 15000));
    ASSERT_TRUE(waitUntil([&] { return live->cameraPlayView()->isTipShown(); }, 2000));
    EXPECT_EQ(live->cameraPlayView()->labelTip()->text(), localized("live_stream_error"));
    saveScreenshot(window.get(), "live_view_stream_error");
}

TEST_F(LiveViewScreen, BackStopsThePlayerWithoutBlockingAndTheScreenGoesSafely)
{
    startLiveStream();
    HVCameraViewController *live = pushLiveAndSettle();
    ASSERT_TRUE(waitUntil([&] { return live->mediaPlayer()->framesShown() > 2; }, 15000));
    // Becomes null when the screen is destroyed, which lets the last check see the deletion
    // without touching a dead pointer.
    QPointer<HVCameraViewController> guard(live);
    // This flag and the dark status bar are set to the opposite of what is expected after Back, so
    // the checks below can pass only if leaving the screen changes them.
    HVCameraViewController::setCheckFirmwareToken(true);
    StatusBar::setLightContent(false);
    QSignalSpy closed(live->mediaPlayer(), &LivePlayer::stopCompleted);
    // Back doesn't leave at once. It opens an alert, and the button at index 1 confirms it.
    QTest::mouseClick(live->cameraView()->buttonWithTag(HVCameraView::kBackTag), Qt::LeftButton);
    ASSERT_EQ(AlertView::visibleAlerts().size(), 1);
    AlertView::visibleAlerts().first()->clickButtonAtIndex(1);
    // The stream closes on the player's worker, which reports by a queued call:
    // had the main thread waited for it, the report would be in by now.
    EXPECT_EQ(closed.count(), 0) << "the main thread never waits for the stream";
    EXPECT_EQ(live->mediaPlayer()->state(), LivePlayer::State::Stopped);
    EXPECT_FALSE(HVCameraViewController::checkFirmwareToken());
    // Leaving goes all the way to the square: the screen at index 1 is removed along with the live
    // view.
    EXPECT_EQ(nav->count(), 1);
    EXPECT_FALSE(StatusBar::isHidden());
    EXPECT_TRUE(StatusBar::isLightContent());
    EXPECT_FALSE(nav->isNavigationBarHidden());
    ASSERT_TRUE(camera.waitForCommand(258));
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }, 5000));
}

// Removes the screen through the navigation stack, without Back and its alert, so destruction
// alone has to shut the player down. Three rounds repeat this against the same running server.
TEST_F(LiveViewScreen, PoppingBelowTheLiveViewDuringPlaybackTearsThePlayerDownFirst)
{
    startLiveStream();
    for (int round = 0; round < 3; ++round) {
        HVCameraViewController *live = pushLive();
        QPointer<HVCameraViewController> guard(live);
        // Frames must be flowing before the pop, otherwise the round wouldn't cover a teardown
        // during playback.
        ASSERT_TRUE(waitUntil([&] { return live->mediaPlayer()->framesShown() > 1; }, 15000));
        nav->popToRootViewControllerAnimated(false);
        ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }, 5000));
        // Frames still on their way must find nothing to draw into.
        QCoreApplication::processEvents();
        // Popping to the root also removed the screen at index 1. It is put back so the next live
        // view sits at index 2 again.
        nav->pushViewController(new ViewController(), false);
    }
}

// Each failure restarts the delay. With a delay of 1000 ms, the notifications fall at 0 and 250
// ms, two each time. At 1249 ms the live view still plays, and at 1250 ms the failure screen
// opens.
TEST_F(LiveViewScreen, LostConnectionOpensOneFailureScreenAndStopsThePicture)
{
    startLiveStream();
    HVCameraViewController *live = pushLiveAndSettle();
    ASSERT_TRUE(waitUntil([&] { return live->mediaPlayer()->isPlaying(); }, 15000));
    // Both sockets fail, twice each: one failure screen, 1 s after the last.
    for (int i = 0; i < 2; ++i) {
        if (i > 0)
            clock->advance(KDBaseViewController::kFailDelayMs / 4);
        NotificationCenter::defaultCenter().postNotificationName(LinkNotification::ConnectFail);
        NotificationCenter::defaultCenter().postNotificationName(LinkNotification::DownloadConnectFail);
    }
    clock->advance(KDBaseViewController::kFailDelayMs - 1);
    EXPECT_TRUE(live->mediaPlayer()->isPlaying());
    EXPECT_EQ(nav->topViewController(), live);
    clock->advance(1);
    ASSERT_NE(qobject_cast<HVFailViewController *>(nav->topViewController()), nullptr);
    EXPECT_EQ(live->mediaPlayer()->state(), LivePlayer::State::Stopped);
    // Gives a second failure screen ample time to appear. The count of 4 is the square, the screen
    // at index 1, the live view and one failure screen.
    clock->advance(2 * KDBaseViewController::kFailDelayMs);
    EXPECT_EQ(nav->count(), 4);
}

// A live picture lost while the link stays up (the camera's program stopped
// for a while) is opened again after 1 s, then 2 s, 4 s ... at most 30 s
// apart, and comes back on its own once the camera sends it again; the pause
// starts again from 1 s after a picture. Off the screen nothing is opened.
TEST_F(LiveViewScreen, LostLivePictureIsOpenedAgainWithAGrowingPauseUntilItComesBack)
{
    startLiveStream();
    HVCameraViewController *live = pushLiveAndSettle();
    LivePlayer *player = live->mediaPlayer();
    ASSERT_TRUE(waitUntil([&] { return player->framesShown() > 3; }, 15000));
    // Remembered so that a second server can listen on the same port later. The URL the player
    // retries never changes.
    const quint16 port = rtsp.port();
    // Waits in real time for the connection to fail. The manual clock stands still meanwhile, so
    // the next try can't start before the test advances it.
    const auto loseThePicture = [&] {
        ASSERT_TRUE(waitUntil([&] { return player->state() == LivePlayer::State::Error; }, 15000));
        EXPECT_TRUE(live->cameraPlayView()->isTipShown());
        EXPECT_EQ(live->cameraPlayView()->labelTip()->text(), localized("live_stream_error"));
    };
    // Each try waits its pause to the millisecond.
    int tries = 0;
    // Serves as the connection's context object. It is declared after the counter and so destroyed
    // before it, which ends the connection while the counter still exists.
    QObject counting;
    QObject::connect(player, &LivePlayer::stateChanged, &counting, [&](LivePlayer::State state) {
        if (state == LivePlayer::State::Opening)
            ++tries;
    });
    // Checks both sides of the deadline: for 4000, nothing may open during the first 3999 ms, and
    // exactly one try must start on the next. The pause runs from the last error, so
    // loseThePicture() has to come first.
    const auto tryAfter = [&](int pause) {
        SCOPED_TRACE(pause);
        const int before = tries;
        clock->advance(pause - 1);
        EXPECT_EQ(tries, before);
        clock->advance(1);
        EXPECT_EQ(tries, before + 1);
    };
    rtsp.stop();
    loseThePicture();
    // The pause doubles from 1000 to 16000. The next doubling would give 32000 and is held at
    // 30000, and the repeated last entry shows that it stays there.
    for (const int pause : {1000, 2000, 4000, 8000, 16000, 30000, 30000}) {
        tryAfter(pause);
        loseThePicture();
    }

    // The camera sends again: the next try brings the picture back.
    RtspTestServer::Options options;
    options.port = port;
    RtspTestServer again(options);
    // The server has to listen before the clock moves, since the next advance triggers the only
    // try that this stage allows.
    ASSERT_TRUE(again.start()) << again.errorString().toStdString();
    tryAfter(30000);
    const quint64 shown = player->framesShown();
    ASSERT_TRUE(waitUntil([&] { return player->framesShown() > shown + 3; }, 15000));
    EXPECT_FALSE(live->cameraPlayView()->isTipShown());

    // Lost again: the pause starts from 1 s.
    again.stop();
    loseThePicture();
    tryAfter(1000);
    loseThePicture();
    // Another screen over the live view: no try while it is away.
    nav->pushViewController(new ViewController(), false);
    const int before = tries;
    // The next pause would be 2000 ms. Waiting twice the longest pause therefore covers whatever
    // retry could still be pending.
    clock->advance(HVCameraViewController::kStreamRetryMaxMs * 2);
    EXPECT_EQ(tries, before);
}

// A camera that has gone shows as an error on one of its sockets: either one,
// while the live view waits for a reply, leads to the failure screen.
TEST_F(LiveViewScreen, AnErrorOnEitherSocketWhileAReplyIsAwaitedOpensTheFailureScreen)
{
    QObject heard;
    int failures = 0;
    // Both notifications feed one counter, because the test only needs to know that a failure was
    // reported, not which socket reported it.
    for (const QString &name : {LinkNotification::ConnectFail, LinkNotification::DownloadConnectFail})
        NotificationCenter::defaultCenter().addObserver(&heard, name, [&](const Notification &) { ++failures; });
    FakeCamera again; // a camera of its own for the second session
    for (const bool dataSocket : {false, true}) {
        SCOPED_TRACE(dataSocket ? "data socket" : "command socket");
        FakeCamera &peer = dataSocket ? again : camera;
        if (dataSocket) {
            // Removes the failure screen and the live view of the first round before the new
            // session starts.
            nav->popToIndexAnimated(1, false);
            ASSERT_TRUE(startCameraSession(peer));
        }
        peer.setSilent(13); // the battery's reply never comes
        HVCameraViewController *live = pushLiveAndSettle();
        ASSERT_TRUE(peer.waitForCommand(13));
        // The counter isn't reset between rounds, so each one waits for growth over its own
        // baseline.
        const int before = failures;
        if (dataSocket)
            peer.closeData(true);
        else
            peer.closeCommand(true);
        ASSERT_TRUE(waitUntil([&] { return failures > before; }));
        // The report alone doesn't change screens. The failure screen opens only after the delay
        // has run on the manual clock.
        EXPECT_EQ(nav->topViewController(), live);
        clock->advance(KDBaseViewController::kFailDelayMs);
        EXPECT_NE(qobject_cast<HVFailViewController *>(nav->topViewController()), nullptr);
    }
}

// Sends the camera's events one after another to a single screen. The order matters, since a later
// step often starts from the state an earlier one left. Where it would hide a result, the state is
// first set to something other than what is expected.
TEST_F(LiveViewScreen, CameraEventsRowByRow)
{
    HVCameraViewController *live = pushLiveAndSettle();
    HVCameraBottomView *bar = live->cameraBottomView();

    // Recording started by the camera's button, with the guide over the window.
    HVLeadImgView::shareLeadImgView()->addLeadImageViewWithImage("lead_record");
    ASSERT_TRUE(HVLeadImgView::shareLeadImgView()->isShown());
    event("start_video_record");
    EXPECT_FALSE(HVLeadImgView::shareLeadImgView()->isShown());
    // The numbers recur below: 0 is idle, 2 a running recording, 3 a photo capture, and 4 a
    // capture in "precise quality cont." mode.
    EXPECT_EQ(live->cameraStatus(), 2);
    EXPECT_EQ(live->currentRecord(), 1);
    // Recording runs two timers: timerRecord asks the camera for its time, and fakeTimerRecord
    // counts locally until an answer arrives.
    EXPECT_NE(live->timerRecord(), nullptr);
    EXPECT_NE(live->fakeTimerRecord(), nullptr);
    EXPECT_FALSE(live->scrolleView()->isTouch());
    EXPECT_TRUE(bar->isTimeShown());
    EXPECT_TRUE(hintShown(localized("start_video_record")));

    // Cleared so that the first 1025 found below is the one sent for the finished file. A video is
    // requested with type "idr", the photos further down with "thumb".
    camera.clearRecords();
    event("video_record_complete", "/tmp/fuse_d/DCIM/100MEDIA/ZRVK0001.mp4");
    EXPECT_EQ(live->cameraStatus(), 0);
    EXPECT_EQ(live->currentRecord(), 2);
    EXPECT_EQ(live->timerRecord(), nullptr);
    EXPECT_EQ(live->fakeTimerRecord(), nullptr);
    EXPECT_FALSE(bar->isTimeShown());
    EXPECT_EQ(bar->labelTime()->text(), "00:00:00");
    ASSERT_TRUE(camera.waitForCommand(1025));
    EXPECT_EQ(commandsOf(1025)[0].value("param").toString(), "/tmp/fuse_d/DCIM/100MEDIA/ZRVK0001.mp4");
    EXPECT_EQ(commandsOf(1025)[0].value("type").toString(), "idr");

    // Capture start: the mode comes from the store, not the event.
    struct PhotoCase
    {
        const char *captureMode;
        unsigned photoMode;
        int status;
    };
    // "precise self quality" gives mode 0 here and not 2, which the self-timer tests use. The
    // camera is already capturing when this event comes, so the screen must not begin a countdown
    // of its own.
    const PhotoCase photoCases[] = {{"precise quality", 0, 3},
                                    {"precise quality cont.", 1, 4},
                                    {"burst quality", 3, 3},
                                    {"precise self quality", 0, 3}};
    for (const PhotoCase &c : photoCases) {
        SCOPED_TRACE(c.captureMode);
        // Starts each row from 0, so the 1 and the 3 in the table can only have come from the
        // store.
        live->setCurrentPhotoMode(0);
        HVManagerCenter::setValueForKey(c.captureMode, "capture_mode");
        // A capture started from the camera takes the guide away.
        HVLeadImgView::shareLeadImgView()->addLeadImageViewWithImage("lead_photo");
        ASSERT_TRUE(HVLeadImgView::shareLeadImgView()->isShown());
        event("start_photo_capture");
        EXPECT_FALSE(HVLeadImgView::shareLeadImgView()->isShown());
        EXPECT_EQ(live->currentPhotoMode(), c.photoMode);
        EXPECT_EQ(live->cameraStatus(), c.status);
        EXPECT_EQ(live->currentRecord(), 5);
        EXPECT_TRUE(live->timingLabel()->isHidden()) << "no countdown";
        // The segment follows the layout, which changes only after the wait, while status and mode
        // are already set when the event returns.
        clock->advance(HVCameraViewController::kLayoutWaitMs);
        EXPECT_EQ(live->cameraView()->segment()->selectedSegmentIndex(), 1);
    }
    // These two values come from the settings in the store, again not from the event.
    EXPECT_EQ(live->burstTime(), "7 p / 2s");
    EXPECT_EQ(live->preciseTime(), "2.0 sec");

    struct EndCase
    {
        const char *type;
        const char *path;
    };
    for (const EndCase &c : {EndCase{"photo_taken", "/tmp/fuse_d/DCIM/100MEDIA/P1.jpg"},
                             EndCase{"precise_cont_complete", "/tmp/fuse_d/DCIM/100MEDIA/P2.jpg"},
                             EndCase{"burst_complete", "/tmp/fuse_d/DCIM/100MEDIA/P3.jpg"}}) {
        SCOPED_TRACE(c.type);
        // Sets a capture status first, so that the 0 below proves the event ended it.
        live->setCameraStatus(3);
        camera.clearRecords();
        // Turned on for all three rows. Only "precise_cont_complete" may turn it off, and the
        // other two must leave it alone.
        HVManagerCenter::setValueForKey("on", "precise_cont_capturing");
        event(c.type, c.path);
        EXPECT_TRUE(hintShown(localized("Photo Success")));
        EXPECT_EQ(live->cameraStatus(), 0);
        EXPECT_EQ(live->currentRecord(), 6);
        EXPECT_TRUE(live->scrolleView()->isTouch());
        ASSERT_TRUE(camera.waitForCommand(1025));
        EXPECT_EQ(commandsOf(1025)[0].value("param").toString(), c.path);
        EXPECT_EQ(commandsOf(1025)[0].value("type").toString(), "thumb");
        const bool timelapse = QString(c.type) == "precise_cont_complete";
        EXPECT_EQ(HVManagerCenter::getValueWithPrama("precise_cont_capturing").toString(), timelapse ? "off" : "on");
        if (timelapse) {
            EXPECT_EQ(live->currentPhotoMode(), 1u);
        }
    }

    // Battery and charger; a level also brings back the unit an "N/A" hid.
    bar->label()->hide();
    event("battery", 85);
    EXPECT_EQ(bar->labelCameraVlaue()->text(), "85");
    EXPECT_FALSE(bar->label()->isHidden());
    // 126 and 217 are matched as parts of the style sheet's colour: 126 belongs to the grey used
    // on battery, 217 to the green used while charging.
    EXPECT_TRUE(bar->labelCameraVlaue()->styleSheet().contains("126"));
    camera.clearRecords();
    event("adapter_status", "1");
    EXPECT_TRUE(bar->labelCameraVlaue()->styleSheet().contains("217"));
    ASSERT_TRUE(waitForQueuedCommands(camera));
    // Plugging in changes the colour without a query. It is the "0" event, tested earlier, that
    // asks for the level again.
    EXPECT_EQ(camera.countOf(13), 0);

    // Viewfinder: "vf_stop" leaves a stopped picture stopped, "vf_start" plays it.
    live->mediaPlayer()->stop();
    event("vf_stop");
    EXPECT_EQ(live->mediaPlayer()->state(), LivePlayer::State::Stopped);
    event("vf_start");
    EXPECT_NE(live->mediaPlayer()->state(), LivePlayer::State::Stopped);
    // Playback was started towards a closed port here, so it is stopped before the remaining
    // events are tried.
    live->mediaPlayer()->stop();

    event("piv_complete");
    EXPECT_TRUE(hintShown(localized("camera_main_piv_complete")));

    // Mode switches: to photo always (with the flash), back to record only from the photo segment.
    const int flashes = live->scrolleView()->flashCount();
    event("switch_to_cap_mode");
    EXPECT_EQ(live->currentMode(), 2u);
    EXPECT_GT(live->scrolleView()->flashCount(), flashes);
    clock->advance(HVCameraViewController::kLayoutWaitMs);
    EXPECT_EQ(live->cameraView()->segment()->selectedSegmentIndex(), 1);
    PopupIconMenu *menu = new PopupIconMenu({{LiveViewArt::image("photo_nor", QSize(30, 30)), "single"}});
    // The screen has to know the menu in order to close it. Returning to the record layout must
    // not leave a photo menu open over it.
    live->setMenuView(menu);
    menu->showInWindowFromRect(window.get(), QRect(250, 500, 43, 43));
    event("switch_to_rec_mode");
    EXPECT_FALSE(menu->isOpen());
    EXPECT_EQ(live->currentMode(), 0u);
    clock->advance(HVCameraViewController::kLayoutWaitMs);
    EXPECT_EQ(live->cameraView()->segment()->selectedSegmentIndex(), 0);
    // The record segment is already selected, so the same event a second time must cause neither a
    // flash nor a layout change.
    const int flashesNow = live->scrolleView()->flashCount();
    event("switch_to_rec_mode");
    clock->advance(HVCameraViewController::kLayoutWaitMs);
    EXPECT_EQ(live->scrolleView()->flashCount(), flashesNow) << "nothing from the record segment";

    // An unlisted event with no error text changes nothing.
    live->setCameraStatus(0);
    event("some_future_event", "x");
    EXPECT_EQ(live->cameraStatus(), 0);
}

TEST_F(LiveViewScreen, ErrorEventsShowTheirHintAndCancelASelfTimerInThePhotoLayout)
{
    HVCameraViewController *live = pushLiveAndSettle();
    // Mode 2 with photo mode 2 is the self-timer. All three values must be set before
    // startTakePhoto(), which starts the countdown from them: "10s" becomes a label of "10".
    live->setCurrentMode(2);
    live->setCurrentPhotoMode(2);
    live->setTimingTime("10s");
    live->startTakePhoto();
    ASSERT_NE(live->timerTime(), nullptr);
    EXPECT_EQ(live->timingLabel()->text(), "10");
    EXPECT_FALSE(live->timingLabel()->isHidden());

    // Type and param together select the hint, here the text for "camera_error_sd_card_remove". In
    // the photo layout the same event also drops the countdown and returns the status to idle.
    event("sd_card_status", "remove");
    EXPECT_EQ(live->timerTime(), nullptr);
    EXPECT_TRUE(live->timingLabel()->isHidden());
    EXPECT_EQ(live->cameraStatus(), 0);
    const QString text = localized("camera_error_sd_card_remove");
    EXPECT_TRUE(hintShown(text)) << text.toStdString();

    // A recording is not ended by an error event.
    live->setCurrentMode(0);
    live->startRecordUI();
    event("sd_card_status", "remove");
    EXPECT_EQ(live->cameraStatus(), 2);
    // Ends the recording started by hand, so its timers don't run on into teardown.
    live->stopRecordUI();
}

TEST_F(LiveViewScreen, RecordClockCountsLocallyThenFollowsTheCamera)
{
    // Answers the poll with 42 seconds, which the clock must show as "00:00:42". No local count
    // could reach that within a single poll interval.
    camera.setResponder(515, [](const QJsonObject &) { return json({{"rval", 0}, {"msg_id", 515}, {"param", 42}}); });
    HVCameraViewController *live = pushLiveAndSettle();
    camera.clearRecords();
    live->startRecordUI();
    EXPECT_EQ(live->cameraBottomView()->labelTime()->text(), "00:00:00");
    // Nothing is asked before the first tick of the poll.
    ASSERT_TRUE(waitForQueuedCommands(camera));
    EXPECT_EQ(camera.countOf(515), 0);
    clock->advance(HVCameraViewController::kRecordPollMs);
    // The tick itself is driven by the manual clock, but the answer travels over a real socket and
    // has to be awaited.
    ASSERT_TRUE(waitUntil([&] { return live->cameraBottomView()->labelTime()->text() == "00:00:42"; }));
    EXPECT_TRUE(live->recordClockFromCamera());
    // Once the camera's time is known the local timer is dropped, so two sources never write to
    // the same label.
    EXPECT_EQ(live->fakeTimerRecord(), nullptr);
    EXPECT_NE(live->timerRecord(), nullptr) << "the poll goes on";
    const int asked = camera.countOf(515);
    clock->advance(HVCameraViewController::kRecordPollMs);
    // Asks for one more 515 than had been seen, which proves that the poll continues after its
    // first answer.
    ASSERT_TRUE(camera.waitForCommand(515, 5000, asked + 1));
}

TEST_F(LiveViewScreen, RecordTimePollSkipsTicksWhileOneIsUnanswered)
{
    // The poll is sent but never answered, which leaves it outstanding for the rest of the test.
    camera.setSilent(515);
    HVCameraViewController *live = pushLiveAndSettle();
    live->startRecordUI();
    // The local clock runs meanwhile.
    clock->advance(HVCameraViewController::kFakeClockMs);
    EXPECT_EQ(live->cameraBottomView()->labelTime()->text(), "00:00:01");
    ASSERT_TRUE(camera.waitForCommand(515));
    // The unanswered 515 holds the link's queue: a second one would wait there.
    clock->advance(4 * HVCameraViewController::kRecordPollMs);
    // This count alone isn't enough, because a second poll would be held back behind the
    // unanswered one and never reach the camera. The loop below therefore looks for it in the
    // queue as well.
    EXPECT_EQ(camera.countOf(515), 1);
    int queued = 0;
    for (const HVSendObjectPtr &o : serve->queue().queue())
        queued += o && o->msg_id() == 515 ? 1 : 0;
    EXPECT_EQ(queued, 0);
    EXPECT_FALSE(live->recordClockFromCamera());
}

TEST_F(LiveViewScreen, SelfTimerCountsDownAndResumesWithTheCamerasSeconds)
{
    HVCameraViewController *live = pushLiveAndSettle();
    // Started from the screen: "10", then 9 ... on the ticks.
    live->setCurrentMode(2);
    live->setCurrentPhotoMode(2);
    live->setTimingTime("10s");
    live->startTakePhoto();
    EXPECT_EQ(live->timingLabel()->text(), "10");
    // Ticks are made by calling the handler directly and the clock is left alone, so each call is
    // exactly one second of the countdown.
    live->actionDealTime();
    EXPECT_EQ(live->timingLabel()->text(), "9");
    live->actionDealTimeHide();

    struct Case
    {
        const char *name;
        bool fromSquare;
        int remain;   // the store's "precise_self_remain_time"
        int userTime; // the user default "time" (-1: unset)
        const char *rest;
        const char *firstTick;
        const char *label;
    };
    // After connecting, the store's remaining time counts: 8 becomes 7, while 2 is kept as 2. Back
    // from a sub-screen the store's 8 is ignored and the user default 5 becomes 4. The next tick
    // then shows one less: 6, 1 and 3. The label before that tick is "10" from the timing time, or
    // empty on the way back.
    const Case cases[] = {
        {"after connecting, 8 left", true, 8, -1, "7", "6", "10"},
        {"after connecting, 2 left", true, 2, -1, "2", "1", "10"},
        {"back from a sub-screen", false, 8, 5, "4", "3", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the countdown of the previous row, so the timer found below was started by this
        // one.
        live->timingPhotoEnd();
        live->setIsFromSquare(c.fromSquare);
        live->setTimingTime("10s");
        HVManagerCenter::setValueForKey(c.remain, "precise_self_remain_time");
        // Only the last row writes the default, so the first two run without one from this test.
        // Keep that order when adding rows.
        if (c.userTime >= 0)
            UserDefaults::standard().setObjectForKey(c.userTime, "time");
        live->comeInAppWhileTimingPhoto();
        EXPECT_EQ(live->timingRestTime(), c.rest);
        EXPECT_EQ(live->timingLabel()->text(), c.label);
        EXPECT_EQ(live->cameraStatus(), 3);
        EXPECT_EQ(live->currentPhotoMode(), 2u);
        // The flag is used up by the call, which is why each row sets it again.
        EXPECT_FALSE(live->isFromSquare());
        ASSERT_NE(live->timerTime(), nullptr);
        live->actionDealTime();
        EXPECT_EQ(live->timingLabel()->text(), c.firstTick);
    }
    // At 0 the picture freezes; below 0 the countdown ends.
    live->timingPhotoEnd();
    // A remaining 1 isn't reduced, like the 2 above. The first tick therefore shows "0", and the
    // second goes below it, hides the label and drops the timer.
    HVManagerCenter::setValueForKey(1, "precise_self_remain_time");
    live->setIsFromSquare(true);
    live->comeInAppWhileTimingPhoto();
    live->actionDealTime();
    EXPECT_EQ(live->timingLabel()->text(), "0");
    live->actionDealTime();
    EXPECT_TRUE(live->timingLabel()->isHidden());
    EXPECT_EQ(live->timerTime(), nullptr);
}

TEST_F(LiveViewScreen, AlbumButtonTakesOnlyItsOwnTransfersAndKeepsItsPictureOnBadData)
{
    QByteArray payload;
    // The payload is captured by reference, so assigning it later changes what the next request
    // receives. The copy fixes the bytes for this transfer, since they go out after the responder
    // has returned, 10 ms behind the reply that announces their size.
    camera.setResponder(1025, [&](const QJsonObject &) {
        const QByteArray bytes = payload;
        QTimer::singleShot(10, &camera, [this, bytes] { camera.sendDataBytes(bytes); });
        return json({{"rval", 0}, {"msg_id", 1025}, {"size", int(bytes.size())}});
    });
    int loaded = 0;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(&observer, LinkNotification::Loaded,
                                                    [&](const Notification &) { ++loaded; });
    HVCameraViewController *live = pushLiveAndSettle();
    LiveViewButton *album = live->cameraBottomView()->buttonFileManager();
    EXPECT_EQ(album->normalName(), "img_nor");

    // The new photo's thumbnail, through the data socket.
    payload = jpegBytes(Qt::red);
    event("photo_taken", "/tmp/fuse_d/DCIM/100MEDIA/P1.jpg");
    ASSERT_TRUE(waitUntil([&] { return loaded == 1; }));
    ASSERT_FALSE(album->normalImage().isNull());
    // Samples the centre of the 160x90 picture. The threshold allows for JPEG loss, where an exact
    // 255 could fail.
    EXPECT_EQ(album->normalImage().pixelColor(80, 45).red() > 200, true);
    const QImage first = live->imgDefault();

    // A thumbnail the screen did not ask for (the file browser's, finishing late).
    HVResultObject stray;
    stray.setType("thumb");
    stray.setPath("/tmp/fuse_d/DCIM/100MEDIA/OLD.jpg");
    stray.setLoadedData(jpegBytes(Qt::blue));
    NotificationCenter::defaultCenter().postNotificationName(LinkNotification::Loaded, QVariant::fromValue(stray));
    EXPECT_EQ(live->imgDefault(), first);
    // One with a file name (a download) is not the album picture either.
    HVResultObject named = stray;
    named.setName("P1.jpg");
    named.setPath("/tmp/fuse_d/DCIM/100MEDIA/P1.jpg");
    NotificationCenter::defaultCenter().postNotificationName(LinkNotification::Loaded, QVariant::fromValue(named));
    EXPECT_EQ(live->imgDefault(), first);

    // Bytes that are no picture, for a thumbnail and for a key frame: the picture stays.
    payload = QByteArray(300, 'x');
    // The observer also counted the two results posted by hand, so the next waits are relative to
    // this value and not to 1.
    const int before = loaded;
    event("photo_taken", "/tmp/fuse_d/DCIM/100MEDIA/P2.jpg");
    // Waiting for the transfer to finish ensures that the bad bytes really reached the screen
    // before the picture is checked.
    ASSERT_TRUE(waitUntil([&] { return loaded == before + 1; }));
    event("video_record_complete", "/tmp/fuse_d/DCIM/100MEDIA/V2.mp4");
    ASSERT_TRUE(waitUntil([&] { return loaded == before + 2; }));
    EXPECT_EQ(live->imgDefault(), first);
    EXPECT_FALSE(album->normalImage().isNull());

    // The picture survives a layout switch.
    live->setCameraType(1);
    EXPECT_EQ(album->normalImage(), first);
}

// The charge is a fraction shown as whole percent: 0.57 gives "57" and 0.33 gives "33". A negative
// level means unknown and shows "--". The source is only read again on refresh(), so each change
// is followed by one.
TEST_F(LiveViewScreen, PhoneBatteryGreenWhileChargingGreyOtherwiseAndFollowsChanges)
{
    HVCameraViewController *live = pushLiveAndSettle();
    QLabel *value = live->cameraBottomView()->labelPhoneVlaue();
    EXPECT_EQ(value->text(), "57");
    EXPECT_TRUE(value->styleSheet().contains("217"));
    battery->set(BatterySource::Unplugged, 0.33);
    BatteryMonitor::shared()->refresh();
    EXPECT_EQ(value->text(), "33");
    EXPECT_TRUE(value->styleSheet().contains("126"));
    EXPECT_TRUE(live->cameraBottomView()->labelPhoneTips()->styleSheet().contains("126"));
    battery->set(BatterySource::Unknown, -1.0);
    BatteryMonitor::shared()->refresh();
    EXPECT_EQ(value->text(), "--");
}

TEST_F(LiveViewScreen, VolumeKeysAreTheShutterWhileTheScreenShows)
{
    HVCameraViewController *live = pushLiveAndSettle();
    int presses = 0;
    // Volume keys and the on-screen button both end in this signal, so one counter covers both
    // ways to the shutter.
    QObject::connect(live, &HVCameraViewController::shutterRequested, live, [&] { ++presses; });
    // Sent to the window and not to the live view, since the keys must work wherever the focus is.
    QTest::keyClick(window.get(), Qt::Key_VolumeUp);
    QTest::keyClick(window.get(), Qt::Key_VolumeDown);
    EXPECT_EQ(presses, 2);
    // The first press started a recording and disabled the button; as if the camera refused it.
    live->setCameraStatus(HVCameraViewController::StatusIdle);
    live->cameraBottomView()->buttonOperation()->setEnabled(true);
    QTest::mouseClick(live->cameraBottomView()->buttonOperation(), Qt::LeftButton);
    EXPECT_EQ(presses, 3);
    nav->pushViewController(new ViewController(), false);
    // Covering the screen releases the keys, so this press must leave the count at 3.
    QTest::keyClick(window.get(), Qt::Key_VolumeUp);
    EXPECT_EQ(presses, 3);
}

TEST_F(LiveViewScreen, AppStatusReplyRestoresWhatTheCameraIsDoing)
{
    // Idle with the preview on: the viewfinder is restarted and its "vf_start" brings the picture.
    camera.setResponder(1, [](const QJsonObject &) {
        return json({{"rval", 0}, {"msg_id", 1}, {"type", "app_status"}, {"param", "idle"}});
    });
    HVCameraViewController *live = pushLiveAndSettle();
    ASSERT_TRUE(camera.waitForCommand(259));
    // Sending 259 doesn't start the player by itself. The picture has to wait until the camera
    // reports "vf_start".
    EXPECT_EQ(live->mediaPlayer()->state(), LivePlayer::State::Stopped);
    event("vf_start");
    EXPECT_NE(live->mediaPlayer()->state(), LivePlayer::State::Stopped);
    live->mediaPlayer()->stop();

    // Recording when the screen comes back: the record layout and clock, restored within the layout wait.
    camera.setResponder(1, [](const QJsonObject &) {
        return json({{"rval", 0}, {"msg_id", 1}, {"type", "app_status"}, {"param", "record"}});
    });
    nav->pushViewController(new ViewController(), false);
    nav->popViewControllerAnimated(false);
    // The clock isn't advanced here, so the status comes from the camera's reply and not from a
    // timer. The poll hasn't ticked either, which is why the local clock is still expected below.
    ASSERT_TRUE(waitUntil([&] { return live->cameraStatus() == 2; }));
    EXPECT_EQ(live->currentRecord(), 1);
    EXPECT_NE(live->fakeTimerRecord(), nullptr);
    live->stopRecordUI();
}
