/*
 * Runs the picture loader against an HTTP server that serves files from a temporary directory. The
 * two rule tests call the loader's static functions and need no server. In the fixture tests,
 * put() writes a file and gives its address, start() asks for it, and the callbacks fill a Result
 * that the test waits on; the label and button test goes through ImageViewLoader instead of
 * start(). The server's request count tells where an answer came from: if it has not moved, the
 * loader used what it already held. Answers arrive after load() has returned, so a check straight
 * after start() sees the state before them.
 */
#include "ImageLoader.h"
#include "HttpFileServer.h"
#include "ImageViewLoader.h"
#include "TestEnv.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A JPEG whose noise keeps it large, as a camera photo is.
QByteArray noisyJpeg(const QSize &size, int quality)
{
    QImage image(size, QImage::Format_RGB32);
    // The fixed seed gives the same pixels on every run, so the size of the encoded file does not
    // change from run to run.
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        // Format_RGB32 expects 0xff in the top byte of each pixel, so the random bits go into the
        // lower three only.
        for (int x = 0; x < size.width(); ++x)
            line[x] = 0xff000000u | (random.generate() & 0x00ffffffu);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return bytes;
}

// PNG is lossless, so a test can compare a decoded pixel with the exact colour given here.
QByteArray plainPng(const QSize &size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// What one load reported. The callbacks write through a plain pointer, so a Result has to outlive
// its load or the load must be cancelled first.
struct Result
{
    bool done = false;
    QImage image;
    QString error;
    bool onMainThread = false;
    // Pairs of bytes received and bytes expected, in the order they were reported.
    QList<QPair<qint64, qint64>> progress;
};

class ImageLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        server = std::make_unique<HttpFileServer>(root.path());
        ASSERT_TRUE(server->start());
        loader = std::make_unique<ImageLoader>(QStringLiteral("ImageLoaderTestCache"));
    }
    void TearDown() override
    {
        // The loader goes while its server is still up, so it never has to run without one.
        loader.reset();
        server->stop();
    }
    // Opening for writing truncates, so a second put() under the same name replaces the file. The
    // file closes on return, which flushes the bytes before the caller can use the address. The
    // name goes into the address unescaped, so keep it to plain characters.
    QString put(const QString &name, const QByteArray &bytes)
    {
        QFile file(QDir(root.path()).filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return server->baseUrl() + QLatin1Char('/') + name;
    }
    quint64 start(const QString &url, Result *result, const ImageLoader::Options &options = {},
                  QObject *owner = nullptr)
    {
        // Noted before the load starts, so the callback can tell whether it runs on the thread
        // that asked.
        QThread *main = QThread::currentThread();
        return loader->load(
            QUrl(url), owner ? owner : &context,
            [result, main](const QImage &image, const QString &error) {
                result->done = true;
                result->image = image;
                result->error = error;
                result->onMainThread = QThread::currentThread() == main;
            },
            [result](qint64 received, qint64 expected) {
                result->progress.push_back({received, expected});
            },
            options);
    }

    QTemporaryDir root;
    std::unique_ptr<HttpFileServer> server;
    std::unique_ptr<ImageLoader> loader;
    // Owner of the loads that name no other. It lasts as long as the fixture, so such a load is
    // not dropped by its owner going away.
    QObject context;
};

} // namespace

