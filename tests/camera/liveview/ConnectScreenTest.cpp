/*
 * Drives the connect screen on a navigation stack while it talks over sockets to a fake camera
 * whose replies each test chooses. Two kinds of time are at work: socket traffic arrives as it
 * comes, while the screen's pauses and pushes move on when a test advances the manual clock. So a
 * test first waits for a command, an event or an armed push and then moves time, often to one
 * millisecond before the deadline and then onto it. The fixture's counters and stack log show what
 * was heard and when the stack changed.
 */
#include "CameraLinkHooks.h"
#include "CameraSession.h"
#include "Clock.h"
#include "FakeCamera.h"
#include "HVCameraViewController.h"
#include "HVConnecViewController.h"
#include "HVFailViewController.h"
#include "HVManagerCenter.h"
#include "HVSettingManager.h"
#include "JNFatherNavigationController.h"
#include "KDSocketServe.h"
#include "Localization.h"
#include "MainThread.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "TestEnv.h"
#include "TextFit.h"
#include "Window.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each pair becomes its own one-key object in the "param" array, so order and repeated keys
// survive. For example {{"app_status", "idle"}} gives "param":[{"app_status":"idle"}] beside
// "rval" and "msg_id" 3.
QByteArray settingsReply(const QList<QPair<QString, QString>> &pairs, int rval = 0)
{
    QJsonArray param;
    for (const auto &p : pairs)
        param.append(QJsonObject{{p.first, p.second}});
    return QJsonDocument(QJsonObject{{"rval", rval}, {"msg_id", 3}, {"param", param}}).toJson(QJsonDocument::Compact);
}

using Pairs = QList<QPair<QString, QString>>;

// Keep "app_status" as the first pair: the "status missing" case drops it with removeFirst(). The
// tests vary the status, the preview and the resolution, because the screen's next step depends on
// them.
Pairs cameraSettings(const QString &appStatus, const QString &preview, const QString &resolution = "1920x1080 30P 16:9")
{
    return {{"app_status", appStatus},
            {"video_resolution", resolution},
            {"capture_mode", "precise quality"},
            {"precise_selftime", "5s"},
            {"preview_status", preview},
            {"video_standard", "NTSC"},
            {"photo_size", "16M (4608x3456 4:3)"}};
}

