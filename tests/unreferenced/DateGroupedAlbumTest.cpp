/*
 * Drives the camera album screen against a fake camera: folder listings come in, photos are sorted
 * and grouped by day, and the days become table rows, thumbnails and a full-screen viewer.
 * AlbumCard answers listing and thumbnail commands from tables a test fills in before it opens the
 * screen, and records what was asked. The fixture starts the camera session first, then puts a
 * navigation controller in a window; a test opens the screen and waits for the state it wants to
 * check. Full pictures come through a separate HTTP server, whose address is passed in an
 * environment variable.
 */
#include "CameraLinkHooks.h"
#include "CameraSession.h"
#include "Clock.h"
#include "DiskCache.h"
#include "FakeCamera.h"
#include "FullScreenPhotoViewer.h"
#include "HVThumbClient.h"
#include "HVThumbImageView.h"
#include "HttpFileServer.h"
#include "JNFatherNavigationController.h"
#include "KDSocketServe.h"
#include "PNDownLoadViewController.h"
#include "PNFileMainViewController.h"
#include "PNPhotoViewController.h"
#include "PNSegmentControl.h"
#include "PNVideoViewController.h"
#include "TestEnv.h"
#include "Window.h"

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Generous: the machine running the tests may be busy.
constexpr int kWaitMs = 15000;

// Ends in a slash, so a folder name such as 100MEDIA/ can be appended directly and the result
// serves as a key in the card's tables.
const QString kDcim = QStringLiteral("/tmp/fuse_d/DCIM/");

QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// A listing as the camera sends it: one-member objects, name to "size|time".
QJsonArray listing(const QList<QPair<QString, QString>> &entries)
{
    // An array of one-member objects keeps the order of the entries; a single QJsonObject would
    // sort them by name.
    QJsonArray out;
    for (const auto &e : entries)
        out.append(QJsonObject{{e.first, e.second}});
    return out;
}

QByteArray jpeg(const QColor &color, const QSize &size = QSize(60, 45))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    // A white strip fills the left third: 20 of 60 columns by default. The painter is a temporary,
    // so it has finished with the image before the image is saved.
    QPainter(&image).fillRect(QRect(0, 0, size.width() / 3, size.height()), Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// The camera's card: one listing per folder; a folder listed as "held" waits
// until the test answers it.
class AlbumCard : public QObject
{
public:
    explicit AlbumCard(FakeCamera &camera) : m_camera(camera)
    {
        camera.setResponder(1282, [this](const QJsonObject &c) {
            const QString folder = c.value(QStringLiteral("param")).toString();
            // Noted before the check for held folders, so a test can see that a held folder was
            // asked for although no reply went out.
            asked << folder;
            if (held.contains(folder))
                return QByteArray();
            return reply(folder);
        });
        camera.setResponder(1025, [this](const QJsonObject &c) {
            const QString path = c.value(QStringLiteral("param")).toString();
            thumbsAsked << path;
            const QByteArray picture = jpeg(thumbColor(path));
            m_camera.sendDataBytes(picture);
            return json(QJsonObject{{"rval", 0}, {"msg_id", 1025}, {"size", int(picture.size())}});
        });
    }
    static QColor thumbColor(const QString &path)
    {
        // Red for names ending in 2.jpg lets a test tell one arrived thumbnail from its green
        // neighbours by a single pixel.
        return path.endsWith(QLatin1String("2.jpg")) ? QColor(220, 40, 40) : QColor(40, 160, 60);
    }
    QByteArray reply(const QString &folder) const
    {
        // A folder missing from the table gives an empty listing with rval 0, not an error.
        return json(QJsonObject{{"rval", 0}, {"msg_id", 1282}, {"listing", folders.value(folder)}});
    }

    QHash<QString, QJsonArray> folders;
    QSet<QString> held;
    QStringList asked;
    QStringList thumbsAsked;

private:
    FakeCamera &m_camera;
};

class DateGroupedAlbum : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KDSocketServe::sharedSocketServe()->reset();
        CameraLinkHooks::resetToDefaults();
        ASSERT_TRUE(startCameraSession(camera));
        window = std::make_unique<Window>();
        window->resize(375, 667);
        nav = new JNFatherNavigationController(new ViewController());
        window->setRootViewController(nav);
        window->show();
    }
    void TearDown() override
    {
        // The window is destroyed before the shared socket object is reset, so no visible screen
        // is left to react to the reset.
        window.reset();
        KDSocketServe::sharedSocketServe()->reset();
        CameraLinkHooks::resetToDefaults();
        // A test may have pointed this at its own server, which is gone by now; a fixed value
        // keeps later tests from using that old address.
        qputenv("ZORVIK_CAMERA_HTTP", "http://127.0.0.1:9");
    }

    // Returns once pending events have run, which does not mean the listings have arrived; callers
    // wait for the state they need.
    PNFileMainViewController *open()
    {
        auto *screen = new PNFileMainViewController();
        nav->pushViewController(screen, false);
        settleEvents();
        return screen;
    }
    QPushButton *segment(PNFileMainViewController *screen, int index)
    {
        return screen->segmentControl()->buttonWithTag(PNSegmentControl::kTagBase + index);
    }
    // A finger dragged across the paging view, from right to left for dx < 0.
    void swipe(PNFileMainViewController *screen, int dx)
    {
        // Four moves lead to the release point: for dx = -187 they lie at -46, -93, -140 and -187
        // from the start. The extra 3 pixels down make the drag slightly uneven, yet it still has
        // to count as horizontal.
        QWidget *viewport = screen->pnScrollView()->viewport();
        const QPoint from(viewport->width() / 2, 200);
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(viewport, from + QPoint(dx * step / 4, 3));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, from + QPoint(dx, 3));
        settleEvents();
    }
    int pageOffset(PNFileMainViewController *screen) const
    {
        return screen->pnScrollView()->horizontalScrollBar()->value();
    }

    FakeCamera camera;
    std::unique_ptr<Window> window;
    JNFatherNavigationController *nav = nullptr;
};

