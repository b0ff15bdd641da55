/*
 * Provokes failures of camera commands against the fake camera and checks the log lines they
 * leave. Both tests create their LogCapture after connectAndStart(), so that connecting stays out
 * of the count, then wait until the delegate or the NotificationLog shows the outcome before they
 * read the lines. The first test walks a table of cases and rebuilds the link for each, while the
 * second sends three commands over one session.
 */
#include "LinkTestSupport.h"
#include "LogCapture.h"

#include <functional>

using LinkLog = LinkTest;

namespace {
const QString kThumbPath = QStringLiteral("/tmp/fuse_d/DCIM/100MEDIA/ZRVK0001.JPG");
} // namespace

// Each failure a user can meet on the link leaves one warning in the camera's
// category that names the command (msg_id and name, the setting or the camera
// path) and says why.
TEST_F(LinkLog, EachFailureLeavesOneWarningNamingTheCommandAndWhy)
{
    struct Case
    {
        const char *name;
        std::function<void()> trigger;
        std::function<bool()> done;
        QStringList expected;
    };
    const QList<Case> cases = {
        {"setting refused",
         [this] {
             camera.setReply(2, QJsonObject{{"rval", -14}, {"msg_id", 2}});
             HVSendCommandHandler::setSettingWithTypeParam("video_resolution", "1080P30");
         },
         [this] { return delegate.fails.size() == 1; },
         {"2 (set setting \"video_resolution\")", "rval -14"}},
        {"thumbnail refused",
         [this] {
             camera.setReply(1025, QJsonObject{{"rval", -21}, {"msg_id", 1025}});
             HVSendCommandHandler::getThumbFileParamWithType(kThumbPath, "thumb");
         },
         [this] { return log->count(LinkNotification::LoadFailed) == 1; },
         {"1025 (thumbnail \"" + kThumbPath + "\")", "rval -21"}},
        {"absurd size announced",
         [this] {
             // With rval 0 the camera accepts the request, so the failure comes from the negative
             // size alone and the warning quotes -5 instead of an rval.
             camera.setReply(1025, QJsonObject{{"rval", 0}, {"msg_id", 1025}, {"size", -5}});
             HVSendCommandHandler::getThumbFileParamWithType(kThumbPath, "thumb");
         },
         [this] { return log->count(LinkNotification::LoadFailed) == 1; },
         {"1025 (thumbnail", "refused", "-5"}},
        {"data link closes mid-transfer",
         [this] {
             camera.setResponder(1025, [this](const QJsonObject &) {
                 camera.sendDataBytes(QByteArray(100, 'z'));
                 return json(QJsonObject{{"rval", 0}, {"msg_id", 1025}, {"size", 1000}});
             });
             HVSendCommandHandler::getThumbFileParamWithType(kThumbPath, "thumb");
             // The close must wait until the link has counted the 100 bytes, or the warning might
             // not say "100 of 1000".
             EXPECT_TRUE(waitUntil([this] { return log->count(LinkNotification::Loading) == 1; }));
             camera.closeData(false);
         },
         [this] { return log->count(LinkNotification::LoadFailed) == 1; },
         {"1025 (thumbnail", "after 100 of 1000 bytes", "data link closed"}},
        {"command link reset",
         [this] { camera.closeCommand(true); },
         [this] { return log->count(LinkNotification::ConnectFail) == 1; },
         {"command link to 127.0.0.1:", "dropped", "reset"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh link and session for each case, against the same camera.
        serve->reset();
        // connectAndStart() waits for a ConnectSuccess in this log; one left from the previous
        // case would end that wait at once.
        log = std::make_unique<NotificationLog>();
        delegate = RecordingDelegate();
        connectAndStart();
        LogCapture capture;
        c.trigger();
        ASSERT_TRUE(waitUntil([&] { return c.done(); }));
        const QStringList warnings = capture.warnings("zorvik.camera");
        // Stops the test when there is no warning, because first() below needs a non-empty list.
        ASSERT_EQ(warnings.size(), 1) << qPrintable(warnings.join('\n'));
        for (const QString &part : c.expected)
            EXPECT_TRUE(warnings.first().contains(part))
                << qPrintable(warnings.first()) << " lacks " << qPrintable(part);
    }
}

// The Wi-Fi password travels in a setting command's "param": whether the
// camera takes it, refuses it or answers in another encoding, no line of any
// level carries it, while the lines still name the setting.
TEST_F(LinkLog, TheWiFiPasswordIsNeverLogged)
{
    const QString password = QStringLiteral("Zorvik-Secret-7781");
    connectAndStart();
    LogCapture capture;
    int answer = 0;
    camera.setResponder(2, [&answer](const QJsonObject &) -> QByteArray {
        switch (answer++) {
        case 0:
            return R"({"rval":0,"msg_id":2})";
        case 1:
            return R"({"rval":-9,"msg_id":2})";
        default:
            // The lone \xE9 byte is Latin-1 and not valid UTF-8, so this reply counts as failed
            // despite its rval of 0. A raw string would not turn the escape into that byte.
            return "{\"rval\":0,\"msg_id\":2,\"param\":\"caf\xE9\"}";
        }
    });
    for (int i = 0; i < 3; ++i)
        HVSendCommandHandler::setSettingWithTypeParam("wifi_password", password);
    ASSERT_TRUE(waitUntil([&] { return delegate.successes.size() + delegate.fails.size() == 3; }));
    // The refusal and the unreadable reply: two of the three answers, with one warning each.
    EXPECT_EQ(delegate.fails.size(), 2);
    const QString all = capture.all();
    EXPECT_EQ(capture.warnings("zorvik.camera").size(), 2) << qPrintable(all);
    // Proves that lines about this setting were captured, so the password's absence below means
    // something.
    EXPECT_TRUE(all.contains("set setting \"wifi_password\"")) << qPrintable(all);
    EXPECT_FALSE(all.contains(password)) << qPrintable(all);
}
