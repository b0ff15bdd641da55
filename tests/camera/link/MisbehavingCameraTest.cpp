#include "CameraMessages.h"
#include "Clock.h"
#include "HVManagerCenter.h"
#include "LinkTestSupport.h"

#include <QTimer>
#include <functional>

// A camera that misbehaves on purpose: damaged objects, raw control
// characters, stray data bytes, resets and floods. The link must stay able to
// hear it and keep every byte where it belongs.
using MisbehavingCamera = LinkTest;

TEST_F(MisbehavingCamera, DamagedObjectCostsOnlyItself)
{
    struct Case
    {
        const char *name;
        QByteArray damaged;
        // Its "msg_id" can be read before the damage: the command it answers
        // ends at once as a failed reply; else the command still waits.
        bool endsCommand;
    };
    const QList<Case> cases = {
        {"unbalanced quote", R"({"rval":0,"msg_id":1,"type":"wifi_ssid","param":"my"cam"})", true},
        {"missing closing brace", R"({"rval":0,"msg_id":1,"type":"wifi_ssid","param":{"a":"b"})", true},
        {"closes but is no JSON", R"({"rval":0,"msg_id":1,"param":{"a":1}{"msg_id":7,"type":"inner"}})", true},
        {"message id as text", R"({"rval":0,"msg_id":"1","param":"my"cam"})", true},
        {"damage before the message id", R"({"rval":0,"param":"my"cam","msg_id":1})", false},
        {"message id cut by the damage", R"({"rval":0,"msg_id":1x})", false},
        {"message id of a member inside", R"({"rval":0,"param":{"msg_id":1,"a":"my"cam"}})", false},
    };
    connectAndStart();
    // Time stands still unless the test moves it: the link hears the camera
    // by its bytes, not by a timer.
    ManualClock clock;
    camera.setSilent(1);
    camera.setSilent(1793);
    const int connections = camera.commandConnectionCount();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        log->events.clear();
        delegate.successes.clear();
        delegate.fails.clear();
        const int written = camera.countOf(1);
        const int answered = camera.countOf(1793);
        const int batteries = camera.countOf(13);
        HVSendCommandHandler::getSingleSetting("wifi_ssid");
        HVSendCommandHandler::getBatteryStatus();
        ASSERT_TRUE(camera.waitForCommand(1, 5000, written + 1));
        camera.sendCommandBytes(c.damaged);
        // The camera goes on talking, an event every half second: each is
        // routed as it arrives, once.
        QStringList heard;
        for (int i = 0; i < 16; ++i) {
            const QString type = QStringLiteral("after_damage_%1").arg(i);
            heard << type;
            camera.sendEvent(type);
            ASSERT_TRUE(waitUntil([&] {
                return !log->events.isEmpty() && log->events.constLast().value("type") == type;
            })) << type.toStdString();
            if (i == 0 && c.endsCommand) {
                // Once the damage shows (a missing brace, when the next object
                // comes), the next command is written at once, on the same
                // connection, with no time gone by.
                ASSERT_TRUE(camera.waitForCommand(13, 5000, batteries + 1));
                ASSERT_EQ(delegate.fails.size(), 1);
                EXPECT_EQ(delegate.fails.first().value("msg_id").toInt(), 1);
                EXPECT_EQ(delegate.fails.first().value("rval").toInt(), KDSocketServe::kUnreadableReplyRval);
            }
            clock.advance(500);
        }
        camera.sendKeepAlive();
        ASSERT_TRUE(camera.waitForCommand(1793, 5000, answered + 1));
        QStringList types;
        for (const QVariantMap &event : log->events) {
            if (event.value("type").toString().startsWith("after_damage_"))
                types << event.value("type").toString();
        }
        EXPECT_EQ(types, heard);
        camera.sendCommandBytes(R"({"rval":0,"msg_id":1,"type":"wifi_ssid","param":"cam"})");
        if (c.endsCommand) {
            // The honest reply comes too late: the command has ended.
            ASSERT_TRUE(waitUntil([&] { return delegate.successes.size() == 1; }));
            EXPECT_EQ(delegate.successes.first().value("msg_id").toInt(), 13);
            roundTrip();
            EXPECT_EQ(delegate.successes.size(), 1);
            EXPECT_EQ(delegate.fails.size(), 1);
        } else {
            // The command still waits for its reply and gets it.
            ASSERT_TRUE(waitUntil([&] { return delegate.successes.size() == 2; }));
            EXPECT_EQ(delegate.successes.first().value("param").toString(), QString("cam"));
            EXPECT_TRUE(delegate.fails.isEmpty());
        }
        EXPECT_EQ(camera.countOf(13), batteries + 1);
    }
    EXPECT_EQ(camera.commandConnectionCount(), connections);
}

