/*
 * Tests file transfers, where a request and its reply travel on the command socket and the file's
 * bytes on the data socket. The test camera is told how to answer msg_id 1025, a thumbnail is
 * requested, and the outcome is read from the log as Loading, Loaded or LoadFailed notifications
 * with their results. Several tests queue a battery command (msg_id 13) behind the request,
 * because its arrival at the camera shows that the queue has moved on. Others close one of the
 * sockets midway, and the last test sends a file the other way and follows its percentages.
 */
#include "LinkTestSupport.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryFile>

namespace {
// The fixed seed gives the same bytes on every run, so a failure can be repeated. The buffer
// starts uninitialized, which is fine because the loop writes every position with a value from 0
// to 255.
QByteArray randomBytes(qsizetype n, quint32 seed)
{
    QByteArray out(n, Qt::Uninitialized);
    QRandomGenerator rng(seed);
    for (qsizetype i = 0; i < n; ++i)
        out[i] = char(rng.bounded(256));
    return out;
}

// Takes a QJsonValue so that a test can send the size as a number or as text; a negative rval
// makes the reply a refusal.
QJsonObject sizeReply(const QJsonValue &size, int rval = 0)
{
    return QJsonObject{{"rval", rval}, {"msg_id", 1025}, {"size", size}};
}
} // namespace

using DataSocket = LinkTest;

// Follows one picture from request to completion and checks that the pieces reported on the way
// add up to it.
TEST_F(DataSocket, ThumbnailInManyChunksThenTheNextCommand)
{
    connectAndStart();
    const QByteArray picture = randomBytes(100000, 1);
    // The bytes are sent before the reply is returned, so the link may see either of them first.
    camera.setResponder(1025, [&](const QJsonObject &) {
        camera.sendDataBytes(picture, 7000, 2);
        return json(sizeReply(int(picture.size())));
    });
    HVSendCommandHandler::getThumbFileParamTypeDic(
        "/tmp/fuse_d/DCIM/a.jpg", "thumb", {{"name", "a.jpg"}, {"path", "/tmp/fuse_d/DCIM/a.jpg"}, {"type", "thumb"}});
    HVSendCommandHandler::getBatteryStatus();
    ASSERT_TRUE(waitUntil([&] { return log->count(LinkNotification::Loaded) == 1; }));
    ASSERT_TRUE(camera.waitForCommand(13));
    // The camera has the next command; its reply is routed a moment later.
    ASSERT_TRUE(waitUntil([&] { return !delegate.successes.isEmpty(); }));
    EXPECT_TRUE(delegate.successes.size() == 1 && delegate.successes.first().value("msg_id").toInt() == 13)
        << "the data request's reply goes to no screen";
    // The completing result is the last one logged and holds the whole picture, not just its final
    // piece.
    const HVResultObject done = log->results.last();
    EXPECT_EQ(done.loadedData(), picture);
    EXPECT_EQ(done.loadedSize(), picture.size());
    EXPECT_EQ(done.allSize(), picture.size());
    EXPECT_EQ(done.name(), QString("a.jpg"));
    EXPECT_EQ(done.type(), QString("thumb"));
    // Every result but the last must be a Loading one.
    EXPECT_EQ(log->count(LinkNotification::Loading), log->results.size() - 1);
    qint64 sum = 0;
    for (const HVResultObject &r : log->results) {
        // loadingSize is the size of one piece, so the sum over all results, the final one
        // included, must be 100000.
        sum += r.loadingSize();
        EXPECT_EQ(r.path(), QString("/tmp/fuse_d/DCIM/a.jpg"));
    }
    EXPECT_EQ(sum, picture.size());
}

// Data may arrive while the size is still unknown; it must be held until the reply tells how much
// to expect.
TEST_F(DataSocket, BytesBeforeTheReplyWaitForTheTransfer)
{
    connectAndStart();
    const QByteArray picture = randomBytes(5000, 2);
    camera.setSilent(1025);
    HVSendCommandHandler::getThumbFileParamWithType("/tmp/fuse_d/DCIM/b.jpg", "thumb");
    ASSERT_TRUE(camera.waitForCommand(1025));
    camera.sendDataBytes(picture);
    // Gives the early bytes time to reach the link, so that the next check means something.
    roundTrip();
    EXPECT_EQ(log->count(LinkNotification::Loaded), 0);
    // The size goes out as the text "5000", which must count the same as a number.
    camera.sendCommandBytes(json(sizeReply(QString::number(picture.size()))));
    ASSERT_TRUE(waitUntil([&] { return log->count(LinkNotification::Loaded) == 1; }));
    EXPECT_EQ(log->results.last().loadedData(), picture);
    EXPECT_TRUE(log->results.last().name().isEmpty());
}

