#include "DiskCache.h"
#include "H264KeyFrame.h"
#include "HVDownTask.h"
#include "HVFileDownTableViewCell.h"
#include "HVThumbClient.h"
#include "HVThumbImageView.h"
#include "Localization.h"
#include "MainScreen.h"
#include "QXProgressView.h"
#include "TestEnv.h"
#include "TextFit.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QVariantAnimation>
#include <gtest/gtest.h>

namespace {

const QColor kAccent(206, 67, 49);

QColor textColour(const QLabel *label)
{
    return label->palette().color(QPalette::WindowText);
}

QByteArray jpegOf(const QColor &colour)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return data;
}

// The thumbnail queue held still, so a test sees what a row asked for.
class RowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        client = HVThumbClient::sharedManager();
        client->setPause(true);
        client->clearQueue();
        DiskCache::shared().clear();
    }
    void TearDown() override
    {
        client->clearQueue();
        client->setPause(false);
    }
    QList<HVFileSendObjectPtr> requests() const { return client->queue().queue(); }

    HVThumbClient *client = nullptr;
};

// One row reused across every status, in an order where each case follows
// one that set the things it must undo (a failed red text, a hidden bar).
TEST_F(RowTest, StatusTable)
{
    HVFileDownTableViewCell row(QStringLiteral("id"));
    HVDownTask task;
    task.setName(QStringLiteral("ZRVK0001.mp4"));
    task.setPath(QStringLiteral("/tmp/fuse_d/DCIM/100MEDIA/ZRVK0001.mp4"));
    task.setProgress(0.4);
    task.setBytesProgress(QStringLiteral("4 MB/10 MB"));
    task.setSpeed(QStringLiteral("512 KB/S"));
    task.setError(QStringLiteral("The file cannot be found"));

    struct Case
    {
        qint64 status;
        bool barShown;
        QString numText;
        QColor numColour;
        QString speed;
        QString image;
    };
    const QList<Case> cases = {
        {5, false, task.error(), kAccent, QString(), QStringLiteral("down_stop")},
        {0, true, task.bytesProgress(), Qt::white, task.speed(), QStringLiteral("down_begin")},
        {6, false, localized("file_saving"), kAccent, QString(), QString()},
        {2, true, task.bytesProgress(), Qt::white, task.speed(), QStringLiteral("status_waiting")},
        {1, false, task.bytesProgress(), Qt::white, QString(), QString()},
        {4, true, task.bytesProgress(), Qt::white, QStringLiteral("0 KB"), QStringLiteral("down_stop")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        task.setStatus(c.status);
        row.setTask(&task);
        EXPECT_EQ(row.task(), &task);
        EXPECT_EQ(row.labelName()->text(), task.name());
        EXPECT_EQ(!row.progress()->isHidden(), c.barShown);
        EXPECT_EQ(row.labelDownloadNum()->text(), c.numText);
        EXPECT_EQ(textColour(row.labelDownloadNum()), c.numColour);
        EXPECT_EQ(row.labelSpeed()->text(), c.speed);
        EXPECT_EQ(row.statusImageName(), c.image);
        EXPECT_EQ(row.buttonDown()->icon().isNull(), c.image.isEmpty());
        if (c.status == 0)
            saveScreenshot(&row, QStringLiteral("download_row_downloading"));
        if (c.status == 5)
            saveScreenshot(&row, QStringLiteral("download_row_failed"));
    }
    // Before its first sample a task has no speed: the row shows none, not a bare "/s".
    task.setSpeed(QString());
    task.setStatus(0);
    row.setTask(&task);
    EXPECT_EQ(row.labelSpeed()->text(), QString());
    task.setStatus(4);
    row.setTask(&task);
    // A stopped bar keeps the fraction reached: the fill ends near 40 %.
    const QImage bar = row.progress()->grab().toImage();
    const QColor inFill = bar.pixelColor(int(bar.width() * 0.3), bar.height() / 2);
    const QColor inTrack = bar.pixelColor(int(bar.width() * 0.6), bar.height() / 2);
    EXPECT_GT(inFill.red(), 150);
    EXPECT_LT(inTrack.red(), 60);
    // An unknown status leaves everything as it was.
    task.setStatus(3);
    row.setTask(&task);
    EXPECT_EQ(row.labelSpeed()->text(), QStringLiteral("0 KB"));
    EXPECT_EQ(row.statusImageName(), QStringLiteral("down_stop"));
    // The status image takes no touches: a tap on it is a tap on the row.
    EXPECT_TRUE(row.buttonDown()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

// Every text of a row is whole on screen: a failure's message, however long,
// and the speed, which reads as a rate.
TEST_F(RowTest, MessagesAndSpeedsFitTheRow)
{
    HVFileDownTableViewCell row(QStringLiteral("id"));
    HVDownTask task;
    task.setName(QStringLiteral("ZRVK0001.MP4"));
    task.setPath(QStringLiteral("/tmp/fuse_d/DCIM/100MEDIA/ZRVK0001.MP4"));
    task.setBytesProgress(QStringLiteral("4 MB/10 MB"));
    const QRect statusImage = TextFit::inWindow(row.buttonDown());
    const QString longest =
        QStringLiteral("Error transferring http://127.0.0.1:8080/DCIM/100MEDIA/ZRVK0001.MP4 - server "
                       "replied: Requested Range Not Satisfiable, and then some more words");
    for (const QString &message : {localized("download_incomplete"), localized("download_bad_redirect"),
                                   localized("camera_file_download_error"), longest}) {
        SCOPED_TRACE(message.toStdString());
        task.setError(message);
        task.setStatus(HVDownTask::Failed);
        row.setTask(&task);
        row.show();
        EXPECT_TRUE(TextFit::labelShowsAll(row.labelDownloadNum()));
        EXPECT_LT(TextFit::labelTextInWindow(row.labelDownloadNum()).right(), statusImage.left());
        // Shortened only when two lines cannot hold it.
        EXPECT_EQ(row.labelDownloadNum()->text() == message, message != longest);
        if (message == localized("download_incomplete"))
            saveScreenshot(&row, QStringLiteral("download_row_failed_message"));
    }
    struct Speed
    {
        qint64 status;
        QString speed;
        QString shown;
    };
    for (const Speed &c : {Speed{HVDownTask::Downloading, QStringLiteral("783 MB"), QStringLiteral("783 MB/s")},
                           Speed{HVDownTask::Downloading, QStringLiteral("999.9 KB"), QStringLiteral("999.9 KB/s")},
                           Speed{HVDownTask::Waiting, QStringLiteral("0KB"), QStringLiteral("0KB/s")},
                           Speed{HVDownTask::Stopped, QStringLiteral("783 MB"), QStringLiteral("0 KB")}}) {
        SCOPED_TRACE(c.speed.toStdString());
        task.setSpeed(c.speed);
        task.setStatus(c.status);
        row.setTask(&task);
        EXPECT_EQ(row.labelSpeed()->text(), c.shown);
        EXPECT_TRUE(TextFit::labelShowsAll(row.labelSpeed()));
        EXPECT_TRUE(TextFit::labelShowsAll(row.labelDownloadNum()));
        EXPECT_FALSE(row.labelDownloadNum()->wordWrap());
    }
    saveScreenshot(&row, QStringLiteral("download_row_stopped"));
}

// Without a cached picture the row shows the placeholder and asks the queue
// for "idr" (a video: "mp4" in the name, in any letter case) or
// "thumb"; a result handed in is cached under the path's key and then serves
// every later row without a request.
TEST_F(RowTest, ThumbnailRequestAndCache)
{
    struct Case
    {
        QString path;
        QString type;
    };
    const QList<Case> cases = {
        {QStringLiteral("/tmp/fuse_d/DCIM/100MEDIA/A.mp4"), QStringLiteral("idr")},
        // The camera may write "MP4": still a video, by the camera side's one rule.
        {QStringLiteral("/tmp/fuse_d/DCIM/100MEDIA/B.MP4"), QStringLiteral("idr")},
        {QStringLiteral("/tmp/fuse_d/DCIM/100MEDIA/C.jpg"), QStringLiteral("thumb")},
        {QStringLiteral("http://127.0.0.1:1/video/online.mp4"), QStringLiteral("idr")},
    };
    HVFileDownTableViewCell row(QStringLiteral("id"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        client->clearQueue();
        HVDownTask task;
        task.setPath(c.path);
        task.setStatus(2);
        row.setTask(&task);
        EXPECT_EQ(row.thumbImgView()->path(), c.path);
        ASSERT_EQ(requests().size(), 1);
        EXPECT_EQ(requests().at(0)->path(), c.path);
        EXPECT_EQ(requests().at(0)->type(), c.type);
        EXPECT_EQ(requests().at(0)->imgView(), row.thumbImgView());
    }

    client->clearQueue();
    HVDownTask photo;
    photo.setPath(QStringLiteral("/tmp/fuse_d/DCIM/100MEDIA/P.jpg"));
    photo.setStatus(0);
    row.setTask(&photo);
    ASSERT_EQ(requests().size(), 1);
    HVResultObject result;
    result.setType(QStringLiteral("thumb"));
    result.setPath(photo.path());
    result.setLoadedData(jpegOf(QColor(0, 200, 0)));
    row.setRObject(result);
    EXPECT_EQ(row.rObject().path(), photo.path());
    const QImage cached = DiskCache::shared().imageForKey(HVThumbClient::cacheKeyForText(photo.path()));
    ASSERT_FALSE(cached.isNull());
    EXPECT_GT(cached.pixelColor(10, 10).green(), 150);
    // The dissolve ends on the picture.
    ASSERT_TRUE(waitUntil(
        [&] {
            const QImage shown = row.thumbImgView()->pixmap().toImage();
            return !shown.isNull() && shown.pixelColor(shown.width() / 2, shown.height() / 2).green() > 150;
        },
        3000));
    saveScreenshot(&row, QStringLiteral("download_row_thumbnail"));

    client->clearQueue();
    HVFileDownTableViewCell other(QStringLiteral("id"));
    other.setTask(&photo);
    EXPECT_TRUE(requests().isEmpty());
    EXPECT_GT(other.thumbImgView()->pixmap().toImage().pixelColor(35, 25).green(), 150);

    // Data that decodes to nothing caches nothing, for a photo and a key frame.
    for (const QString &path : {QStringLiteral("/tmp/fuse_d/X.jpg"), QStringLiteral("/tmp/fuse_d/X.mp4")}) {
        HVDownTask broken;
        broken.setPath(path);
        row.setTask(&broken);
        HVResultObject junk;
        junk.setType(HVFileDownTableViewCell::thumbTypeForPath(path));
        junk.setPath(path);
        junk.setLoadedData(QByteArray("not a picture"));
        row.setRObject(junk);
        EXPECT_TRUE(DiskCache::shared().imageForKey(HVThumbClient::cacheKeyForText(path)).isNull())
            << path.toStdString();
    }
}

// A video's key frame is decoded as wide as the main screen, whatever it
// measures; the cache keeps that picture.
TEST_F(RowTest, KeyFrameIsDecodedAtTheScreensWidth)
{
    HVFileDownTableViewCell row(QStringLiteral("id"));
    for (const int width : {320, 414}) {
        MainScreen::setSize(QSize(width, 736));
        HVDownTask video;
        video.setPath(QStringLiteral("/tmp/fuse_d/DCIM/100MEDIA/K%1.mp4").arg(width));
        row.setTask(&video);
        HVResultObject result;
        result.setType(QStringLiteral("idr"));
        result.setPath(video.path());
        result.setLoadedData(keyFrameOf(Qt::green, 1280, 720));
        row.setRObject(result);
        const QImage cached = DiskCache::shared().imageForKey(HVThumbClient::cacheKeyForText(video.path()));
        EXPECT_EQ(cached.size(), QSize(width, width * 720 / 1280));
    }
    MainScreen::reset();
}

// A row reused for another task while its old picture still dissolves in
// must not end up showing the old task's picture.
TEST_F(RowTest, ReusedRowDropsTheOldDissolve)
{
    HVFileDownTableViewCell row(QStringLiteral("id"));
    HVDownTask first;
    first.setPath(QStringLiteral("/tmp/fuse_d/F.jpg"));
    row.setTask(&first);
    HVResultObject result;
    result.setType(QStringLiteral("thumb"));
    result.setPath(first.path());
    result.setLoadedData(jpegOf(QColor(0, 200, 0)));
    row.setRObject(result);

    HVDownTask second;
    second.setPath(QStringLiteral("/tmp/fuse_d/S.jpg"));
    row.setTask(&second);
    // Until every dissolve of the row has ended.
    ASSERT_TRUE(waitUntil([&] { return row.thumbImgView()->findChildren<QVariantAnimation *>().isEmpty(); }));
    const QImage shown = row.thumbImgView()->pixmap().toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_LT(shown.pixelColor(shown.width() / 2, shown.height() / 2).green(), 150);
}

} // namespace
