/*
 * Drives the command link end to end against a scripted camera. A test queues commands through
 * HVSendCommandHandler, waits until the camera has received them, feeds reply bytes back, and
 * checks what reaches the delegate and what is posted to the log. The order matters: the link must
 * be connected before the session starts, and one command at a time waits for its reply while
 * later ones stay queued. Messages silenced with setSilent are answered by the test itself, which
 * fixes when a reply arrives. Checks that something did not happen come after a roundTrip, so that
 * stray traffic has had time to show.
 */
#include "Clock.h"
#include "LinkTestSupport.h"

#include <QPointer>
#include <QTimer>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

using Session = LinkTest;

// The stored token starts at -1, yet the first command carries 0. The reply's "42" is then stored
// as 42 and written into the next command.
TEST_F(Session, StartsWithTokenZeroThenUsesTheTokenOfTheReply)
{
    // The token comes as the text "42", not as a JSON number, so the check for 42 below also
    // covers the conversion.
    camera.setReply(257, QJsonObject{{"rval", 0}, {"msg_id", 257}, {"param", "42"}});
    serve->setDelegate(&delegate);
    serve->setTokenNumber(-1);
    HVSendCommandHandler::connectSocket();
    ASSERT_TRUE(waitUntil([&] { return log->count(LinkNotification::ConnectSuccess) == 1; }));
    HVSendCommandHandler::startSession();
    ASSERT_TRUE(waitUntil([&] { return delegate.successes.size() == 1; }));
    EXPECT_TRUE(camera.commandBytes().startsWith(R"({"token":0,"msg_id":257})"));
    EXPECT_EQ(serve->tokenNumber(), 42);

    const QVariantMap reply = delegate.successes.first();
    // A successful reply carries the command it answers under "sending_object". Its status still
    // reads "status_loading" at that point: a reply alone does not change it.
    const HVSendObjectPtr sent = reply.value("sending_object").value<HVSendObjectPtr>();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->msg_id(), 257);
    EXPECT_EQ(sent->status(), QString("status_loading"));

    HVSendCommandHandler::getAllCurrentSettings();
    ASSERT_TRUE(camera.waitForCommand(3));
    EXPECT_TRUE(camera.commandBytes().endsWith(R"({"token":42,"msg_id":3})"));
}

// The negative rval (-3) sends the reply to fails, and the token keeps the -1 set before the
// attempt.
TEST_F(Session, RefusedSessionGoesToFailAndKeepsTheToken)
{
    camera.setReply(257, QJsonObject{{"rval", -3}, {"msg_id", 257}});
    serve->setDelegate(&delegate);
    serve->setTokenNumber(-1);
    HVSendCommandHandler::connectSocket();
    ASSERT_TRUE(waitUntil([&] { return log->count(LinkNotification::ConnectSuccess) == 1; }));
    HVSendCommandHandler::startSession();
    ASSERT_TRUE(waitUntil([&] { return delegate.fails.size() == 1; }));
    EXPECT_EQ(delegate.fails.first().value("rval").toInt(), -3);
    // Failures are handed on without the command object that successes carry, so a delegate cannot
    // look it up there.
    EXPECT_FALSE(delegate.fails.first().contains("sending_object"));
    EXPECT_EQ(serve->tokenNumber(), -1);
}

