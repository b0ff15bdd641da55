#include "CameraLinkHooks.h"
#include "FakeCamera.h"
#include "HVCameraViewController.h"
#include "HVConnecViewController.h"
#include "HVFailViewController.h"
#include "HVManagerCenter.h"
#include "HVSettingManager.h"
#include "JNFatherNavigationController.h"
#include "KDSocketServe.h"
#include "Localization.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "TestEnv.h"
#include "Window.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

QByteArray settingsReply(const QList<QPair<QString, QString>> &pairs, int rval = 0)
{
    QJsonArray param;
    for (const auto &p : pairs)
        param.append(QJsonObject{{p.first, p.second}});
    return QJsonDocument(QJsonObject{{"rval", rval}, {"msg_id", 3}, {"param", param}}).toJson(QJsonDocument::Compact);
}

using Pairs = QList<QPair<QString, QString>>;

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
        serve = KDSocketServe::sharedSocketServe();
        serve->reset();
        CameraLinkHooks::resetToDefaults();
        HVManagerCenter::sharedValueManager()->setMutDicAllSetting(std::nullopt);
        ASSERT_TRUE(camera.start());
        camera.exportEndpoints();
        setSettings(cameraSettings("idle", "on"));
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
        QObject::connect(nav, &NavigationController::stackChanged, &pushes, [this] {
            stackLog.append({nav->count(), clock.elapsed()});
        });
        clock.start();
    }

    void TearDown() override
    {
        window.reset();
        serve->reset();
        CameraLinkHooks::resetToDefaults();
        StatusBar::setHidden(false);
    }

    void setSettings(const Pairs &pairs)
    {
        camera.setResponder(3, [pairs](const QJsonObject &) { return settingsReply(pairs); });
    }

    HVConnecViewController *pushConnect()
    {
        StatusBar::setHidden(true);
        auto *connect = new HVConnecViewController();
        nav->pushViewController(connect, true);
        return connect;
    }

    template <typename T> T *top() const { return qobject_cast<T *>(nav->topViewController()); }
    int countOf(const char *className) const
    {
        int n = 0;
        for (ViewController *vc : nav->viewControllers())
            n += vc->inherits(className) ? 1 : 0;
        return n;
    }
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
    ViewController *square = nullptr;
    JNFatherNavigationController *nav = nullptr;
    QObject pushes;
    QElapsedTimer clock;
    QList<QPair<int, qint64>> stackLog;
};

} // namespace

TEST_F(ConnectScreenTest, IdleCameraWithPreviewGetsClockAndViewfinderThenLiveViewAfterVfStart)
{
    sendVfStart = false;
    HVConnecViewController *connect = pushConnect();
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_TRUE(connect->isSpinning());
    ASSERT_TRUE(camera.waitForCommand(259));
    const QList<QJsonObject> commands = camera.commands();
    ASSERT_GE(commands.size(), 4);
    EXPECT_EQ(commands[0].value("msg_id").toInt(), 257);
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

    // Without "vf_start" the screen waits.
    spinFor(1300);
    EXPECT_EQ(nav->count(), 2);
    EXPECT_TRUE(connect->isSpinning());
    EXPECT_GT(connect->index(), 1.0);

    const qint64 sent = clock.elapsed();
    camera.sendEvent("vf_start");
    ASSERT_TRUE(waitUntil([&] { return nav->count() == 3; }, 3000));
    EXPECT_GE(stackLog.constLast().second - sent, 900);
    auto *live = top<HVCameraViewController>();
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(live->isFromSquare());
    EXPECT_FALSE(connect->isSpinning());
    spinFor(1200);
    EXPECT_EQ(countOf("HVCameraViewController"), 1);
}

