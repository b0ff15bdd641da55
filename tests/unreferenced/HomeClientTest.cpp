/*
 * Checks what the home client sends to the camera when notifications arrive, with a fake camera at
 * the other end of the link. The fixture opens a session and forgets the commands that opening it
 * caused. A test then posts notifications by name, waits for command 260 and compares the list of
 * recorded command ids. Socket, hooks and notification centre are shared, so the fixture resets
 * the first two around each test.
 */
#include "CameraLinkHooks.h"
#include "CameraSession.h"
#include "FakeCamera.h"
#include "HVHomeClient.h"
#include "HVSendCommandHandler.h"
#include "HVSettingClient.h"
#include "KDSocketServe.h"
#include "NotificationCenter.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

namespace {

class HomeClient : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KDSocketServe::sharedSocketServe()->reset();
        CameraLinkHooks::resetToDefaults();
        ASSERT_TRUE(startCameraSession(camera));
        // The tests compare whole command lists, so whatever the session start recorded has to go
        // first.
        camera.clearRecords();
    }
    void TearDown() override
    {
        KDSocketServe::sharedSocketServe()->reset();
        CameraLinkHooks::resetToDefaults();
    }
    static void post(const QString &name) { NotificationCenter::defaultCenter().postNotificationName(name); }

    FakeCamera camera;
};

} // namespace

TEST_F(HomeClient, StopsTheViewfinderOnTheViewfinderReportAndIgnoresIdle)
{
    // Counts are taken relative to observers already there. The check for one more holds only if
    // nothing in this process has asked for the shared home client before.
    const int idleObservers = NotificationCenter::defaultCenter().observerCount(SettingNotification::Idle);
    const int vfObservers = NotificationCenter::defaultCenter().observerCount(SettingNotification::Viewfinder);
    HVHomeClient *client = HVHomeClient::sharedHomeClient();
    EXPECT_EQ(HVHomeClient::sharedHomeClient(), client);
    // Observers are registered once, by the first request.
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(SettingNotification::Idle), idleObservers + 1);
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(SettingNotification::Viewfinder), vfObservers + 1);

    post(SettingNotification::Idle);
    post(SettingNotification::Viewfinder);
    ASSERT_TRUE(camera.waitForCommand(260));
    const QJsonObject sent = camera.commands().constFirst();
    EXPECT_EQ(sent.value("msg_id").toInt(), 260);
    EXPECT_EQ(sent.value("token").toInt(), camera.token());
    // Idle sends nothing, before or after: a marker command goes out next.
    post(SettingNotification::Idle);
    HVSendCommandHandler::getBatteryStatus();
    ASSERT_TRUE(camera.waitForCommand(13));
    EXPECT_EQ(camera.commandIds(), (QList<int>{260, 13}));
}

TEST_F(HomeClient, WithTheLiveClientOneViewfinderReportStopsItTwice)
{
    // Brings up the setting client, the second observer that answers the viewfinder report with
    // 260.
    HVSettingClient::sharedSettingClient()->setSetting(nullptr);
    HVHomeClient::sharedHomeClient();
    post(SettingNotification::Viewfinder);
    // Waits for two commands, because a wait for one could end before the second arrives and the
    // list below would be short.
    ASSERT_TRUE(camera.waitForCommand(260, 5000, 2));
    EXPECT_EQ(camera.commandIds(), (QList<int>{260, 260}));
}