// Message 1 is held in flight while 2 and 13 wait. Its reply lets 2 out, and the refusal of 2
// (rval -14) lets 13 out: a failure frees the queue just as a success does.
TEST_F(Session, OneCommandInFlightFifoAndFailuresAsReceived)
{
    connectAndStart();
    camera.setSilent(1);
    camera.setReply(2, QJsonObject{{"rval", -14}, {"msg_id", 2}, {"extra", "x"}});
    HVSendCommandHandler::getSingleSetting("app_status");
    HVSendCommandHandler::setSettingWithTypeParam("video_resolution", "1080P30");
    HVSendCommandHandler::getBatteryStatus();
    ASSERT_TRUE(camera.waitForCommand(1));
    // Gives a command written too early the time to arrive; without it the check below could pass
    // merely because nothing had been delivered yet.
    roundTrip();
    EXPECT_EQ(sentIds(camera), QList<int>{1}) << "the second command waits for the first reply";

    // A reply to an earlier command is stale and dropped; 1 still waits.
    camera.sendCommandBytes(R"({"rval":0,"msg_id":258})");
    roundTrip();
    EXPECT_EQ(sentIds(camera), QList<int>{1});
    EXPECT_TRUE(delegate.successes.isEmpty());

    camera.sendCommandBytes(R"({"rval":0,"msg_id":1,"type":"app_status","param":"idle"})");
    // Message 13 is last in the queue, so its arrival means that 2 was written and answered before
    // it.
    ASSERT_TRUE(camera.waitForCommand(13));
    EXPECT_EQ(sentIds(camera), (QList<int>{1, 2, 13}));
    ASSERT_TRUE(waitUntil([&] { return delegate.successes.size() == 2; }));
    EXPECT_EQ(delegate.successes.at(0).value("param").toString(), QString("idle"));
    EXPECT_EQ(delegate.successes.at(0).value("sending_object").value<HVSendObjectPtr>()->msg_id(), 1);
    EXPECT_EQ(delegate.successes.at(1).value("msg_id").toInt(), 13);
    ASSERT_EQ(delegate.fails.size(), 1);
    // Compares the whole map, so an unknown member such as "extra" must survive and nothing may be
    // added.
    EXPECT_EQ(delegate.fails.first(), (QVariantMap{{"rval", -14}, {"msg_id", 2}, {"extra", "x"}}));
}

// The answer to a keep-alive bypasses the queue: it goes out while 3 still waits for its reply,
// and it carries the session's token.
TEST_F(Session, KeepAliveIsAnsweredAtOnceWhileACommandWaits)
{
    connectAndStart();
    camera.setSilent(3);
    HVSendCommandHandler::getAllCurrentSettings();
    HVSendCommandHandler::getBatteryStatus();
    ASSERT_TRUE(camera.waitForCommand(3));
    camera.sendKeepAlive();
    ASSERT_TRUE(camera.waitForCommand(1793));
    EXPECT_TRUE(camera.commandBytes().endsWith(
        QByteArray(QByteArray(R"({"rval":0,"msg_id":1793,"token":)") + QByteArray::number(camera.token()) + "}")));
    // Had the keep-alive been taken for the reply to 3, message 13 would have been let out by now.
    EXPECT_EQ(camera.countOf(13), 0);
    camera.sendCommandBytes(R"({"rval":0,"msg_id":3,"param":[]})");
    ASSERT_TRUE(camera.waitForCommand(13));
}

// The flag that lets the next command out can be held and freed from
// outside; the level write takes nothing to the camera.
TEST_F(Session, ContinuanceHoldsOrFreesTheNextWriteAndTheLevelWriteSendsNothing)
{
    connectAndStart();
    // Held before the command is queued, so that the battery request has to stay in the queue
    // although nothing is in flight.
    serve->setContinuance(false);
    EXPECT_FALSE(serve->continuance());
    HVSendCommandHandler::getBatteryStatus();
    // The text is a well-formed command, so the empty list of ids after the round trip shows that
    // the call itself wrote nothing.
    EXPECT_EQ(serve->socketWriteLevel(QStringLiteral(R"({"token":0,"msg_id":1})"), 1), 0);
    roundTrip();
    EXPECT_TRUE(sentIds(camera).isEmpty());
    // No reply arrives in this test, so setting the flag must itself start the waiting write.
    serve->setContinuance(true);
    ASSERT_TRUE(camera.waitForCommand(13));
    EXPECT_EQ(sentIds(camera), QList<int>{13});
}

// An event that comes while 515 waits goes to the log and does not count as its reply. The reply
// that follows has no rval and is still routed as a success.
TEST_F(Session, EventsGoToObserversOnlyAndRepliesWithoutRvalSucceed)
{
    connectAndStart();
    camera.setSilent(515);
    HVSendCommandHandler::getRecordTime();
    ASSERT_TRUE(camera.waitForCommand(515));
    camera.sendEvent("start_video_record");
    ASSERT_TRUE(waitUntil([&] { return log->events.size() == 1; }));
    EXPECT_EQ(log->events.first().value("type").toString(), QString("start_video_record"));
    EXPECT_TRUE(delegate.successes.isEmpty());
    camera.sendCommandBytes(R"({"msg_id":515,"param":"12"})");
    ASSERT_TRUE(waitUntil([&] { return delegate.successes.size() == 1; }));
}

