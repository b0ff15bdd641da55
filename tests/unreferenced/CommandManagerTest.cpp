/*
 * Compares two builders of camera commands: one queues its text on the shared socket object, the
 * other returns it. Each table entry pairs the two calls with the same arguments; the fixture
 * reads the queued text back, and the test compares it with the returned one for several tokens
 * and awkward strings. The queue, the token and the clean-up hook live outside the fixture, so it
 * resets them around each test. A second test pins exact texts, since equality alone would not
 * show what they hold.
 */
#include "CameraLinkHooks.h"
#include "HVCommandManager.h"
#include "HVSendCommandHandler.h"
#include "KDSocketServe.h"
#include "TestEnv.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>

namespace {

using H = HVSendCommandHandler;
using M = HVCommandManager;

// One command in both forms. Both functions hold their arguments already, so the loop can call
// them without knowing each signature.
struct SameCommand
{
    const char *name;
    std::function<void()> live;     // queues its text
    std::function<QString()> built; // returns its text
};

const QString kPath = QStringLiteral("/tmp/fuse_d/DCIM/100MEDIA/ZRVK0001.MP4");
const QVariantMap kDic{{"name", "ZRVK0001.MP4"}, {"path", kPath}, {"type", "idr"}};

// Every command both builders make, with the same arguments.
QList<SameCommand> sharedCommands(const QString &text)
{
    // The text is captured by value, so the functions stay valid after this call returns. The live
    // builders whose names end in Dic also get kDic, while their counterparts get no dictionary;
    // equal texts therefore also show that nothing from the dictionary enters the command.
    return {
        {"getBatteryStatus", [] { H::getBatteryStatus(); }, [] { return M::getBatteryStatus(); }},
        {"setSettingWithTypeParam", [text] { H::setSettingWithTypeParam("wifi_ssid", text); },
         [text] { return M::setSettingWithTypeParam("wifi_ssid", text); }},
        {"getAllCurrentSettings", [] { H::getAllCurrentSettings(); }, [] { return M::getAllCurrentSettings(); }},
        {"getSingleSettingOptions", [text] { H::getSingleSettingOptions(text); },
         [text] { return M::getSingleSettingOptions(text); }},
        {"format", [] { H::format(); }, [] { return M::format(); }},
        {"getSapceType", [text] { H::getSapceType(text); }, [text] { return M::getSapceType(text); }},
        {"getSettingClock", [] { H::getSettingClock(); }, [] { return M::getSettingClock(); }},
        {"setSettingClock", [text] { H::setSettingClock(text); }, [text] { return M::setSettingClock(text); }},
        {"getSingleSetting", [text] { H::getSingleSetting(text); }, [text] { return M::getSingleSetting(text); }},
        {"getOptions", [text] { H::getOptions(text); }, [text] { return M::getOptions(text); }},
        {"startSession", [] { H::startSession(); }, [] { return M::startSession(); }},
        {"stopSession", [] { H::stopSession(); }, [] { return M::stopSession(); }},
        {"resetVF", [] { H::resetVF(); }, [] { return M::resetVF(); }},
        {"stopVF", [] { H::stopVF(); }, [] { return M::stopVF(); }},
        {"getSettingStatusWithType", [] { H::getSettingStatusWithType(); },
         [] { return M::getSettingStatusWithType(); }},
        {"startRecord", [] { H::startRecord(); }, [] { return M::startRecord(); }},
        {"stopRecord", [] { H::stopRecord(); }, [] { return M::stopRecord(); }},
        {"getRecordTime", [] { H::getRecordTime(); }, [] { return M::getRecordTime(); }},
        {"takePhoto", [] { H::takePhoto(); }, [] { return M::takePhoto(); }},
        {"captureStop", [] { H::captureStop(); }, [] { return M::captureStop(); }},
        {"takePhotoTypeParam", [text] { H::takePhotoTypeParam("precise quality", text); },
         [text] { return M::takePhotoTypeParam("precise quality", text); }},
        {"deleteFile", [text] { H::deleteFileDic(text, kDic); }, [text] { return M::deleteFile(text); }},
        {"lsParam", [text] { H::lsParam(text + " -D -S"); }, [text] { return M::lsParam(text + " -D -S"); }},
        {"cdFile", [text] { H::cdFile(text); }, [text] { return M::cdFile(text); }},
        {"getFileParamOffSet", [text] { H::getFileParamOffSetDic(text, 4096, kDic); },
         [text] { return M::getFileParamOffSet(text, 4096); }},
        {"cancelGetFileParam", [text] { H::cancelGetFileParam(text); }, [text] { return M::cancelGetFileParam(text); }},
        {"getThumbFileParamType", [text] { H::getThumbFileParamTypeDic(text, "idr", kDic); },
         [text] { return M::getThumbFileParamType(text, "idr"); }},
        {"getMediaInfo", [text] { H::getMediaInfoDic(text, kDic); }, [text] { return M::getMediaInfo(text); }},
        {"getSDCardType", [] { H::getSDCardType(); }, [] { return M::getSDCardType(); }},
        {"getSDCardSpeed", [text] { H::getSDCardSpeed(text); }, [text] { return M::getSDCardSpeed(text); }},
        {"getFocusing", [] { H::getFocusing(); }, [] { return M::getFocusing(); }},
        {"setFocusing", [text] { H::setFocusing(text); }, [text] { return M::setFocusing(text); }},
    };
}

class CommandManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        serve = KDSocketServe::sharedSocketServe();
        // The socket object outlives a single test, so a queue or token left by an earlier one
        // must go first.
        serve->reset();
        cleanUps = 0;
        // The hook captures the fixture, so TearDown has to replace it before the fixture is
        // destroyed.
        CameraLinkHooks::setCacheCleanUp([this] { ++cleanUps; });
    }
    void TearDown() override
    {
        serve->reset();
        CameraLinkHooks::resetToDefaults();
    }
    // With sending off, the live builders' texts wait in the queue.
    QString lastQueued() const
    {
        const auto &items = serve->queue().queue();
        return items.isEmpty() ? QString() : items.last()->cmd();
    }

    KDSocketServe *serve = nullptr;
    int cleanUps = 0;
};

} // namespace