// The square at 0; the connect screen is pushed at 1 by each test.
class ConnectScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The screen's pauses and pushes wait for the test to move time; sockets run as they come.
        clock = std::make_unique<ManualClock>();
        serve = KDSocketServe::sharedSocketServe();
        // The link, the hooks and the settings store are shared by the whole process, so what an
        // earlier test left in them has to be cleared before the screen reads them.
        serve->reset();
        CameraLinkHooks::resetToDefaults();
        HVManagerCenter::sharedValueManager()->setMutDicAllSetting(std::nullopt);
        ASSERT_TRUE(camera.start());
        camera.exportEndpoints();
        setSettings(cameraSettings("idle", "on"));
        // The event is queued with a zero timer instead of being sent here, so the reply to 259 is
        // returned first and "vf_start" follows it. sendVfStart is read when the command arrives,
        // so a test may clear it at any time before that.
        camera.setResponder(259, [this](const QJsonObject &) {
            if (sendVfStart)
                QTimer::singleShot(0, &camera, [this] { camera.sendEvent("vf_start"); });
            return QByteArray(R"({"rval":0,"msg_id":259})");
        });
        window = std::make_unique<Window>();
        square = new ViewController();
        square->setObjectName("square");
        nav = new JNFatherNavigationController(square);
        window->setRootViewController(nav);
        window->show();
        // Every change of the stack is logged with its depth and the manual time, which lets a
        // test check the exact moment of a push afterwards.
        QObject::connect(nav, &NavigationController::stackChanged, &pushes, [this] {
            stackLog.append({nav->count(), clock->now()});
        });
        // Tests wait on this count to know that a camera event has come through the socket before
        // they move the clock.
        NotificationCenter::defaultCenter().addObserver(&pushes, LinkNotification::Video,
                                                        [this](const Notification &) { ++eventsHeard; });
        // Both failure names feed one counter, so losing the two sockets is seen as a count of 2
        // or more.
        for (const QString &name : {LinkNotification::ConnectFail, LinkNotification::DownloadConnectFail})
            NotificationCenter::defaultCenter().addObserver(&pushes, name,
                                                            [this](const Notification &) { ++failuresHeard; });
    }

    // The window goes first and the clock last, because the stackChanged handler reads the clock
    // and the screens' delays are measured by it. The status bar is shown again because
    // pushConnect() hides it.
    void TearDown() override
    {
        window.reset();
        serve->reset();
        CameraLinkHooks::resetToDefaults();
        StatusBar::setHidden(false);
        NotificationCenter::defaultCenter().removeObserver(&pushes);
        clock.reset();
    }

    // Replaces the responder for command 3. The pairs are captured by value, since the reply is
    // built later, when the camera is asked, and again for each further question.
    void setSettings(const Pairs &pairs)
    {
        camera.setResponder(3, [pairs](const QJsonObject &) { return settingsReply(pairs); });
    }

    // Hides the status bar before the push, so that a test of the back button can see it come
    // back. The returned pointer is good for as long as the screen stays on the stack.
    HVConnecViewController *pushConnect()
    {
        StatusBar::setHidden(true);
        auto *connect = new HVConnecViewController();
        nav->pushViewController(connect, true);
        return connect;
    }

    // Gives null when the top screen is of another class, so it serves as a type check as well as
    // an accessor.
    template <typename T> T *top() const { return qobject_cast<T *>(nav->topViewController()); }
    // Looks through the whole stack, not just its top, so a second copy pushed below another
    // screen is counted too. Subclasses of className count as well.
    int countOf(const char *className) const
    {
        int n = 0;
        for (ViewController *vc : nav->viewControllers())
            n += vc->inherits(className) ? 1 : 0;
        return n;
    }
    // Waits until the connect screen has armed the named delayed push (its
    // reason came over the socket), then moves time to the moment it is due.
    bool advanceThroughPush(const char *key)
    {
        // False means that the connect screen is not on top or that the push was not armed within
        // the waiting time.
        auto *connect = top<HVConnecViewController>();
        if (!connect || !waitUntil([&] { return Delayed::isPending(connect, QString::fromLatin1(key)); }))
            return false;
        // The clock stood still during the wait, so a push armed in that time is due exactly one
        // full delay from now.
        clock->advance(HVConnecViewController::kPushDelayMs);
        return true;
    }
    // The same check without waiting, for use as a waitUntil condition. It turns false as soon as
    // another screen is on top.
    bool pendingPush(const char *key) const
    {
        auto *connect = top<HVConnecViewController>();
        return connect && Delayed::isPending(connect, QString::fromLatin1(key));
    }

    // Collects the type of every command 2 in the order received. Comparing the whole list
    // therefore catches a repeated clock command and an unexpected type, as well as a missing one.
    QStringList clockCommands() const
    {
        QStringList out;
        for (const QJsonObject &c : camera.commands()) {
            if (c.value("msg_id").toInt() == 2)
                out << c.value("type").toString();
        }
        return out;
    }

    KDSocketServe *serve = nullptr;
    FakeCamera camera;
    bool sendVfStart = true;
    std::unique_ptr<Window> window;
    // square and nav are plain pointers for use while the window lives. TearDown destroys the
    // window first and touches neither of them after that.
    ViewController *square = nullptr;
    JNFatherNavigationController *nav = nullptr;
    // Owner of the observers and context of the stack connection, so TearDown can remove all the
    // notification observers with one call.
    QObject pushes;
    std::unique_ptr<ManualClock> clock;
    // Pairs of stack depth and manual time in milliseconds, oldest first.
    QList<QPair<int, qint64>> stackLog;
    int eventsHeard = 0;
    int failuresHeard = 0;
};

} // namespace

