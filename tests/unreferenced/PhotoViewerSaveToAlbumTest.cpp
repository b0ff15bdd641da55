/*
 * Drives the full-screen photo viewer with synthetic mouse and key events and checks saving: a
 * long press brings up a sheet, its first button writes the loaded photo into the zorvik album,
 * and a hint or alert reports the result. Press lengths and hint lifetimes run on the manual
 * clock, so tests step them exactly, while loading and saving take real time and are polled with
 * waitUntil. The fixture installs the addition before a test makes its viewer. Results are read
 * back from the window's HUDs and from files on disk.
 */
#include "PhotoViewerSaveToAlbum.h"
#include "ActionSheet.h"
#include "AlertView.h"
#include "Clock.h"
#include "FullScreenPhotoViewer.h"
#include "HUD.h"
#include "HVAppDelegate.h"
#include "HttpFileServer.h"
#include "Localization.h"
#include "LongPressGestureRecognizer.h"
#include "Paths.h"
#include "PhotoLibrary.h"
#include "TestEnv.h"
#include "Window.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Generous: the machine running the tests may be busy.
constexpr int kWaitMs = 15000;

const QString kSave = QString::fromUtf8("保存到相册");
const QString kCancel = QString::fromUtf8("取消");

// The 400 x 300 size matters: the saved file is later checked for it, which tells the full photo
// from the 80 x 60 thumbnail.
QImage picture(const QColor &color)
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(color);
    QPainter painter(&image);
    painter.fillRect(QRect(150, 100, 100, 100), Qt::white);
    return image;
}

// The viewer as a screen shows it: over the window, on photos from the
// camera's HTTP server. Page 1's server accepts and never answers, so its
// picture is still loading.
class SaveToAlbum : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Repeated for each test because one of them uninstalls the addition, and a viewer made
        // while it is uninstalled gets none.
        PhotoViewerSaveToAlbum::install();
        ASSERT_TRUE(served.isValid());
        // The photo has to be on disk before a viewer asks for it. A failed ASSERT here skips the
        // test body, but TearDown still runs and copes with a window that was not made.
        ASSERT_TRUE(picture(QColor(30, 110, 190)).save(served.filePath("P1.jpg"), "JPEG", 90));
        http = std::make_unique<HttpFileServer>(served.path());
        ASSERT_TRUE(http->start());
        ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
        window = std::make_unique<Window>();
        window->resize(375, 667);
        window->show();
        thumb = new QLabel(window.get());
        thumb->setPixmap(QPixmap::fromImage(picture(Qt::gray).scaled(80, 60)));
    }
    void TearDown() override
    {
        AlertView::dismissAll();
        window.reset();
        settleEvents();
    }

    FullScreenPhotoViewer *showViewer()
    {
        auto *viewer = new FullScreenPhotoViewer();
        viewer->setPhotos(
            {{thumb, QUrl(http->baseUrl() + "/P1.jpg"), "P1.jpg"},
             {nullptr, QUrl(QStringLiteral("http://127.0.0.1:%1/P2.jpg").arg(silent.serverPort())), "P2.jpg"}});
        viewer->showOver(window.get());
        settleEvents();
        return viewer;
    }
    QWidget *viewport(FullScreenPhotoViewer *viewer) { return viewer->photoScrollView()->viewport(); }
    // Holds a finger on the photo for ms on the manual clock, and lifts it.
    void hold(FullScreenPhotoViewer *viewer, int ms, bool lift = true)
    {
        QTest::mousePress(viewport(viewer), Qt::LeftButton, {}, QPoint(187, 300));
        // Only this clock counts toward the press, so real time spent between the calls adds
        // nothing. Without a lift the press stays down, and the caller must release it.
        clock.advance(ms);
        if (lift)
            QTest::mouseRelease(viewport(viewer), Qt::LeftButton, {}, QPoint(187, 300));
    }
    // The messages on the window that have not started hiding.
    QStringList hudTexts() const
    {
        QStringList out;
        for (HUD *hud : window->findChildren<HUD *>()) {
            // A hint that is on its way out is skipped, so a message from an earlier step is not
            // taken for a new one.
            if (hud->isVisible() && !hud->isHiding())
                out << hud->text();
        }
        return out;
    }
    // A missing folder gives an empty list as well, so an empty result does not tell whether the
    // album exists.
    QStringList albumFiles() const { return QDir(QDir(Paths::pictures()).filePath("zorvik")).entryList(QDir::Files); }
    // Long press, then the sheet's save button, tapped.
    void pressAndSave(FullScreenPhotoViewer *viewer)
    {
        hold(viewer, PhotoViewerSaveToAlbum::kMinimumPressMs);
        ASSERT_EQ(ActionSheet::visibleSheets().size(), 1);
        QTest::mouseClick(ActionSheet::visibleSheets().first()->buttonAtIndex(0), Qt::LeftButton);
    }

    ManualClock clock;
    QTemporaryDir served;
    std::unique_ptr<HttpFileServer> http;
    QTcpServer silent;
    std::unique_ptr<Window> window;
    QLabel *thumb = nullptr;
};

} // namespace