// An honest reply that pauses halfway (a Wi-Fi retransmission) is waited for,
// however long the pause.
TEST_F(MisbehavingCamera, ReplyPausedHalfwayIsWaitedFor)
{
    connectAndStart();
    ManualClock clock;
    QByteArray listing = R"({"rval":0,"msg_id":1282,"listing":[)";
    for (int i = 0; i < 200; ++i)
        listing += QByteArray(i ? "," : "") + R"({"ZRVK)" + QByteArray::number(i).rightJustified(4, '0') +
                   R"(.JPG":"2457600 bytes|2016-05-01 10:22:11"})";
    listing += "]}";
    camera.setSilent(CameraMsg::ListFiles);
    HVSendCommandHandler::lsParam("/tmp/fuse_d/DCIM/100MEDIA/ -D -S");
    ASSERT_TRUE(camera.waitForCommand(CameraMsg::ListFiles));
    const QByteArray first = listing.left(listing.size() / 2);
    camera.sendCommandBytes(first);
    ASSERT_TRUE(waitUntil([&] { return KDSocketServeTestPeer::pendingCommandBytes(serve) == first.size(); }));
    clock.advance(2500);
    camera.sendCommandBytes(listing.mid(first.size()));
    ASSERT_TRUE(waitUntil([&] { return delegate.successes.size() == 1; }));
    EXPECT_EQ(delegate.successes.first().value("listing").toList().size(), 200);
}

// Nesting thousands of levels deep is passed over once, as a whole, and
// nesting that never closes gives way to the next object's bytes: the
// objects behind either are heard at once.
TEST_F(MisbehavingCamera, HostileNestingIsPassedOver)
{
    connectAndStart();
    camera.setSilent(1793);
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"32,000 levels", QByteArray("{\"a\":").repeated(32000) + "1" + QByteArray("}").repeated(32000)},
        {"250 KB of nesting that never closes", QByteArray("[{\"\":").repeated(50000)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        log->events.clear();
        const int answered = camera.countOf(1793);
        camera.sendCommandBytes(c.bytes);
        camera.sendEvent("after_nesting");
        camera.sendKeepAlive();
        ASSERT_TRUE(camera.waitForCommand(1793, 5000, answered + 1));
        ASSERT_EQ(log->events.size(), 1);
        EXPECT_EQ(log->events.first().value("type").toString(), QString("after_nesting"));
    }
}

TEST_F(MisbehavingCamera, ControlCharacterInSettingsIsReadByLinkAndStoreAlike)
{
    connectAndStart();
    camera.setResponder(3, [](const QJsonObject &) {
        return QByteArray("{\"rval\":0,\"msg_id\":3,\"param\":[{\"wifi_ssid\":\"my\tcam\"},"
                          "{\"video_resolution\":\"1080P\"}]}");
    });
    HVSendCommandHandler::getAllCurrentSettings();
    ASSERT_TRUE(waitUntil([&] { return delegate.successes.size() == 1; }));
    HVManagerCenter *store = HVManagerCenter::sharedValueManager();
    EXPECT_TRUE(store->getMutDicALLSetting(delegate.successes.first()));
    EXPECT_EQ(HVManagerCenter::getValueWithPrama("wifi_ssid").toString(), QString("my\tcam"));
    EXPECT_EQ(HVManagerCenter::getValueWithPrama("video_resolution").toString(), QString("1080P"));

    // A settings reply the store cannot read says so (the connect screen then
    // shows the failure instead of asking again for ever).
    camera.setResponder(3, [](const QJsonObject &) { return QByteArray(R"({"rval":0,"msg_id":3,"param":"x"})"); });
    HVSendCommandHandler::getAllCurrentSettings();
    ASSERT_TRUE(waitUntil([&] { return delegate.successes.size() == 2; }));
    EXPECT_FALSE(store->getMutDicALLSetting(delegate.successes.last()));
}

