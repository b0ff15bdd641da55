/*
 * Drives the live view's controller against a FakeCamera over a loopback socket and checks both
 * directions: what presses, swipes and menu choices send, and how replies, events and refusals
 * change layout, stored settings, timers and prompts. The fixture builds a window with a
 * navigation stack, opens the camera session and puts the screen's timers on a manual clock, while
 * sockets keep running in real time. Tests thus advance the clock for delays and wait for network
 * traffic. Where only the reaction matters, they hand a made-up reply straight to
 * socketServeSuccess or socketServeFail. Settings, defaults and session are process-wide, hence
 * the resets around each test.
 */
#include "AlertView.h"
#include "BatteryMonitor.h"
#include "CameraSession.h"
#include "Clock.h"
#include "DataMD5.h"
#include "EaglUIView.h"
#include "FakeCamera.h"
#include "HUD.h"
#include "HVCameraBottomView.h"
#include "HVCameraPlayView.h"
#include "HVCameraViewController.h"
#include "HVDownTask.h"
#include "HVErrorUtil.h"
#include "HVFileDownManager.h"
#include "HVFileUtilPlus.h"
#include "HVFileViewController.h"
#include "HVLeadImgView.h"
#include "HVManagerCenter.h"
#include "HVSendCommandHandler.h"
#include "HVSendObject.h"
#include "HVSettingUtil.h"
#include "HVSettingsViewController.h"
#include "JNFatherNavigationController.h"
#include "JNFirmTipsViewController.h"
#include "JNSettingProperties.h"
#include "KDSocketServe.h"
#include "LivePlayer.h"
#include "LiveViewArt.h"
#include "Localization.h"
#include "MainScreen.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "TestEnv.h"
#include "TextFit.h"
#include "UserDefaults.h"
#include "ViewControllerHUD.h"
#include "Window.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Compares the whole text, so callers pass the localized string. A hint that is already hiding
// does not count, which keeps an earlier hint with the same words from satisfying a later check.
bool hintShown(const QString &text)
{
    QWidget *window = ViewControllerHUD::hintWindow();
    if (!window)
        return false;
    for (HUD *hud : window->findChildren<HUD *>())
        if (hud->text() == text && !hud->isHiding())
            return true;
    return false;
}