// Follows the longest path: session, settings, clock, viewfinder, then the live view. The
// viewfinder's reply alone must not open the live view; the "vf_start" event has to come as well.
TEST_F(ConnectScreenTest, IdleCameraWithPreviewGetsClockAndViewfinderThenLiveViewAfterVfStart)
{
    sendVfStart = false;
    HVConnecViewController *connect = pushConnect();
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_TRUE(connect->isSpinning());
    ASSERT_TRUE(camera.waitForCommand(259));
    const QList<QJsonObject> commands = camera.commands();
    // The checks below index the first four commands, so a shorter list has to end the test here.
    ASSERT_GE(commands.size(), 4);
    EXPECT_EQ(commands[0].value("msg_id").toInt(), 257);
    // The session is asked for with token 0. The settings command then has to carry the token that
    // the camera gave out.
    EXPECT_EQ(commands[0].value("token").toInt(), 0);
    EXPECT_EQ(commands[1].value("msg_id").toInt(), 3);
    EXPECT_EQ(commands[1].value("token").toInt(), camera.token());
    EXPECT_EQ(commands[2].value("msg_id").toInt(), 2);
    EXPECT_EQ(commands[2].value("type").toString(), "camera_clock");
    EXPECT_TRUE(QDateTime::fromString(commands[2].value("param").toString(), "yyyy-MM-dd HH:mm:ss").isValid());
    EXPECT_EQ(commands[3].value("msg_id").toInt(), 259);
    EXPECT_EQ(commands[3].value("param").toString(), "none_force");
    // The rows were built from the store.
    EXPECT_FALSE(HVSettingManager::sharedSettingManager()->arrSetings().isEmpty());
    EXPECT_EQ(HVManagerCenter::getValueWithPrama("video_resolution").toString(), "1920x1080 30P 16:9");

    // Without "vf_start" the screen waits, spinning.
    ASSERT_TRUE(waitUntil([&] { return serve->queue().count() == 0 && serve->continuance(); }));
    // Three delays are more than enough for a push armed by the reply to 259 to run, so a depth of
    // 2 afterwards shows that none was armed.
    clock->advance(3 * HVConnecViewController::kPushDelayMs);
    EXPECT_EQ(nav->count(), 2);
    EXPECT_TRUE(connect->isSpinning());
    EXPECT_GT(connect->index(), 1.0);

    // "vf_start": the live view one second later, not before.
    camera.sendEvent("vf_start");
    ASSERT_TRUE(waitUntil([&] { return eventsHeard == 1; }));
    // Manual time has not moved since the event was sent, so this is also the moment from which
    // the delay counts.
    const qint64 heard = clock->now();
    // Splitting the delay into all but one millisecond and the last one pins the deadline: the
    // depth is still 2 just before it and 3 on it.
    clock->advance(HVConnecViewController::kPushDelayMs - 1);
    EXPECT_EQ(nav->count(), 2);
    clock->advance(1);
    ASSERT_EQ(nav->count(), 3);
    EXPECT_EQ(stackLog.constLast().second - heard, HVConnecViewController::kPushDelayMs);
    auto *live = top<HVCameraViewController>();
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(live->isFromSquare());
    EXPECT_FALSE(connect->isSpinning());
    // Two further delays give a push armed twice the time to show itself as a second live view.
    clock->advance(2 * HVConnecViewController::kPushDelayMs);
    EXPECT_EQ(countOf("HVCameraViewController"), 1);
}

