#include "FileBrowserFixture.h"

#include "AppNames.h"
#include "Clock.h"
#include "FileBrowserArt.h"
#include "HVDownTask.h"
#include "HVFailViewController.h"
#include "HVFileDownTableViewCell.h"
#include "HVFilePageControl.h"
#include "HVManagerCenter.h"
#include "HVPreviewPhotoViewController.h"
#include "MainScreen.h"
#include "MainThread.h"
#include "RQPhotoBrowser.h"

#include <QPainter>
#include <algorithm>

namespace {

class FileBrowserEvents : public FileBrowserFixture
{
protected:
    HVDownTask *task(const QString &name, qint64 status)
    {
        auto *t = new HVDownTask(manager);
        t->setName(name);
        t->setPath(kRoot + "100MEDIA/" + name);
        t->setStatus(status);
        manager->addFileDowningLoad(t);
        return t;
    }
    // A horizontal drag across the grid, as a finger turns the pages.
    void swipe(int dx, ManualClock &clock)
    {
        // The grid moves with the pages: positions are kept on the screen.
        QWidget *grid = browser->collectionView();
        const QPoint start = grid->mapToGlobal(QPoint(grid->width() / 2, 150));
        QTest::mousePress(grid, Qt::LeftButton, {}, grid->mapFromGlobal(start));
        for (int step = 1; step <= 8; ++step)
            QTest::mouseMove(grid, grid->mapFromGlobal(start + QPoint(dx * step / 8, 0)));
        QTest::mouseRelease(grid, Qt::LeftButton, {}, grid->mapFromGlobal(start + QPoint(dx, 0)));
        clock.advance(1000);
    }
};

} // namespace

// Taps: a photo opens the photo browser on it over every photo, a video its
// preview, a download row stops or queues its task; the page control and a
// swipe change the page in use.
TEST_F(FileBrowserEvents, TapsOpenTheViewersAndThePagesSwitch)
{
    setFolders({"100MEDIA/"});
    addPhotos(6);
    addEntry("100MEDIA/", "V1.mp4", "2015-06-01 09:00:00");
    HVDownTask *failed = task("X.jpg", HVDownTask::Failed);
    manager->setContinuance(0); // the queued task stays waiting
    open();

    tapItem(browser->collectionView(), 4);
    auto *photos = qobject_cast<RQPhotoBrowser *>(nav->topViewController());
    ASSERT_NE(photos, nullptr);
    EXPECT_EQ(photos->numberOfPhotos(), 6u);
    EXPECT_EQ(photos->currentIndex(), 4u);
    EXPECT_EQ(photos->mutPhotos(), &browser->mutArrPhoto());
    const RQPhotoPtr page = photos->photoAtIndex(4);
    ASSERT_TRUE(page && page->fmobject());
    EXPECT_EQ(page->fmobject(), browser->mutArrPhoto().at(4));
    EXPECT_EQ(page->photoURL().toString(), http->baseUrl() + "/DCIM/100MEDIA/" + page->fmobject()->name);
    // A photo deleted in the browser leaves the grid when it comes back.
    browser->mutArrPhoto().removeAt(0);
    nav->popViewControllerAnimated(false);
    ASSERT_TRUE(waitUntil([&] { return browser->isOnScreen(); }));
    EXPECT_EQ(browser->collectionView()->numberOfItems(), 5);
    EXPECT_EQ(KDSocketServe::sharedSocketServe()->delegate(), browser);

    ManualClock clock;
    QTest::mouseClick(browser->segmentedControl()->segmentButton(0), Qt::LeftButton);
    clock.advance(HVFileViewController::kPageAnimationMs + 20);
    EXPECT_EQ(browser->type(), unsigned(HVFileViewController::PageVideos));
    EXPECT_EQ(browser->scrollViews()->contentOffset().x(), 0);
    tapItem(browser->tableViewVideo(), 0);
    auto *preview = qobject_cast<HVPreviewPhotoViewController *>(nav->topViewController());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->file(), browser->mutArrVideo().at(0));
    nav->popViewControllerAnimated(false);
    ASSERT_TRUE(waitUntil([&] { return browser->isOnScreen(); }));

    QTest::mouseClick(browser->segmentedControl()->segmentButton(1), Qt::LeftButton);
    clock.advance(HVFileViewController::kPageAnimationMs + 20);
    EXPECT_EQ(browser->type(), unsigned(HVFileViewController::PagePhotos));
    swipe(-200, clock);
    EXPECT_EQ(browser->scrollViews()->contentOffset().x(), 2 * MainScreen::width());
    EXPECT_EQ(browser->type(), unsigned(HVFileViewController::PageDownloads));
    EXPECT_EQ(browser->segmentedControl()->selectedSegmentIndex(), 2);

    // Failed -> waiting -> stopped.
    HVFileDownTableViewCell *row = browser->tableViewDownload()->cellForRowAtIndex(0);
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(failed->status(), HVDownTask::Waiting);
    EXPECT_EQ(browser->labelNumber()->text(), "1");
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(failed->status(), HVDownTask::Stopped);
}

