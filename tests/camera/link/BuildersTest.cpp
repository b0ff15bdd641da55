/*
 * Checks the JSON text that the HVSendCommandHandler builders put in the send queue and what they
 * do to commands already waiting there. The builders are static calls, so the tests reach their
 * results through the shared serve object: they shut it down, set token 7, build, then read the
 * queue. A table covers the texts, and a second test checks the name, path and type a queued file
 * command carries beside its text. The last test connects to the test camera instead and compares
 * the argument it parses with the one passed in.
 */
#include "LinkTestSupport.h"

#include <functional>

namespace {
// One row of the table: the call to make and what the queue must look like afterwards.
struct BuilderCase
{
    const char *name;
    std::function<void()> build;
    // Compared character by character, so the order of the members counts as well as their values.
    QString text;
    // True when the builder drops the commands already waiting, so that only its own is left.
    bool emptiesQueue;
};
} // namespace

class Builders : public LinkTest
{
protected:
    // Builds without a socket: sending is off, so the texts wait in the queue.
    QString lastQueued() const
    {
        // The list belongs to the queue and is only borrowed here, so it is read afresh on each
        // call.
        const auto &items = serve->queue().queue();
        // last() needs a non-empty list; the null string makes the comparison with an expected
        // text fail instead.
        return items.isEmpty() ? QString() : items.last()->cmd();
    }
};