// The starting state: record mode, idle, card inserted, photos while recording allowed. It is
// returned by value, so a test can take a copy, drop or change a key and store the result.
QVariantMap settings()
{
    return {{"app_status", "vf"},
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

// Square, a stand-in connect screen, then the live view, against a FakeCamera
// on loopback; the live URL points at a closed port (no picture needed here).
class LiveViewControls : public ::testing::Test
{
protected:
    // The clock is put in place before any screen exists, so the live view's timers find it.
    // Replies and settings come before the session and the first push, because the controller
    // sends queries as soon as it appears.
    void SetUp() override
    {
        // The screen's timers wait for the test to move time; sockets run as they come.
        clock = std::make_unique<ManualClock>();
        serve = KDSocketServe::sharedSocketServe();
        serve->reset();

        camera.setReply(1025, QJsonObject{{"rval", -1}, {"msg_id", 1025}});
        // Answers the battery query that each appearance sends. The level of 80 is high enough not
        // to disturb tests that do not deal with the battery.
        camera.setReply(13, QJsonObject{{"rval", 0}, {"msg_id", 13}, {"type", "battery"}, {"param", "80"}});
        HVManagerCenter::sharedValueManager()->setMutDicAllSetting(settings());
        // The first-use guides are tested on their own.
        UserDefaults::standard().setObjectForKey(true, "photo");
        UserDefaults::standard().setObjectForKey(true, "video");
        // The flag is static and outlives the controller, so a check made in an earlier test would
        // otherwise still count here.
        HVCameraViewController::setCheckFirmwareToken(false);

        window = std::make_unique<Window>();
        nav = new JNFatherNavigationController(new ViewController());
        window->setRootViewController(nav);
        window->show();
        // With this second controller the live view becomes the third on the stack. Leaving the
        // camera side then shows as a count of 1.
        nav->pushViewController(new ViewController(), false);

        // A fatal failure in SetUp makes the framework skip the test body, so no test runs without
        // a session.
        ASSERT_TRUE(startCameraSession(camera));
    }

    void TearDown() override
    {
        // Alerts go first, while the window they were shown with still exists.
        AlertView::dismissAll();
        window.reset();
        // Controllers removed by a deferred delete are destroyed here, while the session and the
        // manual clock they may still use are alive. The clock is therefore released last.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        serve->reset();
        StatusBar::setHidden(false);
        MainScreen::reset();
        clock.reset();
    }

    // Returns a live view that has finished its delayed layout and has no query waiting for an
    // answer. If that takes over two seconds it only logs a warning and goes on, so a later wrong
    // count may have its cause here. The pointer is good until the controller is popped and
    // deferred deletes have run.
    HVCameraViewController *pushLive()
    {
        auto *live = new HVCameraViewController();
        nav->pushViewController(live, false);
        // The layout waits on the manual clock, so without this step it would not happen however
        // long the test waited.
        clock->advance(HVCameraViewController::kLayoutWaitMs);
        // Let the appearance's queries (1, 13) be answered before a test counts commands.
        if (!waitUntil([&] { return serve->queue().count() == 0 && serve->continuance(); }, 2000))
            qWarning() << "in flight" << (serve->dObject() ? serve->dObject()->msg_id() : -1) << serve->queue().count()
                       << serve->continuance();
        // Forgets the queries sent on appearance, so that counts in a test start at zero.
        camera.clearRecords();
        return live;
    }

    // Both values must be in the store before the push, because the controller takes its layout
    // and photo mode from there as it appears.
    HVCameraViewController *pushPhotoLive(const char *captureMode)
    {
        HVManagerCenter::setValueForKey("capture", "system_mode");
        HVManagerCenter::setValueForKey(captureMode, "capture_mode");
        return pushLive();
    }

    // Lists the parameters in the order the camera received them. A parameter that is not a JSON
    // string comes out as an empty string, and comparing the whole list also checks how many
    // commands there were.
    QStringList paramsOf(int msgId) const
    {
        QStringList out;
        for (const QJsonObject &c : camera.commands())
            if (c.value("msg_id").toInt() == msgId)
                out << c.value("param").toString();
        return out;
    }

    // Calls the delegate method itself, so it gets through even when the button is disabled. That
    // makes it a test of the controller's own guard and not of the button's state.
    void press(HVCameraViewController *live, int tag)
    {
        live->cameraBottomViewButtonIndex(live->cameraBottomView(), tag);
    }

    KDSocketServe *serve = nullptr;
    FakeCamera camera;
    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<Window> window;
    // Not owned through this pointer: the window has it as its root, and it must not be used once
    // TearDown has reset the window.
    JNFatherNavigationController *nav = nullptr;
};

} // namespace

TEST_F(LiveViewControls, RecordShutterSendsStartAndStopOnceAndIgnoresSecondPresses)
{
    HVCameraViewController *live = pushLive();
    // Mode 0 is the record layout and mode 2 the photo layout.
    ASSERT_EQ(live->currentMode(), 0u);
    live->startPhotoOrRecord();
    live->startPhotoOrRecord(); // volume key before the camera answered
    // The third attempt goes through the delegate, past the disabled button. Only the status guard
    // is left to stop it.
    press(live, HVCameraBottomView::kShutterTag);
    ASSERT_TRUE(camera.waitForCommand(513));
    // Lets the queue run empty before counting, so a second start command that was merely waiting
    // would still be found.
    ASSERT_TRUE(waitForQueuedCommands(camera));
    EXPECT_EQ(camera.countOf(513), 1);
    // Status 1 means that a start or a stop has been sent and not yet confirmed; the shutter and
    // swiping stay blocked and a progress display lies over the picture.
    EXPECT_EQ(live->cameraStatus(), 1);
    EXPECT_FALSE(live->cameraBottomView()->buttonOperation()->isEnabled());
    EXPECT_FALSE(live->scrolleView()->isTouch());
    EXPECT_NE(HUD::HUDForView(live->cameraPlayView()), nullptr);

    // Recording (the camera's event), then stop.
    camera.clearRecords();
    // Sets the state by hand in place of the camera's event, which also ends the wait that would
    // make the next press be ignored.
    live->setCameraStatus(HVCameraViewController::StatusRecording);
    live->startPhotoOrRecord();
    ASSERT_TRUE(camera.waitForCommand(514));
    EXPECT_EQ(live->cameraStatus(), 1);
}

TEST_F(LiveViewControls, RecordShutterDuringACaptureOnlySaysTakingPhoto)
{
    HVCameraViewController *live = pushLive();
    // These are the three states of a photo in progress or requested; in each of them the shutter
    // of the record layout may only explain itself.
    for (int status : {3, 4, 5}) {
        live->setCameraStatus(status);
        // Enabled on purpose, so the check after the press shows that the refused press did not
        // take the usual steps of disabling the shutter, showing progress and freezing the
        // picture.
        live->cameraBottomView()->buttonOperation()->setEnabled(true);
        live->startPhotoOrRecord();
        EXPECT_TRUE(hintShown(localized("Taking Photo")));
        EXPECT_TRUE(live->cameraBottomView()->buttonOperation()->isEnabled()) << status;
        EXPECT_EQ(HUD::HUDForView(live->cameraPlayView()), nullptr) << status;
        EXPECT_TRUE(live->cameraPlayView()->playView()->snapshotImage().isNull()) << status;
    }
    // A count of zero right after the press would prove nothing, since a command could still be in
    // the queue.
    ASSERT_TRUE(waitForQueuedCommands(camera));
    EXPECT_EQ(camera.countOf(513) + camera.countOf(514), 0);
}

TEST_F(LiveViewControls, HintsSitOverThePictureAndNeverCoverTheControls)
{
    HVCameraViewController *live = pushLive();
    HVCameraBottomView *bar = live->cameraBottomView();
    // Every control of both bars, in window coordinates.
    const auto controls = [&] {
        QList<QPair<QString, QRect>> out;
        QList<QWidget *> widgets{bar->buttonOperation(),
                                 bar->buttonFileManager(),
                                 bar->buttonCapture(),
                                 live->cameraView()->segment(),
                                 live->cameraView()->buttonWithTag(HVCameraView::kBackTag),
                                 live->cameraView()->buttonWithTag(HVCameraView::kSettingTag)};
        for (QPushButton *option : bar->optionButtons())
            widgets << option;
        // Hidden controls are left out, as the option strip and some buttons are not shown in each
        // layout and a hint may lie where they would be.
        for (QWidget *w : widgets)
            if (w->isVisible())
                out.append({w->objectName(), QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size())});
        return out;
    };
    // An assertion that fails in here ends only this lambda, not the test, so the later hints are
    // still checked.
    const auto checkHint = [&](const QString &text) {
        SCOPED_TRACE(text.toStdString());
        HUD *hint = nullptr;
        for (HUD *hud : ViewControllerHUD::hintWindow()->findChildren<HUD *>())
            if (hud->text() == text && !hud->isHiding())
                hint = hud;
        ASSERT_NE(hint, nullptr);
        // boxRect is in the hint's own coordinates. Moving it by the hint's origin in the window
        // makes it comparable with the picture and the controls.
        const QRect box = hint->boxRect().translated(hint->mapTo(window.get(), QPoint(0, 0)));
        const QRect picture(live->cameraPlayView()->mapTo(window.get(), QPoint(0, 0)), live->cameraPlayView()->size());
        EXPECT_TRUE(picture.contains(box)) << "over the picture";
        for (const auto &control : controls())
            EXPECT_FALSE(box.intersects(control.second)) << control.first.toStdString();
    };

    // Record layout: the shutter during a capture, the settings button while recording.
    live->setCameraStatus(HVCameraViewController::StatusPhoto);
    // A real click and not press(): the button has to be visible and enabled for the hint to
    // appear.
    QTest::mouseClick(bar->buttonOperation(), Qt::LeftButton);
    checkHint(localized("Taking Photo"));
    live->setCameraStatus(HVCameraViewController::StatusRecording);
    QTest::mouseClick(live->cameraView()->buttonWithTag(HVCameraView::kSettingTag), Qt::LeftButton);
    checkHint(localized("Camera Recording"));

    // A photo taken while recording: the camera's two-line hint.
    camera.setResponder(16777227, [this](const QJsonObject &) {
        // The zero timer sends the event after this function has returned its reply. Sent
        // directly, the event would reach the controller before the answer to its own command.
        QTimer::singleShot(0, &camera, [this] { camera.sendEvent("piv_complete"); });
        return QByteArray(R"({"rval":0,"msg_id":16777227})");
    });
    QTest::mouseClick(bar->buttonCapture(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return hintShown(localized("camera_main_piv_complete")); }));
    checkHint(localized("camera_main_piv_complete"));
    saveScreenshot(window.get(), "live_view_hint_over_picture");
    // The store is read again at each press, so the same button now gives the refusal without any
    // new event from the camera.
    HVManagerCenter::setValueForKey("off", "piv_enable");
    QTest::mouseClick(bar->buttonCapture(), Qt::LeftButton);
    checkHint(localized("Resolution not support Capture"));
    live->setCameraStatus(HVCameraViewController::StatusIdle);

    // Photo layout, with the option strip: the photo-mode button during a capture, a refused mode.
    HVManagerCenter::setValueForKey("precise quality cont.", "capture_mode");
    // With "precise quality cont." stored, the photo layout gets its option strip, which adds more
    // controls for the hint to keep clear of.
    live->setPhotoType();
    live->setCameraType(1);
    live->setCameraStatus(HVCameraViewController::StatusPhoto);
    QTest::mouseClick(bar->buttonCapture(), Qt::LeftButton);
    checkHint(localized("Taking Photo"));
    // A refusal made up by hand; no command 16777228 has to be sent for the controller to react to
    // it.
    live->socketServeFail(serve, {{"msg_id", 16777228}, {"rval", -1}});
    checkHint(localized("SettingFailed"));
    saveScreenshot(window.get(), "live_view_hint_photo_layout");
}