// In all these cases the live view comes without command 259. Only an idle status with no
// self-timer or timelapse running gets the clock set.
TEST_F(ConnectScreenTest, ClockOnlyForAnIdleCameraAndPushOneSecondAfterTheLastReason)
{
    struct Case
    {
        const char *name;
        Pairs settings;
        bool clock;
        bool resetVf;
    };
    // Without the added pair this is the set that leads to 259 in the test above;
    // "precise_self_running" alone turns off both the clock and the viewfinder command.
    Pairs selfTimer = cameraSettings("idle", "on");
    selfTimer.append(qMakePair(QStringLiteral("precise_self_running"), QStringLiteral("on")));
    Pairs timelapse = cameraSettings("idle", "off");
    timelapse.append(qMakePair(QStringLiteral("precise_cont_capturing"), QStringLiteral("on")));
    Pairs noStatus = cameraSettings("idle", "on");
    // Removes "app_status", the first pair, so that an absent status is tested and not an empty
    // one.
    noStatus.removeFirst();
    const Case cases[] = {
        {"recording", cameraSettings("record", "on"), false, false},
        {"idle, preview off", cameraSettings("idle", "off"), true, false},
        {"self-timer running", selfTimer, false, false},
        {"timelapse running", timelapse, false, false},
        {"status missing", noStatus, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so the previous connect and live screens, the recorded
        // commands and the stack log have to go before the next push.
        nav->popToRootViewControllerAnimated(false);
        camera.clearRecords();
        stackLog.clear();
        setSettings(c.settings);
        // Without this the "status missing" case could still find the "idle" stored by the
        // timelapse case before it, and would no longer test a missing status.
        HVManagerCenter::sharedValueManager()->setMutDicAllSetting(std::nullopt);
        pushConnect();
        ASSERT_TRUE(advanceThroughPush(HVConnecViewController::kGoMainKey));
        ASSERT_EQ(nav->count(), 3);
        EXPECT_EQ(clockCommands(), c.clock ? QStringList{"camera_clock"} : QStringList{});
        EXPECT_EQ(camera.countOf(259), 0);
        EXPECT_NE(top<HVCameraViewController>(), nullptr);
    }
}

TEST_F(ConnectScreenTest, SettingsNotReadyAreAskedAgainAfterAPause)
{
    struct Case
    {
        const char *name;
        QByteArray notReady;
    };
    // Three ways of not being ready: the key is there with an empty value, the key is absent, or
    // the camera answers with an error code and no settings at all.
    const Case cases[] = {
        {"resolution empty", settingsReply(cameraSettings("record", "on", ""))},
        {"resolution missing", settingsReply({{"app_status", "record"}})},
        {"camera busy", R"({"rval":-21,"msg_id":3})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        nav->popToRootViewControllerAnimated(false);
        camera.clearRecords();
        int asked = 0;
        QList<qint64> times;
        const QByteArray notReady = c.notReady;
        camera.setResponder(3, [&, notReady](const QJsonObject &) {
            times.append(clock->now());
            // The count goes up before the comparison: questions 1 and 2 get the not-ready answer
            // and question 3 gets the full settings.
            return ++asked < 3 ? notReady : settingsReply(cameraSettings("record", "on"));
        });
        auto *connect = pushConnect();
        for (int retry = 1; retry <= 2; ++retry) {
            // The not-ready answer arms the retry; nothing is asked again before the pause is over.
            ASSERT_TRUE(waitUntil([&] { return asked == retry && Delayed::isPending(connect, "GetAllSettings"); }));
            // Stops one millisecond short of the pause, so a retry that came early would show up
            // in the count.
            clock->advance(HVConnecViewController::kSettingsRetryMs - 1);
            // A question sent too early might still be on its way; without this wait the check of
            // asked could pass before it arrived.
            ASSERT_TRUE(waitForQueuedCommands(camera));
            EXPECT_EQ(asked, retry);
            clock->advance(1);
            // The last argument is the total to wait for: the second question in the first round,
            // the third in the second.
            ASSERT_TRUE(camera.waitForCommand(3, 5000, retry + 1));
        }
        ASSERT_TRUE(advanceThroughPush(HVConnecViewController::kGoMainKey));
        ASSERT_EQ(nav->count(), 3);
        ASSERT_EQ(asked, 3);
        EXPECT_EQ(times[1] - times[0], HVConnecViewController::kSettingsRetryMs);
        EXPECT_EQ(times[2] - times[1], HVConnecViewController::kSettingsRetryMs);
    }
}

// A settings reply nobody can read is a failure to show, not a question to
// ask again for ever.
TEST_F(ConnectScreenTest, UnreadableSettingsShowTheFailureScreen)
{
    // The reply reports success, yet "param" is a string where the settings array belongs, so it
    // differs from both a busy camera and an empty resolution.
    camera.setResponder(3, [](const QJsonObject &) { return QByteArray(R"({"rval":0,"msg_id":3,"param":"x"})"); });
    pushConnect();
    ASSERT_TRUE(advanceThroughPush(HVConnecViewController::kFailKey));
    ASSERT_NE(top<HVFailViewController>(), nullptr);
    // One question in all shows that no retry was made on the way to the failure screen.
    EXPECT_EQ(camera.countOf(3), 1);
    EXPECT_EQ(countOf("HVFailViewController"), 1);
}

// A refusal of the session has its own message, and the retry has to clear that state:
// otherConnect is true on the failure screen and false on the connect screen afterwards.
TEST_F(ConnectScreenTest, RefusedSessionShowsOneFailureScreenNamingTheOtherClientAndRetryRunsAgain)
{
    camera.setReply(257, QJsonObject{{"rval", -3}, {"msg_id", 257}});
    HVConnecViewController *connect = pushConnect();
    ASSERT_TRUE(advanceThroughPush(HVConnecViewController::kFailKey));
    ASSERT_NE(top<HVFailViewController>(), nullptr);
    EXPECT_TRUE(top<HVFailViewController>()->otherConnect());
    auto *message = top<HVFailViewController>()->findChild<QLabel *>("failMessageLabel");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), localized("camera_connect_failed_by_other"));
    EXPECT_TRUE(nav->isNavigationBarHidden());
    QCoreApplication::processEvents();
    saveScreenshot(window.get(), "camera_fail_screen_other_client");
    clock->advance(2 * HVConnecViewController::kPushDelayMs);
    EXPECT_EQ(countOf("HVFailViewController"), 1);

    // Retry: both sockets again, the sequence from the start.
    camera.setReply(257, QJsonObject{{"rval", 0}, {"msg_id", 257}, {"param", camera.token()}});
    // Cleared before the click, so that commandIds() below holds nothing but the retry's commands.
    camera.clearRecords();
    // Read before the click, because the click may already start the new connection.
    const int connections = camera.commandConnectionCount();
    QTest::mouseClick(top<HVFailViewController>()->findChild<QPushButton *>("failRetryButton"), Qt::LeftButton);
    // The same connect screen is used again; the retry pops back to it and builds no new one.
    EXPECT_EQ(nav->topViewController(), connect);
    EXPECT_FALSE(connect->otherConnect());
    EXPECT_TRUE(connect->isSpinning());
    ASSERT_TRUE(advanceThroughPush(HVConnecViewController::kGoMainKey));
    ASSERT_TRUE(nav->count() == 3 && top<HVCameraViewController>());
    // A higher count shows that the retry opened a new command connection instead of sending on
    // the old one.
    EXPECT_GT(camera.commandConnectionCount(), connections);
    EXPECT_EQ(camera.commandIds().mid(0, 4), (QList<int>{257, 3, 2, 259}));
}

