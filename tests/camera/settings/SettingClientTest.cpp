/*
 * Checks which commands reach the camera, and in what order, when a setting is changed: the app
 * status is asked for (1), a running viewfinder is stopped (260), and then the change goes out
 * (2). SettingsListStandIn turns the camera's answers into Idle and Viewfinder notifications, and
 * these move the client on. To show that nothing more was sent, a test pushes a battery request
 * (13) through the same queue and looks at what arrived before it. The client and the value
 * manager are shared objects, so the fixture resets both around each test.
 */
#include "../link/LinkTestSupport.h"
#include "HVManagerCenter.h"
#include "HVSettingClient.h"

namespace {

// Stands in for the camera settings list, which is the command socket's
// delegate while a change goes out: it turns the "app_status" answer and the
// "vf_stop" event into the two notifications the client waits for.
class SettingsListStandIn : public QObject, public KDSocketServeDelegate
{
public:
    SettingsListStandIn()
    {
        NotificationCenter::defaultCenter().addObserver(this, LinkNotification::Video, [this](const Notification &n) {
            // Counts video events of whatever type, because sendEvent() waits for this number to
            // grow.
            ++events;
            if (n.object.toMap().value("type").toString() == "vf_stop")
                NotificationCenter::defaultCenter().postNotificationName(SettingNotification::Idle);
        });
    }
    // Only the answer to command 1 matters here. A status of "idle" posts Idle; any other, such as
    // "vf", posts Viewfinder.
    void socketServeSuccess(KDSocketServe *, const QVariantMap &reply) override
    {
        replies.append(reply);
        if (reply.value("msg_id").toInt() == 1 && reply.value("type").toString() == "app_status")
            NotificationCenter::defaultCenter().postNotificationName(reply.value("param").toString() == "idle"
                                                                         ? SettingNotification::Idle
                                                                         : SettingNotification::Viewfinder);
    }
    QList<QVariantMap> replies;
    int events = 0;
};

class SettingClientTest : public LinkTest
{
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        // The shared client outlives a test, and a row still waiting in it would be sent at the
        // next Idle.
        client()->setSetting(nullptr);
        // These count as the values the camera has now. A superseded change to video_quality is
        // put back to "S.Fine" from here.
        HVManagerCenter::sharedValueManager()->setMutDicAllSetting(
            QVariantMap{{"video_quality", "S.Fine"}, {"meter_mode", "center"}, {"restore_factory_settings", "on"}});
        setCameraStatus("idle");
        connectAndStart();
        serve->setDelegate(&list);
    }
    void TearDown() override
    {
        client()->setSetting(nullptr);
        HVManagerCenter::sharedValueManager()->setMutDicAllSetting(std::nullopt);
        LinkTest::TearDown();
    }

    static HVSettingClient *client() { return HVSettingClient::sharedSettingClient(); }

    // Sets what the camera will answer to later status requests, so a test calls it before handing
    // over a change.
    void setCameraStatus(const QString &status)
    {
        camera.setReply(1, QJsonObject{{"rval", 0}, {"msg_id", 1}, {"type", "app_status"}, {"param", status}});
    }

    // Everything queued so far has reached the camera: a battery request goes
    // through the same one-at-a-time queue and is waited for at the camera.
    void flushQueue()
    {
        // The count is taken first and one more is awaited, so battery requests from an earlier
        // flush do not satisfy the wait.
        const int before = camera.countOf(13);
        HVSendCommandHandler::getBatteryStatus();
        ASSERT_TRUE(camera.waitForCommand(13, 5000, before + 1));
    }
    // The camera's event has reached the application.
    void sendEvent(const char *type)
    {
        // Read before sending, or an event that arrived quickly could be counted already and the
        // wait would run out.
        const int before = list.events;
        camera.sendEvent(type);
        ASSERT_TRUE(waitUntil([&] { return list.events > before; }));
    }

    // The row as the settings list hands it over: new value set, notSent set.
    static HVSetting::Ptr change(const QString &param, const QString &newValue)
    {
        auto row = std::make_shared<HVSetting>("title", newValue, param, QStringList{"on", "off"}, 1);
        row->notSent = true;
        return row;
    }

    // Tokens belong to the session, so the expected JSON carries %d and the current token replaces
    // each one.
    QByteArray wire(const char *format) const
    {
        return QByteArray(format).replace("%d", QByteArray::number(serve->tokenNumber()));
    }

    SettingsListStandIn list;
};

TEST_F(SettingClientTest, AsksForAppStatusFirstAndSendsOnIdle)
{
    auto row = change("video_quality", "Fine");
    client()->setSettingCommandWithSetting(row);
    ASSERT_TRUE(camera.waitForCommand(2));
    EXPECT_EQ(camera.commandIds(), (QList<int>{1, 2}));
    // The two literals join into one text: commands follow each other on the wire with no
    // separator, and the order of the keys counts as well.
    EXPECT_EQ(camera.commandBytes(), wire(R"({"token":%d,"msg_id":1,"type":"app_status"})"
                                          R"({"token":%d,"msg_id":2,"type":"video_quality","param":"Fine"})"));
    EXPECT_FALSE(row->notSent);
    // The client keeps the row after sending it, so the cleared notSent is what tells a sent
    // change from a waiting one.
    EXPECT_EQ(client()->setting(), row);

    // Later idle reports (a "vf_stop" also comes when nothing waits) send nothing.
    NotificationCenter::defaultCenter().postNotificationName(SettingNotification::Idle);
    sendEvent("vf_stop");
    flushQueue();
    EXPECT_EQ(camera.countOf(2), 1);
}