TEST_F(MisbehavingCamera, DataBytesNobodyAskedForAreDropped)
{
    connectAndStart();
    const QByteArray first(300, 'a');
    const QByteArray second(200, 'b');
    const QByteArray stray(77, 's');
    struct Case
    {
        const char *name;
        bool refuseFirst;
    };
    for (const Case &c : {Case{"surplus after a finished transfer", false}, Case{"bytes after a refusal", true}}) {
        SCOPED_TRACE(c.name);
        log->results.clear();
        log->names.clear();
        if (c.refuseFirst)
            camera.setReply(1025, QJsonObject{{"rval", -21}, {"msg_id", 1025}});
        else
            camera.setResponder(1025, [&](const QJsonObject &) {
                camera.sendDataBytes(first);
                return json(QJsonObject{{"rval", 0}, {"msg_id", 1025}, {"size", int(first.size())}});
            });
        HVSendCommandHandler::getThumbFileParamWithType("/tmp/fuse_d/DCIM/one.jpg", "thumb");
        ASSERT_TRUE(waitUntil(
            [&] { return log->count(c.refuseFirst ? LinkNotification::LoadFailed : LinkNotification::Loaded) == 1; }));
        // Late bytes of no open transfer, then a round trip so they have arrived.
        camera.sendDataBytes(stray);
        roundTrip();

        camera.setResponder(1025, [&](const QJsonObject &) {
            camera.sendDataBytes(second);
            return json(QJsonObject{{"rval", 0}, {"msg_id", 1025}, {"size", int(second.size())}});
        });
        HVSendCommandHandler::getThumbFileParamWithType("/tmp/fuse_d/DCIM/two.jpg", "thumb");
        ASSERT_TRUE(waitUntil([&] { return log->count(LinkNotification::Loaded) == (c.refuseFirst ? 1 : 2); }));
        EXPECT_EQ(log->results.last().loadedData(), second) << "the next picture starts with its own bytes";
        EXPECT_EQ(log->results.last().path(), QString("/tmp/fuse_d/DCIM/two.jpg"));
    }
}

TEST_F(MisbehavingCamera, ResetIsAFailureAndCleanClosesReconnectBehindABackOff)
{
    connectAndStart();
    ManualClock clock;
    // A reset is reported and not silently reconnected.
    int connections = camera.commandConnectionCount();
    camera.closeCommand(true);
    ASSERT_TRUE(waitUntil([&] { return log->count(LinkNotification::ConnectFail) == 1; }));
    // A reconnect would start inside advance(): the socket would be connecting.
    clock.advance(KDSocketServe::kMaxReconnectDelayMs);
    EXPECT_TRUE(serve->socket()->isDisconnected());
    EXPECT_EQ(camera.commandConnectionCount(), connections);
    EXPECT_EQ(serve->socket()->userData(), long(KDSocketServe::ClosedWithError));

    // A camera that closes every connection at once: each reconnect waits for a
    // back-off that grows while nothing is heard.
    HVSendCommandHandler::connectSocket();
    ASSERT_TRUE(waitUntil([&] { return serve->socket()->isConnected() && camera.hasCommandClient(); }));
    connections = camera.commandConnectionCount();
    int delay = KDSocketServe::kMinReconnectDelayMs;
    for (int i = 0; i < 4; ++i) {
        camera.closeCommand(false);
        ASSERT_TRUE(waitUntil([&] { return serve->socket()->isDisconnected(); }));
        clock.advance(delay - 1);
        EXPECT_TRUE(serve->socket()->isDisconnected()) << "not before the back-off, round " << i;
        clock.advance(1);
        ASSERT_TRUE(waitUntil([&] {
            return camera.commandConnectionCount() == connections + 1 && camera.hasCommandClient();
        })) << "round "
            << i;
        ++connections;
        delay = qMin(delay * 2, KDSocketServe::kMaxReconnectDelayMs);
    }
    EXPECT_EQ(log->count(LinkNotification::ConnectFail), 1);

    // The data socket too: a clean close is reconnected behind a back-off.
    ASSERT_TRUE(waitUntil([&] { return serve->socketData()->isConnected() && camera.hasDataClient(); }));
    camera.closeData(false);
    ASSERT_TRUE(waitUntil([&] { return serve->socketData()->isDisconnected(); }));
    clock.advance(KDSocketServe::kMinReconnectDelayMs - 1);
    EXPECT_TRUE(serve->socketData()->isDisconnected());
    clock.advance(1);
    ASSERT_TRUE(waitUntil([&] { return serve->socketData()->isConnected(); }));
}

