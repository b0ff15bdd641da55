/*
 * Checks how a page source gets its picture from memory, the web, a file or the album, and how a
 * browser page presents the result. The fixture serves a temporary folder over a local HTTP
 * server, and its helpers turn a picture into a web or album address. A test starts a loading,
 * lets events run, then reads the outcome from the notifications gathered by Listener or from the
 * page's views. Throttling the server keeps a loading open long enough to observe or interrupt it.
 * The loader's caches are shared by the process, so they are emptied wherever a loading has to
 * reach the server.
 */
#include "CircularProgressView.h"
#include "HttpFileServer.h"
#include "ImageLoader.h"
#include "NotificationCenter.h"
#include "PhotoLibrary.h"
#include "RQPhoto.h"
#include "RQPhotoBrowser.h"
#include "ViewerNotifications.h"
#include "ViewerTestSupport.h"

#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ViewerTest;

namespace {

// Records the page sources' notifications.
struct Listener
{
    // The observer both callbacks are registered under, so the destructor can remove them with one
    // call before the captured listener dies.
    QObject owner;
    // One entry per notification, repeats included, which is how endsOf reveals a source that ends
    // twice. The pointers are used for comparison alone and keep nothing alive.
    QList<QObject *> ended;
    QList<QPair<QObject *, float>> progress;

    Listener()
    {
        auto &center = NotificationCenter::defaultCenter();
        center.addObserver(&owner, ViewerNotification::LoadingDidEnd,
                           [this](const Notification &n) { ended.push_back(n.object.value<QObject *>()); });
        center.addObserver(&owner, ViewerNotification::Progress, [this](const Notification &n) {
            const QVariantMap info = n.object.toMap();
            const QVariant value = info.value(QStringLiteral("progress"));
            // toFloat() would quietly convert a double, so the type sent is checked before the
            // value is read.
            EXPECT_EQ(value.metaType(), QMetaType::fromType<float>());
            progress.push_back({info.value(QStringLiteral("photo")).value<QObject *>(), value.toFloat()});
        });
    }
    ~Listener() { NotificationCenter::defaultCenter().removeObserver(&owner); }
    int endsOf(const RQPhotoPtr &photo) const { return int(ended.count(photo.get())); }
};

class PhotoSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        server = std::make_unique<HttpFileServer>(root.path());
        ASSERT_TRUE(server->start());
        // A picture cached by an earlier test could be delivered without the server being asked.
        ImageLoader::shared().clearCaches();
    }
    void TearDown() override
    {
        ImageLoader::shared().clearCaches();
        server->stop();
    }
    // Writes PNG data whatever the name says, into the folder the server reads from, and returns
    // the address to fetch it by.
    QString web(const QString &name, const QImage &image)
    {
        writeFile(root.path(), name, encoded(image, "PNG"));
        return server->baseUrl() + QLatin1Char('/') + name;
    }
    // Imports the picture into the album and returns its album address. A failed import is
    // recorded but does not stop the test, since a function with a result cannot use ASSERT.
    QString asset(const QString &name, const QImage &image)
    {
        const QString path = writeFile(testHome(), name, encoded(image, "PNG"));
        QString url;
        EXPECT_EQ(PhotoLibrary::shared().saveImageFile(path, &url), QString());
        return url;
    }

    // Declared before the server, so it is destroyed after it and the folder outlives the server
    // reading from it.
    QTemporaryDir root;
    std::unique_ptr<HttpFileServer> server;
};

} // namespace