// Runs each builder with token 7 and one command already waiting, then compares the newest text
// and the queue length.
TEST_F(Builders, ExactTextsForAFixedToken)
{
    using H = HVSendCommandHandler;
    // Passed to builders that take a dictionary. The name in it must not show up in the text:
    // deleteFileDic, for example, sends just the path as param.
    const QVariantMap dic{{"name", "a.jpg"}, {"path", "/tmp/fuse_d/DCIM/a.jpg"}, {"type", "thumb"}};
    // A few rows differ from the pattern. startSession sends token 0 although 7 is set, and
    // updateFirmware puts msg_id before token. cdFile("DCIM") is expanded to /tmp/fuse_d/DCIM. The
    // firmware size 5000000000 is above 4294967295, so it comes out right only if it is never
    // squeezed into 32 bits.
    const QList<BuilderCase> cases = {
        {"startSession", [] { H::startSession(); }, R"({"token":0,"msg_id":257})", true},
        {"stopSession", [] { H::stopSession(); }, R"({"token":7,"msg_id":258})", false},
        {"getSingleSetting", [] { H::getSingleSetting("app_status"); }, R"({"token":7,"msg_id":1,"type":"app_status"})",
         false},
        {"getSettingClock", [] { H::getSettingClock(); }, R"({"token":7,"msg_id":1,"type":"camera_clock"})", false},
        {"getSettingStatusWithType", [] { H::getSettingStatusWithType(); },
         R"({"token":7,"msg_id":1,"type":"app_status"})", false},
        {"setSettingWithTypeParam", [] { H::setSettingWithTypeParam("video_resolution", "1080P30"); },
         R"({"token":7,"msg_id":2,"type":"video_resolution","param":"1080P30"})", false},
        {"setSettingClock", [] { H::setSettingClock("2024-01-02 03:04:05"); },
         R"({"token":7,"msg_id":2,"type":"camera_clock","param":"2024-01-02 03:04:05"})", false},
        {"getAllCurrentSettings", [] { H::getAllCurrentSettings(); }, R"({"token":7,"msg_id":3})", false},
        {"getOptions", [] { H::getOptions("photo_size"); }, R"({"token":7,"msg_id":3,"param":"photo_size"})", false},
        {"getSingleSettingOptions", [] { H::getSingleSettingOptions("photo_size"); },
         R"({"token":7,"msg_id":9,"param":"photo_size"})", false},
        {"format", [] { H::format(); }, R"({"token":7,"msg_id":4,"param":"D:"})", false},
        {"getSapceType", [] { H::getSapceType("free"); }, R"({"token":7,"msg_id":5,"type":"free"})", false},
        {"getBatteryStatus", [] { H::getBatteryStatus(); }, R"({"token":7,"msg_id":13})", false},
        {"setFocusing", [] { H::setFocusing("5"); }, R"({"token":7,"msg_id":14,"param":"5","type":"fast"})", false},
        {"getFocusing", [] { H::getFocusing(); }, R"({"token":7,"msg_id":15,"type":"current"})", false},
        {"resetVF", [] { H::resetVF(); }, R"({"token":7,"msg_id":259,"param":"none_force"})", false},
        {"stopVF", [] { H::stopVF(); }, R"({"token":7,"msg_id":260})", false},
        {"startRecord", [] { H::startRecord(); }, R"({"token":7,"msg_id":513})", true},
        {"stopRecord", [] { H::stopRecord(); }, R"({"token":7,"msg_id":514})", true},
        {"getRecordTime", [] { H::getRecordTime(); }, R"({"token":7,"msg_id":515})", false},
        {"takePhoto", [] { H::takePhoto(); }, R"({"token":7,"msg_id":769})", false},
        {"captureStop", [] { H::captureStop(); }, R"({"token":7,"msg_id":770})", true},
        {"takePhotoTypeParam", [] { H::takePhotoTypeParam("precise quality", "off"); },
         R"({"token":7,"msg_id":16777220,"param":"precise quality;off"})", true},
        {"startQuickRecord", [] { H::startQuickRecord(); }, R"({"token":7,"msg_id":16777221})", false},
        {"pauseQuickRecord", [] { H::pauseQuickRecord(); }, R"({"token":7,"msg_id":16777222})", false},
        {"resumeQuickRecord", [] { H::resumeQuickRecord(); }, R"({"token":7,"msg_id":16777223})", false},
        {"takePiv", [] { H::takePiv(); }, R"({"token":7,"msg_id":16777227})", false},
        {"setCaptureModeParam", [] { H::setCaptureModeParam("burst quality", "7p/s"); },
         R"({"token":7,"msg_id":16777228,"param":"burst quality;7p/s"})", false},
        {"restartWifi", [] { H::restartWifi(); }, R"({"token":7,"msg_id":16777224})", false},
        {"deleteFileDic", [dic] { H::deleteFileDic("/tmp/fuse_d/DCIM/a.jpg", dic); },
         R"({"token":7,"msg_id":1281,"param":"/tmp/fuse_d/DCIM/a.jpg"})", false},
        {"lsParam", [] { H::lsParam("/tmp/fuse_d/DCIM/100MEDIA -D -S"); },
         R"({"token":7,"msg_id":1282,"param":"/tmp/fuse_d/DCIM/100MEDIA -D -S"})", false},
        {"cdTempFuse_d", [] { H::cdTempFuse_d(); }, R"({"token":7,"msg_id":1283,"param":"/tmp/fuse_d"})", false},
        {"cdFile", [] { H::cdFile("DCIM"); }, R"({"token":7,"msg_id":1283,"param":"/tmp/fuse_d/DCIM"})", false},
        {"getFileParamOffSetDic", [dic] { H::getFileParamOffSetDic("/tmp/fuse_d/DCIM/a.mp4", 4096, dic); },
         R"({"token":7,"msg_id":1285,"param":"/tmp/fuse_d/DCIM/a.mp4","offset":4096,"fetch_size":100000000})", false},
        {"cancelGetFileParam", [] { H::cancelGetFileParam("/tmp/fuse_d/DCIM/a.mp4"); },
         R"({"token":7,"msg_id":1287,"param":"/tmp/fuse_d/DCIM/a.mp4"})", false},
        {"getThumbFileParamTypeDic", [dic] { H::getThumbFileParamTypeDic("/tmp/fuse_d/DCIM/a.jpg", "thumb", dic); },
         R"({"token":7,"msg_id":1025,"param":"/tmp/fuse_d/DCIM/a.jpg","type":"thumb"})", false},
        {"getThumbFileParamWithType", [] { H::getThumbFileParamWithType("/tmp/fuse_d/DCIM/a.mp4", "idr"); },
         R"({"token":7,"msg_id":1025,"param":"/tmp/fuse_d/DCIM/a.mp4","type":"idr"})", false},
        {"getMediaInfoDic",
         [] {
             H::getMediaInfoDic("/tmp/fuse_d/DCIM/a.mp4", {{"name", "a.mp4"}});
         },
         R"({"token":7,"msg_id":1026,"param":"/tmp/fuse_d/DCIM/a.mp4"})", false},
        {"takeIdelSendMsg_Id", [] { H::takeIdelSendMsg_Id(); }, R"({"token":7,"msg_id":16777229})", false},
        {"quitIdelSendMsg_Id", [] { H::quitIdelSendMsg_Id(); }, R"({"token":7,"msg_id":16777230})", false},
        {"putFirmPackageWithSizeMd5sum",
         [] { H::putFirmPackageWithSizeMd5sum(5000000000LL, "0123456789abcdef0123456789abcdef"); },
         R"({"token":7,"msg_id":1286,"param":"firmware.upload","size":5000000000,"md5sum":"0123456789abcdef0123456789abcdef","offset":0})",
         false},
        {"updateFirmware", [] { H::updateFirmware(); }, R"({"msg_id":16777219,"token":7,"param":"firmware.upload"})",
         false},
        {"stopUploadingFirmwareWithSent_size", [] { H::stopUploadingFirmwareWithSent_size(123456); },
         R"({"token":7,"msg_id":1287,"param":"/tmp/fuse_d/firmware.upload","sent_size":123456})", false},
        {"getSDCardType", [] { H::getSDCardType(); }, R"({"token":7,"msg_id":16777217})", false},
        {"getSDCardSpeed", [] { H::getSDCardSpeed("fast"); }, R"({"token":7,"msg_id":16777218,"param":"fast"})", false},
    };
    for (const BuilderCase &c : cases) {
        // Each row relies on this leaving the queue empty; otherwise commands of earlier rows
        // would add to the count below.
        serve->exitSocketServe();
        serve->setTokenNumber(7);
        HVSendCommandHandler::getBatteryStatus(); // something already waiting
        c.build();
        EXPECT_EQ(lastQueued(), c.text) << c.name;
        // With the battery command queued first, startRecord must leave 1 item, its own, while
        // stopVF must leave 2. The getBatteryStatus row also expects 2, so an equal command
        // already waiting is not merged with the new one.
        EXPECT_EQ(serve->queue().count(), c.emptiesQueue ? 1 : 2) << c.name << " empties the queue first";
    }
}

