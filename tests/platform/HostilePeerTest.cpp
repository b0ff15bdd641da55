// The maker's server (and the camera) as outside peers: only web addresses are
// loaded, and every read from them is bounded as its bytes arrive.
#include "BoundedReply.h"
#include "Clock.h"
#include "HttpJsonClient.h"
#include "ImageLoader.h"
#include "LogCapture.h"
#include "LoopbackHttpServer.h"
#include "LowSpeedRule.h"
#include "RedirectRule.h"
#include "TestEnv.h"
#include "WebAddress.h"
#include "WebImage.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QHostInfo>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>

namespace {

constexpr qint64 kMB = 1024 * 1024;

struct JsonResult
{
    bool done = false;
    HttpJsonClient::Reply reply;
};

void getJson(const QString &url, QObject *context, JsonResult *result)
{
    HttpJsonClient::get(QUrl(url), {}, {QStringLiteral("text/html")}, context,
                        [result](const HttpJsonClient::Reply &reply) {
                            result->done = true;
                            result->reply = reply;
                        });
}

// A PNG header and then bytes for ever.
LoopbackHttpServer::Response endlessPicture()
{
    LoopbackHttpServer::Response response;
    response.body = QByteArray("\x89PNG\r\n\x1a\n", 8);
    response.contentType = QStringLiteral("image/png");
    response.delivery = LoopbackHttpServer::Delivery::Endless;
    return response;
}

} // namespace

TEST(WebAddressRule, OnlyHttpAndHttpsWithAHost)
{
    const struct
    {
        const char *address;
        bool web;
    } rows[] = {
        {"http://pictures.zorvik.example/a.jpg", true},
        {"HTTPS://Pictures.zorvik.example/a.jpg", true},
        {"https://127.0.0.1:8443/a.jpg?x=1", true},
        {"file:///dev/zero", false},
        {"file://localhost/etc/passwd", false},
        {"/etc/passwd", false},
        {"qrc:/images/pxw_WIFI.png", false},
        {"data:image/png;base64,iVBORw0KGgo=", false},
        {"ftp://pictures.zorvik.example/a.jpg", false},
        {"rtsp://127.0.0.1/live", false},
        {"assets-library://asset/asset.JPG?id=1&ext=JPG", false},
        {"http:///a.jpg", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const auto &row : rows) {
        const QString address = QString::fromLatin1(row.address);
        EXPECT_EQ(WebAddress::isWeb(address), row.web) << row.address;
    }
}

// A picture address at a device or a local file is refused at once, the way
// a failed load is: nothing outside the application's folders is read.
TEST(HostilePeer, PictureLoadersOpenNoLocalFileOrDevice)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString picture = QDir(outside.path()).filePath(QStringLiteral("private.png"));
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(picture, "PNG"));
    const QString addresses[] = {
        QStringLiteral("file:///dev/zero"),
        QUrl::fromLocalFile(picture).toString(),
        picture,
        QStringLiteral("qrc:/images/pxw_WIFI.png"),
        QStringLiteral(
            "data:image/"
            "png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg="
            "="),
    };
    ImageLoader loader(QStringLiteral("HostilePeerCache"));
    QObject owner;
    for (const QString &address : addresses) {
        SCOPED_TRACE(address.left(60).toStdString());
        bool done = false;
        QImage image;
        QString error;
        loader.load(QUrl(address), &owner, [&](const QImage &i, const QString &e) {
            done = true;
            image = i;
            error = e;
        });
        EXPECT_EQ(loader.runningLoads(), 0) << "nothing is opened or fetched";
        ASSERT_TRUE(waitUntil([&] { return done; }));
        EXPECT_TRUE(image.isNull());
        EXPECT_FALSE(error.isEmpty());

        bool webDone = false;
        QImage webImage(1, 1, QImage::Format_RGB32);
        WebImage::load(address, &owner, [&](const QImage &i) {
            webDone = true;
            webImage = i;
        });
        ASSERT_TRUE(waitUntil([&] { return webDone; }));
        EXPECT_TRUE(webImage.isNull());
    }
}

