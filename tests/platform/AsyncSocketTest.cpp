/*
 * Runs the socket against a fake camera on the local host and checks which reports its delegate
 * gets, and in what order, for connecting, reading, writing and every kind of ending tried here.
 * Recorder turns the reports into short strings, so comparing the whole list also proves that
 * nothing extra was reported. Most results come later through the event loop and are awaited with
 * waitUntil; a local disconnect and a timeout on the manual clock are checked straight after the
 * call. A test that connects twice clears the records in between.
 */
#include "AsyncSocket.h"
#include "Clock.h"
#include "FakeCamera.h"
#include "TestEnv.h"

#include <QTcpServer>
#include <gtest/gtest.h>

namespace {
// Records every report in order.
struct Recorder : AsyncSocketDelegate
{
    QStringList events;
    QList<QByteArray> reads;
    QList<quint64> partials;
    SocketError lastError;
    // Copied inside the will-disconnect call, the point at which a delegate can still collect
    // bytes that no read has taken.
    QByteArray unreadAtWillDisconnect;
    int disconnects = 0;
    std::function<void(AsyncSocket *)> onConnect;

    void onSocketDidConnectToHostPort(AsyncSocket *sock, const QString &host, quint16 port) override
    {
        events << QStringLiteral("connected");
        if (onConnect)
            onConnect(sock);
    }
    void onSocketDidReadDataWithTag(AsyncSocket *, const QByteArray &data, long tag) override
    {
        events << QStringLiteral("read:%1").arg(tag);
        reads << data;
    }
    void onSocketDidWriteDataWithTag(AsyncSocket *, long tag) override
    {
        events << QStringLiteral("wrote:%1").arg(tag);
    }
    // Kept out of events, because the number of partial reports depends on how the system takes
    // the bytes and would make the event lists unpredictable.
    void onSocketDidWritePartialDataOfLengthTag(AsyncSocket *, quint64 length, long) override { partials << length; }
    void onSocketWillDisconnectWithError(AsyncSocket *sock, const SocketError &error) override
    {
        events << QStringLiteral("will:%1").arg(int(error.code));
        lastError = error;
        unreadAtWillDisconnect = sock->unreadData();
    }
    void onSocketDidDisconnect(AsyncSocket *) override
    {
        events << QStringLiteral("disconnected");
        ++disconnects;
    }
};

class AsyncSocketTest : public ::testing::Test
{
protected:
    // The camera has to be started first, since connectSocket asks it for its port.
    void SetUp() override { ASSERT_TRUE(camera.start()); }
    void connectSocket()
    {
        // True here means only that the attempt has started. The connected report comes later, and
        // the camera accepts on its own side, so each is awaited separately.
        ASSERT_TRUE(socket.connectToHostOnPortWithTimeout("127.0.0.1", camera.commandPort(), 5));
        ASSERT_TRUE(waitUntil([&] { return rec.events.contains("connected"); }));
        ASSERT_TRUE(camera.waitForCommandConnection());
    }
    FakeCamera camera;
    Recorder rec;
    // Declared last and so destroyed first, while the recorder it reports to still exists.
    AsyncSocket socket{&rec};
};
} // namespace

TEST_F(AsyncSocketTest, ConnectsAndReadsChunkedBytesInOrder)
{
    connectSocket();
    EXPECT_TRUE(socket.isConnected());
    EXPECT_EQ(socket.connectedPort(), camera.commandPort());
    socket.setUserData(7878);
    EXPECT_EQ(socket.userData(), 7878);

    // A fixed-length read waits for all its bytes, however they are split.
    socket.readDataToLengthWithTimeoutTag(10, 5, 1);
    // Thirteen bytes arrive for a read of ten, so that read has to stop after the 9 and leave abc
    // behind.
    camera.sendCommandBytes("0123456789abc", 3, 5);
    ASSERT_TRUE(waitUntil([&] { return rec.reads.size() == 1; }));
    EXPECT_EQ(rec.reads.at(0), QByteArray("0123456789"));

    // The rest is kept for the reads of whatever is available.
    QByteArray rest;
    // Such a read may bring one, two or three of the bytes, so reading goes on until all three are
    // there. Each round waits for its own report before asking again.
    while (rest.size() < 3) {
        const qsizetype before = rec.reads.size();
        socket.readDataWithTimeoutTag(-1, 2);
        ASSERT_TRUE(waitUntil([&] { return rec.reads.size() > before; }));
        rest += rec.reads.constLast();
    }
    EXPECT_EQ(rest, QByteArray("abc"));
    EXPECT_EQ(rec.events.filter("read:").first(), QStringLiteral("read:1"));
    EXPECT_EQ(rec.events.filter("read:2").size(), rec.reads.size() - 1);
}