TEST_F(LiveViewControls, PhotoShutterSendsEachModesTextAndStoresItsParameter)
{
    struct Case
    {
        // The sent text is the mode and its parameter joined by a semicolon, as in "burst
        // quality;7 p / 2s". Plain quality has no parameter of its own, so it sends "off" and has
        // no key to check.
        const char *mode;
        const char *wire;
        const char *key;
        const char *value;
    };
    const Case cases[] = {
        {"precise quality", "precise quality;off", nullptr, nullptr},
        {"precise quality cont.", "precise quality cont.;2.0 sec", "precise_cont_time", "2.0 sec"},
        {"precise self quality", "precise self quality;10s", "precise_selftime", "10s"},
        {"burst quality", "burst quality;7 p / 2s", "burst_capture_number", "7 p / 2s"},
    };
    for (const Case &c : cases) {
        // Each mode gets a fresh controller, so that the status left pending by the previous one
        // cannot block the shutter.
        HVCameraViewController *live = pushPhotoLive(c.mode);
        ASSERT_EQ(live->currentMode(), 2u) << c.mode;
        live->startPhotoOrRecord();
        ASSERT_TRUE(camera.waitForCommand(16777220)) << c.mode;
        live->startPhotoOrRecord(); // pending: nothing more
        ASSERT_TRUE(waitForQueuedCommands(camera));
        // A list with exactly one entry shows both the text and that the second press sent
        // nothing.
        EXPECT_EQ(paramsOf(16777220), QStringList{c.wire});
        // Status 5 is the photo counterpart of status 1: requested, with no confirmation yet.
        EXPECT_EQ(live->cameraStatus(), 5);
        EXPECT_EQ(HVManagerCenter::getValueWithPrama("capture_mode").toString(), c.mode);
        if (QString(c.mode) == "precise self quality") {
            // The camera starts the capture: the countdown runs over the picture.
            camera.sendEvent("start_photo_capture");
            QLabel *count = live->timingLabel();
            HVCameraPlayView *area = live->cameraPlayView();
            ASSERT_TRUE(waitUntil([&] { return count->isVisible(); }));
            // The count starts from the stored delay, "10s", with the unit taken off.
            EXPECT_EQ(count->text(), "10");
            // The count and the picture's tip never cover each other, whichever came first.
            for (bool tipFirst : {true, false}) {
                SCOPED_TRACE(tipFirst ? "tip shown before the count" : "tip shown during the count");
                // Only the second round hides the tip first, so that it is shown anew while the
                // count is already running.
                if (!tipFirst)
                    area->hideTips();
                area->showTipsWithContent(localized("live_stream_error"));
                ASSERT_TRUE(area->isTipShown());
                EXPECT_FALSE(TextFit::inWindow(count).intersects(TextFit::inWindow(area->labelTip())));
                // Moving out of the tip's way must not push the count off the picture.
                EXPECT_TRUE(TextFit::inWindow(area).contains(TextFit::inWindow(count)));
            }
            saveScreenshot(window.get(), "live_view_self_timer");
            // Without a tip the count stands where it always did.
            area->hideTips();
            // Centred with its width of 100: a picture 375 points wide gives 187 - 50 = 137 for x.
            EXPECT_EQ(count->geometry(), QRect(area->width() / 2 - 50, 70, 100, 100));
            // Ends the countdown by hand, so that it is not still running when the controller is
            // popped.
            live->actionDealTimeHide();
        }
        if (c.key) {
            EXPECT_EQ(HVManagerCenter::getValueWithPrama(c.key).toString(), c.value);
        }
        // Popping alone may leave the controller waiting for its deferred delete. Running that now
        // means the next round starts without the old live view listening in.
        nav->popViewControllerAnimated(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        camera.setAutoReply(true);
        // Anything still queued for the old controller would hold up or mix with the commands of
        // the next mode.
        serve->removeQueue();
        camera.setReply(16777220, QJsonObject{{"rval", 0}, {"msg_id", 16777220}});
    }
}

TEST_F(LiveViewControls, TimelapseShutterWhileRunningStopsItAndPivFollowsTheStore)
{
    HVCameraViewController *live = pushPhotoLive("precise quality cont.");
    // With a timelapse running, the same shutter press has to send 770 and not another 16777220.
    live->setCameraStatus(HVCameraViewController::StatusTimelapse);
    live->startPhotoOrRecord();
    ASSERT_TRUE(camera.waitForCommand(770));
    EXPECT_EQ(camera.countOf(16777220), 0);
    EXPECT_EQ(live->cameraStatus(), 5);

    // PIV in the record layout, only while recording.
    live->setCurrentMode(0);
    live->setCameraStatus(HVCameraViewController::StatusIdle);
    // Pressed while idle, this must send nothing. The proof comes further down, where the count
    // after the second press is 1 and not 2.
    press(live, HVCameraBottomView::kCaptureTag);
    live->setCameraStatus(HVCameraViewController::StatusRecording);
    press(live, HVCameraBottomView::kCaptureTag);
    ASSERT_TRUE(camera.waitForCommand(16777227));
    EXPECT_EQ(camera.countOf(16777227), 1);
    HVManagerCenter::setValueForKey("off", "piv_enable");
    press(live, HVCameraBottomView::kCaptureTag);
    EXPECT_TRUE(hintShown(localized("Resolution not support Capture")));
}

TEST_F(LiveViewControls, FailedRepliesRollBackWhatTheCommandPrepared)
{
    HVCameraViewController *live = pushLive();
    struct Case
    {
        int msgId;
        int statusBefore;
        int statusAfter;
    };
    // The status after a refusal is the one that still holds on the camera. A refused start (513)
    // goes from 1 back to idle 0, while a refused stop (514) goes from 1 to 2, because the
    // recording goes on. A refused 769 moves to 4 in the same way.
    const Case cases[] = {{513, 1, 0}, {514, 1, 2}, {770, 5, 0}, {16777220, 5, 0}, {769, 0, 4}, {16777221, 5, 0}};
    for (const Case &c : cases) {
        // The next lines build the state a sent command leaves behind: shutter off, progress
        // display up, swiping blocked. The refusal has to undo it without any command having been
        // sent.
        live->setCameraStatus(c.statusBefore);
        live->cameraBottomView()->buttonOperation()->setEnabled(false);
        HUD::showHUDAddedTo(live->cameraPlayView());
        live->scrolleView()->setIsTouch(false);
        live->socketServeFail(serve, {{"msg_id", c.msgId}, {"rval", -1}});
        EXPECT_EQ(live->cameraStatus(), c.statusAfter) << c.msgId;
        EXPECT_EQ(HUD::HUDForView(live->cameraPlayView()), nullptr) << c.msgId;
        if (c.msgId == 513 || c.msgId == 514) {
            EXPECT_TRUE(live->cameraBottomView()->buttonOperation()->isEnabled()) << c.msgId;
        }
        // Swiping comes back only after a refused start, when nothing is being recorded. After a
        // refused stop it stays blocked, as the recording continues.
        EXPECT_EQ(live->scrolleView()->isTouch(), c.msgId == 513) << c.msgId;
    }
    // The camera's error text is shown, except for the record-time poll.
    live->socketServeFail(serve, {{"msg_id", 1}, {"rval", -4}});
    // The text is derived from the "rval" of the reply, here -4, and not from the message that
    // failed.
    EXPECT_TRUE(hintShown(HVErrorUtil::showErrorWithCommend(-4)));

    // A refused mode switch puts the layout back to the store's mode.
    live->setCameraType(1);
    // setCameraType(1) has already moved the layout to photo while the store still says "record",
    // so the refusal brings the mode from 2 back to 0.
    live->socketServeFail(serve, {{"msg_id", 2}, {"rval", -1}});
    EXPECT_TRUE(hintShown(localized("camera_main_set_model_defeat")));
    EXPECT_EQ(live->currentMode(), 0u);

    // A refused capture mode keeps the old one.
    live->setCurrentPhotoMode(1);
    // The wanted mode is kept apart from the current one until the camera answers. A refusal drops
    // it, and the current mode stays 1.
    live->setWillSetPhotoMode(3);
    live->socketServeFail(serve, {{"msg_id", 16777228}, {"rval", -1}});
    EXPECT_EQ(live->currentPhotoMode(), 1u);
    EXPECT_TRUE(hintShown(localized("SettingFailed")));

    // A refused record-time request ends the poll.
    live->startRecordUI();
    // Checks that the poll is running at all; otherwise the null after the refusal would show
    // nothing.
    ASSERT_NE(live->timerRecord(), nullptr);
    live->socketServeFail(serve, {{"msg_id", 515}, {"rval", -1}});
    EXPECT_EQ(live->timerRecord(), nullptr);
    // The refusal ended only the poll, so the rest of the recording display is taken down here.
    live->stopRecordUI();
}

TEST_F(LiveViewControls, SuccessRepliesApplyBatteryModesClockAndCaptureMode)
{
    HVCameraViewController *live = pushLive();
    HVCameraBottomView *bar = live->cameraBottomView();
    // A level of -1 on the adapter means that there is no number, so the label reads "N/A" and its
    // unit is hidden.
    live->socketServeSuccess(serve, {{"msg_id", 13}, {"type", "adapter"}, {"param", -1}});
    EXPECT_TRUE(live->adapter());
    EXPECT_EQ(bar->labelCameraVlaue()->text(), "N/A");
    EXPECT_TRUE(bar->label()->isHidden());
    // A number always comes with its unit again.
    live->socketServeSuccess(serve, {{"msg_id", 13}, {"type", "battery"}, {"param", "49"}});
    EXPECT_FALSE(live->adapter());
    // The camera sends the level as text here and as a number in the adapter replies; both forms
    // must be understood.
    EXPECT_EQ(live->batteryLevel(), 49);
    EXPECT_EQ(bar->labelCameraVlaue()->text(), "49");
    EXPECT_FALSE(bar->label()->isHidden());
    live->socketServeSuccess(serve, {{"msg_id", 13}, {"type", "adapter"}, {"param", -1}});
    // Still on the adapter, but now with a number. The unit therefore depends on the level being
    // known and not on the source of power.
    live->socketServeSuccess(serve, {{"msg_id", 13}, {"type", "adapter"}, {"param", 100}});
    EXPECT_EQ(bar->labelCameraVlaue()->text(), "100");
    EXPECT_FALSE(bar->label()->isHidden());

    // The system-mode reply takes the mode from the command that was sent.
    HVManagerCenter::setValueForKey("record", "system_mode");
    // The reply to message 2 does not say which mode was set, so the controller reads it from the
    // command that travels with the reply.
    auto sent = std::make_shared<HVSendObject>();
    sent->setCmd(R"({"msg_id":2,"type":"system_mode","param":"capture"})");
    live->socketServeSuccess(
        serve, QVariantMap{{"msg_id", 2}, {"sending_object", QVariant::fromValue(HVSendObjectPtr(sent))}});
    EXPECT_EQ(HVManagerCenter::getValueWithPrama("system_mode").toString(), "capture");
    // Same message number but another type. Its parameter "record" looks like a mode, yet it must
    // leave "system_mode" alone.
    sent->setCmd(R"({"msg_id":2,"type":"video_resolution","param":"record"})");
    live->socketServeSuccess(
        serve, QVariantMap{{"msg_id", 2}, {"sending_object", QVariant::fromValue(HVSendObjectPtr(sent))}});
    EXPECT_EQ(HVManagerCenter::getValueWithPrama("system_mode").toString(), "capture");

    // Record time: the camera's clock replaces the local one.
    live->startRecordUI();
    // The local clock fills the time until the camera gives its own. It must be running first, so
    // that its removal by the reply can be seen.
    ASSERT_NE(live->fakeTimerRecord(), nullptr);
    live->socketServeSuccess(serve, {{"msg_id", 515}, {"param", 75}});
    EXPECT_EQ(live->fakeTimerRecord(), nullptr);
    EXPECT_EQ(bar->labelTime()->text(), HVSettingUtil::turnNumToTime("75"));
    live->stopRecordUI();

    // Capture mode accepted: in the record layout the bar is not told.
    live->setCurrentMode(0);
    live->setWillSetPhotoMode(3);
    live->socketServeSuccess(serve, {{"msg_id", 16777228}});
    EXPECT_EQ(live->currentPhotoMode(), 3u);
    // The bar would change its picture and strip for a photo mode that the record layout does not
    // show, so only the controller remembers it.
    EXPECT_NE(bar->currentPhotoMode(), 3u);
    // The same reply in the photo layout reaches the bar too.
    live->setCurrentMode(2);
    live->setWillSetPhotoMode(1);
    live->socketServeSuccess(serve, {{"msg_id", 16777228}});
    EXPECT_EQ(bar->currentPhotoMode(), 1u);
    EXPECT_TRUE(bar->buttonOperation()->isEnabled());
}

TEST_F(LiveViewControls, MenuAndStripSendTheModeAndApplyItOnlyOnSuccess)
{
    HVManagerCenter::setValueForKey("precise self quality", "capture_mode");
    HVCameraViewController *live = pushPhotoLive("precise self quality");
    ASSERT_EQ(live->currentPhotoMode(), 2u);
    press(live, HVCameraBottomView::kCaptureTag);
    // The menu is waited for and not expected at once, since it need not be open by the time the
    // press returns.
    ASSERT_TRUE(waitUntil([&] { return live->menuView() && live->menuView()->isOpen(); }));
    PopupIconMenu *menu = live->menuView();
    ASSERT_EQ(menu->itemCount(), 4);
    // The current mode, 2, is the one entry with the "pre" picture; the others have the "nor" one.
    const QStringList icons{"big_photo_nor", "big_time_nor", "big_fixedtime_pre", "big_lianpai_nor"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(menu->itemButton(i)->property("iconName").toString(), icons[i]);
    ASSERT_NE(live->menuBackdrop(), nullptr);
    // The menu is centred across the window and whole inside it.
    const QRect items = menu->itemButton(0)->geometry().united(menu->itemButton(3)->geometry());
    EXPECT_GE(items.left(), 0);
    // right() is the last column inside, so the right margin is width - 1 - right. In a window of
    // 375, entries from 20 to 354 leave 20 on either side.
    EXPECT_NEAR(items.left(), window->width() - 1 - items.right(), 1);
    // Each mode has a picture of its own: no two differ in only a few points.
    const QStringList modes{"photo_nor", "time_nor", "fixedtime_nor", "lianpai_nor"};
    for (int i = 0; i < modes.size(); ++i) {
        for (int j = i + 1; j < modes.size(); ++j) {
            const QImage a = LiveViewArt::image(modes[i], QSize(60, 60)).toImage();
            const QImage b = LiveViewArt::image(modes[j], QSize(60, 60)).toImage();
            int differing = 0;
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 60; ++x)
                    differing += qAbs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 60 ? 1 : 0;
            // More than a twentieth of the 3600 points, that is over 180, must differ between two
            // pictures.
            EXPECT_GT(differing, 60 * 60 / 20) << modes[i].toStdString() << " and " << modes[j].toStdString();
        }
    }
    saveScreenshot(window.get(), "live_view_photo_mode_menu");

    // Burst chosen: sent, shown only when the camera accepts.
    camera.setReply(16777228, QJsonObject{{"rval", -1}, {"msg_id", 16777228}});
    QTest::mouseClick(menu->itemButton(3), Qt::LeftButton);
    // The dimming layer goes away with the choice itself and does not wait for the camera's
    // answer.
    EXPECT_EQ(live->menuBackdrop(), nullptr);
    ASSERT_TRUE(camera.waitForCommand(16777228));
    EXPECT_EQ(paramsOf(16777228), QStringList{"burst quality;7 p / 2s"});
    ASSERT_TRUE(waitUntil([&] { return hintShown(localized("SettingFailed")); }));
    // The refusal leaves the self-timer mode in force although burst was sent.
    EXPECT_EQ(live->currentPhotoMode(), 2u);

    camera.clearRecords();
    camera.setReply(16777228, QJsonObject{{"rval", 0}, {"msg_id", 16777228}});
    // The function is called on the spot to build a store without the self-timer delay. The system
    // mode has to be set again, because settings() starts in record.
    HVManagerCenter::sharedValueManager()->setMutDicAllSetting([] {
        QVariantMap m = settings();
        m.remove("precise_selftime");
        m["system_mode"] = "capture";
        return m;
    }());
    press(live, HVCameraBottomView::kCaptureTag);
    ASSERT_TRUE(waitUntil([&] { return live->menuView() && live->menuView()->isOpen(); }));
    QTest::mouseClick(live->menuView()->itemButton(2), Qt::LeftButton);
    ASSERT_TRUE(camera.waitForCommand(16777228));
    // The command needs some delay to be complete, so a missing value is sent as "3s", the first
    // option of the strip.
    EXPECT_EQ(paramsOf(16777228), QStringList{"precise self quality;3s"}) << "no stored delay: 3 s";

    // Option strip in timelapse: the store is written before the reply.
    camera.clearRecords();
    // The controller and the bar each keep a photo mode, so both are put into timelapse before the
    // strip is used.
    live->setCurrentPhotoMode(1);
    live->cameraBottomView()->currentTakePhotoType(1);
    // The camera stays silent, so whatever the store holds afterwards was written without a reply.
    camera.setSilent(16777228);
    QList<QPushButton *> options = live->cameraBottomView()->optionButtons();
    ASSERT_GE(options.size(), 2);
    // Passes an empty result with the button, just as the bar itself reports a press. The
    // controller has to work out the value from the button.
    live->cameraBottomViewResultSelectWithButton(live->cameraBottomView(), QString(), options[1]);
    const QString chosen = HVManagerCenter::getValueWithPrama("precise_cont_time").toString();
    EXPECT_EQ(chosen, live->preciseTime());
    ASSERT_TRUE(camera.waitForCommand(16777228));
    EXPECT_EQ(paramsOf(16777228), QStringList{"precise quality cont.;" + chosen});
    // While a timelapse runs the strip only says why not.
    camera.clearRecords();
    live->setCameraStatus(HVCameraViewController::StatusTimelapse);
    // A different option from the one just chosen, so sending it would be a real change and not a
    // repeat.
    live->cameraBottomViewResultSelectWithButton(live->cameraBottomView(), QString(), options[0]);
    EXPECT_TRUE(hintShown(localized("Taking Photo")));
    // The unanswered capture-mode command holds the link's queue: a new one would wait there.
    EXPECT_EQ(camera.countOf(16777228), 0);
    // Looks into the queue as well, because a command held back behind the unanswered one would
    // not show in the camera's count.
    for (const HVSendObjectPtr &o : serve->queue().queue())
        EXPECT_NE(o->msg_id(), 16777228);
}

TEST_F(LiveViewControls, SegmentAndSwipeSendTheModeAtOnceAndSwitchTheLayoutLater)
{
    HVCameraViewController *live = pushLive();
    HVSegmentedControl *segment = live->cameraView()->segment();
    camera.setReply(2, QJsonObject{{"rval", 0}, {"msg_id", 2}});
    QTest::mouseClick(segment->segmentButton(1), Qt::LeftButton);
    ASSERT_TRUE(camera.waitForCommand(2));
    EXPECT_EQ(paramsOf(2), QStringList{"capture"});
    // Stops one millisecond short of the wait, so this check and the next pin down the exact
    // moment of the change.
    clock->advance(HVCameraViewController::kLayoutWaitMs - 1);
    EXPECT_EQ(live->currentMode(), 0u) << "the layout waits 0.3 s";
    clock->advance(1);
    EXPECT_EQ(live->currentMode(), 2u);
    // The picture area holds one page per layout: 0 for record and 1 for photo.
    EXPECT_EQ(live->scrolleView()->value(), 1);
    // The store follows the camera's reply, which arrives over the socket in real time, so
    // advancing the clock would not help here.
    ASSERT_TRUE(waitUntil([&] { return HVManagerCenter::getValueWithPrama("system_mode").toString() == "capture"; }));

    // A refused swipe back to record: the layout returns to the confirmed mode.
    camera.clearRecords();
    camera.setReply(2, QJsonObject{{"rval", -1}, {"msg_id", 2}});
    {
        // A drag to the right over the picture.
        QWidget *picture = live->cameraPlayView();
        // The drag is measured around the middle of the picture in window coordinates. It runs
        // from 60 points left of it to 60 right, which makes 120 in all.
        const QPoint centre = picture->mapTo(window.get(), picture->rect().center());
        // Events are sent to the native window and not to one widget, so the usual delivery
        // decides which widget gets the drag.
        QWindow *handle = window->windowHandle();
        QTest::mousePress(handle, Qt::LeftButton, {}, centre - QPoint(60, 0));
        QTest::mouseMove(handle, centre);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, centre + QPoint(60, 0));
    }
    ASSERT_TRUE(camera.waitForCommand(2));
    EXPECT_EQ(paramsOf(2), QStringList{"record"});
    ASSERT_TRUE(waitUntil([&] { return hintShown(localized("camera_main_set_model_defeat")); }));
    // Lets the delayed layout change of the swipe run as well, although the refusal has already
    // come in.
    clock->advance(HVCameraViewController::kLayoutWaitMs);
    // The late layout change of the swipe comes after the refusal; the store still says capture.
    EXPECT_EQ(HVManagerCenter::getValueWithPrama("system_mode").toString(), "capture");

    // While recording the segment snaps back and sends nothing.
    camera.clearRecords();
    // Puts the segment back on record, so the click on button 1 is a change that has to be undone.
    live->setCameraType(0);
    live->setCameraStatus(HVCameraViewController::StatusRecording);
    QTest::mouseClick(segment->segmentButton(1), Qt::LeftButton);
    EXPECT_EQ(segment->selectedSegmentIndex(), 0);
    EXPECT_TRUE(hintShown(localized("Camera Recording")));
    // Waits for the queue before counting, so a mode command on its way would not go unnoticed.
    ASSERT_TRUE(waitForQueuedCommands(camera));
    EXPECT_EQ(camera.countOf(2), 0);
    live->setCameraStatus(HVCameraViewController::StatusIdle);
}