// JSON replies: an endless body stops at the reply limit (memory stays far
// below what the server sends), a body that announces more is refused at
// once, and a body without any length is read to its end.
TEST(HostilePeer, JsonRepliesStopAtTheirLimitAsTheyArrive)
{
    // Time stands still: on a busy machine the size limits, not the time
    // limits, end these.
    ManualClock clock;
    LoopbackHttpServer server;
    ASSERT_TRUE(server.start());
    using Delivery = LoopbackHttpServer::Delivery;
    const QByteArray object = R"({"code":"20000","typeInfoData":[]})";
    const struct
    {
        const char *what;
        Delivery delivery;
        QByteArray body;
        bool ok;
    } rows[] = {
        {"endless", Delivery::Endless, R"({"code":"20000","x":")", false},
        {"announced beyond the limit", Delivery::Whole,
         QByteArray(R"({"x":")") + QByteArray(HttpJsonClient::kMaxReplyBytes, 'a') + R"("})", false},
        {"no length, small", Delivery::NoLength, object, true},
    };
    QObject context;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        LoopbackHttpServer::Response response;
        response.body = row.body;
        response.delivery = row.delivery;
        server.setReply(QStringLiteral("/index/allData"), response);
        const qint64 sentBefore = server.bytesSent();
        const qint64 rssBefore = currentRssBytes();
        resetPeakRss();
        LogCapture capture;
        JsonResult result;
        getJson(server.baseUrl() + QStringLiteral("/index/allData"), &context, &result);
        ASSERT_TRUE(waitUntil([&] { return result.done; }, 60000));
        EXPECT_EQ(result.reply.ok, row.ok) << result.reply.error.toStdString();
        // One line says what happened.
        const QStringList lines = capture.warnings("zorvik.network");
        EXPECT_EQ(lines.size(), row.ok ? 0 : 1) << lines.join(QLatin1Char('\n')).toStdString();
        if (row.delivery == Delivery::Endless) {
            EXPECT_TRUE(result.reply.error.contains(QLatin1String("larger"))) << result.reply.error.toStdString();
            EXPECT_LT(server.bytesSent() - sentBefore, HttpJsonClient::kMaxReplyBytes + 32 * kMB);
            EXPECT_LT(peakRssBytes() - rssBefore, 160 * kMB);
        }
    }
}

// A reply that trickles (a byte every 100 ms) fails once the low-speed rule
// has seen it for its whole window, on the test's clock.
TEST(HostilePeer, ATrickleFailsAtTheLowSpeedLimit)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.start());
    LoopbackHttpServer::Response response;
    response.body = R"({"code":"20000","typeInfoData":[)";
    response.delivery = LoopbackHttpServer::Delivery::Drip;
    server.setReply(QStringLiteral("/index/allData"), response);
    ManualClock clock;
    QObject context;
    JsonResult result;
    getJson(server.baseUrl() + QStringLiteral("/index/allData"), &context, &result);
    ASSERT_TRUE(waitUntil([&] { return server.bytesSent() > 0; }, 20000));
    for (int s = 0; s < LowSpeedRule::kTimeMs / 1000 - 2; ++s)
        clock.advance(1000);
    EXPECT_FALSE(result.done) << "still inside the window";
    for (int s = 0; s < 4 && !result.done; ++s)
        clock.advance(1000);
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    EXPECT_FALSE(result.reply.ok);
    EXPECT_TRUE(result.reply.error.contains(QLatin1String("slow"))) << result.reply.error.toStdString();
}