// The queued item keeps details that are not all in the sent text, so that a later result can be
// matched to its file.
TEST_F(Builders, FileBuildersCarryTheirDictionaryBack)
{
    serve->exitSocketServe();
    serve->setTokenNumber(7);
    // The path in the dictionary differs from the requested one on purpose, to show which of the
    // two the item keeps.
    HVSendCommandHandler::getThumbFileParamTypeDic("/tmp/fuse_d/a.jpg", "thumb",
                                                   {{"name", "a.jpg"}, {"path", "/p"}, {"type", "thumb"}});
    HVSendCommandHandler::getThumbFileParamWithType("/tmp/fuse_d/b.jpg", "thumb");
    const auto &items = serve->queue().queue();
    // Must stop the test on a mismatch, since the lines below index both items.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0)->name(), QString("a.jpg"));
    // The dictionary's path wins over the param "/tmp/fuse_d/a.jpg".
    EXPECT_EQ(items.at(0)->path(), QString("/p"));
    EXPECT_EQ(items.at(0)->msg_id(), 1025);
    // Without a dictionary there is no name, and path and type come from the call's own arguments.
    EXPECT_TRUE(items.at(1)->name().isEmpty());
    EXPECT_EQ(items.at(1)->path(), QString("/tmp/fuse_d/b.jpg"));
    EXPECT_EQ(items.at(1)->type(), QString("thumb"));
    EXPECT_EQ(items.at(1)->msg_id(), 1025);
}

// Sends awkward texts over a real connection and checks that JSON escaping brings them back
// unchanged.
TEST_F(Builders, TextArgumentsArriveIntact)
{
    // Quotes, a backslash and braces; line breaks and a tab; a text that would close param and add
    // a second msg_id of 4 if pasted in unescaped; and two- and three-byte UTF-8 characters with a
    // control character.
    const QStringList values = {
        QString::fromUtf8(R"(my "cam" \ {wifi})"),
        QStringLiteral("line1\nline2\ttab\r"),
        QString::fromUtf8("p\",\"msg_id\":4,\"x\":\""),
        QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac \x01"),
    };
    connectAndStart();
    for (const QString &v : values) {
        // Taken before sending, so the wait below is for this round's command and not for one from
        // an earlier round.
        const int before = camera.countOf(2);
        HVSendCommandHandler::setSettingWithTypeParam("wifi_ssid", v);
        ASSERT_TRUE(camera.waitForCommand(2, 5000, before + 1));
        // The setting command is the only thing this loop sends, so the newest command is the one
        // just waited for.
        const QJsonObject sent = camera.commands().last();
        EXPECT_EQ(sent.value("param").toString(), v);
        EXPECT_EQ(sent.value("type").toString(), QString("wifi_ssid"));
        // Exactly token, msg_id, type and param: a value that broke out of its quotes would add
        // members.
        EXPECT_EQ(sent.keys().size(), 4);
    }
    // 4 is the msg_id that format() sends, so none of the texts may have turned into that command.
    EXPECT_EQ(camera.countOf(4), 0);
}
