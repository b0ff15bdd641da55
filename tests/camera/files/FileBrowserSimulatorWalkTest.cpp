/*
 * Drives the app's own screens with mouse clicks against a camera simulator that runs as a
 * separate process. The simulator writes an environment file; its variables are put into this
 * process before the shared link, settings and download objects are reset, so that the screens
 * start from a known state. Two clocks are in play: app timers move when the test advances a
 * manual clock, while answers from the simulator take real time and are polled for. Each step
 * depends on the one before it, because the card's photo count goes from 4 to 5 and back to 4. The
 * end puts the environment and the shared objects back.
 */
#include "AlertView.h"
#include "CameraLinkHooks.h"
#include "CaptiveNetwork.h"
#include "Clock.h"
#include "CrossDissolve.h"
#include "EaglUIView.h"
#include "HVCameraBottomView.h"
#include "HVCameraPlayView.h"
#include "HVCameraView.h"
#include "HVCameraViewController.h"
#include "HVConnecViewController.h"
#include "HVEditView.h"
#include "HVFileDownManager.h"
#include "HVFilePageControl.h"
#include "HVFileThumbnails.h"
#include "HVFileViewController.h"
#include "HVManagerCenter.h"
#include "HVPreviewPhotoViewController.h"
#include "HVThumbClient.h"
#include "HVVideoTableViewCell.h"
#include "JNFatherNavigationController.h"
#include "JNSquareController.h"
#include "KDSocketServe.h"
#include "LivePlayer.h"
#include "LiveViewArt.h"
#include "MainThread.h"
#include "NavigationController.h"
#include "PhotoLibrary.h"
#include "TestEnv.h"
#include "Window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Reads the folder from disk at each call, so the result shows what the simulator has really
// written or removed, independently of what the browser lists. A folder that does not exist gives
// an empty list.
QStringList cardPhotos(const QString &card)
{
    return QDir(card + "/DCIM/100MEDIA").entryList({"*.jpg", "*.JPG"}, QDir::Files, QDir::Name);
}

} // namespace

