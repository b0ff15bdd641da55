#include "HVManagerCenter.h"
#include "LinkTestSupport.h"
#include "LogCapture.h"

using SettingsReplyOrder = LinkTest;

// The store takes an element's first member as the camera wrote it; the map a
// reply is routed as sorts members, so the routed reply must carry its text.
TEST_F(SettingsReplyOrder, AllSettingsReplyKeepsTheCamerasMemberOrder)
{
    connectAndStart();
    camera.setResponder(3, [](const QJsonObject &) {
        return QByteArray(R"({"rval":0,"msg_id":3,"param":[{"zeta":"on","alpha":"x"},{"video_resolution":"1080P"}]})");
    });
    HVSendCommandHandler::getAllCurrentSettings();
    ASSERT_TRUE(waitUntil([&] { return !delegate.successes.isEmpty(); }));
    const QVariantMap reply = delegate.successes.constLast();
    EXPECT_TRUE(reply.contains(HVJsonPaser::kReplyTextKey));
    HVManagerCenter::sharedValueManager()->getMutDicALLSetting(reply);
    EXPECT_EQ(HVManagerCenter::getValueWithPrama("zeta").toString(), QString("on"));
    EXPECT_FALSE(HVManagerCenter::getValueWithPrama("alpha").isValid());
    EXPECT_EQ(HVManagerCenter::getValueWithPrama("video_resolution").toString(), QString("1080P"));
}

// One value that is not UTF-8 (a network name set in Latin-1) costs only that
// setting: the others are read, and one line names the setting, never its
// value (a value may be a password).
TEST_F(SettingsReplyOrder, AllSettingsReplyWithOneValueThatIsNotUtf8ReadsTheOthers)
{
    connectAndStart();
    HVManagerCenter::sharedValueManager()->setMutDicAllSetting(std::nullopt);
    camera.setResponder(3, [](const QJsonObject &) {
        return QByteArray("{\"rval\":0,\"msg_id\":3,\"param\":[{\"video_resolution\":\"1080P\"},{\"wifi_ssid\":"
                          "\"ZORVIK_\xE9t\xE9\"},{\"photo_size\":\"16M\"}]}");
    });
    LogCapture log;
    HVSendCommandHandler::getAllCurrentSettings();
    ASSERT_TRUE(waitUntil([&] { return !delegate.successes.isEmpty() || !delegate.fails.isEmpty(); }));
    ASSERT_TRUE(delegate.fails.isEmpty());
    EXPECT_TRUE(HVManagerCenter::sharedValueManager()->getMutDicALLSetting(delegate.successes.constLast()));
    EXPECT_EQ(HVManagerCenter::getValueWithPrama("video_resolution").toString(), QString("1080P"));
    EXPECT_EQ(HVManagerCenter::getValueWithPrama("photo_size").toString(), QString("16M"));
    EXPECT_FALSE(HVManagerCenter::getValueWithPrama("wifi_ssid").isValid());
    const QStringList warnings = log.warnings("zorvik.camera");
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().contains("wifi_ssid")) << warnings.first().toStdString();
    EXPECT_FALSE(warnings.first().contains("ZORVIK")) << warnings.first().toStdString();
}
