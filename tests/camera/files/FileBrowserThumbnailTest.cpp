#include "FileBrowserFixture.h"

#include "DiskCache.h"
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
    thumbnails.insert(kRoot + "100MEDIA/P0000.jpg", QByteArray("not a picture"));
    open(HVFileViewController::PagePhotos);
    ASSERT_TRUE(thumbnailsSettled());
    ASSERT_TRUE(waitUntil([&] { return photoCell(1)->showsThumbnail(); }));
    EXPECT_FALSE(photoCell(0)->showsThumbnail());
    EXPECT_TRUE(DiskCache::shared().imageForKey(HVThumbClient::cacheKeyForText(kRoot + "100MEDIA/P0000.jpg")).isNull());
}