TEST_F(ConnectScreenTest, ClockOnlyForAnIdleCameraAndPushOneSecondAfterTheLastReason)
{
    struct Case
    {
        const char *name;
        Pairs settings;
        bool clock;
        bool resetVf;
    };
    Pairs selfTimer = cameraSettings("idle", "on");
    selfTimer.append(qMakePair(QStringLiteral("precise_self_running"), QStringLiteral("on")));
    Pairs timelapse = cameraSettings("idle", "off");
    timelapse.append(qMakePair(QStringLiteral("precise_cont_capturing"), QStringLiteral("on")));
    Pairs noStatus = cameraSettings("idle", "on");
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
        nav->popToRootViewControllerAnimated(false);
        camera.clearRecords();
        stackLog.clear();
        setSettings(c.settings);
        HVManagerCenter::sharedValueManager()->setMutDicAllSetting(std::nullopt);
        pushConnect();
        ASSERT_TRUE(waitUntil([&] { return nav->count() == 3; }, 4000));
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
            times.append(clock.elapsed());
            return ++asked < 3 ? notReady : settingsReply(cameraSettings("record", "on"));
        });
        pushConnect();
        ASSERT_TRUE(waitUntil([&] { return nav->count() == 3; }, 5000));
        ASSERT_EQ(asked, 3);
        EXPECT_GE(times[1] - times[0], 450);
        EXPECT_GE(times[2] - times[1], 450);
    }
}

// A settings reply nobody can read is a failure to show, not a question to
// ask again for ever.
TEST_F(ConnectScreenTest, UnreadableSettingsShowTheFailureScreen)
{
    camera.setResponder(3, [](const QJsonObject &) { return QByteArray(R"({"rval":0,"msg_id":3,"param":"x"})"); });
    pushConnect();
    ASSERT_TRUE(waitUntil([&] { return top<HVFailViewController>() != nullptr; }, 5000));
    EXPECT_EQ(camera.countOf(3), 1);
    EXPECT_EQ(countOf("HVFailViewController"), 1);
}

TEST_F(ConnectScreenTest, RefusedSessionShowsOneFailureScreenNamingTheOtherClientAndRetryRunsAgain)
{
    camera.setReply(257, QJsonObject{{"rval", -3}, {"msg_id", 257}});
    HVConnecViewController *connect = pushConnect();
    ASSERT_TRUE(waitUntil([&] { return top<HVFailViewController>() != nullptr; }, 3000));
    EXPECT_TRUE(top<HVFailViewController>()->otherConnect());
    auto *message = top<HVFailViewController>()->findChild<QLabel *>("failMessageLabel");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), localized("camera_connect_failed_by_other"));
    EXPECT_TRUE(nav->isNavigationBarHidden());
    spinFor(50);
    saveScreenshot(window.get(), "camera_fail_screen_other_client");
    spinFor(1200);
    EXPECT_EQ(countOf("HVFailViewController"), 1);

    // Retry: both sockets again, the sequence from the start.
    camera.setReply(257, QJsonObject{{"rval", 0}, {"msg_id", 257}, {"param", camera.token()}});
    camera.clearRecords();
    const int connections = camera.commandConnectionCount();
    QTest::mouseClick(top<HVFailViewController>()->findChild<QPushButton *>("failRetryButton"), Qt::LeftButton);
    EXPECT_EQ(nav->topViewController(), connect);
    EXPECT_FALSE(connect->otherConnect());
    EXPECT_TRUE(connect->isSpinning());
    ASSERT_TRUE(waitUntil([&] { return nav->count() == 3 && top<HVCameraViewController>(); }, 5000));
    EXPECT_GT(camera.commandConnectionCount(), connections);
    EXPECT_EQ(camera.commandIds().mid(0, 4), (QList<int>{257, 3, 2, 259}));
}