TEST_F(SaveToAlbum, TheApplicationGivesEveryViewerTheAddition)
{
    // Undoes SetUp's install, so the first viewer is built without the addition and the later one
    // can only have it through installHooks().
    PhotoViewerSaveToAlbum::uninstall();
    FullScreenPhotoViewer *plain = showViewer();
    EXPECT_EQ(PhotoViewerSaveToAlbum::of(plain), nullptr);
    plain->dismiss();
    HVAppDelegate::installHooks(); // as at launch
    EXPECT_TRUE(PhotoViewerSaveToAlbum::isInstalled());
    EXPECT_NE(PhotoViewerSaveToAlbum::of(showViewer()), nullptr);
}

TEST_F(SaveToAlbum, ShortPressReachesTheViewerAndAHeldOneGivesOneSheet)
{
    FullScreenPhotoViewer *viewer = showViewer();
    PhotoViewerSaveToAlbum *addition = PhotoViewerSaveToAlbum::of(viewer);
    ASSERT_NE(addition, nullptr) << "attached when the paging view was made";
    EXPECT_EQ(addition->recognizer()->minimumPressDuration(), 200);
    EXPECT_TRUE(addition->recognizer()->delaysTouchesBegan());
    EXPECT_EQ(addition->recognizer()->view(), viewport(viewer));

    // Held for several seconds: one sheet, shown when the press begins; the
    // lift is the gesture's, so the viewer stays.
    hold(viewer, 199, false);
    // One millisecond short of the 200 ms limit there is no sheet; the next step reaches exactly
    // 200 and it appears.
    EXPECT_TRUE(ActionSheet::visibleSheets().isEmpty());
    clock.advance(1);
    ASSERT_EQ(ActionSheet::visibleSheets().size(), 1);
    clock.advance(3000);
    // A drift of two pixels with the finger still down must neither end the gesture nor bring up a
    // second sheet.
    QTest::mouseMove(viewport(viewer), QPoint(189, 302));
    QTest::mouseRelease(viewport(viewer), Qt::LeftButton, {}, QPoint(189, 302));
    settleEvents();
    ASSERT_EQ(ActionSheet::visibleSheets().size(), 1);
    EXPECT_TRUE(viewer->isVisible());
    ActionSheet *sheet = ActionSheet::visibleSheets().first();
    EXPECT_TRUE(sheet->title().isEmpty());
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), kSave);
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), kCancel);
    EXPECT_EQ(sheet->cancelButtonIndex(), 1);
    EXPECT_EQ(sheet->parentWidget(), window.get());
    saveScreenshot(window.get(), "unreferenced_viewer_save_sheet");

    // "取消" changes nothing.
    QTest::mouseClick(sheet->buttonAtIndex(1), Qt::LeftButton);
    settleEvents();
    EXPECT_TRUE(ActionSheet::visibleSheets().isEmpty());
    EXPECT_TRUE(hudTexts().isEmpty());
    EXPECT_TRUE(albumFiles().isEmpty());

    // A tap beside the buttons is the cancel button too.
    hold(viewer, 250);
    ASSERT_EQ(ActionSheet::visibleSheets().size(), 1);
    QTest::mouseClick(ActionSheet::visibleSheets().first(), Qt::LeftButton, {}, QPoint(187, 100));
    EXPECT_TRUE(ActionSheet::visibleSheets().isEmpty());
    EXPECT_TRUE(viewer->isVisible());

    // Shorter than 0.2 s: no sheet, and the viewer's own tap closes it.
    QPointer<FullScreenPhotoViewer> guard(viewer);
    hold(viewer, 150);
    EXPECT_TRUE(ActionSheet::visibleSheets().isEmpty());
    // QPointer turns null on deletion, so this waits for the viewer to be destroyed, not just
    // hidden.
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }, kWaitMs));
}