// A refused size must end in LoadFailed and a size of zero in Loaded, and in both cases the next
// command must still go out.
TEST_F(DataSocket, SizesTheLinkRefusesOrCompletesAtOnce)
{
    struct Case
    {
        const char *name;
        const char *size; // the member's text as sent; none when missing
        bool refused;
    };
    // 100000001 is one more than the fetch_size of 100000000 that BuildersTest expects in a file
    // request. Zero is valid and completes without a byte arriving.
    const QList<Case> cases = {
        {"missing", nullptr, true},
        {"negative", "-5", true},
        {"too large", "100000001", true},
        {"not a number", R"("lots")", true},
        {"zero", "0", false},
        // Counts that cannot be read as what they say are no count at all.
        {"beyond any number", "1e400", true},
        {"a fraction", "12.5", true},
        {"digits and more", R"("12abc")", true},
        {"a text of a number too large to read", R"("1e400")", true},
    };
    connectAndStart();
    for (const Case &c : cases) {
        // Cleared for each row, so that the counts below belong to this row alone.
        log->names.clear();
        log->results.clear();
        // Put together as text because a value such as 1e400 does not fit the double behind a
        // QJsonValue. The "negative" row gives {"rval":0,"msg_id":1025,"size":-5}.
        const QByteArray reply = QByteArray(R"({"rval":0,"msg_id":1025)") +
                                 (c.size ? QByteArray(R"(,"size":)") + c.size : QByteArray()) + "}";
        camera.setResponder(1025, [reply](const QJsonObject &) { return reply; });
        const int before = camera.countOf(13);
        HVSendCommandHandler::getThumbFileParamWithType("/tmp/fuse_d/DCIM/c.jpg", "thumb");
        HVSendCommandHandler::getBatteryStatus();
        // Once the battery command has arrived the file request is over, so its notifications can
        // be counted without another wait.
        ASSERT_TRUE(camera.waitForCommand(13, 5000, before + 1)) << c.name << ": the queue goes on";
        EXPECT_EQ(log->count(LinkNotification::LoadFailed), c.refused ? 1 : 0) << c.name;
        EXPECT_EQ(log->count(LinkNotification::Loaded), c.refused ? 0 : 1) << c.name;
    }
}

// The camera sends 3500 bytes but announces 3000; the result must stop at the announced size.
TEST_F(DataSocket, SurplusBytesAreNotKept)
{
    connectAndStart();
    const QByteArray picture = randomBytes(3000, 3);
    camera.setResponder(1025, [&](const QJsonObject &) {
        camera.sendDataBytes(picture + QByteArray(500, 'z'));
        return json(sizeReply(3000));
    });
    HVSendCommandHandler::getThumbFileParamWithType("/tmp/fuse_d/DCIM/d.jpg", "thumb");
    ASSERT_TRUE(waitUntil([&] { return log->count(LinkNotification::Loaded) == 1; }));
    EXPECT_EQ(log->results.last().loadedData(), picture);
}

// With rval -21 the size of 10 is of no use: the refusal reaches the delegate once and the log
// once.
TEST_F(DataSocket, RefusedRequestGoesToFailThenLoadFailed)
{
    connectAndStart();
    camera.setReply(1025, sizeReply(10, -21));
    HVSendCommandHandler::getThumbFileParamWithType("/tmp/fuse_d/DCIM/e.jpg", "thumb");
    HVSendCommandHandler::getBatteryStatus();
    ASSERT_TRUE(camera.waitForCommand(13));
    ASSERT_EQ(delegate.fails.size(), 1);
    EXPECT_EQ(log->count(LinkNotification::LoadFailed), 1);
}

// Without a reply the request can't be completed after the command socket drops, so it must be
// reported as failed.
TEST_F(DataSocket, SilentReconnectWithADataRequestInFlightReportsTheFailure)
{
    connectAndStart();
    camera.setSilent(1025);
    HVSendCommandHandler::getThumbFileParamWithType("/tmp/fuse_d/DCIM/f.jpg", "thumb");
    ASSERT_TRUE(camera.waitForCommand(1025));
    camera.closeCommand(false);
    ASSERT_TRUE(waitUntil([&] { return log->count(LinkNotification::LoadFailed) == 1; }));
    // The first connection came from connectAndStart, the second is the reconnect.
    ASSERT_TRUE(waitUntil([&] { return camera.commandConnectionCount() == 2 && serve->socket()->isConnected(); }));
    // The reconnect itself must stay silent; only the lost request is reported.
    EXPECT_EQ(log->count(LinkNotification::ConnectFail), 0);
}