// Events reach the screen only while it is on top; a card removal asks once
// and its answer leaves with the download state cleared; captures pause and
// resume the thumbnail queue.
TEST_F(FileBrowserEvents, CameraEventsWhileOnScreenOnly)
{
    setFolders({"100MEDIA/"});
    addPhotos(3);
    // The camera's settings arrived with the session: the store records the card's state.
    HVManagerCenter::sharedValueManager()->setMutDicAllSetting(QVariantMap());
    open();
    task("A.jpg", HVDownTask::InAlbum);
    nav->pushViewController(new ViewController(), false);
    ASSERT_TRUE(sendEventAndWait("sd_card_status", {{"param", "remove"}}));
    EXPECT_FALSE(AlertView::visibleAlertWithTag(HVFileViewController::kCardRemovedAlertTag));
    manager->setBytesTotalFree(5);
    NotificationCenter::defaultCenter().postNotificationName(AppNotification::EndBackground);
    EXPECT_EQ(manager->bytesTotalFree(), 5) << "not observed while covered";
    nav->popViewControllerAnimated(false);
    ASSERT_TRUE(waitUntil([&] { return browser->isOnScreen(); }));
    // Back from the background: the budget is the free space less the reserve.
    NotificationCenter::defaultCenter().postNotificationName(AppNotification::EndBackground);
    EXPECT_EQ(manager->bytesTotalFree(), qint64(100) * 1024 * 1024 * 1024 - 524288000);

    ASSERT_TRUE(sendEventAndWait("start_photo_capture"));
    EXPECT_TRUE(HVThumbClient::sharedManager()->pause());
    ASSERT_TRUE(sendEventAndWait("photo_taken"));
    EXPECT_FALSE(HVThumbClient::sharedManager()->pause());

    ASSERT_TRUE(sendEventAndWait("sd_card_status", {{"param", "remove"}}));
    EXPECT_EQ(HVManagerCenter::getValueWithPrama("sd_card_status").toString(), "remove");
    ASSERT_TRUE(AlertView::visibleAlertWithTag(HVFileViewController::kCardRemovedAlertTag));
    AlertView::dismissAll();
    ASSERT_TRUE(sendEventAndWait("sd_card_status", {{"param", "remove"}}));
    EXPECT_FALSE(AlertView::visibleAlertWithTag(HVFileViewController::kCardRemovedAlertTag)) << "once per screen";
    ASSERT_TRUE(sendEventAndWait("sd_card_status", {{"param", "insert"}}));
    EXPECT_EQ(HVManagerCenter::getValueWithPrama("sd_card_status").toString(), "insert");

    // A new screen asks again; its answer leaves and forgets the downloads.
    window.reset();
    settleEvents();
    open();
    ASSERT_TRUE(sendEventAndWait("sd_card_status", {{"param", "remove"}}));
    ASSERT_TRUE(answerAlert(HVFileViewController::kCardRemovedAlertTag, 0));
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == root; }));
    EXPECT_TRUE(manager->fileList().isEmpty());
    ASSERT_TRUE(camera.waitForCommand(16777230));
}