// What scripts/run offers from the live view's album button against the
// simulator: a photo just taken is on the card with the others, the pages
// show the card's photos and videos with their thumbnails, two photos go
// into the album "zorvik", one is deleted from the card, and back leads to
// the live view.
TEST(FileBrowserSimulatorWalk, AlbumButtonBrowsesDownloadsAndDeletesOnTheSimulator)
{
    // The path is taken from the test binary's directory, not from the working directory, so the
    // test can be started from anywhere.
    const QString sim = QCoreApplication::applicationDirPath() + "/../tools/sim/zorvik-sim";
    if (!QFile::exists(sim))
        GTEST_SKIP() << "zorvik-sim is not built";
    const QString envFile = testHome() + "/sim.env";
    const QString card = testHome() + "/card";
    QProcess process;
    process.start(sim, {"--card", card, "--env-file", envFile, "--rtsp-port", "0"});
    ASSERT_TRUE(process.waitForStarted());
    // The first start makes the card (ffmpeg): slow on a busy machine.
    ASSERT_TRUE(waitUntil([&] { return QFile(envFile).size() > 0; }, 120000));
    QFile file(envFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Pairs of a variable's name and its value before this test, kept for the restore at the end.
    QList<QPair<QByteArray, QByteArray>> saved;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // Cuts the prefix by length before the check below has confirmed it. For "export NAME=a=b"
        // this leaves "NAME=a=b"; what it leaves of another line is discarded by that check.
        const QByteArray assignment = line.trimmed().mid(QByteArray("export ").size());
        // The first equals sign splits the line, so "NAME=a=b" gives the name NAME and the value
        // "a=b". A result of 0 (no name) or -1 (no sign) skips the line.
        const int eq = assignment.indexOf('=');
        if (line.startsWith("export ") && eq > 0) {
            // The old value must be read before the next line overwrites it.
            saved.append({assignment.left(eq), qgetenv(assignment.left(eq).constData())});
            qputenv(assignment.left(eq).constData(), assignment.mid(eq + 1));
        }
    }
    CaptiveNetwork::setSource(nullptr);
    // These objects are shared by the whole process, so a connection, settings or downloads left
    // by another test would otherwise show up in this walk.
    KDSocketServe::sharedSocketServe()->reset();
    CameraLinkHooks::resetToDefaults();
    HVManagerCenter::sharedValueManager()->setMutDicAllSetting(std::nullopt);
    HVFileDownManager *downloads = HVFileDownManager::sharedFileDownManager();
    downloads->clearFileList();
    // The baseline for the counts below: 4 now, 5 after the photo is taken, 4 again after the
    // delete.
    const QStringList before = cardPhotos(card);
    ASSERT_EQ(before.size(), 4) << "the simulator's card";
    // The tests' sample names carry the simulator's own prefix.
    for (const QString &name : before)
        EXPECT_TRUE(name.startsWith(kCameraFilePrefix)) << name.toStdString();
    {
        // The app's timers run on the test's clock; the simulator in real time.
        ManualClock clock;
        // Declared after the clock and so destroyed before it: the screens go away while the
        // manual clock still exists.
        Window window;
        auto *square = new JNSquareController();
        auto *nav = new JNFatherNavigationController(square);
        window.setRootViewController(nav);
        window.show();
        QTest::mouseClick(square->cameraButton(), Qt::LeftButton);
        auto *connect = qobject_cast<HVConnecViewController *>(nav->topViewController());
        ASSERT_NE(connect, nullptr);
        // The push to the live view is a delayed call on the manual clock. Wait in real time until
        // it is pending, and then advance; an advance made earlier would be spent before there was
        // a call to fire.
        ASSERT_TRUE(waitUntil(
            [&] { return Delayed::isPending(connect, QString::fromLatin1(HVConnecViewController::kGoMainKey)); },
            15000));
        clock.advance(HVConnecViewController::kPushDelayMs);
        auto *live = qobject_cast<HVCameraViewController *>(nav->topViewController());
        ASSERT_NE(live, nullptr);
        clock.advance(HVCameraViewController::kLayoutWaitMs);

        // A photo first: the card then holds it with the others.
        QTest::mouseClick(live->cameraView()->segment()->segmentButton(1), Qt::LeftButton);
        clock.advance(HVCameraViewController::kLayoutWaitMs);
        ASSERT_EQ(live->currentMode(), 2u);
        // Qt gives no clicks to a disabled button, so a click before this point would be lost
        // without an error.
        ASSERT_TRUE(waitUntil([&] { return live->cameraBottomView()->buttonOperation()->isEnabled(); }, 10000));
        QTest::mouseClick(live->cameraBottomView()->buttonOperation(), Qt::LeftButton);
        // The file on the card is not enough: the live view must also have returned to status 0
        // before the walk leaves it.
        ASSERT_TRUE(waitUntil([&] { return cardPhotos(card).size() == 5 && live->cameraStatus() == 0; }, 20000));
        // QDir::Time sorts the newest first, so the first entry is the photo just taken. With no
        // match, value(0) gives an empty name instead of failing here.
        const QString taken = QDir(card + "/DCIM/100MEDIA").entryList({"*.jpg"}, QDir::Files, QDir::Time).value(0);

        QTest::mouseClick(live->cameraBottomView()->buttonFileManager(), Qt::LeftButton);
        auto *browser = qobject_cast<HVFileViewController *>(nav->topViewController());
        ASSERT_NE(browser, nullptr);
        ASSERT_TRUE(waitUntil([&] { return !browser->isLoading(); }, 20000));
        EXPECT_EQ(browser->type(), unsigned(HVFileViewController::PagePhotos));
        ASSERT_EQ(browser->mutArrPhoto().size(), 5);
        EXPECT_EQ(browser->mutArrPhoto().at(0)->name, taken) << "the newest first";
        EXPECT_EQ(browser->mutArrVideo().size(), 2);
        // A cell may be missing, hence the null check. A cell still cross-dissolving does not
        // count as shown, so that the screenshot has no half-faded picture.
        const auto photoShown = [&](int i) {
            auto *cell = qobject_cast<HVPhotoCollectionViewCell *>(browser->collectionView()->cellForItem(i));
            return cell && cell->showsThumbnail() && !CrossDissolve::isRunning(cell->imgView());
        };
        // Items 0 and 4 are the first and the last of the five photos.
        ASSERT_TRUE(waitUntil([&] { return photoShown(0) && photoShown(4); }, 30000));
        saveScreenshot(&window, "sim_file_browser_photos");

        QTest::mouseClick(browser->segmentedControl()->segmentButton(0), Qt::LeftButton);
        // The page slide runs on the manual clock; going 20 ms beyond its length makes sure it has
        // ended before the page is used.
        clock.advance(HVFileViewController::kPageAnimationMs + 20);
        // Stricter than for a photo: the row must also show a duration other than "00:00".
        const auto videoShown = [&](int i) {
            auto *row = qobject_cast<HVVideoTableViewCell *>(browser->tableViewVideo()->cellForItem(i));
            return row && row->showsThumbnail() && row->labelTime()->text() != "00:00" &&
                   !CrossDissolve::isRunning(row->imgView());
        };
        ASSERT_TRUE(waitUntil([&] { return videoShown(0) && videoShown(1); }, 30000));
        saveScreenshot(&window, "sim_file_browser_videos");

        // A video row opens the video preview with the camera's key frame; back returns.
        {
            QWidget *row = browser->tableViewVideo()->cellForItem(0);
            ASSERT_NE(row, nullptr);
            QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
            auto *preview = qobject_cast<HVPreviewPhotoViewController *>(nav->topViewController());
            ASSERT_NE(preview, nullptr);
            EXPECT_EQ(preview->file(), browser->mutArrVideo().at(0));
            ASSERT_TRUE(waitUntil([&] { return preview->imageViewPlaceHolder()->width() == 320; }, 30000));
            clock.advance(1000);
            settleEvents();
            saveScreenshot(&window, "sim_file_browser_video_preview");
            QTest::mouseClick(nav->navigationBar()->backButton(), Qt::LeftButton);
            clock.advance(1000);
            // Both conditions are needed, since the clicks that follow go to the browser's own
            // controls.
            ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == browser && browser->isOnScreen(); }));
        }
        QTest::mouseClick(browser->segmentedControl()->segmentButton(1), Qt::LeftButton);
        clock.advance(HVFileViewController::kPageAnimationMs + 20);

        // Two photos into the album.
        const auto longPress = [&](int index) {
            QWidget *cell = browser->collectionView()->cellForItem(index);
            ASSERT_NE(cell, nullptr);
            QTest::mousePress(cell, Qt::LeftButton, {}, cell->rect().center());
            clock.advance(HVPhotoCollectionViewCell::kLongPressMs + 10);
            QTest::mouseRelease(cell, Qt::LeftButton, {}, cell->rect().center());
        };
        longPress(0);
        longPress(2);
        QTest::mouseClick(browser->multiEditView()->downloadButton(), Qt::LeftButton);
        // The manager's start poll runs on the app's clock, and its low-speed
        // watch too: the clock must not outrun the simulator's answers.
        ASSERT_TRUE(waitUntilInRealTime(
            clock, [&] { return PhotoLibrary::shared().assetsInAlbum(QStringLiteral("zorvik")).size() == 2; }, 30000));
        QTest::mouseClick(browser->segmentedControl()->segmentButton(2), Qt::LeftButton);
        clock.advance(HVFileViewController::kPageAnimationMs + 20);
        EXPECT_EQ(browser->tableViewDownload()->numberOfRows(), 2);
        saveScreenshot(&window, "sim_file_browser_downloads");
        QTest::mouseClick(browser->segmentedControl()->segmentButton(1), Qt::LeftButton);
        clock.advance(HVFileViewController::kPageAnimationMs + 20);

        // One photo off the card.
        const QString doomed = browser->mutArrPhoto().at(1)->name;
        longPress(1);
        QTest::mouseClick(browser->multiEditView()->deleteButton(), Qt::LeftButton);
        ASSERT_TRUE(answerAlert(&window, HVFileViewController::kDeleteAlertTag, 1));
        // Wait for the browser to end its delete before comparing its list with the card; the two
        // are checked separately.
        ASSERT_TRUE(waitUntil([&] { return !browser->deleteView(); }, 15000));
        EXPECT_EQ(browser->mutArrPhoto().size(), 4);
        EXPECT_FALSE(cardPhotos(card).contains(doomed));
        EXPECT_EQ(cardPhotos(card).size(), 4);
        saveScreenshot(&window, "sim_file_browser_after_delete");

        QTest::mouseClick(browser->backButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == live; }));
    }
    KDSocketServe::sharedSocketServe()->reset();
    downloads->removeDownTask();
    downloads->clearFileList();
    StatusBar::setHidden(false);
    for (const auto &variable : saved) {
        // qgetenv gives an empty value for an unset variable as well, so an empty one is removed
        // again and not set to an empty string.
        if (variable.second.isEmpty())
            qunsetenv(variable.first.constData());
        else
            qputenv(variable.first.constData(), variable.second);
    }
    // The wait lets the killed process end before its QProcess object is destroyed.
    process.kill();
    process.waitForFinished(5000);
}