// Clearing the queue drops 13 and 3 but leaves message 1 in flight, so its delegate still gets the
// answer.
TEST_F(Session, RemoveQueueDropsWaitingCommandsButRoutesTheReplyInFlight)
{
    connectAndStart();
    camera.setSilent(1);
    HVSendCommandHandler::getSingleSetting("app_status");
    HVSendCommandHandler::getBatteryStatus();
    HVSendCommandHandler::getAllCurrentSettings();
    ASSERT_TRUE(camera.waitForCommand(1));
    serve->removeQueue();
    camera.sendCommandBytes(R"({"rval":0,"msg_id":1,"param":"idle"})");
    ASSERT_TRUE(waitUntil([&] { return delegate.successes.size() == 1; }));
    // The reply has just freed the link, so a command left in the queue would go out during this
    // round trip and show up in the ids.
    roundTrip();
    EXPECT_EQ(sentIds(camera), QList<int>{1});
}

// Each reply reaches the delegate that was in front when its command was
// queued, even when another is in front by the time it comes; a reply whose
// delegate is gone reaches nobody, and the next command goes all the same.
TEST_F(Session, ReplyReachesOnlyTheDelegateThatQueuedItsCommand)
{
    connectAndStart();
    camera.setSilent(1);
    RecordingDelegate next;
    // Held by pointer so that it can be destroyed in mid-test, between the writing of its command
    // and the reply.
    auto gone = std::make_unique<RecordingDelegate>();
    HVSendCommandHandler::getSingleSetting("app_status");
    serve->setDelegate(gone.get());
    HVSendCommandHandler::getSingleSetting("wifi_ssid");
    serve->setDelegate(&next);
    HVSendCommandHandler::getBatteryStatus();
    ASSERT_TRUE(camera.waitForCommand(1));
    camera.sendCommandBytes(R"({"rval":0,"msg_id":1,"param":"idle"})");
    // Both setting requests have message id 1, so the wait asks for the second one by count; the
    // id alone would already be satisfied by the first.
    ASSERT_TRUE(camera.waitForCommand(1, 5000, 2));
    gone.reset();
    // The refusal belongs to the destroyed delegate. It must not fall through to the one now in
    // front, hence the empty fails lists below, yet it still lets 13 out.
    camera.sendCommandBytes(R"({"rval":-4,"msg_id":1})");
    ASSERT_TRUE(waitUntil([&] { return next.successes.size() == 1; }));
    EXPECT_EQ(next.successes.first().value("msg_id").toInt(), 13);
    ASSERT_EQ(delegate.successes.size(), 1);
    EXPECT_EQ(delegate.successes.first().value("param").toString(), QString("idle"));
    EXPECT_TRUE(delegate.fails.isEmpty());
    EXPECT_TRUE(next.fails.isEmpty());
    // The local delegate dies when the test body ends, so the fixture's own is put back in front
    // first.
    serve->setDelegate(&delegate);
}

// Message 1285 is never answered here, yet both the waiting 1 and the cancel 1287 go out: a cancel
// does not wait for the reply in flight, but it does not overtake the queue either.
TEST_F(Session, CancelIsWrittenWithoutWaitingAndMarksTheCommandInFlight)
{
    connectAndStart();
    camera.setSilent(1285);
    HVSendCommandHandler::getFileParamOffSetDic("/tmp/fuse_d/DCIM/a.mp4", 0, {{"name", "a.mp4"}});
    HVSendCommandHandler::getSingleSetting("app_status");
    ASSERT_TRUE(camera.waitForCommand(1285));
    // Taken before the cancel, because the command in flight may be another one once more have
    // been written.
    const HVSendObjectPtr inFlight = serve->dObject();
    HVSendCommandHandler::cancelGetFileParam("/tmp/fuse_d/DCIM/a.mp4");
    ASSERT_TRUE(camera.waitForCommand(1287));
    EXPECT_EQ(camera.commandIds(), (QList<int>{1285, 1, 1287})) << "the cancel goes behind what was queued before";
    EXPECT_EQ(inFlight->status(), QString("status_cancel"));
}