// Both sockets report their loss: one failure screen, a second after the last
// report; the camera leaves its file-access state and the downloads are gone.
TEST_F(FileBrowserEvents, LostConnectionLeadsToOneFailureScreen)
{
    setFolders({"100MEDIA/"});
    addPhotos(2);
    open();
    task("A.jpg", HVDownTask::Stopped);
    ManualClock clock;
    camera.closeData(true);
    ASSERT_TRUE(
        waitUntil([&] { return Delayed::isPending(browser, QString::fromLatin1(HVFileViewController::kFailKey)); }));
    clock.advance(HVFileViewController::kFailDelayMs - 200);
    NotificationCenter::defaultCenter().postNotificationName(LinkNotification::ConnectFail);
    clock.advance(HVFileViewController::kFailDelayMs - 200);
    EXPECT_EQ(nav->topViewController(), browser) << "the second report starts the second again";
    clock.advance(200);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<HVFailViewController *>(nav->topViewController()); }));
    clock.advance(5 * HVFileViewController::kFailDelayMs);
    int failures = 0;
    for (ViewController *screen : nav->viewControllers())
        failures += qobject_cast<HVFailViewController *>(screen) ? 1 : 0;
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(manager->fileList().isEmpty());
    ASSERT_TRUE(camera.waitForCommand(16777230));
    ASSERT_TRUE(camera.waitForCommand(258));
    EXPECT_LT(camera.commandIds().lastIndexOf(16777230), camera.commandIds().lastIndexOf(258));
}

// Back: at once when nothing is left to download (the camera leaves its
// file-access state); with a waiting download only after the user agrees,
// and the list then stays for the next visit.
TEST_F(FileBrowserEvents, BackAsksWhileDownloadsAreUnfinished)
{
    setFolders({"100MEDIA/"});
    addPhotos(2);
    struct Case
    {
        qint64 status;
        bool asks;
    };
    for (const Case &c :
         {Case{HVDownTask::InAlbum, false}, Case{HVDownTask::Failed, false}, Case{HVDownTask::Downloaded, false},
          Case{HVDownTask::Waiting, true}, Case{HVDownTask::Stopped, true}}) {
        SCOPED_TRACE(c.status);
        manager->setContinuance(0);
        manager->clearFileList();
        task("A.jpg", c.status);
        open();
        const int before = camera.countOf(16777230);
        QTest::mouseClick(browser->backButton(), Qt::LeftButton);
        if (c.asks) {
            ASSERT_TRUE(answerAlert(HVFileViewController::kLeaveAlertTag, 0));
            EXPECT_EQ(nav->topViewController(), browser);
            QTest::mouseClick(browser->backButton(), Qt::LeftButton);
            ASSERT_TRUE(answerAlert(HVFileViewController::kLeaveAlertTag, 1));
        }
        ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == root; }));
        ASSERT_TRUE(camera.waitForCommand(16777230, 5000, before + 1));
        EXPECT_EQ(manager->fileList().size(), 1);
        window.reset();
        settleEvents();
    }
}

// The back button shows its picture at (-5, 9, 60, 40) in the top bar; its
// touch area reaches to the platform's 44 points, so a tap just below the
// picture still goes back.
TEST_F(FileBrowserEvents, BackButtonsPictureSitsAtItsFrameAndATapBelowItStillCounts)
{
    setFolders({"100MEDIA/"});
    addPhotos(1);
    open();
    QPushButton *back = browser->backButton();
    QWidget *bar = back->parentWidget();
    QImage expected(bar->size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(QColor(206, 67, 49));
    {
        QPainter painter(&expected);
        painter.drawPixmap(QRect(-5, 9, 60, 40), FileBrowserArt::imageNamed(QStringLiteral("back_nor")));
    }
    const QImage shot = bar->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int worst = 0;
    for (int y = 0; y < bar->height(); ++y)
        for (int x = 0; x < 55; ++x) {
            const QRgb a = shot.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            worst = std::max({worst, qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))});
        }
    EXPECT_LE(worst, 2);
    EXPECT_GE(back->height(), 44);
    QTest::mouseClick(back, Qt::LeftButton, {}, QPoint(30, 42)); // below the picture
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == root; }));
}
