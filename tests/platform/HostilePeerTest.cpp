// The maker's server (and the camera) as outside peers: only web addresses are
// loaded, and every read from them is bounded as its bytes arrive.
#include "Clock.h"
#include "HttpJsonClient.h"
#include "ImageLoader.h"
#include "LoopbackHttpServer.h"
#include "LowSpeedRule.h"
#include "TestEnv.h"
#include "WebAddress.h"
#include "WebImage.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
        JsonResult result;
        getJson(server.baseUrl() + QStringLiteral("/index/allData"), &context, &result);
        ASSERT_TRUE(waitUntil([&] { return result.done; }, 60000));
        EXPECT_EQ(result.reply.ok, row.ok) << result.reply.error.toStdString();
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
    LoopbackHttpServer server;
    ASSERT_TRUE(server.start());
    LoopbackHttpServer::Response response;
    response.body = QByteArray("\x89PNG\r\n\x1a\n", 8);
    response.contentType = QStringLiteral("image/png");
    response.delivery = LoopbackHttpServer::Delivery::Endless;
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
    EXPECT_LT(peakRssBytes() - rssBefore, 3 * limit + 256 * kMB);
}