// Two endless pictures, and an endless login picture: each stops at the
// picture limit as its bytes arrive, and the server is not read much beyond it.
TEST(HostilePeer, EndlessPicturesStopAtThePictureLimit)
{
    // Time stands still: on a busy machine the size limits, not the time
    // limits, end these.
    ManualClock clock;
    LoopbackHttpServer server;
    ASSERT_TRUE(server.start());
    const LoopbackHttpServer::Response response = endlessPicture();
    for (const char *path : {"/pic/a.png", "/pic/b.png", "/user/me.png"})
        server.setReply(QString::fromLatin1(path), response);

    ImageLoader loader(QStringLiteral("HostilePeerCache"));
    QObject owner;
    const qint64 rssBefore = currentRssBytes();
    resetPeakRss();
    int failed = 0;
    for (const char *path : {"/pic/a.png", "/pic/b.png"}) {
        loader.load(QUrl(server.baseUrl() + QLatin1String(path)), &owner,
                    [&failed](const QImage &image, const QString &error) {
                        failed += image.isNull() && error.contains(QLatin1String("larger")) ? 1 : 0;
                    });
    }
    bool userDone = false;
    QImage user(1, 1, QImage::Format_RGB32);
    WebImage::load(server.baseUrl() + QStringLiteral("/user/me.png"), &owner, [&](const QImage &image) {
        userDone = true;
        user = image;
    });
    ASSERT_TRUE(waitUntil([&] { return failed == 2 && userDone; }, 120000));
    EXPECT_TRUE(user.isNull());
    const qint64 limit = ImageLoader::kMaxPictureBytes;
    EXPECT_LT(server.bytesSent(), 3 * (limit + 16 * kMB));
    // The three may peak together; a sanitizer keeps freed memory a while
    // (256 MB) and its shadow adds an eighth of what is touched.
    EXPECT_LT(peakRssBytes() - rssBefore, 3 * limit + 320 * kMB);
}

// A reply whose chunked framing is broken ends with an error, in its stated
// time, and the next request through the same client is answered: no reply
// can wedge the network. A size of "-1", or a size line of endless digits,
// fails at once; one huge chunk at the JSON limit, with memory flat; a size
// line that never ends at all, at the low-speed limit on the test's clock.
TEST(HostilePeer, BrokenChunkingEndsTheReplyAndTheNextIsAnswered)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.start());
    LoopbackHttpServer::Response ok;
    ok.body = R"({"code":"20000","typeInfoData":[]})";
    server.setReply(QStringLiteral("/index/ok"), ok);
    using After = LoopbackHttpServer::After;
    const struct
    {
        const char *what;
        QByteArray body;
        After after;
        QByteArray filler;
        int clockMs; // the test clock's time the failure may take
    } rows[] = {
        {"a chunk size of -1", "-1\r\n", After::Hold, {}, 0},
        {"a size line of endless digits", "1", After::Filler, QByteArray(64 * 1024, 'f'), 0},
        {"one huge chunk", "7fffffffffffffff\r\n", After::Filler, {}, 0},
        {"a size line that never ends", "1;", After::Filler, QByteArray(64 * 1024, 'x'), LowSpeedRule::kTimeMs},
    };
    QObject context;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        ManualClock clock;
        const qint64 start = clock.now();
        LoopbackHttpServer::Response response;
        response.delivery = LoopbackHttpServer::Delivery::Framed;
        response.body = row.body;
        response.after = row.after;
        response.filler = row.filler;
        server.setReply(QStringLiteral("/index/allData"), response);
        const qint64 rssBefore = currentRssBytes();
        resetPeakRss();
        JsonResult result;
        getJson(server.baseUrl() + QStringLiteral("/index/allData"), &context, &result);
        if (row.clockMs > 0) {
            ASSERT_TRUE(waitUntil([&] { return server.bytesSent() > 4 * kMB || result.done; }, 20000));
            for (int ms = 0; ms < row.clockMs && !result.done; ms += 1000)
                clock.advance(1000);
        }
        ASSERT_TRUE(waitUntil([&] { return result.done; }, 20000));
        EXPECT_LE(clock.now() - start, row.clockMs);
        EXPECT_FALSE(result.reply.ok);
        EXPECT_FALSE(result.reply.error.isEmpty());
        EXPECT_LT(peakRssBytes() - rssBefore, HttpJsonClient::kMaxReplyBytes * 2 + 64 * kMB);

        JsonResult next;
        getJson(server.baseUrl() + QStringLiteral("/index/ok"), &context, &next);
        ASSERT_TRUE(waitUntil([&] { return next.done; }, 20000)) << "the next request is answered";
        EXPECT_TRUE(next.reply.ok) << next.reply.error.toStdString();
    }
}