TEST_F(LiveViewControls, FirstUseGuidesShowOncePerInstallByScreenHeight)
{
    struct Case
    {
        int height;
        const char *photo;
        const char *video;
    };
    // The choice is not simply "the taller, the larger": 736 gets the "6p" pictures, but 812 goes
    // back to those of 667.
    const Case cases[] = {{480, "lead_image_photo_4", "lead_image_video_4"},
                          {667, "lead_image_photo_6", "lead_image_video_6"},
                          {736, "lead_image_photo_6p", "lead_image_video_6p"},
                          {812, "lead_image_photo_6", "lead_image_video_6"}};
    HVCameraViewController *live = pushLive();
    for (const Case &c : cases) {
        MainScreen::setSize(QSize(375, c.height));
        // Without the two stored flags, the next switch to each layout counts as the first one.
        UserDefaults::standard().removeObjectForKey("photo");
        UserDefaults::standard().removeObjectForKey("video");
        live->setCameraType(1);
        EXPECT_EQ(HVLeadImgView::shareLeadImgView()->imageName(), c.photo);
        // The flag is set when the guide is shown and not when it is touched away.
        EXPECT_TRUE(UserDefaults::standard().boolForKey("photo"));
        live->setCameraType(0);
        EXPECT_EQ(HVLeadImgView::shareLeadImgView()->imageName(), c.video);
        // The video guide must be gone first, or the check below would find it and mistake it for
        // a second photo guide.
        HVLeadImgView::removeIfTopmost();
        // Once: a second switch shows nothing.
        live->setCameraType(1);
        EXPECT_FALSE(HVLeadImgView::shareLeadImgView()->isShown());
    }
}