TEST_F(DataSocket, CommandReconnectMidTransferLetsTheTransferFinish)
{
    // The reply has come and the data socket is still up: the rest of the
    // picture arrives there, and must neither be reported failed nor be left
    // in the stream to spoil the next picture.
    connectAndStart();
    const QByteArray first = randomBytes(1000, 5);
    camera.setResponder(1025, [&](const QJsonObject &) {
        camera.sendDataBytes(first.left(100));
        return json(sizeReply(int(first.size())));
    });
    HVSendCommandHandler::getThumbFileParamWithType("/tmp/fuse_d/DCIM/h.jpg", "thumb");
    // A Loading notification shows that the reply and the first bytes were handled before the
    // connection is cut.
    ASSERT_TRUE(waitUntil([&] { return log->count(LinkNotification::Loading) == 1; }));
    const int before = camera.commandConnectionCount();
    camera.closeCommand(false);
    ASSERT_TRUE(
        waitUntil([&] { return camera.commandConnectionCount() == before + 1 && serve->socket()->isConnected(); }));
    // The remaining 900 of the 1000 bytes.
    camera.sendDataBytes(first.mid(100));
    ASSERT_TRUE(waitUntil([&] { return log->count(LinkNotification::Loaded) == 1; }));
    EXPECT_EQ(log->results.last().loadedData(), first);
    EXPECT_EQ(log->count(LinkNotification::LoadFailed), 0);

    // Bytes left over from the first picture would shift this one, so comparing its content shows
    // that the stream is in step.
    const QByteArray second = randomBytes(500, 6);
    camera.setResponder(1025, [&](const QJsonObject &) {
        camera.sendDataBytes(second);
        return json(sizeReply(int(second.size())));
    });
    HVSendCommandHandler::getThumbFileParamWithType("/tmp/fuse_d/DCIM/i.jpg", "thumb");
    ASSERT_TRUE(waitUntil([&] { return log->count(LinkNotification::Loaded) == 2; }));
    EXPECT_EQ(log->results.last().loadedData(), second);
}

// The counterpart of the test above: here the data socket itself goes after 100 of 1000 bytes, so
// the transfer can't finish.
TEST_F(DataSocket, DataSocketLostMidTransferReportsTheFailureAndReconnects)
{
    connectAndStart();
    camera.setResponder(1025, [&](const QJsonObject &) {
        camera.sendDataBytes(QByteArray(100, 'a'));
        return json(sizeReply(1000));
    });
    HVSendCommandHandler::getThumbFileParamWithType("/tmp/fuse_d/DCIM/g.jpg", "thumb");
    ASSERT_TRUE(waitUntil([&] { return log->count(LinkNotification::Loading) == 1; }));
    camera.closeData(false);
    ASSERT_TRUE(waitUntil([&] { return log->count(LinkNotification::LoadFailed) == 1; }));
    ASSERT_TRUE(waitUntil([&] { return serve->socketData()->isConnected(); }));
    // A new command must still get through after the failure.
    HVSendCommandHandler::getBatteryStatus();
    ASSERT_TRUE(camera.waitForCommand(13));
}

// Sends 24 MiB and checks that the reported percentages rise strictly from below the old value to
// a single 100.
TEST_F(DataSocket, UploadProgressRisesAndIsHundredOnlyAtTheEnd)
{
    connectAndStart();
    const QByteArray firmware = randomBytes(24 * 1024 * 1024, 4);
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(firmware);
    // The upload opens the file by name, so the bytes must have left this object's write buffer
    // first.
    file.flush();
    serve->setSize(quint64(firmware.size()));
    // Stands for a value left by an earlier upload; the first percentage reported must be below
    // it.
    serve->setPercent(42.5);
    EXPECT_EQ(serve->percent(), 42.5);
    serve->uploadFileToCamera(file.fileName());
    ASSERT_TRUE(waitUntil([&] { return !delegate.percents.isEmpty() && delegate.percents.last() == 100.0; }, 20000));
    ASSERT_TRUE(camera.waitForDataBytes(firmware.size(), 20000));
    EXPECT_EQ(camera.dataBytes(), firmware);
    EXPECT_LT(delegate.percents.first(), 42.5) << "a new upload counts from 0";
    // Strictly greater, so repeating the same percentage fails too.
    for (int i = 1; i < delegate.percents.size(); ++i)
        EXPECT_GT(delegate.percents.at(i), delegate.percents.at(i - 1));
    EXPECT_EQ(delegate.percents.count(100.0), 1);
    EXPECT_EQ(serve->percent(), 100.0);
}