TEST_F(PhotoSourceTest, EverySourceEndsOnceWithOrWithoutItsPicture)
{
    const QImage picture = numberedPicture(QSize(300, 200), 1, Qt::darkCyan);
    const QString assetUrl = asset(QStringLiteral("kept.png"), picture);
    QString goneUrl = asset(QStringLiteral("gone.png"), picture);
    // Removes the file behind the library's back: the address stays well formed, but there is
    // nothing left to load.
    QFile::remove(PhotoLibrary::shared().filePathForAssetUrl(goneUrl));
    const QString filePath = writeFile(testHome(), QStringLiteral("file.png"), encoded(picture, "PNG"));

    struct Case
    {
        const char *name;
        RQPhotoPtr photo;
        QSize expected; // 0 x 0: ends without a picture
        bool later;     // ends on another thread's answer (a second call joins it)
    };
    // The same file appears twice: made by photoWithFilePath it loads at 300 x 200, while its file
    // address given to photoWithURL ends without a picture.
    const Case cases[] = {
        {"picture in memory", RQPhoto::photoWithImage(picture), {300, 200}, false},
        {"web URL", RQPhoto::photoWithURL(QUrl(web(QStringLiteral("w.png"), picture))), {300, 200}, true},
        {"file path through the loader", RQPhoto::photoWithFilePath(filePath), {300, 200}, true},
        {"album asset", RQPhoto::photoWithURL(QUrl(assetUrl)), {300, 200}, true},
        {"deleted album asset", RQPhoto::photoWithURL(QUrl(goneUrl)), {0, 0}, true},
        {"missing web picture",
         RQPhoto::photoWithURL(QUrl(server->baseUrl() + QStringLiteral("/none.jpg"))),
         {0, 0},
         true},
        {"no source at all", std::make_shared<RQPhoto>(QUrl()), {0, 0}, false},
        // A server's address naming a file of this phone is no source either.
        {"file address from a server", RQPhoto::photoWithURL(QUrl::fromLocalFile(filePath)), {0, 0}, false},
        {"device address from a server",
         RQPhoto::photoWithURL(QUrl(QStringLiteral("file:///dev/zero"))),
         {0, 0},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new listener for each row, so its counts start at zero.
        Listener listener;
        c.photo->loadUnderlyingImageAndNotify();
        if (c.later)
            c.photo->loadUnderlyingImageAndNotify(); // one loading at a time
        EXPECT_EQ(listener.endsOf(c.photo), 0);      // never inside the call
        ASSERT_TRUE(waitUntil([&] { return listener.endsOf(c.photo) > 0; }, 20000));
        // The wait stops at the first end. Running the remaining events gives a second one time to
        // arrive before the count must be exactly 1.
        settleEvents();
        EXPECT_EQ(listener.endsOf(c.photo), 1);
        EXPECT_FALSE(c.photo->loadingInProgress());
        // An empty QImage has size 0 x 0, so the rows without a picture need no check of their
        // own.
        EXPECT_EQ(c.photo->underlyingImage().size(), c.expected);
    }
    // A page made from a path has a local file address as well, so the refusals above depend on
    // the factory used and not on the form of the address.
    EXPECT_TRUE(RQPhoto::photoWithFilePath(filePath)->photoURL().isLocalFile());
}

TEST_F(PhotoSourceTest, ProgressOnlyWithAKnownLengthAndBetweenZeroAndOne)
{
    const QImage big = numberedPicture(QSize(1200, 900), 7, Qt::darkRed);
    // Slows the transfer down so that progress can be reported before the picture is complete.
    server->setThrottle(400 * 1024);
    for (bool omitLength : {false, true}) {
        SCOPED_TRACE(omitLength ? "no length" : "with length");
        server->setOmitContentLength(omitLength);
        ImageLoader::shared().clearCaches();
        Listener listener;
        RQPhotoPtr photo =
            RQPhoto::photoWithURL(QUrl(web(omitLength ? QStringLiteral("n.png") : QStringLiteral("l.png"), big)));
        photo->loadUnderlyingImageAndNotify();
        ASSERT_TRUE(waitUntil([&] { return listener.endsOf(photo) == 1; }, 30000));
        EXPECT_FALSE(photo->underlyingImage().isNull());
        if (omitLength) {
            // Without a total there is nothing to divide by, so no progress may be posted at all,
            // though the picture still arrives.
            EXPECT_TRUE(listener.progress.isEmpty());
            continue;
        }
        ASSERT_FALSE(listener.progress.isEmpty());
        for (const auto &p : std::as_const(listener.progress)) {
            EXPECT_EQ(p.first, photo.get());
            EXPECT_GE(p.second, 0.0f);
            EXPECT_LE(p.second, 1.0f);
        }
        // The last report has to reach the full amount, not stop at the last part counted on the
        // way.
        EXPECT_FLOAT_EQ(listener.progress.constLast().second, 1.0f);
    }
}

TEST_F(PhotoSourceTest, AReleasedLoadingNeverWritesItsPictureLate)
{
    // A slow web picture and an album picture, each released while it loads:
    // the late result is dropped and no end is posted for it; loading again works.
    const QImage picture = numberedPicture(QSize(900, 700), 3, Qt::darkGreen);
    // Slow enough for the web loading to be still open when it is released.
    server->setThrottle(100 * 1024);
    const RQPhotoPtr webPhoto = RQPhoto::photoWithURL(QUrl(web(QStringLiteral("slow.png"), picture)));
    const RQPhotoPtr assetPhoto = RQPhoto::photoWithURL(QUrl(asset(QStringLiteral("a.png"), picture)));
    for (const RQPhotoPtr &photo : {webPhoto, assetPhoto}) {
        Listener listener;
        photo->loadUnderlyingImageAndNotify();
        // No events run between these two calls. As a source does not end inside the call, the
        // loading is still open here, even for the quick album picture.
        photo->unloadUnderlyingImage();
        settleEvents();
        EXPECT_TRUE(photo->underlyingImage().isNull());
        EXPECT_EQ(listener.endsOf(photo), 0);
        // Lets the second loading finish quickly; the released one has no further use for the slow
        // speed.
        server->setThrottle(0);
        photo->loadUnderlyingImageAndNotify();
        ASSERT_TRUE(waitUntil([&] { return listener.endsOf(photo) == 1; }, 30000));
        settleEvents();
        EXPECT_EQ(listener.endsOf(photo), 1); // the released loading added none
        // The picture is fitted into the display box with its proportions kept. With a box of 450
        // x 450, for example, 900 x 700 would become 450 x 350.
        EXPECT_EQ(photo->underlyingImage().size(),
                  QSize(900, 700).scaled(RQPhoto::displayTargetSize(), Qt::KeepAspectRatio));
    }
    // Cancelling a web loading ends it quietly too; an asset loading runs on.
    server->setThrottle(100 * 1024);
    // The loop above has fetched the web picture already, so the cache and the page's own copy
    // both have to go for a new request to start.
    ImageLoader::shared().clearCaches();
    webPhoto->unloadUnderlyingImage();
    Listener listener;
    webPhoto->loadUnderlyingImageAndNotify();
    webPhoto->cancelAnyLoading();
    EXPECT_FALSE(webPhoto->loadingInProgress());
    assetPhoto->unloadUnderlyingImage();
    assetPhoto->loadUnderlyingImageAndNotify();
    // Has no effect on an album loading, which is why its end is awaited next. That wait also
    // gives a stray end from the cancelled web loading time to show up.
    assetPhoto->cancelAnyLoading();
    ASSERT_TRUE(waitUntil([&] { return listener.endsOf(assetPhoto) == 1; }, 30000));
    settleEvents();
    EXPECT_EQ(listener.endsOf(webPhoto), 0);
    EXPECT_TRUE(webPhoto->underlyingImage().isNull());
}

TEST_F(PhotoSourceTest, WebPageShowsProgressThenThePictureOrTheFailurePicture)
{
    const QImage picture = numberedPicture(QSize(1200, 900), 2, QColor(40, 90, 160));
    const QString good = web(QStringLiteral("good.png"), picture);
    const QString missing = server->baseUrl() + QStringLiteral("/missing.jpg");
    server->setThrottle(300 * 1024);

    Screen screen;
    Source source;
    // The page that fails comes second, so the first can be watched undisturbed before moving on
    // to it.
    source.photos = {RQPhoto::photoWithURL(QUrl(good)), RQPhoto::photoWithURL(QUrl(missing))};
    auto *browser = new RQPhotoBrowser(&source);
    screen.open(browser, 0, true);
    ASSERT_TRUE(waitUntil([&] { return browser->isViewActive(); }));
    RQZoomingScrollView *page = currentPage(browser);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->loadingIndicator()->isVisible());
    // Catches the indicator part way, which needs the throttled server: a fast transfer could be
    // over before it is looked at.
    ASSERT_TRUE(waitUntil([&] { return page->loadingIndicator()->progress() > 0; }, 20000));
    EXPECT_LE(page->loadingIndicator()->progress(), 1.0);
    ASSERT_TRUE(waitUntil([&] { return !page->photoImageView()->image().isNull(); }, 30000));
    EXPECT_FALSE(page->loadingIndicator()->isVisible());
    // Decoded into the page's box, never at full size.
    EXPECT_EQ(page->photoImageView()->image().size(),
              picture.size().scaled(RQPhoto::displayTargetSize(), Qt::KeepAspectRatio));
    EXPECT_EQ(page->loadingError(), nullptr);
    EXPECT_TRUE(browser->actionButton()->isEnabled());
    saveScreenshot(screen.window.get(), QStringLiteral("photo_browser_photo_page"));

    // The neighbour was loaded once this picture was there: it failed.
    ASSERT_TRUE(waitUntil(
        [&] { return source.photos.at(1)->underlyingImage().isNull() && !source.photos.at(1)->loadingInProgress(); },
        20000));
    dragPage(page, -200);
    // The index can change while the pages are still sliding, so both are awaited before the
    // current page is looked up.
    ASSERT_TRUE(waitUntil([&] { return browser->currentIndex() == 1 && !browser->pagingScrollView()->isAnimating(); }));
    RQZoomingScrollView *failed = currentPage(browser);
    // A page that has not failed has no error view, as checked on the first page, so the pointer
    // is tested before its visibility.
    ASSERT_TRUE(waitUntil([&] { return failed->loadingError() && failed->loadingError()->isVisible(); }, 20000));
    EXPECT_FALSE(failed->loadingIndicator()->isVisible());
    // With no picture on the page there is nothing to share.
    EXPECT_FALSE(browser->actionButton()->isEnabled());
    // The drag hid the bars; the picture is taken once they are gone.
    ASSERT_TRUE(waitUntil([&] { return !browser->navigationBarView()->isVisible(); }));
    saveScreenshot(screen.window.get(), QStringLiteral("photo_browser_failed_page"));
}

