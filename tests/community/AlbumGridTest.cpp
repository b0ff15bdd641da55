/*
 * Checks the community album screen and its thumbnailer against real files in the photo library's
 * folders. addFile() stores an item with a fixed time, open() creates the screen through its route
 * and waits for a grid or a message, and the tests then read the screen's list, cells and
 * thumbnails. The fixture swaps the photo browser for a factory that records its arguments, so a
 * tap is judged by what it would have opened. Video clips come from ffmpeg, and a test that needs
 * one is skipped when none can be made.
 */
#include "AlbumThumbnailer.h"
#include "AlertView.h"
#include "Clock.h"
#include "CommunityHarness.h"
#include "HVAppDelegate.h"
#include "JNMyVideoCell.h"
#include "JNMyVideosViewController.h"
#include "Localization.h"
#include "PhotoLibrary.h"
#include "Routes.h"
#include "TestEnv.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// Asking for the path also creates the folder, and the empty-album test calls this for that effect
// alone. A folder that already exists is left as it is.
QString albumFolder()
{
    const QString folder = QDir(PhotoLibrary::shared().rootPath()).filePath(QStringLiteral("zorvik"));
    QDir().mkpath(folder);
    return folder;
}

// An item of the album as the library keeps it: the asset in the saved photos
// and the album's entry, which gets the time given (minutes apart, in order).
QString addFile(const QString &name, const QByteArray &bytes, int minute)
{
    // The saved-photos folder may not exist yet, and opening a file for writing does not create
    // missing folders.
    QDir().mkpath(PhotoLibrary::shared().savedPhotosPath());
    QFile saved(QDir(PhotoLibrary::shared().savedPhotosPath()).filePath(name));
    EXPECT_TRUE(saved.open(QIODevice::WriteOnly));
    saved.write(bytes);
    const QString path = QDir(albumFolder()).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    EXPECT_TRUE(file.open(QIODevice::ReadWrite));
    // The time is set on a reopened file because the write above, flushed by close(), would stamp
    // it with the current time. The minute must stay within 0 to 59: QTime(10, 60) is invalid,
    // which is why the long album passes i % 60.
    file.setFileTime(QDateTime(QDate(2026, 5, 1), QTime(10, minute)), QFileDevice::FileModificationTime);
    return path;
}

// The picture is 4:3, so a square thumbnail cannot simply be a scaled copy. The colour and the
// number tell the items apart in the screenshots.
QByteArray picture(QColor colour, const char *format, int number)
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setPen(Qt::white);
    QFont font;
    font.setPixelSize(140);
    p.setFont(font);
    p.drawText(image.rect(), Qt::AlignCenter, QString::number(number));
    // The painter has to let go of the image before it is saved.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A one-second clip from the ffmpeg the project installs; empty when it cannot.
QByteArray clip()
{
    // Only a successful result is kept. After a failure the bytes stay empty, so the next call
    // tries ffmpeg again, and the caller takes the empty array as its sign to skip.
    static QByteArray bytes;
    if (!bytes.isEmpty())
        return bytes;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.mp4"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-y", "-loglevel", "error", "-f", "lavfi", "-i",
                                            "testsrc=size=320x240:rate=5:duration=1", "-pix_fmt", "yuv420p", path});
    // waitForFinished() is also false when ffmpeg could not be started, so a missing program ends
    // the same way as a failed run. The file is read before the temporary folder goes at the end
    // of the function.
    if (ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
    return bytes;
}

QString fileNameOf(const QString &urlText)
{
    // "assets-library://asset/<encoded name>?id=...&ext=..."
    const QString rest = urlText.mid(QStringLiteral("assets-library://asset/").size());
    // The prefix is cut off by length without being checked. "new%20photo.png?id=..." becomes "new
    // photo.png"; with no question mark indexOf() gives -1 and left(-1) keeps the whole rest.
    return QUrl::fromPercentEncoding(rest.left(rest.indexOf(QLatin1Char('?'))).toUtf8());
}

class AlbumGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The factory returns a plain controller, so a tap still pushes something that the test
        // can pop again.
        Routes::registerFactory(Route::PhotoBrowser, [this](const QVariantMap &args) {
            browserArgs << args;
            return new ViewController();
        });
    }
    // The factory above captures this fixture, so it must not stay registered once the test is
    // over.
    void TearDown() override { HVAppDelegate::installRoutes(); }

    // Returns as soon as the grid or the message is there. An unreadable library brings neither,
    // so the test for it pushes the screen itself.
    JNMyVideosViewController *open(CommunityHarness &harness)
    {
        auto *grid = qobject_cast<JNMyVideosViewController *>(Routes::create(Route::CommunityAlbum));
        EXPECT_TRUE(grid);
        harness.push(grid);
        EXPECT_TRUE(waitUntil([&] { return grid->collectionView() || !grid->infoLabel()->isHidden(); }, 10000));
        return grid;
    }

    // One entry per opening of the browser, oldest first; its size is the number of taps that got
    // through.
    QList<QVariantMap> browserArgs;
};

} // namespace