// Each case: the camera sends these chunks (one every 20 ms) while message 3
// is in flight; the delegate and the observers must see these objects.
TEST_F(Session, FramingOverTheWire)
{
    struct Case
    {
        const char *name;
        QList<QByteArray> chunks;
        int replies;
        QStringList events;
    };
    // Three bytes for one character. The chunk ends after the first of them, so the bytes must be
    // joined before they are decoded as text.
    const QByteArray euro("\xe2\x82\xac");
    // Braces inside strings must not count as nesting: the type "{{" closes with its own object.
    // In the last case the object with no value for "type" gives no event, and reading must pick
    // up again at the next object, so the reply still arrives.
    const QList<Case> cases = {
        {"reply and event in one write",
         {R"({"rval":0,"msg_id":3,"param":[]}{"msg_id":7,"type":"vf_start"})"},
         1,
         {"vf_start"}},
        {"reply split mid-string", {R"({"rval":0,"msg_id":3,"param":"ab)", R"(cd"})"}, 1, {}},
        {"split inside a UTF-8 character",
         {QByteArray(R"({"msg_id":7,"type":"x)") + euro.left(1), euro.mid(1) + R"("}{"rval":0,"msg_id":3})"},
         1,
         {QString::fromUtf8("x\xe2\x82\xac")}},
        {"braces inside strings", {R"({"msg_id":7,"type":"{{"}{"rval":0,"msg_id":3,"param":"}"})"}, 1, {"{{"}},
        {"white space between objects",
         {" {\"msg_id\":7,\"type\":\"a\"}\r\n", " {\"rval\":0,\"msg_id\":3} \n"},
         1,
         {"a"}},
        {"malformed object then a reply", {R"({"msg_id":7,"type":}{"rval":0,"msg_id":3})"}, 1, {}},
    };
    connectAndStart();
    camera.setSilent(3);
    for (const Case &c : cases) {
        // The cases share one session, so what the previous one delivered is cleared before this
        // one is counted.
        delegate.successes.clear();
        log->events.clear();
        // Each case sends message 3 again; waiting for one more than the count so far makes sure
        // this case's own command is in flight before bytes are sent.
        const int written = camera.countOf(3);
        HVSendCommandHandler::getAllCurrentSettings();
        ASSERT_TRUE(camera.waitForCommand(3, 5000, written + 1)) << c.name;
        // The timers hold this counter by reference and it lives for one round of the loop, so the
        // round must not end before the last chunk has been sent.
        int sent = 0;
        for (int i = 0; i < c.chunks.size(); ++i)
            QTimer::singleShot(i * 20, &camera, [this, &sent, chunk = c.chunks.at(i)] {
                camera.sendCommandBytes(chunk);
                ++sent;
            });
        EXPECT_TRUE(waitUntil([&] { return delegate.successes.size() == c.replies; })) << c.name;
        // Everything sent, then a round trip: nothing more comes of these bytes.
        ASSERT_TRUE(waitUntil([&] { return sent == c.chunks.size(); }));
        roundTrip();
        EXPECT_EQ(delegate.successes.size(), c.replies) << c.name;
        QStringList types;
        for (const QVariantMap &e : log->events)
            types << e.value("type").toString();
        EXPECT_EQ(types, c.events) << c.name;
    }
}

// Writing a command must not discard bytes already received: the first half of the event is still
// unread when 13 goes out, and the rest comes in one write with the reply.
TEST_F(Session, EventHalfReceivedWhenTheNextCommandIsWrittenIsNotLost)
{
    connectAndStart();
    camera.setSilent(13);
    const QByteArray half = R"({"msg_id":7,"type":"photo_)";
    camera.sendCommandBytes(half);
    // Without this wait the command could be written before the half arrived, and the test would
    // prove nothing.
    ASSERT_TRUE(waitUntil([&] { return KDSocketServeTestPeer::pendingCommandBytes(serve) == half.size(); }))
        << "the half has arrived";
    HVSendCommandHandler::getBatteryStatus();
    ASSERT_TRUE(camera.waitForCommand(13));
    camera.sendCommandBytes(R"(taken"}{"rval":0,"msg_id":13,"type":"battery","param":"80"})");
    ASSERT_TRUE(waitUntil([&] { return delegate.successes.size() == 1; }));
    ASSERT_EQ(log->events.size(), 1);
    EXPECT_EQ(log->events.first().value("type").toString(), QString("photo_taken"));
}