TEST_F(CommandManager, TextsEqualTheLiveBuildersForEveryToken)
{
    // A plain path, then text that needs escaping: quotes and a backslash, a string that would
    // close its value and add members of its own, and control characters beside a letter beyond
    // ASCII.
    const QStringList arguments = {
        kPath,
        QString::fromUtf8(R"(a "quoted" \ name)"),
        QString::fromUtf8("p\",\"msg_id\":4,\"x\":\""),
        QString::fromUtf8("line\nnext\t\x01 caf\xc3\xa9"),
    };
    for (const int token : {0, 7, 123456}) {
        for (const QString &argument : arguments) {
            for (const SameCommand &c : sharedCommands(argument)) {
                SCOPED_TRACE(std::string(c.name) + " token " + std::to_string(token) + " " + argument.toStdString());
                serve->exitSocketServe();
                serve->setTokenNumber(token);
                c.live();
                const QString live = lastQueued();
                ASSERT_FALSE(live.isEmpty());
                // Both counts are taken between the two calls, so a later difference can come only
                // from the second builder. The live call may raise cleanUps itself, which is why
                // the count is compared with this value and not with 0.
                const int queued = int(serve->queue().count());
                const int cleaned = cleanUps;
                // startSession's text keeps token 0 whatever the session's token is.
                serve->setTokenNumber(token);
                const QString built = c.built();
                EXPECT_EQ(built, live);
                // The second builder returns its text and nothing else happens.
                EXPECT_EQ(serve->queue().count(), queued);
                EXPECT_EQ(cleanUps, cleaned);

                QJsonParseError error;
                // Two equally broken texts would still be equal, so the text is parsed as well. An
                // unescaped quote or newline ends in a parse error here.
                const QJsonObject object = QJsonDocument::fromJson(built.toUtf8(), &error).object();
                ASSERT_EQ(error.error, QJsonParseError::NoError) << built.toStdString();
                EXPECT_EQ(object.value("token").toInt(), QString(c.name) == "startSession" ? 0 : token);
            }
        }
    }
}

TEST_F(CommandManager, ArgumentsArriveIntactAndNumbersAsWritten)
{
    serve->setTokenNumber(9);
    // Pasted in unescaped, this text would close param and add a second msg_id, 4. The object must
    // keep msg_id 2, give the text back unchanged as param, and hold four members: token, msg_id,
    // type and param.
    const QString hostile = QString::fromUtf8("x\",\"msg_id\":4,\"param\":\"D:");
    const QJsonObject set =
        QJsonDocument::fromJson(M::setSettingWithTypeParam("wifi_password", hostile).toUtf8()).object();
    EXPECT_EQ(set.value("msg_id").toInt(), 2);
    EXPECT_EQ(set.value("type").toString(), QString("wifi_password"));
    EXPECT_EQ(set.value("param").toString(), hostile);
    EXPECT_EQ(set.keys().size(), 4);

    // A bare name is put below /tmp/fuse_d/. The members keep a fixed order, so whole strings can
    // be compared.
    EXPECT_EQ(M::cdFile("DCIM"), QString(R"({"token":9,"msg_id":1283,"param":"/tmp/fuse_d/DCIM"})"));
    EXPECT_EQ(M::takePhotoTypeParam("precise quality cont.", "2.0 sec"),
              QString(R"({"token":9,"msg_id":16777220,"param":"precise quality cont.;2.0 sec"})"));
    // An offset of -1 goes out as it is, not clamped to 0.
    EXPECT_EQ(M::getFileParamOffSet("/tmp/fuse_d/a.mp4", -1),
              QString(R"({"token":9,"msg_id":1285,"param":"/tmp/fuse_d/a.mp4","offset":-1,"fetch_size":100000000})"));
    // The largest 32-bit signed offset must keep its digits; as a floating-point number it might
    // be written with an exponent.
    EXPECT_EQ(
        M::getFileParamOffSet("/tmp/fuse_d/a.mp4", 2147483647),
        QString(R"({"token":9,"msg_id":1285,"param":"/tmp/fuse_d/a.mp4","offset":2147483647,"fetch_size":100000000})"));
}
