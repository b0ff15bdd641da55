#include "HVManagerCenter.h"
#include "LinkTestSupport.h"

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