TEST_F(MisbehavingCamera, EventFloodIsRoutedInBoundedBatches)
{
    connectAndStart();
    constexpr int kEvents = 20000;
    QByteArray flood;
    for (int i = 0; i < kEvents; ++i)
        flood += R"({"msg_id":7,"type":"e)" + QByteArray::number(i) + R"("})";
    // Counts turns of the event loop while the flood is routed.
    int turns = 0;
    QList<int> turnOfEvent;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
    NotificationCenter::defaultCenter().addObserver(&ticker, LinkNotification::Video,
                                                    [&](const Notification &) { turnOfEvent << turns; });
    ticker.start();
    camera.setSilent(1793);
    camera.sendCommandBytes(flood);
    camera.sendKeepAlive();
    ASSERT_TRUE(waitUntil([&] { return log->events.size() == kEvents && camera.countOf(1793) == 1; }, 60000))
        << log->events.size() << " events, " << camera.countOf(1793) << " keep-alive answers";
    ticker.stop();
    EXPECT_EQ(log->events.first().value("type").toString(), QString("e0"));
    EXPECT_EQ(log->events.last().value("type").toString(), QString("e%1").arg(kEvents - 1));
    // The screen gets turns of the event loop between batches.
    QHash<int, int> perTurn;
    for (int t : turnOfEvent)
        ++perTurn[t];
    int largest = 0;
    for (int n : perTurn)
        largest = qMax(largest, n);
    EXPECT_LE(largest, KDSocketServe::kRouteBatch);
    NotificationCenter::defaultCenter().removeObserver(&ticker);
}

// A flood of "{" (each one an object that fails at the next byte) is read a
// bounded number of bytes per turn of the event loop, so the screen gets its
// turns however fast the flood comes; the event behind it is heard.
TEST_F(MisbehavingCamera, BraceFloodIsReadInBoundedSlices)
{
    connectAndStart();
    const QByteArray flood = QByteArray(4 << 20, '{');
    qint64 last = KDSocketServeTestPeer::scannedCommandBytes(serve);
    qint64 largest = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = KDSocketServeTestPeer::scannedCommandBytes(serve);
        largest = qMax(largest, now - last);
        last = now;
    });
    ticker.start();
    camera.sendCommandBytes(flood);
    camera.sendEvent("after_flood");
    ASSERT_TRUE(waitUntil([&] { return !log->events.isEmpty(); }, 60000));
    ticker.stop();
    EXPECT_EQ(log->events.first().value("type").toString(), QString("after_flood"));
    EXPECT_LE(largest, 2 * KDSocketServe::kRouteScanBytes);
}