TEST_F(PhotoSourceTest, AlbumVideoPageShowsItsFirstFrameAndAPlayButton)
{
    const QString clip = makeClip(testHome(), QStringLiteral("clip.mp4"));
    ASSERT_FALSE(clip.isEmpty()) << "ffmpeg could not make a clip";
    QString videoUrl;
    ASSERT_EQ(PhotoLibrary::shared().saveVideoFile(clip, &videoUrl), QString());
    // A page counts as a video by "mp4" in its address, so this has to hold for the checks below
    // to mean anything.
    ASSERT_TRUE(videoUrl.contains(QLatin1String("mp4")));
    const QString photoUrl = asset(QStringLiteral("still.png"), numberedPicture(QSize(640, 480), 1, Qt::darkBlue));
    const QString upperUrl = asset(QStringLiteral("SHOUT_MP4.png"), numberedPicture(QSize(640, 480), 3, Qt::gray));

    Screen screen;
    Source source;
    // The video sits in the middle at index 1, where the browser opens; indexes 0 and 2 are the
    // two still pictures visited at the end.
    source.photos = {RQPhoto::photoWithURL(QUrl(photoUrl)), RQPhoto::photoWithURL(QUrl(videoUrl)),
                     RQPhoto::photoWithURL(QUrl(upperUrl))};
    auto *browser = new RQPhotoBrowser(&source);
    // Set before the browser opens, so that its pages are built with playing allowed.
    browser->setPxwPlayVideo(true);
    screen.open(browser, 1, true);
    ASSERT_TRUE(waitUntil([&] { return browser->isViewActive(); }));
    RQZoomingScrollView *page = currentPage(browser);
    ASSERT_TRUE(waitUntil([&] { return !page->photoImageView()->image().isNull(); }, 20000));
    EXPECT_TRUE(page->isVideoPage());
    EXPECT_TRUE(page->buttonPlay()->isVisible());
    EXPECT_FALSE(page->photoImageView()->isTouch()); // no double-tap zoom on a video
    // The frame has the clip's own size, which shows that the picture comes from the video.
    EXPECT_EQ(page->photoImageView()->image().size(), QSize(320, 240));
    saveScreenshot(screen.window.get(), QStringLiteral("photo_browser_video_page"));

    // The play button asks its delegate to play the page's URL.
    struct Recorder : pxwPlayTheVideoDelegate
    {
        QList<QUrl> played;
        void playTheVideoWithURL(const QUrl &url) override { played.push_back(url); }
    } recorder;
    // Takes the place of the page's delegate, so the click is recorded here and no player is
    // opened.
    page->setDelegatePxwPlayTheVideo(&recorder);
    QTest::mouseClick(page->buttonPlay(), Qt::LeftButton);
    EXPECT_EQ(recorder.played, QList<QUrl>({QUrl(videoUrl)}));

    // "MP4" in capitals is no video; a photo page has no play button.
    for (quint64 index : {0u, 2u}) {
        browser->setCurrentPhotoIndex(index);
        // Looked up again after each change of index, since the page fetched earlier belongs to
        // the video.
        RQZoomingScrollView *other = currentPage(browser);
        ASSERT_TRUE(waitUntil([&] { return !other->photoImageView()->image().isNull(); }, 20000));
        EXPECT_FALSE(other->buttonPlay()->isVisible());
        EXPECT_TRUE(other->photoImageView()->isTouch());
    }
}