TEST_F(ConnectScreenTest, LostSocketsShowExactlyOneFailureScreen)
{
    // The camera takes the settings question and never answers it, which holds the screen in
    // mid-sequence while the sockets are cut.
    camera.setSilent(3);
    pushConnect();
    ASSERT_TRUE(camera.waitForCommand(3));
    ASSERT_TRUE(camera.waitForDataConnection());
    // Listening ends before the sockets are closed, so an attempt to connect again cannot succeed
    // and hide the loss.
    camera.stopListening();
    camera.closeData(true);
    camera.closeCommand(true);
    ASSERT_TRUE(advanceThroughPush(HVConnecViewController::kFailKey));
    ASSERT_NE(top<HVFailViewController>(), nullptr);
    EXPECT_FALSE(top<HVFailViewController>()->otherConnect());
    EXPECT_EQ(top<HVFailViewController>()->findChild<QLabel *>("failMessageLabel")->text(),
              localized("camera_connect_failed"));
    QCoreApplication::processEvents();
    saveScreenshot(window.get(), "camera_fail_screen");
    // The second socket's failure, heard later, pushes no second screen.
    ASSERT_TRUE(waitUntil([&] { return failuresHeard >= 2; }));
    clock->advance(2 * HVConnecViewController::kPushDelayMs);
    EXPECT_EQ(nav->count(), 3);
    EXPECT_EQ(countOf("HVFailViewController"), 1);
}