TEST_F(ConnectScreenTest, LostSocketsShowExactlyOneFailureScreen)
{
    camera.setSilent(3);
    pushConnect();
    ASSERT_TRUE(camera.waitForCommand(3));
    ASSERT_TRUE(camera.waitForDataConnection());
    camera.stopListening();
    camera.closeData(true);
    camera.closeCommand(true);
    ASSERT_TRUE(waitUntil([&] { return top<HVFailViewController>() != nullptr; }, 4000));
    EXPECT_FALSE(top<HVFailViewController>()->otherConnect());
    EXPECT_EQ(top<HVFailViewController>()->findChild<QLabel *>("failMessageLabel")->text(),
              localized("camera_connect_failed"));
    spinFor(50);
    saveScreenshot(window.get(), "camera_fail_screen");
    spinFor(1300);
    EXPECT_EQ(nav->count(), 3);
    EXPECT_EQ(countOf("HVFailViewController"), 1);
}

TEST_F(ConnectScreenTest, BackSendsStopSessionAndNothingIsPushedLater)
{
    HVConnecViewController *connect = pushConnect();
    ASSERT_TRUE(camera.waitForCommand(259));
    spinFor(50);
    saveScreenshot(window.get(), "camera_connect_screen");
    // vf_start has armed the live view; back comes before it.
    ASSERT_TRUE(waitUntil([&] { return camera.countOf(259) == 1; }));
    spinFor(100);
    QTest::mouseClick(connect->findChild<QPushButton *>("connectBackButton"), Qt::LeftButton);
    EXPECT_EQ(nav->count(), 1);
    EXPECT_FALSE(StatusBar::isHidden());
    EXPECT_FALSE(nav->isNavigationBarHidden());
    ASSERT_TRUE(camera.waitForCommand(258));
    camera.closeCommand(true); // a late failure finds no one to push
    spinFor(1500);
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
    spinFor(1300);
    EXPECT_EQ(nav->count(), 2);

    const qint64 start = clock.elapsed();
    camera.sendEvent("start_video_record");
    spinFor(300);
    camera.sendEvent("burst_complete");
    spinFor(300);
    const qint64 last = clock.elapsed();
    camera.sendEvent("start_photo_capture", QJsonObject{{"param", "precise quality cont.;1.0 sec"}});
    ASSERT_TRUE(waitUntil([&] { return nav->count() == 3; }, 3000));
    EXPECT_GE(stackLog.constLast().second - last, 900);
    EXPECT_GE(stackLog.constLast().second - start, 1500);
    EXPECT_EQ(HVManagerCenter::getValueWithPrama("app_status").toString(), "record");
    EXPECT_EQ(HVManagerCenter::getValueWithPrama("capture_mode").toString(), "burst quality");
    EXPECT_EQ(HVManagerCenter::getValueWithPrama("precise_cont_capturing").toString(), "on");
    spinFor(1200);
    EXPECT_EQ(countOf("HVCameraViewController"), 1);
}

TEST_F(ConnectScreenTest, SocketFailureAwayFromPositionOneSchedulesNothing)
{
    camera.setSilent(3);
    // An extra screen between the square and the connect screen.
    nav->pushViewController(new ViewController(), false);
    HVConnecViewController *connect = pushConnect();
    ASSERT_TRUE(camera.waitForCommand(3));
    camera.stopListening();
    camera.closeCommand(true);
    ASSERT_TRUE(waitUntil([&] { return !connect->isSpinning(); }, 3000));
    spinFor(1300);
    EXPECT_EQ(nav->topViewController(), connect);
}

TEST_F(ConnectScreenTest, SocketFailureAfterTheLiveViewWasScheduledDoesNotCancelIt)
{
    sendVfStart = false;
    pushConnect();
    ASSERT_TRUE(camera.waitForCommand(259));
    const qint64 scheduled = clock.elapsed();
    camera.sendEvent("vf_start");
    spinFor(300);
    camera.stopListening();
    camera.closeCommand(true);
    ASSERT_TRUE(waitUntil([&] { return nav->count() >= 3; }, 3000));
    EXPECT_NE(qobject_cast<HVCameraViewController *>(nav->viewControllers().at(2)), nullptr)
        << "the live view, not the failure screen, goes above the connect screen";
    EXPECT_GE(stackLog.at(stackLog.size() - 1).second - scheduled, 900);
}