QStringList namesOf(const QVariant &day)
{
    QStringList out;
    for (const QVariant &p : day.toMap().value("photoKey").toList())
        out << p.value<Photo>().name();
    return out;
}

} // namespace

TEST_F(DateGroupedAlbum, ListingConversationGathersPhotosByDayOnceEveryFolderIsRead)
{
    AlbumCard card(camera);
    // Of these names, just 100MEDIA/ and 101MEDIA/ lead to further requests: three digits, then
    // MEDIA/ in capitals. The three lookalikes at the end are neither listed nor kept as files.
    card.folders[kDcim] = listing({
        {"EARLY.jpg", "100 bytes|2024-05-02 07:00:00"}, // before the first media folder: a file
        {"100MEDIA/", "0 bytes|2024-05-01 00:00:00"},
        {"LATE.jpg", "100 bytes|2024-05-02 07:00:00"}, // after it: skipped
        {"101MEDIA/", "0 bytes|2024-05-01 00:00:00"},
        {"100MEDIA", "0 bytes|x"},   // no trailing slash
        {"1000MEDIA/", "0 bytes|x"}, // four digits
        {"100media/", "0 bytes|x"},  // lower case
    });
    // CLIP.mp4.jpg must end up in both the photo and the video list, and the name with ../ in
    // neither of them nor in files().
    card.folders[kDcim + "100MEDIA/"] = listing({
        {"ZRVK0001.jpg", "2048 bytes|2024-05-01 10:00:00"},
        {"ZRVK0002.mp4", "9000 bytes|2024-05-01 10:30:00"},
        {"ZRVK0003.jpg", "2048 bytes|2024-05-03 08:00:00"},
        {"ZRVK0004.jpg", "2048 bytes|2024-05-01 12:00:00"},
        {"CLIP.mp4.jpg", "10 bytes|2024-05-03 09:00:00"},        // both kinds
        {"../../etc/passwd.jpg", "1 bytes|2024-05-01 13:00:00"}, // not a name in the folder
    });
    card.folders[kDcim + "101MEDIA/"] = listing({
        {"ZRVK0101.jpg", "2048 bytes|2024-05-01 18:00:00"},
        {"NOTES.txt", "5 bytes|2024-05-01 18:00:00"},
    });
    // Holding back the second folder's reply freezes the conversation halfway, so the state before
    // and after the last listing can be checked separately.
    card.held << kDcim + "101MEDIA/";

    PNFileMainViewController *screen = open();
    ASSERT_TRUE(waitUntil([&] { return card.asked.size() == 3; }, kWaitMs));
    EXPECT_EQ(card.asked, (QStringList{kDcim, kDcim + "100MEDIA/", kDcim + "101MEDIA/"}));
    // One of the two folders has answered: countTemp has reached 1 while validateUseCount is 2, so
    // no days may exist yet.
    ASSERT_TRUE(waitUntil([&] { return screen->countTemp() == 1; }, kWaitMs));
    EXPECT_EQ(screen->validateUseCount(), 2);
    EXPECT_EQ(screen->lsPathArray(), (QStringList{kDcim + "100MEDIA/", kDcim + "101MEDIA/"}));
    EXPECT_TRUE(screen->timePhotoArray().isEmpty()) << "days wait for the last folder";

    camera.sendCommandBytes(card.reply(kDcim + "101MEDIA/"));
    ASSERT_TRUE(waitUntil([&] { return !screen->timePhotoArray().isEmpty(); }, kWaitMs));

    // Each photo: the listed folder plus its name, the time after the bar.
    QStringList paths, times;
    for (const Photo &p : screen->files()) {
        paths << p.path();
        times << p.time();
    }
    // Eight entries remain: one from DCIM, five from the first folder and two from the second.
    // NOTES.txt stays here although it is neither photo nor video.
    EXPECT_EQ(paths, (QStringList{kDcim + "EARLY.jpg", kDcim + "100MEDIA/ZRVK0001.jpg", kDcim + "100MEDIA/ZRVK0002.mp4",
                                  kDcim + "100MEDIA/ZRVK0003.jpg", kDcim + "100MEDIA/ZRVK0004.jpg",
                                  kDcim + "100MEDIA/CLIP.mp4.jpg", kDcim + "101MEDIA/ZRVK0101.jpg",
                                  kDcim + "101MEDIA/NOTES.txt"}));
    EXPECT_EQ(times.at(1), QString("2024-05-01 10:00:00"));
    EXPECT_EQ(screen->files().at(1).day(), QString("2024-05-01"));

    // The DCIM reply named folders, so its files are not sorted; the folders' are.
    QStringList photos, videos;
    for (const Photo &p : screen->photoArray())
        photos << p.name();
    for (const Photo &p : screen->videoArray())
        videos << p.name();
    EXPECT_EQ(photos, (QStringList{"ZRVK0001.jpg", "ZRVK0003.jpg", "ZRVK0004.jpg", "CLIP.mp4.jpg", "ZRVK0101.jpg"}));
    EXPECT_EQ(videos, (QStringList{"ZRVK0002.mp4", "CLIP.mp4.jpg"}));

    // Days in the order of their first photo, photos in listing order inside.
    const QVariantList days = screen->timePhotoArray();
    ASSERT_EQ(days.size(), 2);
    // ZRVK0101.jpg comes from the other folder yet joins the first day, because the date groups
    // photos, not the folder. No day exists for 2024-05-02, the date of the unsorted EARLY.jpg.
    EXPECT_EQ(namesOf(days[0]), (QStringList{"ZRVK0001.jpg", "ZRVK0004.jpg", "ZRVK0101.jpg"}));
    EXPECT_EQ(namesOf(days[1]), (QStringList{"ZRVK0003.jpg", "CLIP.mp4.jpg"}));
    EXPECT_EQ(screen->photoDictionary().value("items").toList().size(), 2);
    EXPECT_EQ(camera.countOf(1282), 3) << "nothing else is listed";
}