// After a close by the camera, the link reconnects without posting a failure. Message 1 in flight
// and 13 behind it are both given up, and the link is free for new commands.
TEST_F(Session, CleanCloseReconnectsSilentlyWithAnEmptyQueue)
{
    connectAndStart();
    camera.setSilent(1);
    HVSendCommandHandler::getSingleSetting("app_status");
    HVSendCommandHandler::getBatteryStatus();
    ASSERT_TRUE(camera.waitForCommand(1));
    const int before = camera.commandConnectionCount();
    camera.closeCommand(false);
    ASSERT_TRUE(waitUntil([&] { return camera.commandConnectionCount() == before + 1 && camera.hasCommandClient(); }));
    // The camera can see the new connection before this end does, so both sides are waited for.
    ASSERT_TRUE(waitUntil([&] { return serve->socket()->isConnected(); }));
    roundTrip();
    EXPECT_EQ(log->count(LinkNotification::ConnectFail), 0);
    EXPECT_EQ(serve->queue().count(), 0);
    // Message 1 was never answered; if the link still waited for it, the request for settings
    // below could not go out.
    EXPECT_TRUE(serve->continuance());
    EXPECT_EQ(camera.countOf(13), 0);
    HVSendCommandHandler::getAllCurrentSettings();
    ASSERT_TRUE(camera.waitForCommand(3));
}

// A camera that has gone answers nothing, and waiting for its reply would
// last for ever: both sockets ask the system to probe it, so that it shows as
// a socket error within 15 s, whether the line is quiet or a command waits to
// be acknowledged.
TEST_F(Session, BothSocketsNoticeAGoneCameraWithinFifteenSeconds)
{
    connectAndStart();
    for (AsyncSocket *sock : {serve->socket(), serve->socketData()}) {
        SCOPED_TRACE(sock == serve->socket() ? "command socket" : "data socket");
        const int fd = int(sock->socketDescriptor());
        ASSERT_GE(fd, 0);
        auto option = [fd](int level, int name) {
            // Starts at -1 so that a failed call cannot pass the checks for values above zero.
            int value = -1;
            socklen_t length = sizeof value;
            EXPECT_EQ(::getsockopt(fd, level, name, &value, &length), 0);
            return value;
        };
        EXPECT_EQ(option(SOL_SOCKET, SO_KEEPALIVE), 1);
        const int idle = option(IPPROTO_TCP, TCP_KEEPIDLE);
        const int interval = option(IPPROTO_TCP, TCP_KEEPINTVL);
        const int probes = option(IPPROTO_TCP, TCP_KEEPCNT);
        EXPECT_GT(idle, 0);
        EXPECT_GT(interval, 0);
        EXPECT_GT(probes, 0);
        // A quiet line is given up after the idle time plus one interval for each unanswered
        // probe: for example 5 s, then 3 probes 3 s apart, makes 14 s.
        EXPECT_LE(idle + interval * probes, 15);
        // Keep-alive probes cover a quiet line only. Data sent but not acknowledged is bounded by
        // this option, which counts in milliseconds where the three above count in seconds.
        const int unacknowledgedMs = option(IPPROTO_TCP, TCP_USER_TIMEOUT);
        EXPECT_GT(unacknowledgedMs, 0);
        EXPECT_LE(unacknowledgedMs, 15000);
    }
}

TEST_F(Session, RefusedReconnectPostsOneFailureAndStops)
{
    connectAndStart();
    // From here on the reconnect delay passes only when the test advances the clock.
    ManualClock clock;
    const int before = camera.commandConnectionCount();
    // Listening stops before the close, so that the reconnect finds nobody and is refused.
    camera.stopListening();
    camera.closeCommand(false);
    // The close must have been noticed before time moves, since the reconnect it leads to is what
    // the advance is meant to set off.
    ASSERT_TRUE(waitUntil([&] { return serve->socket()->isDisconnected(); }));
    clock.advance(KDSocketServe::kMinReconnectDelayMs);
    ASSERT_TRUE(waitUntil([&] { return log->count(LinkNotification::ConnectFail) == 1; }));
    // No further attempt, however long one waits.
    clock.advance(KDSocketServe::kMaxReconnectDelayMs * 4);
    EXPECT_TRUE(serve->socket()->isDisconnected());
    EXPECT_EQ(log->count(LinkNotification::ConnectFail), 1);
    EXPECT_EQ(camera.commandConnectionCount(), before);
    EXPECT_EQ(serve->socket()->userData(), long(KDSocketServe::ClosedWithError));
}

