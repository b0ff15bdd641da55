/*
 * Checks three separate helpers: the conversion of planar YUV pictures to 32-bit pixels, the
 * battery level, and the shared socket that connects to a listener named by environment variables.
 * The converter depends on tables that belong to the process and must be filled before it gives
 * colours, so the order of the calls in its test matters. The socket tests share one SocketUtil
 * instance and two variables, which the fixture clears on both sides of each test.
 */
#include "EZYuv2RGB.h"
#include "HVHomeUtil.h"
#include "SocketUtil.h"
#include "TestEnv.h"

#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct Rgb
{
    int r, g, b;
    bool operator==(const Rgb &o) const { return r == o.r && g == o.g && b == o.b; }
};
// GoogleTest finds this by the argument's type and uses it in failure messages, which then show
// the three channels instead of raw bytes.
void PrintTo(const Rgb &c, std::ostream *os)
{
    *os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// A picture in three planes and a 32-bit destination pre-filled with 0xAB.
struct Frame
{
    int width, height;
    std::vector<quint8> y, u, v, dst;
    // Each chroma plane has one value per 2 x 2 block, hence a quarter of the luma size, so width
    // and height have to be even. A 4 x 4 picture gets 16 luma bytes, 4 in each chroma plane and
    // 64 in the destination.
    Frame(int w, int h) : width(w), height(h), y(w * h), u(w * h / 4), v(w * h / 4), dst(w * h * 4, 0xAB) {}
    void convert() { EZYuv2RGB::convertYuv420ToRgb32(y.data(), u.data(), v.data(), dst.data(), width, height); }
    Rgb at(int x, int row) const
    {
        // Pixels are stored blue, green, red and then a fourth byte. In a picture 4 wide, pixel
        // (2, 2) starts at (2 * 4 + 2) * 4 = 40, so its red is byte 42.
        const quint8 *p = &dst[(row * width + x) * 4];
        return {p[2], p[1], p[0]};
    }
    int alphaAt(int x, int row) const { return dst[(row * width + x) * 4 + 3]; }
};

} // namespace

TEST(SpareHelpers, YuvConverterIsBlackUntilItsTablesAreFilledThenGivesBt601Colours)
{
    // 4 x 4: four 2 x 2 blocks, each with its own chroma and per-pixel luma.
    Frame f(4, 4);
    const int lumas[4][4] = {{16, 235, 235, 255}, {255, 16, 16, 235}, {255, 255, 81, 81}, {255, 255, 81, 81}};
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 4; ++x)
            f.y[row * 4 + x] = quint8(lumas[row][x]);
    // The fourth entry belongs to the bottom right block, the only one with colour; 128 in both
    // planes is neutral and leaves the others grey.
    f.u = {128, 128, 128, 90};
    f.v = {128, 128, 128, 240};

    // The tables outlive this test, so this check has to run before the first setupDitherTable
    // call in the process.
    f.convert();
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(f.at(x, row), (Rgb{0, 0, 0})) << x << "," << row;
            EXPECT_EQ(f.alphaAt(x, row), 0xAB);
        }

    EZYuv2RGB::setupDitherTable();
    EZYuv2RGB::setupDitherTable(); // a second fill changes nothing
    f.convert();
    auto grey = [](int luma) {
        // 1.164 * (235 - 16) = 254.9 becomes 254, while luma 255 gives 278.2 and is held at 255.
        const int level = luma == 16 ? 0 : (luma == 235 ? 254 : 255); // the shift rounds down
        return Rgb{level, level, level};
    };
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << row);
            const bool redBlock = x >= 2 && row >= 2;
            // Luma 81 gives 1.164 * 65 = 75.7. With V at 112 above neutral, red is 75.7 + 1.596 *
            // 112 = 254.4, so 254; green and blue come out just below zero and are held at 0.
            EXPECT_EQ(f.at(x, row), redBlock ? (Rgb{254, 0, 0}) : grey(lumas[row][x]));
            EXPECT_EQ(f.alphaAt(x, row), 0xAB) << "byte 3 stays as it was";
        }

    // Any picture: within 2 of the BT.601 video-range formula.
    Frame r(16, 8);
    // A fixed seed gives the same picture on each run, so a failure can be repeated.
    QRandomGenerator random(26);
    for (auto *plane : {&r.y, &r.u, &r.v})
        for (quint8 &b : *plane)
            b = quint8(random.bounded(256));
    r.convert();
    auto clamp = [](double c) { return qBound(0.0, c, 255.0); };
    int worst = 0;
    for (int row = 0; row < r.height; ++row)
        for (int x = 0; x < r.width; ++x) {
            const double Y = r.y[row * r.width + x] - 16.0;
            // Halving row and column picks the chroma value of the pixel's block: pixel (5, 3) in
            // this 16-wide picture uses index 1 * 8 + 2 = 10.
            const double U = r.u[(row / 2) * (r.width / 2) + x / 2] - 128.0;
            const double V = r.v[(row / 2) * (r.width / 2) + x / 2] - 128.0;
            const Rgb got = r.at(x, row);
            // Clamping comes before the cut to int, so the expected value is already within 0 to
            // 255 when its fraction is dropped.
            worst = qMax(worst, qAbs(got.r - int(clamp(1.164 * Y + 1.596 * V))));
            worst = qMax(worst, qAbs(got.g - int(clamp(1.164 * Y - 0.392 * U - 0.813 * V))));
            worst = qMax(worst, qAbs(got.b - int(clamp(1.164 * Y + 2.017 * U))));
        }
    EXPECT_LE(worst, 2);
}