TEST_F(DateGroupedAlbum, AlbumPageShowsDaysInRowsOfFourAndOpensTheViewerAtTheTappedPhoto)
{
    // Created before the viewer, so that the length of the closing tap depends on advance() and
    // not on how fast the machine runs.
    ManualClock clock;
    const QString media = kDcim + "100MEDIA/";
    AlbumCard card(camera);
    card.folders[kDcim] = listing({{"100MEDIA/", "0 bytes|2024-05-01 00:00:00"}});
    QList<QPair<QString, QString>> entries;
    // Times run from 11:00:00 to 15:00:00: for i = 3 the pattern 1%1 gives 13. Five photos on this
    // day and two on the next make rows of 4, 1 and 2.
    for (int i = 1; i <= 5; ++i)
        entries << qMakePair(QStringLiteral("DAY1_%1.jpg").arg(i),
                             QStringLiteral("1 bytes|2024-05-01 1%1:00:00").arg(i));
    entries << qMakePair(QStringLiteral("DAY2_1.jpg"), QStringLiteral("1 bytes|2024-05-02 09:00:00"));
    entries << qMakePair(QStringLiteral("DAY2_2.jpg"), QStringLiteral("1 bytes|2024-05-02 10:00:00"));
    card.folders[media] = listing(entries);

    // The full pictures come over HTTP, as the camera serves its card.
    QTemporaryDir served;
    // The server's root matches the card's root, so the path below it starts at DCIM, without the
    // /tmp/fuse_d prefix of the camera paths.
    QDir(served.path()).mkpath("DCIM/100MEDIA");
    for (const auto &e : entries) {
        QFile file(served.filePath("DCIM/100MEDIA/" + e.first));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(jpeg(QColor(40, 120, 200), QSize(640, 480)));
    }
    HttpFileServer http(served.path());
    ASSERT_TRUE(http.start());
    qputenv("ZORVIK_CAMERA_HTTP", http.baseUrl().toUtf8());

    PNFileMainViewController *screen = open();
    ASSERT_TRUE(waitUntil([&] { return !screen->timePhotoArray().isEmpty(); }, kWaitMs));

    QTest::mouseClick(segment(screen, 1), Qt::LeftButton);
    PNPhotoViewController *album = screen->photoController();
    ASSERT_NE(album, nullptr);
    EXPECT_EQ(screen->currentPageIndex(), 1);
    EXPECT_EQ(pageOffset(screen), screen->pnScrollView()->width());
    EXPECT_EQ(album->geometry().x(), screen->pnScrollView()->width());

    // Two days: 5 photos in rows of 4 and 1, then a row of 2; 40-point headers, 80-point rows.
    PNTableView *table = album->tableView();
    ASSERT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    EXPECT_EQ(table->numberOfRowsInSection(1), 1);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}), QRect(0, 40, table->viewport()->width(), 80));
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}).top(), 40 + 160 + 40);
    EXPECT_EQ(album->photoArray().size(), 3) << "the rows a tap hands to the viewer";

    // Every thumbnail carries 10000 plus its place in the album.
    for (int index = 0; index < 7; ++index) {
        HVThumbImageView *thumb = album->thumbnailWithTag(10000 + index);
        ASSERT_NE(thumb, nullptr) << index;
        EXPECT_EQ(thumb->path(), media + entries.at(index).first);
        EXPECT_EQ(thumb->size(), QSize(80, 80));
        // The column restarts with each day: index 4 is alone in its row at x = 0, index 5 opens
        // the second day at 0 and index 6 stands at 80.
        EXPECT_EQ(thumb->x(), (index < 5 ? index % 4 : index - 5) * 80);
    }
    // Here the 2 counts rows through the whole album: 4 + 1 photos lie in the two rows before it,
    // so column 1 is index 6.
    EXPECT_EQ(album->imageIndexForIndexPathColumn({0, 2}, 1), 6u);

    // Thumbnails are asked for by camera path and kept in the cache once they come.
    ASSERT_TRUE(waitUntil([&] { return card.thumbsAsked.size() == 7; }, kWaitMs));
    ASSERT_TRUE(waitUntil(
        [&] { return DiskCache::shared().hasEntryForKey(HVThumbClient::cacheKeyForText(media + "DAY2_2.jpg")); },
        kWaitMs));
    settleEvents();
    EXPECT_EQ(card.thumbsAsked.first(), media + "DAY1_1.jpg");
    // The arrived thumbnail is on screen, cut to fill its square.
    const QImage shown = album->thumbnailWithTag(10006)->pixmap().toImage();
    ASSERT_EQ(shown.size(), QSize(78, 78));
    // A 60 by 45 picture scaled to fill 78 by 78 is 104 by 78, and its white strip is about 35
    // wide, so x = 70 lies in the coloured part wherever the sides are cut. The limits leave room
    // for JPEG loss around red 220 and green 40.
    const QColor seen = shown.pixelColor(70, 39);
    EXPECT_GT(seen.red(), 170);
    EXPECT_LT(seen.green(), 90);
    saveScreenshot(window.get(), "unreferenced_date_album_page");

    // A tap on the 6th photo opens the viewer on all seven, at the 6th.
    QTest::mouseClick(album->thumbnailWithTag(10005), Qt::LeftButton);
    FullScreenPhotoViewer *viewer = album->photoViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->photoCount(), 7);
    EXPECT_EQ(viewer->currentPhotoIndex(), 5);
    EXPECT_EQ(viewer->photoAtIndex(5).srcImageView.data(), album->thumbnailWithTag(10005));
    EXPECT_EQ(viewer->photoAtIndex(5).url.toString(), http.baseUrl() + "/DCIM/100MEDIA/DAY2_1.jpg");
    QSignalSpy loaded(viewer, &FullScreenPhotoViewer::photoLoaded);
    ASSERT_TRUE(waitUntil([&] { return !viewer->loadedImageAtIndex(5).isNull(); }, kWaitMs));
    EXPECT_EQ(viewer->loadedImageAtIndex(5).size(), QSize(640, 480));
    settleEvents();
    saveScreenshot(window.get(), "unreferenced_date_album_viewer");

    // A quick tap closes it.
    QWidget *viewport = viewer->photoScrollView()->viewport();
    // Closing deletes the viewer later, so a guarded pointer is watched; the plain pointer must
    // not be used after this tap.
    QPointer<FullScreenPhotoViewer> guard(viewer);
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(180, 300));
    clock.advance(100);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(180, 300));
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }, kWaitMs));

    // A tap that cannot be placed opens at the first photo, never before it.
    album->photoTapImage(new QLabel(album));
    // A fresh label is none of the tagged thumbnails, so no place in the album can be worked out
    // from it. The result must still be 0: an unsigned index below 0 would wrap to a huge number.
    ASSERT_NE(album->photoViewer(), nullptr);
    EXPECT_EQ(album->photoViewer()->currentPhotoIndex(), 0);
    album->photoViewer()->dismiss();
}