namespace {

// The warnings of the camera's logging category while it lives.
class CameraLog
{
public:
    CameraLog()
    {
        s_lines = &m_lines;
        m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (s_lines && type == QtWarningMsg && QByteArray(context.category) == "zorvik.camera")
                s_lines->append(text);
        });
    }
    ~CameraLog()
    {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    const QStringList &lines() const { return m_lines; }

private:
    static inline QStringList *s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

// A reply with a name that is not UTF-8 (what a FAT card can hold) in one of
// its listing's entries is read without that entry, with a line that says
// so. One whose odd bytes stand anywhere else cannot be read: it ends its
// command as a failed reply would, the next command goes out, and a line says
// what was refused and for which command. A damaged event before the real
// reply costs nothing.
TEST_F(MisbehavingCamera, ReplyThatIsNotUtf8EndsItsCommandAndTheLinkGoesOn)
{
    const QString folder = QStringLiteral("/tmp/fuse_d/DCIM/100MEDIA/ -D -S");
    struct Case
    {
        const char *name;
        QByteArray reply;
        bool fails;
        int listed;   // entries of the listing read
        int warnings; // in zorvik.camera
    };
    const QList<Case> cases = {
        {"Latin-1 name",
         "{\"rval\":0,\"msg_id\":1282,\"listing\":[{\"caf\xE9.jpg\":\"1 bytes|2016-05-01 10:22:11\"},{\"ok.jpg\":"
         "\"1 bytes|t\"}]}",
         false, 1, 1},
        {"CESU-8 surrogate pair",
         "{\"rval\":0,\"msg_id\":1282,\"listing\":[{\"\xED\xA0\xBD\xED\xB8\x80.jpg\":\"1 bytes|t\"}]}", false, 0, 1},
        {"message id after the listing", "{\"rval\":0,\"listing\":[{\"caf\xE9.jpg\":\"1 bytes|t\"}],\"msg_id\":1282}",
         false, 0, 1},
        {"Latin-1 outside the entries",
         "{\"rval\":0,\"msg_id\":1282,\"dir\":\"caf\xE9\",\"listing\":[{\"ok.jpg\":\"1 bytes|t\"}]}", true, 0, 1},
        {"CESU-8 member name, message id after",
         "{\"rval\":0,\"\xED\xA0\xBD\xED\xB8\x80\":1,\"listing\":[],\"msg_id\":1282}", true, 0, 1},
        {"damaged event, then the reply",
         "{\"msg_id\":7,\"type\":\"caf\xE9\"}{\"rval\":0,\"msg_id\":1282,\"listing\":[{\"ok.jpg\":\"1 bytes|t\"}]}",
         false, 1, 0},
    };
    connectAndStart();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        delegate.successes.clear();
        delegate.fails.clear();
        camera.clearRecords();
        const QByteArray reply = c.reply;
        camera.setResponder(1282, [reply](const QJsonObject &) { return reply; });
        CameraLog warnings;
        HVSendCommandHandler::lsParam(folder);
        HVSendCommandHandler::getBatteryStatus();
        // The next command is written only once the listing has ended.
        ASSERT_TRUE(camera.waitForCommand(13));
        EXPECT_EQ(sentIds(camera), (QList<int>{1282, 13}));
        ASSERT_TRUE(waitUntil([&] { return delegate.successes.size() + delegate.fails.size() == 2; }));
        if (c.fails) {
            ASSERT_EQ(delegate.fails.size(), 1);
            EXPECT_EQ(delegate.fails.first().value("msg_id").toInt(), 1282);
            EXPECT_EQ(delegate.fails.first().value("rval").toInt(), KDSocketServe::kUnreadableReplyRval);
        } else {
            EXPECT_TRUE(delegate.fails.isEmpty());
            ASSERT_EQ(delegate.successes.size(), 2);
            EXPECT_EQ(delegate.successes.first().value("listing").toList().size(), c.listed);
        }
        ASSERT_EQ(warnings.lines().size(), c.warnings) << warnings.lines().join('\n').toStdString();
        for (const QString &line : warnings.lines()) {
            EXPECT_TRUE(line.contains("1282")) << line.toStdString();
            EXPECT_TRUE(line.contains(folder)) << line.toStdString();
            EXPECT_TRUE(line.contains("UTF-8")) << line.toStdString();
        }
        EXPECT_EQ(delegate.successes.last().value("msg_id").toInt(), 13);
    }

    // A data request refused so: its transfer counts as failed at once.
    camera.setResponder(1025, [](const QJsonObject &) {
        return QByteArray("{\"rval\":0,\"msg_id\":1025,\"size\":10,\"param\":\"\xE9\"}");
    });
    HVSendCommandHandler::getThumbFileParamWithType("/tmp/fuse_d/DCIM/one.jpg", "thumb");
    ASSERT_TRUE(waitUntil([&] { return log->count(LinkNotification::LoadFailed) == 1; }));
    EXPECT_TRUE(serve->continuance());
}