TEST_F(LiveViewControls, AlbumAndSettingsButtonsOpenTheirScreensOrSayWhyNot)
{
    HVCameraViewController *live = pushLive();
    live->setCameraStatus(HVCameraViewController::StatusRecording);
    press(live, HVCameraBottomView::kAlbumTag);
    EXPECT_TRUE(hintShown(localized("Camera Recording")));
    // The recording state is left as it is. The card's hint now appears, so a missing card is
    // reported even while recording.
    HVManagerCenter::setValueForKey("remove", "sd_card_status");
    press(live, HVCameraBottomView::kAlbumTag);
    EXPECT_TRUE(hintShown(localized("camera_main_not_exit_SD_card")));
    HVManagerCenter::setValueForKey("insert", "sd_card_status");
    live->setCameraStatus(HVCameraViewController::StatusIdle);
    press(live, HVCameraBottomView::kAlbumTag);
    // The cast gives null for any other screen, so it checks the type as well as the push.
    auto *browser = qobject_cast<HVFileViewController *>(nav->topViewController());
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->type(), 1u);
    nav->popViewControllerAnimated(false);

    live->setCameraStatus(HVCameraViewController::StatusPhoto);
    QTest::mouseClick(live->cameraView()->buttonWithTag(HVCameraView::kSettingTag), Qt::LeftButton);
    EXPECT_TRUE(hintShown(localized("Taking Photo")));
    live->setCameraStatus(HVCameraViewController::StatusIdle);
    QTest::mouseClick(live->cameraView()->buttonWithTag(HVCameraView::kSettingTag), Qt::LeftButton);
    EXPECT_NE(qobject_cast<HVSettingsViewController *>(nav->topViewController()), nullptr);
    // The live picture has to stop when another screen covers it.
    EXPECT_EQ(live->mediaPlayer()->state(), LivePlayer::State::Stopped);
}