// Five connects in a row replace the sockets each time. Only the last pair may survive, and
// replacing the others must not be reported as failures.
TEST_F(Session, RepeatedConnectsLeaveOneConnectionOfEachKind)
{
    serve->setDelegate(&delegate);
    QList<QPointer<AsyncSocket>> old;
    for (int i = 0; i < 5; ++i) {
        HVSendCommandHandler::connectSocket();
        old << QPointer<AsyncSocket>(serve->socket()) << QPointer<AsyncSocket>(serve->socketData());
        if (i % 2)
            QCoreApplication::processEvents(); // some connects get under way, others not
    }
    ASSERT_TRUE(waitUntil([&] { return serve->socket()->isConnected() && serve->socketData()->isConnected(); }));
    ASSERT_TRUE(waitUntil([&] {
        // Ten pointers were stored, two for each connect. The last two are the live pair, so the
        // first eight must have become null.
        for (int i = 0; i < old.size() - 2; ++i)
            if (!old.at(i).isNull())
                return false;
        return true;
    })) << "a replaced socket is gone";
    EXPECT_EQ(log->count(LinkNotification::ConnectFail), 0);
    EXPECT_TRUE(camera.hasCommandClient());
    EXPECT_TRUE(camera.hasDataClient());
    const int connections = camera.commandConnectionCount();
    // A replaced socket may have reached the camera before it was dropped, so the count can lie
    // above one but not above the five connects.
    EXPECT_LE(connections, 5);
    // The live connection answers; nothing of the old ones interferes.
    HVSendCommandHandler::startSession();
    ASSERT_TRUE(waitUntil([&] { return delegate.successes.size() == 1; }));
    roundTrip();
    // An unchanged count shows that no replaced socket has set off a reconnect of its own.
    EXPECT_EQ(camera.commandConnectionCount(), connections);
    EXPECT_EQ(delegate.successes.size(), 1);
}