// A camera whose program stops while its system still takes the bytes
// (kill -STOP): a command that waits while the camera says nothing for the
// bound counts as a lost camera, and nothing that was queued meanwhile
// reaches the camera when it runs again.
TEST_F(MisbehavingCamera, StoppedCameraIsLostAfterItsSilenceAndNoQueuedCommandReachesItLater)
{
    connectAndStart();
    ManualClock clock;
    camera.setSilent(1793);
    const int connections = camera.commandConnectionCount();
    camera.setStopped(true);
    HVSendCommandHandler::getBatteryStatus();
    ASSERT_TRUE(waitUntil([&] { return serve->dObject() && serve->dObject()->msg_id() == 13; }));
    // The shutter: the record command waits behind the battery query.
    HVSendCommandHandler::startRecord();
    clock.advance(KDSocketServe::kCameraSilenceLimitMs - 1);
    EXPECT_EQ(log->count(LinkNotification::ConnectFail), 0) << "not before the bound";
    EXPECT_EQ(serve->queue().count(), 1);
    clock.advance(1);
    EXPECT_EQ(log->count(LinkNotification::ConnectFail), 1);
    EXPECT_TRUE(serve->socket()->isDisconnected());
    EXPECT_EQ(serve->socket()->userData(), long(KDSocketServe::ClosedWithError));
    EXPECT_EQ(serve->queue().count(), 0);
    EXPECT_FALSE(serve->continuance());
    // A screen stops the session on the failure; nothing reconnects by itself.
    HVSendCommandHandler::stopSession();
    clock.advance(KDSocketServe::kMaxReconnectDelayMs);
    EXPECT_EQ(camera.commandConnectionCount(), connections);
    EXPECT_EQ(log->count(LinkNotification::ConnectFail), 1);

    // The camera runs again once it has seen the connection close: it reads
    // every byte that was ever written to it.
    ASSERT_TRUE(waitUntil([&] { return !camera.hasCommandClient(); }));
    camera.setStopped(false);
    EXPECT_EQ(sentIds(camera), QList<int>{13});
}

// A camera that takes its time but still talks (events, keep-alives) is
// waited for up to the reply's bound, past the silence limit; the bytes of a
// transfer, however long they take once its reply came; and a quiet camera is
// never lost when nothing waits for it.
TEST_F(MisbehavingCamera, SlowCameraThatStillTalksIsWaitedFor)
{
    connectAndStart();
    ManualClock clock;
    camera.setSilent(1793);
    const int step = KDSocketServe::kCameraSilenceLimitMs - 1000;
    struct Case
    {
        const char *name;
        std::function<void()> talk;
    };
    const QList<Case> cases = {
        {"events", [&] { camera.sendEvent("sd_format_progress"); }},
        {"keep-alives", [&] { camera.sendKeepAlive(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        delegate.successes.clear();
        camera.setSilent(4);
        HVSendCommandHandler::format();
        ASSERT_TRUE(camera.waitForCommand(4));
        // Past the silence limit, within the reply's own bound.
        clock.advance(step);
        const int heard = log->events.size() + camera.countOf(1793);
        c.talk();
        ASSERT_TRUE(waitUntil([&] { return log->events.size() + camera.countOf(1793) > heard; }));
        clock.advance(KDSocketServe::kReplyBoundMs - step - 1);
        EXPECT_EQ(log->count(LinkNotification::ConnectFail), 0);
        EXPECT_TRUE(delegate.fails.isEmpty());
        camera.sendCommandBytes(R"({"rval":0,"msg_id":4})");
        ASSERT_TRUE(waitUntil([&] { return delegate.successes.size() == 1; }));
        camera.clearRecords();
    }

    // A thumbnail whose bytes come slowly.
    const QByteArray picture(4000, 'p');
    camera.setResponder(1025, [&](const QJsonObject &) {
        return json(QJsonObject{{"rval", 0}, {"msg_id", 1025}, {"size", int(picture.size())}});
    });
    HVSendCommandHandler::getThumbFileParamWithType("/tmp/fuse_d/DCIM/one.jpg", "thumb");
    ASSERT_TRUE(camera.waitForCommand(1025));
    for (int i = 0; i < 4; ++i) {
        clock.advance(step);
        const int loading = log->count(LinkNotification::Loading);
        camera.sendDataBytes(picture.mid(i * 1000, 1000));
        if (i < 3) {
            ASSERT_TRUE(waitUntil([&] { return log->count(LinkNotification::Loading) > loading; }));
        }
    }
    ASSERT_TRUE(waitUntil([&] { return log->count(LinkNotification::Loaded) == 1; }));

    // Nothing in flight: a quiet camera is no lost camera.
    clock.advance(10 * KDSocketServe::kCameraSilenceLimitMs);
    EXPECT_EQ(log->count(LinkNotification::ConnectFail), 0);
    EXPECT_TRUE(serve->socket()->isConnected());
}