TEST_F(ConnectScreenTest, BackSendsStopSessionAndNothingIsPushedLater)
{
    HVConnecViewController *connect = pushConnect();
    ASSERT_TRUE(camera.waitForCommand(259));
    QCoreApplication::processEvents();
    saveScreenshot(window.get(), "camera_connect_screen");
    // The head in white, the explanation in the rule's pale red, both on the screen's red.
    const QImage shot = window->grab().toImage();
    // The pixel near the corner is taken as the background, against which the ink of the two
    // labels is then measured.
    const QRgb red = shot.pixel(5, 5);
    // The mask drops the alpha byte on both sides, so only the colour is compared: qRgb(206, 67,
    // 49) is 0xffce4331 and becomes 0xce4331.
    EXPECT_EQ(red & RGB_MASK, qRgb(206, 67, 49) & RGB_MASK);
    const auto ink = [&](const char *name) {
        return TextFit::inkColour(shot, TextFit::labelTextInWindow(connect->findChild<QLabel *>(name)), red);
    };
    EXPECT_EQ(ink("connectHeadLabel"), qRgb(255, 255, 255) & RGB_MASK);
    EXPECT_EQ(ink("connectAlertLabel"), qRgb(224, 153, 146) & RGB_MASK);
    // vf_start has armed the live view; back comes before it.
    ASSERT_TRUE(waitUntil([&] { return pendingPush(HVConnecViewController::kGoMainKey); }));
    QTest::mouseClick(connect->findChild<QPushButton *>("connectBackButton"), Qt::LeftButton);
    EXPECT_EQ(nav->count(), 1);
    EXPECT_FALSE(StatusBar::isHidden());
    EXPECT_FALSE(nav->isNavigationBarHidden());
    ASSERT_TRUE(camera.waitForCommand(258));
    // A late failure finds no one to push (the link may have closed its
    // sockets already, so the notification is posted as the link would).
    NotificationCenter::defaultCenter().postNotificationName(LinkNotification::ConnectFail);
    // Long enough for the live view armed before the click and for a failure screen armed by the
    // notification, so neither has outlived the back button.
    clock->advance(2 * HVConnecViewController::kPushDelayMs);
    EXPECT_EQ(nav->count(), 1);
    EXPECT_EQ(nav->topViewController(), square);
}