// A server that sends a whole second reply after an honest body, in a later
// packet, on a connection kept for the next request: that connection is not
// used again, and each request through the feed client gets its own answer
// (a reused one would hand request n the reply meant for n-1).
TEST(HostilePeer, RepliesNobodyAskedForNeverAnswerTheNextRequest)
{
    constexpr int kRequests = 5;
    LoopbackHttpServer::Gate gates[kRequests];
    LoopbackHttpServer server;
    server.setKeepAlive(100);
    ASSERT_TRUE(server.start());
    std::atomic<int> asked{0};
    server.setHandler(QStringLiteral("/index/allData"), [&](const LoopbackHttpServer::Request &) {
        const int n = asked++;
        LoopbackHttpServer::Response response;
        response.body = QByteArray(R"({"n":)") + QByteArray::number(n) + '}';
        const QByteArray stray = R"({"n":"stray"})";
        response.trailing =
            "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(stray.size()) +
            "\r\n\r\n" + stray;
        response.trailingGate = &gates[qMin(n, kRequests - 1)];
        return response;
    });
    QObject context;
    for (int i = 0; i < kRequests; ++i) {
        SCOPED_TRACE(i);
        JsonResult result;
        getJson(server.baseUrl() + QStringLiteral("/index/allData"), &context, &result);
        ASSERT_TRUE(waitUntil([&] { return result.done; }, 20000));
        ASSERT_TRUE(result.reply.ok) << result.reply.error.toStdString();
        EXPECT_EQ(result.reply.body, QByteArray(QByteArray(R"({"n":)") + QByteArray::number(i) + '}'));
        // The stray reply reaches the idle connection before the next request.
        gates[i].open();
        ASSERT_TRUE(waitUntil([&] { return server.trailingSent() == i + 1; }, 20000));
    }
    EXPECT_EQ(asked.load(), kRequests);
}

// A redirect from a web host (the first server stands in for one) to this
// machine or a private address is refused, whoever asks: the feed client and
// the picture loader alike, with the reason in the reply and one log line,
// and the target never hears of it. A literal address, "localhost", and a
// name that resolves to this machine are all caught; a web host may still move
// within itself, and a server the application itself addressed on loopback
// (as the camera and the simulator are) may still redirect there.
TEST(HostilePeer, AWebHostNeverRedirectsToALocalAddress)
{
    LoopbackHttpServer web;
    LoopbackHttpServer local;
    ASSERT_TRUE(web.start());
    ASSERT_TRUE(local.start());
    RedirectRule::setWebStandIns({QStringLiteral("127.0.0.1:%1").arg(web.port())});
    const QString machine = QHostInfo::localHostName();
    const QList<QHostAddress> machineAddresses = QHostInfo::fromName(machine).addresses();
    const bool machineIsLocal =
        !machineAddresses.isEmpty() &&
        std::all_of(machineAddresses.cbegin(), machineAddresses.cend(),
                    [](const QHostAddress &a) { return RedirectRule::isLocalAddress(a.toString()); });
    const struct
    {
        const char *what;
        LoopbackHttpServer *from;
        LoopbackHttpServer *to;
        QString toBase; // %1: the target server's port
        bool followed;
    } rows[] = {
        {"to 127.0.0.1", &web, &local, QStringLiteral("http://127.0.0.1:%1"), false},
        {"to localhost", &web, &local, QStringLiteral("http://LocalHost:%1"), false},
        {"to a mapped loopback address", &web, &local, QStringLiteral("http://[::ffff:127.0.0.1]:%1"), false},
        {"to a name of this machine", &web, &local, QStringLiteral("http://") + machine + QStringLiteral(":%1"), false},
        {"within the web host", &web, &web, QStringLiteral("http://127.0.0.1:%1"), true},
        {"from a loopback server the application asked", &local, &local, QStringLiteral("http://127.0.0.1:%1"), true},
    };
    ImageLoader loader(QStringLiteral("RedirectRuleCache"));
    QObject context;
    int row = 0;
    for (const auto &r : rows) {
        ++row;
        SCOPED_TRACE(r.what);
        if (QString::fromLatin1(r.what).contains(QLatin1String("name")) && !machineIsLocal) {
            std::cerr << "this machine's name does not resolve to a local address: row not run\n";
            continue;
        }
        for (const bool picture : {false, true}) {
            SCOPED_TRACE(picture ? "picture loader" : "feed client");
            const QString tail = QStringLiteral("/%1-%2").arg(row).arg(picture ? "png" : "json");
            LoopbackHttpServer::Response moved;
            moved.status = 302;
            moved.location = r.toBase.arg(r.to->port()) + QStringLiteral("/target") + tail;
            r.from->setReply(QStringLiteral("/moved") + tail, moved);
            if (picture) {
                r.to->setPng(QStringLiteral("/target") + tail, 8, 8, 0x3366aa);
            } else {
                LoopbackHttpServer::Response json;
                json.body = R"({"code":"20000"})";
                r.to->setReply(QStringLiteral("/target") + tail, json);
            }
            const QUrl url(r.from->baseUrl() + QStringLiteral("/moved") + tail);
            LogCapture capture;
            bool done = false;
            bool ok = false;
            QString error;
            if (picture) {
                loader.load(url, &context, [&](const QImage &image, const QString &why) {
                    done = true;
                    ok = !image.isNull();
                    error = why;
                });
            } else {
                HttpJsonClient::get(url, {}, {}, &context, [&](const HttpJsonClient::Reply &reply) {
                    done = true;
                    ok = reply.ok;
                    error = reply.error;
                });
            }
            ASSERT_TRUE(waitUntil([&] { return done; }, 20000));
            EXPECT_EQ(ok, r.followed) << error.toStdString();
            EXPECT_EQ(r.to->requests(QStringLiteral("/target") + tail).size(), r.followed ? 1 : 0);
            const QStringList lines = capture.warnings("zorvik.network");
            if (r.followed) {
                EXPECT_TRUE(lines.isEmpty()) << lines.join(QLatin1Char('\n')).toStdString();
            } else {
                EXPECT_TRUE(error.contains(QLatin1String("local or private address"))) << error.toStdString();
                ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
                EXPECT_TRUE(lines.first().contains(QLatin1String("redirect from a web host")))
                    << lines.first().toStdString();
            }
        }
    }
    RedirectRule::setWebStandIns({});
}