TEST_F(LiveViewControls, LeaveYesStopsDownloadsEmptiesTheListStopsTheClocksThenLeaves)
{
    HVCameraViewController *live = pushLive();
    HVFileDownManager *downloads = HVFileDownManager::sharedFileDownManager();
    auto *task = new HVDownTask(downloads);
    // Gives the list one entry, so that emptying it can be observed.
    downloads->addFileDowningLoad(task);
    live->startRecordUI();
    // A guarded pointer turns null when the timer is deleted. Leaving may either delete or stop
    // the timer, and the check below accepts both.
    QPointer<ClockTimer> poll(live->timerRecord());

    QTest::mouseClick(live->cameraView()->buttonWithTag(HVCameraView::kBackTag), Qt::LeftButton);
    ASSERT_EQ(AlertView::visibleAlerts().size(), 1);
    AlertView *alert = AlertView::visibleAlerts().first();
    EXPECT_EQ(alert->message(), localized("camera_main_sure_disconnect_from_camera"));
    // Button 0 is "no" and button 1 is "yes".
    alert->clickButtonAtIndex(0);
    EXPECT_EQ(nav->topViewController(), live) << "no: nothing changes";
    EXPECT_EQ(downloads->fileList().size(), 1);

    // The list is empty by the time the session stops (258), and the stack is at the square.
    int listSizeAt258 = -1;
    // Takes the size of the list at the moment the camera receives 258, which tests the order of
    // the steps and not only the final state. The value -1 would mean that 258 never came.
    QObject::connect(&camera, &FakeCamera::commandReceived, &camera, [&](const QJsonObject &c) {
        if (c.value("msg_id").toInt() == 258)
            listSizeAt258 = int(downloads->fileList().size());
    });
    // The controller deletes itself some time after leaving, and the raw pointer cannot tell when;
    // this one can.
    QPointer<HVCameraViewController> guard(live);
    QTest::mouseClick(live->cameraView()->buttonWithTag(HVCameraView::kBackTag), Qt::LeftButton);
    AlertView::visibleAlerts().first()->clickButtonAtIndex(1);
    // These checks follow the click without a wait, so the list, the poll and the stack must be
    // settled before the click returns.
    EXPECT_TRUE(downloads->fileList().isEmpty());
    EXPECT_TRUE(poll.isNull() || !poll->isActive());
    EXPECT_EQ(nav->count(), 1);
    ASSERT_TRUE(camera.waitForCommand(258));
    EXPECT_EQ(listSizeAt258, 0);
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }, 5000));
    // Emptying the list does not delete its tasks, so the test frees the one it made.
    delete task;
}

