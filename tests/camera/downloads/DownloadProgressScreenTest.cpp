/*
 * Checks a download management screen against the shared download manager's task list, with no
 * transfer running. The fixture empties the shared managers and holds the queue. A test then lists
 * its tasks before it opens the screen, because the rows and the empty note are settled at load.
 * From there it drives the screen by selecting rows, posting download notifications or popping it,
 * and reads the outcome from the tasks, the rows and the observer count. Redraws after a
 * notification are queued, so checks on them run the event loop first.
 */
#include "DownloadNames.h"
#include "HUD.h"
#include "HVDownTask.h"
#include "HVDownloadTableView.h"
#include "HVFileDownManager.h"
#include "HVFileDownTableViewCell.h"
#include "HVThumbClient.h"
#include "JNDownloadProgressViewController.h"
#include "JNFatherNavigationController.h"
#include "Localization.h"
#include "MainScreen.h"
#include "NotificationCenter.h"
#include "TestEnv.h"
#include "TextFit.h"
#include "Window.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The manager's task list with tasks that never start, the screen pushed over
// a root screen in a shown window.
class DownloadProgressScreenTest : public ::testing::Test
{
protected:
    // Both managers are shared by the whole process, so tasks or thumbnail requests left by an
    // earlier test would otherwise turn up here. Thumbnails are paused because rows ask for them
    // as soon as they get a task.
    void SetUp() override
    {
        m = HVFileDownManager::sharedFileDownManager();
        m->removeDownTask();
        m->clearFileList();
        m->setContinuance(0); // a queued task stays waiting
        thumbs = HVThumbClient::sharedManager();
        thumbs->setPause(true);
        thumbs->clearQueue();
    }
    // The order matters: the window goes first and the manager's lists are emptied before the
    // tasks are deleted, so the manager is not left with pointers to freed tasks. Continuance
    // returns to 1 only once no task is left to start.
    void TearDown() override
    {
        window.reset();
        m->removeDownTask();
        m->clearFileList();
        qDeleteAll(owned);
        m->setContinuance(1);
        thumbs->clearQueue();
        thumbs->setPause(false);
    }
    // Progress, speed and error texts are set by hand so a row has something to show in any
    // status.
    HVDownTask *listed(const QString &name, qint64 status)
    {
        auto *task = new HVDownTask;
        task->setName(name);
        task->setPath(QStringLiteral("/tmp/fuse_d/DCIM/100MEDIA/") + name);
        task->setStatus(status);
        task->setProgress(0.4);
        task->setBytesProgress(QStringLiteral("4 MB/10 MB"));
        task->setSpeed(QStringLiteral("300 KB/S"));
        task->setError(QStringLiteral("Download failed"));
        m->addFileDowningLoad(task);
        owned.append(task);
        return task;
    }
    // Tasks meant to have rows must be listed before this call. A failed wait returns from this
    // helper only; the test body still goes on.
    void open()
    {
        window = std::make_unique<Window>();
        nav = new JNFatherNavigationController(new ViewController());
        window->setRootViewController(nav);
        window->show();
        screen = new JNDownloadProgressViewController();
        nav->pushViewController(screen, false);
        ASSERT_TRUE(waitUntil([&] { return screen->isOnScreen(); }));
    }
    // Null when the table has built no row for the index, as for one scrolled out of view.
    HVFileDownTableViewCell *row(int i) const { return screen->tableViewDownload()->cellForRowAtIndex(i); }

    HVFileDownManager *m = nullptr;
    HVThumbClient *thumbs = nullptr;
    std::unique_ptr<Window> window;
    JNFatherNavigationController *nav = nullptr;
    JNDownloadProgressViewController *screen = nullptr;
    // Also keeps the tasks that a test takes off the manager's list, so TearDown still deletes
    // them.
    QList<HVDownTask *> owned;
};

} // namespace

TEST_F(DownloadProgressScreenTest, EmptyListShowsTheNoteAndKeepsIt)
{
    open();
    EXPECT_EQ(nav->navigationBar()->title(), localized("sns_download_management"));
    // Addresses are compared, not contents: the screen must read the manager's own list, not a
    // copy.
    EXPECT_EQ(&screen->downingList(), &m->fileList());
    EXPECT_EQ(screen->tableViewDownload()->numberOfRows(), 0);
    EXPECT_EQ(screen->tableViewDownload()->parentWidget(), screen->contentView());
    EXPECT_EQ(screen->tableViewDownload()->geometry(), QRect(0, 0, MainScreen::width(), MainScreen::height() - 64));
    QLabel *label = screen->emptyLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), localized("sns_noDownloading"));
    EXPECT_EQ(label->parentWidget(), screen->contentView());
    EXPECT_EQ(label->size(), QSize(200, 100));
    // QRect::center rounds down, so on a 320 wide screen the 200 wide label must span x 61 to 260
    // to give 160.
    EXPECT_EQ(label->geometry().center(), QPoint(MainScreen::width() / 2, MainScreen::height() / 2 - 50));
    EXPECT_TRUE(label->font().bold());
    saveScreenshot(window.get(), QStringLiteral("download_management_empty"));

    // Decided once, at load: a task added later neither adds a row nor hides it.
    listed(QStringLiteral("A.jpg"), 2);
    // The list now holds one task while the table has no rows, so the refresh meets a task without
    // a row.
    NotificationCenter::defaultCenter().postNotificationName(DownloadNotification::Loaded,
                                                             notificationObject(owned.first()));
    QCoreApplication::processEvents(); // the screen's queued refresh
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(screen->tableViewDownload()->numberOfRows(), 0);
}