TEST(SpareHelpers, BatteryLevelIsAlwaysUnknown)
{
    EXPECT_EQ(HVHomeUtil::batteryLevel(), -1.0);
}

class TestSocket : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SocketUtil::sharedInstance()->reset();
        qunsetenv("ZORVIK_TEST_LISTENER_ADDRESS");
        qunsetenv("ZORVIK_TEST_LISTENER_PORT");
        // No port is given, so the system picks a free one and the tests read it back through
        // serverPort().
        ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    }
    void TearDown() override
    {
        SocketUtil::sharedInstance()->reset();
        qunsetenv("ZORVIK_TEST_LISTENER_ADDRESS");
        qunsetenv("ZORVIK_TEST_LISTENER_PORT");
    }
    void pointAt(const QString &address, quint16 port)
    {
        qputenv("ZORVIK_TEST_LISTENER_ADDRESS", address.toUtf8());
        qputenv("ZORVIK_TEST_LISTENER_PORT", QByteArray::number(port));
    }
    QTcpServer listener;
};

TEST_F(TestSocket, WithoutAnAddressNothingConnects)
{
    EXPECT_EQ(SocketUtil::listenerAddress(), QString());
    EXPECT_EQ(SocketUtil::listenerPort(), SocketUtil::kDefaultPort);
    // A port alone is not enough: without an address the request must not even create a socket.
    qputenv("ZORVIK_TEST_LISTENER_PORT", QByteArray::number(listener.serverPort()));
    SocketUtil::sharedInstance()->connect();
    EXPECT_EQ(SocketUtil::sharedInstance()->socket(), nullptr);

    // Set later, the address is used by the next request.
    pointAt("127.0.0.1", listener.serverPort());
    SocketUtil::sharedInstance()->connect();
    ASSERT_TRUE(listener.waitForNewConnection(5000));
    // The listener can see the connection before the client side has handled its own event, so the
    // client's state is waited for separately.
    EXPECT_TRUE(waitUntil([] { return SocketUtil::sharedInstance()->socket()->isConnected(); }));
}

TEST_F(TestSocket, OneConnectionEvenWhenTheFirstFailed)
{
    // A port that refuses: a listener that has just stopped.
    QTcpServer gone;
    ASSERT_TRUE(gone.listen(QHostAddress::LocalHost));
    const quint16 refused = gone.serverPort();
    gone.close();
    pointAt("127.0.0.1", refused);
    SocketUtil::sharedInstance()->connect();
    AsyncSocket *socket = SocketUtil::sharedInstance()->socket();
    ASSERT_NE(socket, nullptr);
    // The refusal must have arrived before the second request; otherwise that request would meet a
    // socket still trying to connect.
    ASSERT_TRUE(waitUntil([socket] { return socket->isDisconnected(); }));

    // The address now leads to a working listener, so a second attempt would succeed and be
    // noticed.
    pointAt("127.0.0.1", listener.serverPort());
    SocketUtil::sharedInstance()->connect();
    // The same failed socket: no second connection is asked for.
    EXPECT_EQ(SocketUtil::sharedInstance()->socket(), socket);
    EXPECT_TRUE(socket->isDisconnected());
    EXPECT_FALSE(listener.hasPendingConnections());
}