TEST_F(SettingClientTest, StopsTheViewfinderFirstAndSendsAfterVfStop)
{
    setCameraStatus("vf");
    auto row = change("meter_mode", "spot");
    client()->setSettingCommandWithSetting(row);
    ASSERT_TRUE(camera.waitForCommand(260));
    // With 13 right behind 260 in the list, no command 2 can have slipped out while the viewfinder
    // was still running.
    flushQueue();
    EXPECT_EQ(camera.commandIds(), (QList<int>{1, 260, 13}));
    EXPECT_TRUE(row->notSent) << "nothing goes out before the viewfinder has stopped";

    camera.sendEvent("vf_stop");
    ASSERT_TRUE(camera.waitForCommand(2));
    EXPECT_EQ(camera.commandIds(), (QList<int>{1, 260, 13, 2}));
    // Only the end is compared, since the status, stop and battery commands come before it.
    EXPECT_TRUE(camera.commandBytes().endsWith(wire(R"({"token":%d,"msg_id":2,"type":"meter_mode","param":"spot"})")));
    EXPECT_FALSE(row->notSent);
}

// With no change waiting, Idle sends nothing, while each Viewfinder report asks for a stop: two
// reports give two 260 commands.
TEST_F(SettingClientTest, IdleAndViewfinderReportsWithoutAChange)
{
    NotificationCenter::defaultCenter().postNotificationName(SettingNotification::Idle);
    NotificationCenter::defaultCenter().postNotificationName(SettingNotification::Viewfinder);
    NotificationCenter::defaultCenter().postNotificationName(SettingNotification::Viewfinder);
    ASSERT_TRUE(camera.waitForCommand(260, 5000, 2));
    flushQueue();
    EXPECT_EQ(camera.commandIds(), (QList<int>{260, 260, 13}));
}

TEST_F(SettingClientTest, FactoryResetPostsItsNotificationAfterQueueing)
{
    QObject observer;
    QList<int> queuedWhenPosted;
    NotificationCenter::defaultCenter().addObserver(&observer, SettingNotification::RestoreFactory,
                                                    [&](const Notification &) {
                                                        // By the time the notification is posted the command
                                                        // may have moved from the list to dObject(), so both
                                                        // places are searched.
                                                        for (const auto &object : serve->queue().queue())
                                                            queuedWhenPosted.append(object->msg_id());
                                                        if (serve->dObject())
                                                            queuedWhenPosted.append(serve->dObject()->msg_id());
                                                    });

    client()->setSettingCommandWithSetting(change("video_quality", "Normal"));
    ASSERT_TRUE(camera.waitForCommand(2));
    EXPECT_TRUE(queuedWhenPosted.isEmpty()) << "only the factory reset announces itself";

    auto reset = change("restore_factory_settings", "on");
    client()->setSettingCommandWithSetting(reset);
    ASSERT_TRUE(waitUntil([&] { return !queuedWhenPosted.isEmpty(); }));
    EXPECT_TRUE(queuedWhenPosted.contains(2));
    // Waits for a second command 2, because the ordinary change above already accounts for the
    // first.
    ASSERT_TRUE(camera.waitForCommand(2, 5000, 2));
    EXPECT_TRUE(camera.commandBytes().endsWith(
        wire(R"({"token":%d,"msg_id":2,"type":"restore_factory_settings","param":"on"})")));
}

TEST_F(SettingClientTest, OnlyTheLastOfTwoQuickChangesIsSentAndTheFirstGetsTheCameraValueBack)
{
    auto first = change("video_quality", "Fine");
    auto second = change("meter_mode", "spot");
    client()->setSettingCommandWithSetting(first);
    client()->setSettingCommandWithSetting(second);

    // The superseded row shows what the camera has again and no longer waits.
    EXPECT_EQ(first->value, "S.Fine");
    EXPECT_FALSE(first->notSent);

    // Each hand-over asks for the status, so two idle answers come back. One releases the second
    // change; the other finds nothing left to send, hence 1, 1, 2.
    ASSERT_TRUE(camera.waitForCommand(1, 5000, 2));
    ASSERT_TRUE(camera.waitForCommand(2));
    flushQueue();
    EXPECT_EQ(camera.commandIds(), (QList<int>{1, 1, 2, 13}));
    EXPECT_EQ(camera.countOf(2), 1);
    EXPECT_TRUE(camera.commandBytes().contains(R"("type":"meter_mode","param":"spot")"));
    EXPECT_FALSE(camera.commandBytes().contains(R"("param":"Fine")"));
    EXPECT_FALSE(second->notSent);
}

TEST_F(SettingClientTest, HandingTheSameRowAgainKeepsItsNewValue)
{
    auto row = change("restore_factory_settings", "on");
    // Without an answer to the status request no Idle arrives, so the row is still waiting when it
    // is handed over again.
    camera.setSilent(1);
    client()->setSettingCommandWithSetting(row);
    // The camera's value is "on", so treating the same row as superseded would turn this "off"
    // back into "on" and fail the check.
    row->value = "off";
    client()->setSettingCommandWithSetting(row);
    EXPECT_EQ(row->value, "off");
    EXPECT_TRUE(row->notSent);
}

} // namespace