// The low-speed rule averages over its whole window, as curl's does: a peer
// that sends a burst now and then, or one steady just under the floor, is
// failed; one steady just above it is not.
TEST(LowSpeedRule, MeasuresTheRateOverItsWindow)
{
    const struct
    {
        const char *what;
        std::function<qint64(int second)> bytesAt; // bytes in the second ending at that time
        int failsAtMs;                             // -1: never within the watch
    } rows[] = {
        {"silent", [](int) { return 0; }, LowSpeedRule::kTimeMs},
        {"300 bytes every 29 s", [](int s) { return s % 29 == 1 ? 300 : 0; }, LowSpeedRule::kTimeMs},
        {"just under the floor", [](int) { return LowSpeedRule::kBytesPerSecond - 1; }, LowSpeedRule::kTimeMs},
        {"just above the floor", [](int) { return LowSpeedRule::kBytesPerSecond + 1; }, -1},
        {"one burst, then silence", [](int s) { return s == 1 ? 10000 : 0; }, LowSpeedRule::kTimeMs + 1000},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        ManualClock clock;
        const qint64 start = clock.now();
        LowSpeedRule rule;
        int failedAt = -1;
        QObject::connect(&rule, &LowSpeedRule::tooSlow, [&] { failedAt = int(clock.now() - start); });
        rule.start();
        for (int s = 1; s <= 4 * LowSpeedRule::kTimeMs / 1000 && failedAt < 0; ++s) {
            rule.count(row.bytesAt(s));
            clock.advance(1000);
        }
        EXPECT_EQ(failedAt, row.failsAtMs);
    }
}