namespace {
// Writes the firmware file and its record; good=false stores a wrong MD5,
// writeFile=false leaves the file out.
void storeFirmware(const QString &version, bool good, bool writeFile = true, const QString &hardware = "47Q")
{
    const QByteArray bytes(300000, 'f');
    const QString folder = HVFileUtilPlus::getFilePath(HVFileUtilPlus::kFirmwareFolder);
    QDir().mkpath(folder);
    // The file of an earlier call is removed first; otherwise writeFile=false would still find
    // one.
    QFile::remove(folder + "/fw.bin");
    if (writeFile) {
        QFile file(folder + "/fw.bin");
        // If the file cannot be opened, the helper returns before it stores a record. Such an
        // assertion needs a function that returns void.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    JNSettingProperties record;
    record.firmwareCode = version;
    // The default "47Q" also occurs in the serial number the tests set, "Z47Q0000001", so that the
    // record fits the camera.
    record.hardwareCode = hardware;
    record.downloadedFileName = "fw.bin";
    // The wrong sum has the usual length of 32 digits, so it fails on its value and not on its
    // form.
    record.md5Code = good ? MD5(bytes) : QString(32, QLatin1Char('0'));
    record.store();
}
} // namespace

TEST_F(LiveViewControls, FirmwarePromptsFollowTheDecisionTable)
{
    struct Case
    {
        const char *sw;
        const char *stored; // nullptr: no record
        bool good;
        bool file;
        const char *expected; // alert message key, or "" for none
    };
    // A camera at 1.0.6, below 1.0.7, gets the forced prompt: to update if the stored file is
    // there and its sum matches, to download otherwise. At 1.0.7 with 1.0.8 on record the offer is
    // optional, with the same split. An equal version, or 1.1 with no record, gives no prompt.
    const Case cases[] = {
        {"Z47_1.0.6_x", "1.0.8", true, true, "firm_lower107AndUpdate"},
        {"Z47_1.0.6_x", "1.0.8", false, true, "firm_lower107AndDownload"},
        {"Z47_1.0.6_x", nullptr, false, false, "firm_lower107AndDownload"},
        {"Z47_1.0.7_x", "1.0.8", true, true, "firm_newFirmToUpdate"},
        {"Z47_1.0.7_x", "1.0.8", true, false, "firm_newFirmToDownload"},
        {"Z47_1.0.8_x", "1.0.8", true, true, ""},
        {"Z47_1.1_x", nullptr, false, false, ""},
    };
    for (const Case &c : cases) {
        // The token and the record are cleared for each row, so that no decision rests on the row
        // before.
        HVCameraViewController::setCheckFirmwareToken(false);
        JNSettingProperties::removeStored();
        if (c.stored)
            storeFirmware(c.stored, c.good, c.file);
        HVManagerCenter::setValueForKey(c.sw, "sw_version");
        HVManagerCenter::setValueForKey("Z47Q0000001", "serial_number");
        // Put up before the push, so that its removal by the prompt can be seen further down.
        HVLeadImgView::shareLeadImgView()->addLeadImageViewWithImage("lead_image_photo_6");
        HVCameraViewController *live = pushLive();
        ASSERT_TRUE(waitUntil([&] { return live->isFirmwareCheckIdle(); }));
        // The check being idle only means that the decision is made; a prompt may still be waiting
        // in the event loop.
        QCoreApplication::processEvents();
        const QList<AlertView *> alerts = AlertView::visibleAlerts();
        if (QString(c.expected).isEmpty()) {
            EXPECT_TRUE(alerts.isEmpty()) << c.sw;
        } else {
            ASSERT_EQ(alerts.size(), 1) << c.sw << " " << c.expected;
            EXPECT_EQ(alerts.first()->message(), localized(c.expected));
            EXPECT_FALSE(HVLeadImgView::shareLeadImgView()->isShown()) << "the guide goes first";
            if (QString(c.expected) == "firm_lower107AndUpdate")
                saveScreenshot(alerts.first()->box()->window(), "live_view_firmware_prompt");
        }
        // The optional offer comes once per stay: back from another screen, nothing.
        if (QString(c.expected).startsWith("firm_newFirm")) {
            // Turns the offer down, then leaves the screen and comes back, which makes the
            // controller appear a second time without being rebuilt.
            alerts.first()->clickButtonAtIndex(0);
            nav->pushViewController(new ViewController(), false);
            nav->popViewControllerAnimated(false);
            ASSERT_TRUE(waitUntil([&] { return live->isFirmwareCheckIdle(); }));
            QCoreApplication::processEvents();
            EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
        }
        // Alerts and guide do not belong to the controller, so popping it would leave them
        // standing for the next row.
        AlertView::dismissAll();
        HVLeadImgView::removeIfTopmost();
        nav->popViewControllerAnimated(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A guide over the live view is taken away before a firmware prompt shows,
// the forced one and the optional one alike.
TEST_F(LiveViewControls, TheGuideGoesBeforeAFirmwarePrompt)
{
    HVManagerCenter::setValueForKey("Z47Q0000001", "serial_number");
    // The camera's version equals the stored one, so the check made by pushLive ends without a
    // prompt, and the loop can start from a quiet screen.
    HVManagerCenter::setValueForKey("Z47_1.0.8_x", "sw_version");
    storeFirmware("1.0.8", true);
    HVCameraViewController *live = pushLive();
    ASSERT_TRUE(waitUntil([&] { return live->isFirmwareCheckIdle(); }));
    QCoreApplication::processEvents();
    ASSERT_TRUE(AlertView::visibleAlerts().isEmpty());
    HVLeadImgView *guide = HVLeadImgView::shareLeadImgView();
    struct Case
    {
        const char *sw;
        const char *expected;
    };
    for (const Case &c : {Case{"Z47_1.0.6_x", "firm_lower107AndUpdate"}, Case{"Z47_1.0.7_x", "firm_newFirmToUpdate"}}) {
        SCOPED_TRACE(c.sw);
        // Without this, a check already made during this stay would hold back the optional offer.
        HVCameraViewController::setCheckFirmwareToken(false);
        HVManagerCenter::setValueForKey(c.sw, "sw_version");
        guide->addLeadImageViewWithImage("lead_image_photo_6");
        // Confirms that the guide is up, without which its absence after the prompt would prove
        // nothing.
        ASSERT_TRUE(guide->isShown());
        // Called directly, so the screen does not appear anew and the prompt is the only thing
        // left that could remove the guide.
        live->checkUpFirmware();
        ASSERT_TRUE(waitUntil([&] { return live->isFirmwareCheckIdle(); }));
        QCoreApplication::processEvents();
        const QList<AlertView *> alerts = AlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_EQ(alerts.first()->message(), localized(c.expected));
        EXPECT_FALSE(guide->isShown());
        EXPECT_EQ(nav->topViewController(), live) << "no other screen took the guide";
        AlertView::dismissAll();
    }
}

TEST_F(LiveViewControls, FirmwareBatteryRuleAndLeavingThroughThePrompts)
{
    storeFirmware("1.0.8", true);
    HVManagerCenter::setValueForKey("Z47_1.0.6_x", "sw_version");
    HVManagerCenter::setValueForKey("Z47Q0000001", "serial_number");
    struct Case
    {
        bool adapter;
        int level;
        bool pushes;
    };
    // On battery, 49 is too low and 50 is enough; on the adapter the level does not matter, so
    // even 0 goes on.
    for (const Case &c : {Case{false, 49, false}, Case{false, 50, true}, Case{true, 0, true}}) {
        HVCameraViewController *live = pushLive();
        // The token is not cleared between the rounds, yet each new live view prompts again: the
        // forced prompt is not limited to once.
        ASSERT_TRUE(waitUntil([&] { return live->forceUpdateAV() != nullptr; }));
        // Set only after pushLive has had the battery reply of 80, which would otherwise overwrite
        // both values.
        live->setAdapter(c.adapter);
        live->setBatteryLevel(c.level);
        live->forceUpdateAV()->clickButtonAtIndex(0);
        if (c.pushes) {
            EXPECT_NE(qobject_cast<JNFirmTipsViewController *>(nav->topViewController()), nullptr) << c.level;
            EXPECT_EQ(live->mediaPlayer()->state(), LivePlayer::State::Stopped);
            // Back to the root, which is also where the low-battery path ends, so both paths leave
            // the same stack.
            nav->popToRootViewControllerAnimated(false);
        } else {
            ASSERT_NE(live->lowBatteryAV(), nullptr);
            EXPECT_EQ(live->lowBatteryAV()->message(), localized("firm_lowBattery"));
            live->lowBatteryAV()->clickButtonAtIndex(0);
            EXPECT_EQ(nav->count(), 1) << "the low-battery notice leaves the camera side";
        }
        AlertView::dismissAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Puts back the second controller that SetUp had pushed, so each round starts at the same
        // depth.
        nav->pushViewController(new ViewController(), false);
    }

    // A decision that comes after the screen has gone is dropped.
    auto *live = new HVCameraViewController();
    // pushLive is not used, as it would wait for replies and could let the decision arrive while
    // the live view is still on top.
    nav->pushViewController(live, false);
    nav->pushViewController(new ViewController(), false);
    ASSERT_TRUE(waitUntil([&] { return live->isFirmwareCheckIdle(); }));
    // Version 1.0.6 is still stored and would bring up the forced prompt, so the event loop gets a
    // chance to show it before its absence is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
}