TEST_F(DownloadProgressScreenTest, RowsFollowTheTasksAndTapsStopOrQueue)
{
    listed(QStringLiteral("A.mp4"), 0);
    listed(QStringLiteral("B.jpg"), 2);
    listed(QStringLiteral("C.jpg"), 4);
    listed(QStringLiteral("D.jpg"), 5);
    listed(QStringLiteral("E.jpg"), 1);
    listed(QStringLiteral("F.jpg"), 6);
    // Fourteen more make 20 rows of 80 points, 1600 in all, which keeps row 19 out of view for the
    // check further down.
    for (int i = 0; i < 14; ++i)
        listed(QStringLiteral("G%1.jpg").arg(i), 4);
    open();
    EXPECT_EQ(screen->emptyLabel(), nullptr);
    EXPECT_EQ(screen->tableViewDownload()->numberOfRows(), 20);
    ASSERT_NE(row(0), nullptr);
    EXPECT_EQ(row(0)->height(), 80);
    EXPECT_EQ(row(0)->reuseIdentifier(), QStringLiteral("cell"));
    // Under the status and navigation bars, the list reaches the window's bottom.
    EXPECT_EQ(TextFit::inWindow(screen->tableViewDownload()).bottom(), window->height() - 1);
    saveScreenshot(window.get(), QStringLiteral("download_management_rows"));

    struct Case
    {
        int row;
        qint64 before;
        qint64 after;
        bool waiting; // on the manager's waiting list afterwards
    };
    // The cases run in order and share tasks: row 0 goes from 0 to 4, then from 4 to 2. A tap
    // stops statuses 0 and 2, queues 4 and 5, and leaves 1 and 6 alone.
    const Case cases[] = {{0, 0, 4, false}, {0, 4, 2, true},  {1, 2, 4, false}, {2, 4, 2, true},
                          {3, 5, 2, true},  {4, 1, 1, false}, {5, 6, 6, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        HVDownTask *task = m->fileList().at(c.row);
        ASSERT_EQ(task->status(), c.before);
        screen->tableViewDownload()->selectRow(c.row);
        EXPECT_EQ(task->status(), c.after);
        EXPECT_EQ(row(c.row)->task(), task);
        EXPECT_EQ(m->downingList().contains(task), c.waiting);
    }

    // Progress redraws the task's row after the post has returned.
    HVDownTask *b = m->fileList().at(1);
    // The table above left this task stopped and its row reading 4 MB/10 MB, so the new text can
    // only come from the refresh.
    b->setBytesProgress(QStringLiteral("7 MB/10 MB"));
    b->setStatus(HVDownTask::Downloading);
    NotificationCenter::defaultCenter().postNotificationName(DownloadNotification::Loading, notificationObject(b));
    EXPECT_NE(row(1)->labelDownloadNum()->text(), QStringLiteral("7 MB/10 MB"));
    EXPECT_TRUE(waitUntil([&] { return row(1)->labelDownloadNum()->text() == QStringLiteral("7 MB/10 MB"); }));

    // A task whose row is off screen gets none made for it.
    HVDownTask *last = m->fileList().last();
    // Without this the later check would prove nothing, as the row might already exist.
    ASSERT_EQ(row(19), nullptr);
    NotificationCenter::defaultCenter().postNotificationName(DownloadNotification::Loaded, notificationObject(last));
    QCoreApplication::processEvents(); // the screen's queued refresh
    EXPECT_EQ(row(19), nullptr);

    // A list that shrank under the screen: a tap on a gone row does nothing.
    while (m->fileList().size() > 3)
        m->removeFromFileList(m->fileList().constLast());
    // Row 10 existed at load but now lies past the three tasks left, so the index must be checked
    // against the list.
    screen->tableViewDownload()->selectRow(10);
}

TEST_F(DownloadProgressScreenTest, LeavingStopsObservingAndHidesHuds)
{
    listed(QStringLiteral("A.jpg"), 2);
    open();
    // Taken as a baseline, since the count is for the whole process; one less after the pop means
    // the screen had exactly one handler.
    const int loading = NotificationCenter::defaultCenter().observerCount(DownloadNotification::Loading);
    // Appearing again does not double the handlers.
    screen->viewDidAppear(false);
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(DownloadNotification::Loading), loading);
    // Two HUDs, so hiding just one of them fails. QPointer turns null if a HUD is deleted, which
    // counts as hidden below.
    QPointer<HUD> first = HUD::showHUDAddedTo(screen->scrolleView());
    QPointer<HUD> second = HUD::addHUDTo(screen->scrolleView());
    ASSERT_TRUE(first && second);
    nav->popViewControllerAnimated(false);
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(DownloadNotification::Loading), loading - 1);
    EXPECT_TRUE(waitUntil([&] { return (!first || !first->isVisible()) && (!second || !second->isVisible()); }));
}