TEST(ImageLoaderRules, DecodeSizeFollowsTheDataAndTheTarget)
{
    struct Case
    {
        QSize source;
        // Size of the encoded data, not of the pixels.
        qint64 bytes;
        // An empty pair makes an invalid QSize, which sets no bound.
        QSize target;
        QSize expected;
    };
    // The limit is compared in whole KiB: 1024 * 1024 + 1024 bytes is 1025 KiB and is reduced, one
    // byte less rounds down to 1024 and is not. The reduced height follows from the width: 640 *
    // 3456 / 4608 = 480.
    const Case cases[] = {
        // Above 1024 KiB: 640 wide, height in proportion.
        {{4608, 3456}, 5 * 1024 * 1024, {}, {640, 480}},
        {{4608, 3456}, 1024 * 1024 + 1024, {}, {640, 480}},
        // At 1024 KiB (whole KiB) the picture keeps its size...
        {{4608, 3456}, 1024 * 1024 + 1023, {}, {4608, 3456}},
        // ...unless a target bounds it (aspect kept).
        {{4608, 3456}, 900 * 1024, {1000, 1000}, {1000, 750}},
        {{1000, 2000}, 100 * 1024, {500, 500}, {250, 500}},
        // Both: the smaller wins; nothing is ever enlarged.
        {{4608, 3456}, 5 * 1024 * 1024, {400, 400}, {400, 300}},
        {{300, 200}, 5 * 1024 * 1024, {1000, 1000}, {300, 200}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ImageLoader::decodeSize(c.source, c.bytes, c.target), c.expected)
            << c.source.width() << "x" << c.source.height() << " " << c.bytes;
}

TEST(ImageLoaderRules, LargeJpegIsReadScaledAndBadDataRefused)
{
    const QByteArray jpeg = noisyJpeg(QSize(4608, 3456), 80);
    // At 1 MiB or less the 640 rule would not apply, and the target alone would give a picture 667
    // wide.
    ASSERT_GT(jpeg.size(), 1024 * 1024);
    QString error;
    // The target alone would allow about 667 x 500; the 640 rule gives 640 x 480, which is smaller
    // and wins.
    const QImage image = ImageLoader::decode(jpeg, QSize(667, 667), &error);
    EXPECT_EQ(image.size(), QSize(640, 480)) << error.toStdString();

    const QImage none = ImageLoader::decode(QByteArray("<html>not found</html>"), QSize(), &error);
    EXPECT_TRUE(none.isNull());
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ImageLoaderTest, WebPictureArrivesWithProgressThenComesFromTheCaches)
{
    const QString url = put(QStringLiteral("a.png"), plainPng(QSize(300, 200), Qt::red));
    server->setThrottle(200 * 1024);
    Result first;
    start(url, &first);
    EXPECT_FALSE(first.done); // never inside load()
    ASSERT_TRUE(waitUntil([&] { return first.done; }, 20000));
    EXPECT_TRUE(first.onMainThread);
    EXPECT_EQ(first.image.size(), QSize(300, 200));
    EXPECT_EQ(first.image.pixelColor(5, 5), QColor(Qt::red));
    ASSERT_FALSE(first.progress.isEmpty());
    // A known total, reached exactly by the last report, shows that progress runs to the end of
    // the body.
    EXPECT_GT(first.progress.constLast().second, 0);
    EXPECT_EQ(first.progress.constLast().first, first.progress.constLast().second);
    EXPECT_EQ(server->requestCount(), 1);

    // Memory, then disk: no second request.
    Result fromMemory;
    start(url, &fromMemory);
    ASSERT_TRUE(waitUntil([&] { return fromMemory.done; }));
    EXPECT_EQ(fromMemory.image.size(), QSize(300, 200));
    // cachedImage() looks in memory only: after clearMemory() it finds nothing, though the disk
    // can still answer the next load.
    EXPECT_FALSE(loader->cachedImage(QUrl(url)).isNull());
    loader->clearMemory();
    EXPECT_TRUE(loader->cachedImage(QUrl(url)).isNull());
    Result fromDisk;
    start(url, &fromDisk);
    ASSERT_TRUE(waitUntil([&] { return fromDisk.done; }));
    EXPECT_EQ(fromDisk.image.size(), QSize(300, 200));
    EXPECT_EQ(server->requestCount(), 1);

    // Emptied caches fetch again; a target gives a smaller picture.
    loader->clearCaches();
    Result again;
    ImageLoader::Options small;
    small.targetSize = QSize(150, 150);
    start(url, &again, small);
    ASSERT_TRUE(waitUntil([&] { return again.done; }, 20000));
    // 300 x 200 fitted into 150 x 150 keeps its shape: the width halves to 150, the height to 100.
    EXPECT_EQ(again.image.size(), QSize(150, 100));
    EXPECT_EQ(server->requestCount(), 2);
}

TEST_F(ImageLoaderTest, FailuresAreReportedAndRetriedOnlyWhenAsked)
{
    struct Case
    {
        const char *name;
        int status;
        QByteArray body;
    };
    const Case cases[] = {
        {"missing.jpg", 404, {}},
        {"page.jpg", 0, QByteArray("<html>no picture here</html>")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Status 0 lets the server answer normally, so the second case receives its page as a
        // successful reply and fails only when decoded.
        server->setErrorStatus(c.status);
        // An empty body means no file is written, only an address made.
        const QString url = c.body.isEmpty() ? server->baseUrl() + QLatin1Char('/') + QLatin1String(c.name)
                                             : put(QString::fromLatin1(c.name), c.body);
        const int before = server->requestCount();
        Result failed;
        start(url, &failed);
        ASSERT_TRUE(waitUntil([&] { return failed.done; }, 20000));
        EXPECT_TRUE(failed.image.isNull());
        EXPECT_FALSE(failed.error.isEmpty());
        // Exactly one request: the loader does not try again by itself.
        EXPECT_EQ(server->requestCount(), before + 1);
        server->setErrorStatus(0);
    }
    // A URL that failed fails again at once, unless retrying is asked for.
    const QString url = server->baseUrl() + QStringLiteral("/missing.jpg");
    // This relies on the loop above having already failed on missing.jpg. The count is taken
    // before both loads below, so the final check of one more request covers the pair.
    const int before = server->requestCount();
    Result quick;
    start(url, &quick);
    ASSERT_TRUE(waitUntil([&] { return quick.done; }));
    EXPECT_TRUE(quick.image.isNull());
    EXPECT_EQ(server->requestCount(), before);
    // The file now exists, so the retry can succeed where the first request got a 404.
    put(QStringLiteral("missing.jpg"), plainPng(QSize(20, 10), Qt::blue));
    Result retried;
    ImageLoader::Options retry;
    retry.retryFailed = true;
    start(url, &retried, retry);
    ASSERT_TRUE(waitUntil([&] { return retried.done; }, 20000));
    EXPECT_EQ(retried.image.size(), QSize(20, 10));
    EXPECT_EQ(server->requestCount(), before + 1);
}

TEST_F(ImageLoaderTest, CancelledOrOrphanedLoadsNeverCallBack)
{
    const QString url = put(QStringLiteral("slow.png"), noisyJpeg(QSize(800, 600), 95));
    server->setThrottle(50 * 1024);
    Result cancelled;
    const quint64 ticket = start(url, &cancelled);
    // Waits until the download has really begun, so that cancel() meets a transfer under way and
    // not one still waiting to start.
    ASSERT_TRUE(waitUntil([&] { return !cancelled.progress.isEmpty() || server->requestCount() > 0; }, 20000));
    loader->cancel(ticket);
    EXPECT_EQ(loader->runningLoads(), 0);

    // Two owners join one download; one goes away, the other gets the picture.
    server->setThrottle(0);
    const QString other = put(QStringLiteral("other.png"), plainPng(QSize(40, 30), Qt::green));
    auto gone = std::make_unique<QObject>();
    Result orphan, kept;
    start(other, &orphan, {}, gone.get());
    start(other, &kept);
    // Two callers, one running load: the second start() joined the first. No events are handled in
    // between, so the download cannot have ended yet.
    EXPECT_EQ(loader->runningLoads(), 1);
    // Losing one owner must drop only its own callback and not the download the other still waits
    // for.
    gone.reset();
    ASSERT_TRUE(waitUntil([&] { return kept.done; }, 20000));
    EXPECT_EQ(kept.image.size(), QSize(40, 30));

    // cancelAll by owner, also for an answer the memory cache already had.
    Result cached;
    const QObject owner;
    loader->load(QUrl(other), const_cast<QObject *>(&owner),
                 [&cached](const QImage &, const QString &) { cached.done = true; });
    // Called before any event is handled, while the answer from memory is still waiting to be
    // delivered.
    loader->cancelAll(const_cast<QObject *>(&owner));
    // Gives a callback that slipped through its chance to run; without this the checks below could
    // pass too early.
    settleEvents();
    EXPECT_FALSE(cached.done);
    EXPECT_FALSE(orphan.done);
    EXPECT_FALSE(cancelled.done);
}

TEST_F(ImageLoaderTest, LabelAndButtonHelperShowThePicture)
{
    const QString url = put(QStringLiteral("icon.png"), plainPng(QSize(400, 400), Qt::blue));
    QLabel label;
    label.resize(100, 100);
    // The placeholder's size differs from the label's, so the pixmap size alone tells which
    // picture is showing.
    QPixmap placeholder(10, 10);
    placeholder.fill(Qt::gray);
    ImageViewLoader::setImage(&label, QUrl(url), placeholder);
    EXPECT_EQ(label.pixmap().size(), QSize(10, 10));
    ASSERT_TRUE(waitUntil([&] { return label.pixmap().size() == QSize(100, 100); }, 20000));
    QPushButton button;
    button.resize(40, 40);
    ImageViewLoader::setImage(&button, QUrl(url));
    ASSERT_TRUE(waitUntil([&] { return !button.icon().isNull(); }, 20000));
    // TearDown() drops only the fixture's own loader, so the shared one is emptied here to keep
    // this test's pictures from later ones.
    ImageLoader::shared().clearCaches();
}