TEST_F(Session, SocketsQueueAndCommandInFlightCanBeWrittenFromOutside)
{
    connectAndStart();
    ManualClock clock;
    const auto command = [this](int msgId) {
        return HVSendObject::initWithLoadingData(
            {{"cmd", QStringLiteral(R"({"token":%1,"msg_id":%2})").arg(serve->tokenNumber()).arg(msgId)},
             {"msg_id", msgId}});
    };
    // A queue set from outside is written in its order, one command at a time.
    camera.setSilent(1);
    HVQueue<HVSendObjectPtr> queue;
    queue.enterQueue(command(1));
    queue.enterQueue(command(13));
    serve->setQueue(queue);
    // Both are still there right after the call: the first write has not yet happened inside
    // setQueue.
    EXPECT_EQ(serve->queue().count(), 2);
    ASSERT_TRUE(camera.waitForCommand(1));
    // The local queue still holds both commands, so its first entry can be compared with the one
    // in flight; they are the same object, not equal copies.
    EXPECT_EQ(serve->dObject(), queue.queue().first());

    // The reply is matched against the command in flight that was set.
    const HVSendObjectPtr replacement = command(515);
    // From now on 515 is awaited in place of 1, so the reply to 1 below is stale although 1 is
    // what was really written.
    serve->setDObject(replacement);
    EXPECT_EQ(serve->dObject(), replacement);
    camera.sendCommandBytes(R"({"rval":0,"msg_id":1})");
    roundTrip();
    EXPECT_TRUE(delegate.successes.isEmpty());
    camera.sendCommandBytes(R"({"rval":0,"msg_id":515})");
    // Then the next command of the queue goes, and is answered.
    ASSERT_TRUE(waitUntil([&] { return delegate.successes.size() == 2; }));
    EXPECT_EQ(delegate.successes.first().value("sending_object").value<HVSendObjectPtr>(), replacement);
    EXPECT_EQ(delegate.successes.last().value("sending_object").value<HVSendObjectPtr>()->msg_id(), 13);

    // One socket is never both links.
    AsyncSocket *const commandLink = serve->socket();
    AsyncSocket *const dataLink = serve->socketData();
    // Each of these two calls would make one socket serve as both links, so each is ignored and
    // the pair stays as it was.
    serve->setSocket(dataLink);
    serve->setSocketData(commandLink);
    EXPECT_EQ(serve->socket(), commandLink);
    EXPECT_EQ(serve->socketData(), dataLink);

    // A command link set while a command waits: the reply cannot come on it,
    // so nothing waits for it, the camera is not taken for silent, and the
    // next command goes out on the new link. The old one goes away.
    serve->sendObjectToSocket(command(1));
    ASSERT_TRUE(camera.waitForCommand(1, 5000, 2));
    QPointer<AsyncSocket> oldCommand(commandLink);
    // Created without a parent; setting it as the link makes the service its parent and thereby
    // its owner.
    auto *fresh = new AsyncSocket();
    serve->setSocket(fresh);
    EXPECT_EQ(serve->socket(), fresh);
    EXPECT_EQ(fresh->parent(), serve);
    EXPECT_TRUE(serve->continuance());
    // Were the reply to 1 still awaited, this much silence would count as a lost camera and post a
    // failure.
    clock.advance(KDSocketServe::kCameraSilenceLimitMs);
    EXPECT_EQ(log->count(LinkNotification::ConnectFail), 0);
    serve->SocketOpen(QStringLiteral("127.0.0.1"), camera.commandPort());
    ASSERT_TRUE(waitUntil([&] { return oldCommand.isNull() && fresh->isConnected(); }));
    HVSendCommandHandler::getBatteryStatus();
    ASSERT_TRUE(camera.waitForCommand(13, 5000, 2));
    ASSERT_TRUE(waitUntil([&] { return delegate.successes.size() == 3; }));

    // The same for the data link; none at all is allowed too.
    QPointer<AsyncSocket> oldData(dataLink);
    auto *freshData = new AsyncSocket();
    serve->setSocketData(freshData);
    EXPECT_EQ(serve->socketData(), freshData);
    serve->downSocketOpen(QStringLiteral("127.0.0.1"), camera.dataPort());
    ASSERT_TRUE(waitUntil([&] { return oldData.isNull() && freshData->isConnected(); }));
    QPointer<AsyncSocket> gone(freshData);
    // Clearing the data link also disposes of the socket it held, which the wait below confirms.
    serve->setSocketData(nullptr);
    EXPECT_EQ(serve->socketData(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return gone.isNull(); }));
}

TEST_F(Session, MalformedRepliesNeverCrash)
{
    connectAndStart();
    ManualClock clock;
    camera.setSilent(1);
    camera.setSilent(1793);
    // The first entry is a real answer to message 1, with its numbers written as text and an rval
    // too large for 64 bits; it must end as one failure. The others have wrong types, ids that do
    // not match, or broken nesting, and must add no further reply.
    const QList<QByteArray> junk = {
        R"({"msg_id":"1","rval":"-99999999999999999999"})",
        R"({"msg_id":[1],"rval":{}})",
        R"({"msg_id":1e400})",
        R"({"msg_id":null})",
        R"({"msg_id":7,"type":5,"param":{"a":[]}})",
        R"({"msg_id":1793,"rval":"x"})",
        R"({"msg_id":257,"rval":0,"param":"99999999999999999"})",
        "}}}}{{{{\"]",
    };
    // Message 1 has to be in flight, or the first piece of junk would be dropped as stale and the
    // failure below would not come.
    HVSendCommandHandler::getSingleSetting("app_status");
    ASSERT_TRUE(camera.waitForCommand(1));
    for (const QByteArray &j : junk)
        camera.sendCommandBytes(j);
    // One keep-alive among the junk, and one behind it as a barrier: heard
    // at once, with time standing still (the junk's open objects break on its
    // bytes).
    camera.sendKeepAlive();
    ASSERT_TRUE(waitUntil([&] { return camera.countOf(1793) == 2; }));
    ASSERT_EQ(delegate.fails.size(), 1) << "a numeric-string msg_id and rval are read";
    // The failure has freed the link, and none of the junk after it has blocked it again.
    EXPECT_EQ(serve->continuance(), true);
}