TEST_F(AsyncSocketTest, WritesReportCompletionAndPartialProgress)
{
    connectSocket();
    // Four mebibytes are likely more than the system takes at once, which gives partial reports a
    // chance to appear.
    const QByteArray big(4 * 1024 * 1024, 'x');
    socket.writeDataWithTimeoutTag("{\"msg_id\":257}", -1, 11);
    socket.writeDataWithTimeoutTag(big, -1, 12);
    ASSERT_TRUE(waitUntil([&] { return rec.events.contains("wrote:12"); }, 10000));
    EXPECT_EQ(rec.events.filter("wrote:"), (QStringList{"wrote:11", "wrote:12"}));
    // Partial reports rise strictly and stay below the whole.
    for (int i = 1; i < rec.partials.size(); ++i)
        EXPECT_GT(rec.partials.at(i), rec.partials.at(i - 1));
    // A write taken in one go has no partial reports, so an empty list is accepted.
    if (!rec.partials.isEmpty()) {
        EXPECT_LT(rec.partials.constLast(), quint64(big.size()));
    }
    // The first message is 14 bytes long, so 4194304 + 14 = 4194318 bytes must reach the camera.
    ASSERT_TRUE(waitUntil([&] { return camera.commandBytes().size() == big.size() + 14; }, 10000));
}

TEST_F(AsyncSocketTest, ConnectToAClosedPortFails)
{
    // Nothing listens on a port we just closed: refused at once.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    // Even for a closed port the call returns true; the refusal arrives later through the
    // delegate.
    ASSERT_TRUE(socket.connectToHostOnPortWithTimeout("127.0.0.1", closedPort, 5));
    ASSERT_TRUE(waitUntil([&] { return rec.disconnects == 1; })) << rec.events.join(",").toStdString();
    // No connected report comes first, and code 4 is ConnectionRefused, as the next check
    // confirms.
    EXPECT_EQ(rec.events, (QStringList{"will:4", "disconnected"}));
    EXPECT_EQ(rec.lastError.code, SocketError::ConnectionRefused);

    // The socket is free for the next attempt.
    rec = Recorder();
    connectSocket();
}

TEST_F(AsyncSocketTest, PeerCloseKeepsUnreadBytesAndReportsOnce)
{
    connectSocket();
    // Only 7 of the 100 bytes will come, so this read is still open at the close and no read event
    // may show up.
    socket.readDataToLengthWithTimeoutTag(100, -1, 3);
    // TCP keeps the order: the bytes come before the close.
    camera.sendCommandBytes("partial");
    camera.closeCommand();
    ASSERT_TRUE(waitUntil([&] { return rec.disconnects == 1; }));
    // Code 0 marks a clean close by the other side, which is not an error.
    EXPECT_EQ(rec.events, (QStringList{"connected", "will:0", "disconnected"}));
    EXPECT_FALSE(rec.lastError.isError());
    EXPECT_EQ(rec.unreadAtWillDisconnect, QByteArray("partial"));
    // A later connection's report comes after any late one of the first.
    rec.events.clear();
    connectSocket();
    EXPECT_EQ(rec.disconnects, 1);
}

TEST_F(AsyncSocketTest, ResetIsAnErrorAndReadTimeoutCloses)
{
    // A reset is told from a clean close.
    connectSocket();
    camera.closeCommand(true);
    ASSERT_TRUE(waitUntil([&] { return rec.disconnects == 1; }));
    EXPECT_EQ(rec.lastError.code, SocketError::ConnectionReset);
    EXPECT_EQ(rec.events, (QStringList{"connected", QStringLiteral("will:%1").arg(int(SocketError::ConnectionReset)),
                                       "disconnected"}));

    // Assigning a fresh Recorder clears every record but keeps the object at the address the
    // socket reports to.
    rec = Recorder();
    connectSocket();
    ManualClock clock;
    socket.readDataWithTimeoutTag(0.05, 9);
    // The limit of 0.05 seconds is 50 milliseconds: 49 must not be enough, and one more reaches it
    // exactly. The report comes inside advance, so nothing is awaited.
    clock.advance(49);
    EXPECT_EQ(rec.disconnects, 0);
    clock.advance(1);
    EXPECT_EQ(rec.disconnects, 1);
    EXPECT_EQ(rec.lastError.code, SocketError::ReadTimeout);
}

TEST_F(AsyncSocketTest, LocalDisconnectReportsOnceAndSynchronously)
{
    connectSocket();
    // This read is still open when the socket is closed, and it ends without a report of its own.
    socket.readDataWithTimeoutTag(-1, 1);
    socket.disconnect();
    // Reported inside the call, without a will-disconnect.
    EXPECT_EQ(rec.events, (QStringList{"connected", "disconnected"}));
    socket.disconnect();
    EXPECT_FALSE(socket.isConnected());

    // The socket can connect again; a late report of the first connection
    // would have come before the new one's.
    rec.events.clear();
    connectSocket();
    EXPECT_TRUE(socket.isConnected());
    // The count was not cleared with the events, so 1 covers both disconnect calls and the new
    // connection.
    EXPECT_EQ(rec.disconnects, 1);
}

TEST_F(AsyncSocketTest, SecondConnectWhileConnectedIsRefused)
{
    connectSocket();
    QString why;
    // The refusal comes as the return value, with its reason in why, instead of through the
    // delegate.
    EXPECT_FALSE(socket.connectToHostOnPortWithTimeout("127.0.0.1", camera.commandPort(), 5, &why));
    EXPECT_FALSE(why.isEmpty());
}