TEST_F(ConnectScreenTest, EventsWhileConnectingUpdateTheStoreAndPushOnce)
{
    setSettings(cameraSettings("idle", "on"));
    sendVfStart = false;
    pushConnect();
    ASSERT_TRUE(camera.waitForCommand(259));
    // A single-photo capture event pushes nothing.
    camera.sendEvent("start_photo_capture", QJsonObject{{"param", "precise quality;off"}});
    ASSERT_TRUE(waitUntil([&] { return eventsHeard == 1; }));
    clock->advance(2 * HVConnecViewController::kPushDelayMs);
    EXPECT_EQ(nav->count(), 2);

    // Each reason re-arms the push: one second after the last.
    const qint64 start = clock->now();
    camera.sendEvent("start_video_record");
    ASSERT_TRUE(waitUntil([&] { return eventsHeard == 2; }));
    clock->advance(300);
    camera.sendEvent("burst_complete");
    ASSERT_TRUE(waitUntil([&] { return eventsHeard == 3; }));
    clock->advance(300);
    const qint64 last = clock->now();
    camera.sendEvent("start_photo_capture", QJsonObject{{"param", "precise quality cont.;1.0 sec"}});
    ASSERT_TRUE(waitUntil([&] { return eventsHeard == 4; }));
    clock->advance(HVConnecViewController::kPushDelayMs - 1);
    EXPECT_EQ(nav->count(), 2);
    clock->advance(1);
    ASSERT_EQ(nav->count(), 3);
    EXPECT_EQ(stackLog.constLast().second - last, HVConnecViewController::kPushDelayMs);
    EXPECT_EQ(stackLog.constLast().second - start, 600 + HVConnecViewController::kPushDelayMs);
    EXPECT_EQ(HVManagerCenter::getValueWithPrama("app_status").toString(), "record");
    // The camera's settings said "precise quality", so this value came from an event. The later
    // start_photo_capture did not put its own mode name in its place.
    EXPECT_EQ(HVManagerCenter::getValueWithPrama("capture_mode").toString(), "burst quality");
    EXPECT_EQ(HVManagerCenter::getValueWithPrama("precise_cont_capturing").toString(), "on");
    clock->advance(2 * HVConnecViewController::kPushDelayMs);
    EXPECT_EQ(countOf("HVCameraViewController"), 1);
}

// The failure screen is scheduled only when the connect screen sits at position 1. The extra
// screen moves it to 2, so the failure stops the spinner and goes no further.
TEST_F(ConnectScreenTest, SocketFailureAwayFromPositionOneSchedulesNothing)
{
    camera.setSilent(3);
    // An extra screen between the square and the connect screen.
    nav->pushViewController(new ViewController(), false);
    HVConnecViewController *connect = pushConnect();
    ASSERT_TRUE(camera.waitForCommand(3));
    camera.stopListening();
    camera.closeCommand(true);
    // With no push to wait for, the stopped spinner is the sign that the screen has dealt with the
    // failure.
    ASSERT_TRUE(waitUntil([&] { return !connect->isSpinning(); }));
    EXPECT_FALSE(Delayed::isPending(connect, HVConnecViewController::kFailKey));
    clock->advance(2 * HVConnecViewController::kPushDelayMs);
    EXPECT_EQ(nav->topViewController(), connect);
}

TEST_F(ConnectScreenTest, SocketFailureAfterTheLiveViewWasScheduledDoesNotCancelIt)
{
    sendVfStart = false;
    pushConnect();
    ASSERT_TRUE(camera.waitForCommand(259));
    camera.sendEvent("vf_start");
    ASSERT_TRUE(waitUntil([&] { return pendingPush(HVConnecViewController::kGoMainKey); }));
    const qint64 scheduled = clock->now();
    clock->advance(300);
    camera.stopListening();
    camera.closeCommand(true);
    ASSERT_TRUE(waitUntil([&] { return failuresHeard > 0; }));
    // 300 ms of the delay are already spent, so this lands exactly on the live view's original
    // deadline.
    clock->advance(HVConnecViewController::kPushDelayMs - 300);
    // At least 3, not exactly 3, because the check is about which screen lies directly above the
    // connect screen, at index 2.
    ASSERT_GE(nav->count(), 3);
    EXPECT_NE(qobject_cast<HVCameraViewController *>(nav->viewControllers().at(2)), nullptr)
        << "the live view, not the failure screen, goes above the connect screen";
    EXPECT_EQ(stackLog.at(stackLog.size() - 1).second - scheduled, HVConnecViewController::kPushDelayMs);
}