TEST_F(SaveToAlbum, SavesTheLoadedPhotoIntoZorvikAndReportsTheRealOutcome)
{
    ASSERT_FALSE(PhotoLibrary::shared().albumExists("zorvik"));
    FullScreenPhotoViewer *viewer = showViewer();
    ASSERT_TRUE(waitUntil([&] { return !viewer->loadedImageAtIndex(0).isNull(); }, kWaitMs));
    settleEvents();
    saveScreenshot(window.get(), "unreferenced_viewer_photo");

    // The album is made, the photo saved, and only then the success hint.
    pressAndSave(viewer);
    // The save may or may not have finished by now, so the order is checked only if a hint is
    // already up; otherwise the wait below takes over.
    if (!hudTexts().isEmpty()) {
        EXPECT_EQ(albumFiles().size(), 1) << "a hint on screen means the photo is in the album";
    }
    ASSERT_TRUE(waitUntil([&] { return !hudTexts().isEmpty(); }, kWaitMs));
    EXPECT_EQ(hudTexts(), QStringList{localized("save_image_success")});
    ASSERT_EQ(albumFiles().size(), 1);
    const QImage saved(QDir(QDir(Paths::pictures()).filePath("zorvik")).filePath(albumFiles().first()));
    EXPECT_EQ(saved.size(), QSize(400, 300));
    EXPECT_EQ(albumFiles().first(), QString("P1.jpg"));
    saveScreenshot(window.get(), "unreferenced_viewer_saved_hint");
    // Takes the first hint off the screen. Were it left, the wait for the second success text
    // would be met by the old message.
    clock.advance(2000);

    // The same photo again: a second copy.
    pressAndSave(viewer);
    ASSERT_TRUE(waitUntil([&] { return albumFiles().size() == 2; }, kWaitMs));
    ASSERT_TRUE(waitUntil([&] { return hudTexts() == QStringList{localized("save_image_success")}; }, kWaitMs));
    clock.advance(2000);

    // A photo still loading: only the hint, nothing saved.
    QTest::keyClick(viewer, Qt::Key_Right);
    ASSERT_EQ(viewer->currentPhotoIndex(), 1);
    pressAndSave(viewer);
    // Checked without waiting, since the hint is due as soon as the button is tapped when there is
    // no picture to write.
    EXPECT_EQ(hudTexts(), QStringList{localized("save_image_notExist")});
    clock.advance(2000);
    settleEvents();
    EXPECT_EQ(albumFiles().size(), 2);

    // The library refuses the write: the failure is what the user is told.
    QTest::keyClick(viewer, Qt::Key_Left);
    // An ordinary file takes the place of the library's saved-photos folder, so nothing can be
    // written inside it. The album folder is separate and keeps its two copies, which the last
    // check relies on.
    const QString savedPhotos = PhotoLibrary::shared().savedPhotosPath();
    ASSERT_TRUE(QDir(savedPhotos).removeRecursively());
    QFile blocker(savedPhotos);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    pressAndSave(viewer);
    ASSERT_TRUE(waitUntil([&] { return !hudTexts().isEmpty(); }, kWaitMs));
    EXPECT_EQ(hudTexts(), QStringList{localized("save_image_failed")});
    EXPECT_EQ(albumFiles().size(), 2);
}

TEST_F(SaveToAlbum, AnAlbumThatCannotBeMadeGivesTheAlertAndSavesNothing)
{
    // Something that is not an album already holds the name.
    QFile blocker(QDir(Paths::pictures()).filePath("zorvik"));
    // Opening for writing creates an empty file, and a folder cannot be made under a name a file
    // already has.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    FullScreenPhotoViewer *viewer = showViewer();
    ASSERT_TRUE(waitUntil([&] { return !viewer->loadedImageAtIndex(0).isNull(); }, kWaitMs));

    pressAndSave(viewer);
    settleEvents();
    ASSERT_EQ(AlertView::visibleAlerts().size(), 1);
    AlertView *alert = AlertView::visibleAlerts().first();
    EXPECT_EQ(alert->title(), localized("effect_save_file_error"));
    EXPECT_EQ(alert->message(), localized("effect_save_file_error_message"));
    EXPECT_EQ(alert->buttonTitles(), QStringList{localized("sns_confirm")});
    ASSERT_EQ(alert->box()->window(), window.get());
    saveScreenshot(window.get(), "unreferenced_viewer_album_refused");
    alert->clickButtonAtIndex(0);
    settleEvents();
    EXPECT_TRUE(hudTexts().isEmpty());
    // The album is made before the photo is stored, so a refused album leaves the library's saved
    // photos empty too, and the alert takes the place of a hint.
    EXPECT_TRUE(PhotoLibrary::shared().savedPhotos().isEmpty());
}