// Over the wire: a JSON reply whose peer sends 300 bytes every 29 s fails at
// the low-speed limit; one that comes steadily above the floor fails at the
// total time a screen waits, where it used to go on for hours.
TEST(HostilePeer, SlowRepliesEndInTheirStatedTime)
{
    LoopbackHttpServer::Valve burstValve;
    LoopbackHttpServer::Valve steadyValve;
    LoopbackHttpServer server;
    ASSERT_TRUE(server.start());
    const struct
    {
        const char *what;
        LoopbackHttpServer::Valve *valve;
        qint64 bytes;  // let through at each step
        int stepMs;    // the test clock's time between steps
        int failsByMs; // on the test clock
        const char *why;
    } rows[] = {
        {"300 bytes every 29 s", &burstValve, 300, 29000, LowSpeedRule::kTimeMs, "slow"},
        {"1000 bytes a second", &steadyValve, 1000, 1000, BoundedReply::kTotalTimeMs, "within"},
    };
    QObject context;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        ManualClock clock;
        const qint64 start = clock.now();
        LoopbackHttpServer::Response response;
        response.body = R"({"code":"20000","x":")";
        response.delivery = LoopbackHttpServer::Delivery::Metered;
        response.valve = row.valve;
        server.setReply(QStringLiteral("/index/allData"), response);
        LogCapture capture;
        JsonResult result;
        getJson(server.baseUrl() + QStringLiteral("/index/allData"), &context, &result);
        qint64 allowed = 0;
        while (!result.done && clock.now() - start < row.failsByMs + 2000) {
            allowed += row.bytes;
            row.valve->allow(row.bytes);
            ASSERT_TRUE(waitUntil([&] { return row.valve->sent() >= allowed || result.done; }, 20000));
            for (int ms = 0; ms < row.stepMs && !result.done; ms += 1000)
                clock.advance(1000);
        }
        ASSERT_TRUE(waitUntil([&] { return result.done; }));
        EXPECT_LE(clock.now() - start, row.failsByMs);
        EXPECT_GE(clock.now() - start, row.failsByMs - 1000);
        EXPECT_FALSE(result.reply.ok);
        EXPECT_TRUE(result.reply.error.contains(QLatin1String(row.why))) << result.reply.error.toStdString();
        const QStringList lines = capture.warnings("zorvik.network");
        ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lines.first().contains(QLatin1String(row.why))) << lines.first().toStdString();
    }
}

// Endless pictures, more than two rounds of them at once, as a square that loads many: at most
// kMaxConcurrentFetches run together, their bytes together never pass
// kMaxPictureBytesInFlight, and each ends.
TEST(HostilePeer, EndlessPicturesTogetherStayUnderTheirTotal)
{
    // Time stands still: on a busy machine the size limits, not the time
    // limits, end these.
    ManualClock clock;
    LoopbackHttpServer server;
    ASSERT_TRUE(server.start());
    const LoopbackHttpServer::Response response = endlessPicture();
    constexpr int kPictures = 16;
    for (int i = 0; i < kPictures; ++i)
        server.setReply(QStringLiteral("/pic/%1.png").arg(i), response);

    ImageLoader loader(QStringLiteral("HostilePeerCache"));
    QObject owner;
    const qint64 rssBefore = currentRssBytes();
    resetPeakRss();
    QHash<int, qint64> receiving; // the pictures still coming, and their bytes so far
    qint64 mostTogether = 0;
    int mostRunning = 0;
    int ended = 0;
    for (int i = 0; i < kPictures; ++i) {
        loader.load(
            QUrl(server.baseUrl() + QStringLiteral("/pic/%1.png").arg(i)), &owner,
            [&, i](const QImage &image, const QString &error) {
                EXPECT_TRUE(image.isNull());
                EXPECT_FALSE(error.isEmpty());
                receiving.remove(i);
                ++ended;
            },
            [&, i](qint64 received, qint64) {
                receiving[i] = received;
                qint64 together = 0;
                for (qint64 bytes : std::as_const(receiving))
                    together += bytes;
                mostTogether = qMax(mostTogether, together);
                mostRunning = qMax(mostRunning, loader.runningFetches());
            });
    }
    ASSERT_TRUE(waitUntil([&] { return ended == kPictures; }, 240000));
    EXPECT_LE(mostRunning, ImageLoader::kMaxConcurrentFetches);
    EXPECT_LE(mostTogether, ImageLoader::kMaxPictureBytesInFlight);
    EXPECT_GT(mostTogether, 0);
    // What the process holds follows. AddressSanitizer keeps up to 256 MB of
    // freed memory in quarantine before reusing it, and its shadow adds an
    // eighth of what is touched: the picture bytes above are the bound itself.
#ifdef __SANITIZE_ADDRESS__
    constexpr qint64 kSanitizerHeld = 256 * kMB + (ImageLoader::kMaxPictureBytesInFlight + 256 * kMB) / 8;
#else
    constexpr qint64 kSanitizerHeld = 0;
#endif
    EXPECT_LT(peakRssBytes() - rssBefore, ImageLoader::kMaxPictureBytesInFlight + kSanitizerHeld + 64 * kMB);
}