TEST_F(DateGroupedAlbum, SegmentAndSwipesTurnThePagesAndMakeEachPageOnce)
{
    AlbumCard card(camera);
    card.folders[kDcim] = listing({{"100MEDIA/", "0 bytes|2024-05-01 00:00:00"}});
    card.folders[kDcim + "100MEDIA/"] = listing({{"A.jpg", "1 bytes|2024-05-01 09:00:00"}});
    PNFileMainViewController *screen = open();
    ASSERT_TRUE(waitUntil([&] { return !screen->timePhotoArray().isEmpty(); }, kWaitMs));
    PNSegmentControl *control = screen->segmentControl();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->parentWidget(), nav->navigationBar());
    EXPECT_EQ(control->geometry(), QRect(80, 0, 150, 40));
    EXPECT_EQ(screen->pnScrollView()->geometry(), QRect(0, 49, screen->width(), screen->height() - 49));
    EXPECT_EQ(screen->pnScrollView()->widget()->width(), 3 * screen->pnScrollView()->width());
    // The video page's controller exists from the start while the album's does not; that one is
    // there after the first turn to its page.
    EXPECT_NE(screen->videoController(), nullptr);
    EXPECT_EQ(screen->photoController(), nullptr);
    EXPECT_TRUE(segment(screen, 0)->isChecked());
    QSignalSpy changes(control, &PNSegmentControl::valueChanged);

    // Tapping the selected item sends nothing.
    QTest::mouseClick(segment(screen, 0), Qt::LeftButton);
    EXPECT_EQ(changes.size(), 0);
    EXPECT_TRUE(segment(screen, 0)->isChecked());
    saveScreenshot(window.get(), "unreferenced_date_album_video_page");

    // Swipes: to the album, to the downloads, and no further.
    const int width = screen->pnScrollView()->width();
    swipe(screen, -width / 2);
    EXPECT_EQ(pageOffset(screen), width);
    EXPECT_EQ(screen->currentPageIndex(), 1);
    EXPECT_TRUE(segment(screen, 1)->isChecked());
    ASSERT_NE(screen->photoController(), nullptr);
    swipe(screen, -width / 2);
    ASSERT_NE(screen->downLoadController(), nullptr);
    QPointer<PNDownLoadViewController> downloads = screen->downLoadController();
    EXPECT_EQ(screen->currentPageIndex(), 2);
    EXPECT_TRUE(segment(screen, 2)->isChecked());
    EXPECT_FALSE(segment(screen, 1)->isChecked());
    // Already on the last page, index 2, so the offset must stay at 2 * width.
    swipe(screen, -width / 2);
    EXPECT_EQ(pageOffset(screen), 2 * width);
    EXPECT_EQ(screen->downLoadController(), downloads.data()) << "made once";
    saveScreenshot(window.get(), "unreferenced_date_album_download_page");

    // A short drag springs back; a vertical one leaves the pages alone.
    swipe(screen, width / 10);
    // A tenth of a page is too little to turn, whereas half a page was enough above.
    EXPECT_EQ(pageOffset(screen), 2 * width);
    EXPECT_EQ(changes.size(), 0) << "swipes change the control without its action";

    // The control sends its action for another item.
    QTest::mouseClick(segment(screen, 0), Qt::LeftButton);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(screen->currentPageIndex(), 0);
    EXPECT_EQ(pageOffset(screen), 0);

    // The control is the screen's: it leaves the bar with it.
    nav->pushViewController(new ViewController(), false);
    // The control sits in the navigation bar, which outlives the visible screen, so it has to be
    // hidden while another screen is on top and shown again on return.
    EXPECT_FALSE(control->isVisible());
    nav->popViewControllerAnimated(false);
    settleEvents();
    EXPECT_TRUE(control->isVisible());

    // Out-of-range indexes are stored as 0.
    screen->setCurrentPageIndex(3);
    EXPECT_EQ(screen->currentPageIndex(), 0);
    screen->setCurrentPageIndex(-1);
    EXPECT_EQ(screen->currentPageIndex(), 0);
}

