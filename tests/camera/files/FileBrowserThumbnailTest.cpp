#include "FileBrowserFixture.h"

#include "Clock.h"
#include "DiskCache.h"
#include "HVDownTask.h"
#include "HVFileDownTableViewCell.h"
#include "HVFilePageControl.h"
#include "HVThumbImageView.h"
#include "MainScreen.h"

#include <QThread>

namespace {

class FileBrowserThumbnails : public FileBrowserFixture
{
};

int thumbRequests(const FakeCamera &camera)
{
    int count = 0;
    for (const QJsonObject &c : camera.commands()) {
        if (c.value(QStringLiteral("msg_id")).toInt() == 1025)
            ++count;
    }
    return count;
}

} // namespace

// A card of many photos: only the cells on screen ask the camera, once each,
// also across reloads; what arrived is cached, so scrolling back and opening
// the browser again asks nothing.
TEST_F(FileBrowserThumbnails, OneRequestPerVisibleCellThenFromTheCache)
{
    setFolders({"100MEDIA/"});
    addPhotos(200);
    open(HVFileViewController::PagePhotos);
    HVFileCollectionView *grid = browser->collectionView();
    const int visible = int(grid->visibleCells().size());
    ASSERT_GT(visible, 8);
    ASSERT_LT(visible, 60) << "cells only for the screen, not for 200 photos";
    ASSERT_TRUE(thumbnailsSettled());
    EXPECT_EQ(thumbRequests(camera), visible);
    for (int index : grid->indexesForVisibleItems())
        ASSERT_TRUE(waitUntil([&] { return photoCell(index)->showsThumbnail(); })) << index;

    // A camera event reloads the page: nothing is asked again.
    ASSERT_TRUE(sendEventAndWait(QStringLiteral("photo_taken")));
    ASSERT_TRUE(waitForQueuedCommands(camera));
    EXPECT_EQ(thumbRequests(camera), visible);

    // Scrolled away and back: the new cells ask, the old ones come from the cache.
    grid->scrollToItem(199);
    ASSERT_TRUE(thumbnailsSettled());
    const int afterScroll = thumbRequests(camera);
    EXPECT_GT(afterScroll, visible);
    grid->scrollToItem(0);
    ASSERT_TRUE(thumbnailsSettled());
    ASSERT_TRUE(waitForQueuedCommands(camera));
    EXPECT_EQ(thumbRequests(camera), afterScroll);
    ASSERT_TRUE(waitUntil([&] { return photoCell(0)->showsThumbnail(); }));

    // The cache key is the thumbnail queue's, so other screens find the picture too.
    const QString first = browser->mutArrPhoto().at(0)->path;
    EXPECT_FALSE(DiskCache::shared().imageForKey(HVThumbClient::cacheKeyForText(first)).isNull());

    window.reset();
    settleEvents();
    open(HVFileViewController::PagePhotos);
    ASSERT_TRUE(waitUntil([&] { return photoCell(0) && photoCell(0)->showsThumbnail(); }));
    ASSERT_TRUE(waitForQueuedCommands(camera));
    EXPECT_EQ(thumbRequests(camera), afterScroll);
}