TEST(AlbumGridTypeWord, OnlyAnExactMp4AfterTheFirstExtMarkIsAVideo)
{
    // The comparison is case-sensitive and takes in the rest of the URL: in the fifth case
    // "mp4&ext=jpg" follows the first mark, which is not "mp4". A URL without the mark counts as
    // no video.
    const struct
    {
        const char *url;
        const char *word;
    } cases[] = {
        {"assets-library://asset/a.mp4?id=a.mp4&ext=mp4", "mp4"},
        {"assets-library://asset/a.MP4?id=a.MP4&ext=MP4", "notMp4"},
        {"assets-library://asset/a.mov?id=a.mov&ext=mov", "notMp4"},
        {"assets-library://asset/a.jpg?id=a.jpg&ext=jpg", "notMp4"},
        {"assets-library://asset/a?id=a&ext=mp4&ext=jpg", "notMp4"},
        {"assets-library://asset/a", "notMp4"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(JNMyVideosViewController::typeWordForUrl(QString::fromLatin1(c.url)), QLatin1String(c.word)) << c.url;
}

// Newest first, play marks only on ".mp4", an unreadable file answered as a
// failed thumbnail (the grid is not held up by it), and a tap opens the
// browser over the same order with a pause against a double tap.
TEST_F(AlbumGridTest, NewestFirstWithPlayMarksAndAnUnreadableAsset)
{
    const QByteArray video = clip();
    if (video.isEmpty())
        GTEST_SKIP() << "ffmpeg cannot make a clip here";
    // The minutes rise from 1 to 7, so the list must come out in reverse. Minute 6 goes to
    // notes.txt, which must not appear at all.
    addFile(QStringLiteral("old.jpg"), picture(QColor(0x2e7d32), "JPG", 1), 1);
    addFile(QStringLiteral("clip.mp4"), video, 2);
    addFile(QStringLiteral("CLIP2.MP4"), video, 3);
    addFile(QStringLiteral("clip3.mov"), video, 4);
    addFile(QStringLiteral("broken.jpg"), QByteArray("not a picture at all"), 5);
    addFile(QStringLiteral("notes.txt"), QByteArray("not an album item"), 6);
    addFile(QStringLiteral("new photo.png"), picture(QColor(0x1565c0), "PNG", 2), 7);

    // The pause between taps is measured on this clock, which the test moves with advance()
    // instead of waiting.
    ManualClock clock;
    CommunityHarness harness;
    JNMyVideosViewController *grid = open(harness);
    ASSERT_TRUE(grid->collectionView());
    EXPECT_TRUE(grid->infoLabel()->isHidden());
    EXPECT_FALSE(grid->loadingView());
    EXPECT_EQ(grid->title(), localized("sns_content_personal"));
    EXPECT_TRUE(PhotoLibrary::shared().albumExists(QStringLiteral("zorvik")));

    QStringList names;
    for (const QString &url : grid->dataArray())
        names << fileNameOf(url);
    EXPECT_EQ(names, (QStringList{"new photo.png", "broken.jpg", "clip3.mov", "CLIP2.MP4", "clip.mp4", "old.jpg"}));
    // An answer may be a failure, so broken.jpg does not keep this wait from ending.
    ASSERT_TRUE(waitUntil([&] { return grid->isScreenfulAnswered(); }, 20000));
    EXPECT_TRUE(grid->thumbnailer()->hasFailed(grid->dataArray().at(1))) << "the unreadable file is answered";

    // Four columns share the width of 375 with five gaps of 4, which leaves 355 / 4 = 88.75 per
    // cell. Cell 5 is in column 1 of row 1, so x and y are both 4 + 92.75 = 96.75 before toRect()
    // rounds them.
    const double side = (375.0 - 20.0) / 4.0;
    for (int i = 0; i < names.size(); ++i) {
        JNMyVideoCell *cell = grid->cellForIndex(i);
        ASSERT_TRUE(cell) << i;
        // clip3.mov and CLIP2.MP4 hold the same video bytes as clip.mp4 and still get no mark: the
        // extension decides, not the content.
        EXPECT_EQ(cell->showsPlay(), names[i] == QLatin1String("clip.mp4")) << names[i].toStdString();
        // This covers broken.jpg as well: a failed thumbnail must still leave the cell with an
        // image.
        EXPECT_FALSE(cell->image().isNull()) << names[i].toStdString();
        EXPECT_EQ(cell->geometry(), QRectF(4 + (i % 4) * (side + 4), 4 + (i / 4) * (side + 4), side, side).toRect());
    }
    // The video's thumbnail is its picture, at the cell's size.
    EXPECT_EQ(grid->thumbnailer()->thumbnail(grid->dataArray().at(4)).size(),
              QSize(grid->thumbnailer()->side(), grid->thumbnailer()->side()));
    settleEvents();
    saveScreenshot(harness.window.get(), QStringLiteral("community_album_grid"));

    QWidget *content = grid->collectionView()->widget();
    // The click goes to the grid's content widget, in whose coordinates the cell geometry is
    // given.
    QTest::mouseClick(content, Qt::LeftButton, {}, grid->cellForIndex(4)->geometry().center());
    ASSERT_EQ(browserArgs.size(), 1);
    EXPECT_EQ(browserArgs.first().value("urls").toStringList(), grid->dataArray());
    EXPECT_EQ(browserArgs.first().value("index").toInt(), 4);
    // The same order reaches the file behind each page.
    EXPECT_EQ(QFileInfo(PhotoLibrary::shared().filePathForAssetUrl(grid->dataArray().at(0))).fileName(),
              QStringLiteral("new photo.png"));

    // The controller from the first tap is popped so that the grid is on top again. The clock has
    // not moved, so the next tap falls within the pause.
    harness.nav->popViewControllerAnimated(false);
    QTest::mouseClick(content, Qt::LeftButton, {}, grid->cellForIndex(0)->geometry().center());
    EXPECT_EQ(browserArgs.size(), 1) << "a second tap within the pause is ignored";
    clock.advance(JNMyVideosViewController::kTapPauseMs);
    QTest::mouseClick(content, Qt::LeftButton, {}, grid->cellForIndex(0)->geometry().center());
    ASSERT_EQ(browserArgs.size(), 2);
    EXPECT_EQ(browserArgs.last().value("index").toInt(), 0);
}

TEST_F(AlbumGridTest, EmptyOrMissingAlbumShowsOnlyTheMessage)
{
    // The missing folder is tried first, because the screen creates the album itself, as checked
    // below.
    for (bool makeFolder : {false, true}) {
        if (makeFolder)
            albumFolder();
        CommunityHarness harness;
        JNMyVideosViewController *grid = open(harness);
        EXPECT_FALSE(grid->infoLabel()->isHidden());
        EXPECT_EQ(grid->infoLabel()->text(), localized("sns_video_dwonload_file_iOS8"));
        EXPECT_FALSE(grid->collectionView());
        EXPECT_FALSE(grid->loadingView());
        EXPECT_TRUE(PhotoLibrary::shared().albumExists(QStringLiteral("zorvik"))) << "the screen makes the album";
        if (makeFolder)
            saveScreenshot(harness.window.get(), QStringLiteral("community_album_empty"));
    }
}

// Thumbnails are made only for the cells on screen: a long album shows its
// first screenful without making the rest, and scrolling makes the next ones.
TEST_F(AlbumGridTest, ThumbnailsAreMadeOnlyForCellsOnScreen)
{
    const QByteArray bytes = picture(QColor(0x6a1b9a), "JPG", 7);
    // Names are padded to three digits, p000.jpg to p119.jpg. The minutes repeat after 60, so p005
    // and p065 share a time; the checks below therefore go by position, not by name.
    for (int i = 0; i < 120; ++i)
        addFile(QStringLiteral("p%1.jpg").arg(i, 3, 10, QLatin1Char('0')), bytes, i % 60);
    CommunityHarness harness;
    JNMyVideosViewController *grid = open(harness);
    ASSERT_TRUE(grid->collectionView());
    EXPECT_EQ(grid->dataArray().size(), 120);
    // Waiting for the idle thumbnailer matters for the check on item 100: while work was still
    // under way, a missing thumbnail would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return grid->isScreenfulAnswered() && grid->thumbnailer()->isIdle(); }, 20000));
    const QList<int> first = grid->visibleIndexes();
    // Forty cells would be ten rows of 92.75, about 927 in height; fewer must be visible.
    EXPECT_LT(first.size(), 40);
    EXPECT_EQ(first.first(), 0);
    EXPECT_TRUE(grid->thumbnailer()->thumbnail(grid->dataArray().at(100)).isNull()) << "off screen: not made";

    // The user scrolls to the end with the wheel.
    QScrollBar *bar = grid->collectionView()->verticalScrollBar();
    QWidget *viewport = grid->collectionView()->viewport();
    // One notch down per round, sent to the viewport as a wheel would. The limit of 100 ends the
    // loop if the bar does not move, and the assertion after it then fails. The 120 items fill 30
    // rows, about 2787 in height.
    for (int i = 0; i < 100 && bar->value() < bar->maximum(); ++i) {
        const QPointF at(100, 100);
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    }
    ASSERT_EQ(bar->value(), bar->maximum());
    ASSERT_TRUE(waitUntil([&] { return grid->isScreenfulAnswered(); }, 20000));
    EXPECT_TRUE(grid->visibleIndexes().contains(119));
    EXPECT_FALSE(grid->thumbnailer()->thumbnail(grid->dataArray().at(119)).isNull());
    EXPECT_TRUE(grid->cellForIndex(119));
    EXPECT_FALSE(grid->cellForIndex(0)) << "cells off screen are reused";
}

// A video's thumbnail is its first picture cut to the square: from a
// container that names the video's size (read without probing) and from a
// bare stream that does not (probed first) alike.
TEST(AlbumThumbnailerTest, VideoThumbnailsWithAndWithoutTheSizeInTheContainer)
{
    QTemporaryDir dir;
    QImage first;
    for (const char *name : {"clip.mp4", "clip.h264"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QProcess ffmpeg;
        // ffmpeg chooses the output format from the file extension: .mp4 gives a container, .h264
        // the bare stream. At 640x360 the picture has to be cut to become a square.
        ffmpeg.start(QStringLiteral("ffmpeg"), {"-y", "-loglevel", "error", "-f", "lavfi", "-i",
                                                "testsrc=size=640x360:rate=5:duration=1", "-pix_fmt", "yuv420p", path});
        if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
            GTEST_SKIP() << "ffmpeg cannot make a clip here";
        const QImage thumbnail = AlbumThumbnailer::make(path, true, 89);
        ASSERT_EQ(thumbnail.size(), QSize(89, 89)) << name;
        // The first round only keeps its thumbnail; the second is compared with it.
        if (first.isNull()) {
            first = thumbnail;
            continue;
        }
        // The same picture either way (the test pattern's bars, cut alike).
        for (const QPoint at : {QPoint(10, 44), QPoint(44, 44), QPoint(78, 44)}) {
            const QColor a = first.pixelColor(at);
            const QColor b = thumbnail.pixelColor(at);
            // The two files are encoded separately, so small differences are allowed: the three
            // channel differences must add up to less than 30. Differences of 8, 5 and 2 make 15
            // and pass.
            EXPECT_LT(qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()), 30)
                << name << " at " << at.x();
        }
    }
    // Two thumbnails of one flat colour would pass the comparison above, so the left and right
    // ends must differ.
    EXPECT_NE(first.pixelColor(10, 44), first.pixelColor(78, 44)) << "a picture, not a plain fill";
}

TEST_F(AlbumGridTest, UnreadableLibraryIsAnAlertAndNoMessage)
{
    // A file stands where the library's folder should be.
    const QString root = PhotoLibrary::shared().rootPath();
    // The folder has to go before a file can take its name, and its parent must exist for that
    // file to be created.
    QDir(root).removeRecursively();
    QDir().mkpath(QFileInfo(root).absolutePath());
    {
        // The inner block closes the file again; an empty one is enough to stand in the way.
        QFile blocker(root);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    CommunityHarness harness;
    // open() is not used here, since it waits for a grid or a message and this screen must show
    // neither.
    auto *grid = new JNMyVideosViewController();
    harness.push(grid);
    ASSERT_TRUE(waitUntil([] { return !AlertView::visibleAlerts().isEmpty(); }, 10000));
    AlertView *alert = AlertView::visibleAlerts().first();
    EXPECT_EQ(alert->title(), localized("save_cannot_get"));
    EXPECT_EQ(alert->message(), localized("effect_save_file_error_message"));
    EXPECT_FALSE(grid->loadingView());
    EXPECT_TRUE(grid->infoLabel()->isHidden());
    EXPECT_FALSE(grid->collectionView());
    // Alerts are reached through static calls, so this one would still be visible to a later test.
    AlertView::dismissAll();
    // Left in place, the file would keep mkpath() from making the library's folder again.
    QFile::remove(root);
}