TEST_F(DateGroupedAlbum, WithoutMediaFoldersNoDaysFormAndTheAlbumStaysEmpty)
{
    AlbumCard card(camera);
    // Without a media folder in the reply, loose files are sorted, so LOOSE.jpg reaches
    // photoArray, unlike EARLY.jpg in the first test. The entry without a bar is kept as a file
    // with no time.
    card.folders[kDcim] = listing({{"LOOSE.jpg", "1 bytes|2024-05-01 09:00:00"}, {"odd", "no bar"}});
    PNFileMainViewController *screen = open();
    ASSERT_TRUE(waitUntil([&] { return screen->countTemp() == 1; }, kWaitMs));
    EXPECT_EQ(screen->photoArray().size(), 1);
    EXPECT_EQ(screen->files().at(1).time(), QString()) << "a value without the bar has no time";
    EXPECT_TRUE(screen->timePhotoArray().isEmpty());

    // A reply to another command changes nothing.
    screen->fileReceiveCommandNotification({{"msg_id", 3}, {"listing", QVariantList{QVariantMap{{"X.jpg", "1|d"}}}}});
    EXPECT_EQ(screen->files().size(), 2);

    QTest::mouseClick(segment(screen, 1), Qt::LeftButton);
    ASSERT_NE(screen->photoController(), nullptr);
    EXPECT_EQ(screen->photoController()->tableView()->numberOfSections(), 0);
    EXPECT_TRUE(screen->photoController()->photoArray().isEmpty());
    saveScreenshot(window.get(), "unreferenced_date_album_empty");
}