// The pictures are decoded on the thumbnail worker, never on the main thread,
// and a picture for a cell that shows another file by then is dropped.
TEST_F(FileBrowserThumbnails, PicturesAreDecodedOffTheMainThreadAndLateOnesDropped)
{
    QThread *decodedOn = nullptr;
    const QByteArray bytes = jpegOf(Qt::red);
    auto *context = new QObject;
    HVFileThumbnails::decode(context, bytes, false, MainScreen::width(), "/tmp/fuse_d/DCIM/100MEDIA/X.jpg",
                             QSize(40, 40), [&](const QImage &picture) {
                                 decodedOn = QThread::currentThread();
                                 EXPECT_EQ(picture.size(), QSize(40, 40));
                             });
    ASSERT_TRUE(waitUntil([&] { return decodedOn != nullptr; }));
    EXPECT_EQ(decodedOn, QThread::currentThread()) << "the result comes back to the main thread";
    // A context gone before the result: nothing is called.
    bool called = false;
    HVFileThumbnails::decode(context, bytes, false, MainScreen::width(), "/tmp/fuse_d/DCIM/100MEDIA/Y.jpg",
                             QSize(40, 40), [&](const QImage &) { called = true; });
    delete context;
    ASSERT_TRUE(waitUntil([] { return HVFileThumbnails::isIdle(); }));
    settleEvents();
    EXPECT_FALSE(called);

    // Bytes that make no picture leave the photo cell empty and cache nothing.
    setFolders({"100MEDIA/"});
    addPhotos(2);
    thumbnails.insert(kRoot + "100MEDIA/ZRVK0000.jpg", QByteArray("not a picture"));
    open(HVFileViewController::PagePhotos);
    ASSERT_TRUE(thumbnailsSettled());
    ASSERT_TRUE(waitUntil([&] { return photoCell(1)->showsThumbnail(); }));
    EXPECT_FALSE(photoCell(0)->showsThumbnail());
    EXPECT_TRUE(
        DiskCache::shared().imageForKey(HVThumbClient::cacheKeyForText(kRoot + "100MEDIA/ZRVK0000.jpg")).isNull());
}

// On the download page the camera's answers go to the download rows of their
// paths: a photo's JPEG and a video's key frame, each cached under its path,
// and none of them to the grid behind.
TEST_F(FileBrowserThumbnails, AnswersReachTheDownloadRowsOfTheirPaths)
{
    setFolders({"100MEDIA/"});
    addPhotos(1);
    const QString photo = kRoot + "100MEDIA/ZRVK0001.jpg";
    const QString video = kRoot + "100MEDIA/ZRVK0001.mp4";
    thumbnails.insert(photo, jpegOf(Qt::magenta));
    thumbnails.insert(video, keyFrameOf(Qt::green));
    for (const QString &path : {photo, video}) {
        auto *task = new HVDownTask(manager);
        task->setName(path.section(QLatin1Char('/'), -1));
        task->setPath(path);
        task->setStatus(HVDownTask::InAlbum);
        manager->addFileDowningLoad(task);
    }
    open(HVFileViewController::PagePhotos);
    ASSERT_TRUE(thumbnailsSettled());

    ManualClock clock;
    QTest::mouseClick(browser->segmentedControl()->segmentButton(2), Qt::LeftButton);
    clock.advance(HVFileViewController::kPageAnimationMs + 20);
    ASSERT_EQ(browser->type(), unsigned(HVFileViewController::PageDownloads));
    ASSERT_TRUE(thumbnailsSettled());
    const QStringList asked = paramsOf(1025);
    EXPECT_EQ(asked.count(photo), 1);
    EXPECT_EQ(asked.count(video), 1);
    for (const QString &path : {photo, video}) {
        const QImage cached = DiskCache::shared().imageForKey(HVThumbClient::cacheKeyForText(path));
        ASSERT_FALSE(cached.isNull()) << qPrintable(path);
        const QColor centre = cached.pixelColor(cached.width() / 2, cached.height() / 2);
        const QColor expected = path == photo ? QColor(Qt::magenta) : QColor(Qt::green);
        EXPECT_NEAR(centre.red(), expected.red(), 40) << qPrintable(path);
        EXPECT_NEAR(centre.green(), expected.green(), 40) << qPrintable(path);
        EXPECT_NEAR(centre.blue(), expected.blue(), 40) << qPrintable(path);
    }
    for (int row = 0; row < 2; ++row) {
        HVFileDownTableViewCell *cell = browser->tableViewDownload()->cellForRowAtIndex(row);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->rObject().path(), manager->fileList().at(row)->path());
    }
    EXPECT_TRUE(photoCell(0)->rObject().path().isEmpty() ||
                photoCell(0)->rObject().path() == browser->mutArrPhoto().at(0)->path);
}
