#include "DownloadNames.h"
#include "HVDownTask.h"
#include "HVDownloadTableView.h"
#include "HVDownloadVideoViewController.h"
#include "HVFileDownManager.h"
#include "HVFileDownTableViewCell.h"
#include "HVProgressView.h"
#include "HVResultObject.h"
#include "HVThumbClient.h"
#include "HttpFileServer.h"
#include "ImageAssets.h"
#include "JNFatherNavigationController.h"
#include "KDSocketServe.h"
#include "LightText.h"
#include "Localization.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "OQSystemBackButton.h"
#include "QXProgressView.h"
#include "TestEnv.h"
#include "TextFit.h"
#include "Window.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The download manager's list filled with tasks, the list screen pushed over a
// root screen in a shown window. Nothing starts unless a test lets it.
class ListScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(card.isValid());
        server = std::make_unique<HttpFileServer>(card.path());
        ASSERT_TRUE(server->start());
        qputenv("ZORVIK_CAMERA_HTTP", server->baseUrl().toUtf8());
        m = HVFileDownManager::sharedFileDownManager();
        m->removeDownTask();
        m->clearFileList();
        m->setFreeSpaceProvider(nullptr);
        m->setAlbumMove(nullptr);
        thumbs = HVThumbClient::sharedManager();
        thumbs->setPause(true);
        thumbs->clearQueue();
    }
    void TearDown() override
    {
        window.reset();
        m->removeDownTask();
        for (HVDownTask *task : std::as_const(owned))
            m->removeFromFileList(task);
        qDeleteAll(owned);
        m->clearFileList();
        m->setContinuance(1);
        thumbs->clearQueue();
        thumbs->setPause(false);
        server->stop();
        NotificationCenter::defaultCenter().removeObserver(&owner);
    }
    // A task on the manager's list that is not queued.
    HVDownTask *listed(const QString &name, qint64 status)
    {
        auto *task = new HVDownTask;
        task->setName(name);
        task->setPath(QStringLiteral("/tmp/fuse_d/DCIM/100MEDIA/") + name);
        task->setStatus(status);
        task->setProgress(0.5);
        task->setBytesProgress(QStringLiteral("1 MB/2 MB"));
        task->setSpeed(QStringLiteral("300 KB/S"));
        task->setError(QStringLiteral("Download failed"));
        m->addFileDowningLoad(task);
        owned.append(task);
        return task;
    }
    HVDownloadVideoViewController *open()
    {
        window = std::make_unique<Window>();
        nav = new JNFatherNavigationController(new ViewController());
        window->setRootViewController(nav);
        window->show();
        screen = new HVDownloadVideoViewController();
        nav->pushViewController(screen, false);
        EXPECT_TRUE(waitUntil([&] { return screen->isOnScreen(); }));
        return screen;
    }
    HVFileDownTableViewCell *row(int i) const { return screen->downloadTableView()->cellForRowAtIndex(i); }
    void tap(int i)
    {
        HVFileDownTableViewCell *cell = row(i);
        ASSERT_NE(cell, nullptr);
        // On the status image: it takes no touches, so the row gets the tap.
        const QPoint at = cell->buttonDown()->geometry().center();
        QTest::mouseClick(cell->childAt(at) ? cell->childAt(at) : cell, Qt::LeftButton, {},
                          cell->childAt(at) ? cell->childAt(at)->mapFrom(cell, at) : at);
    }

    QTemporaryDir card;
    std::unique_ptr<HttpFileServer> server;
    HVFileDownManager *m = nullptr;
    HVThumbClient *thumbs = nullptr;
    std::unique_ptr<Window> window;
    JNFatherNavigationController *nav = nullptr;
    HVDownloadVideoViewController *screen = nullptr;
    QList<HVDownTask *> owned;
    QObject owner;
};

TEST_F(ListScreenTest, RowsFollowTheManagersListAndTapsStopOrQueue)
{
    m->setContinuance(0); // a queued task stays waiting
    listed(QStringLiteral("A.mp4"), 0);
    listed(QStringLiteral("B.jpg"), 2);
    listed(QStringLiteral("C.jpg"), 4);
    listed(QStringLiteral("D.jpg"), 5);
    listed(QStringLiteral("E.jpg"), 1);
    listed(QStringLiteral("F.jpg"), 6);

    auto *s = new HVDownloadVideoViewController();
    s->setDowningObjArr({}); // replaced at load by the manager's list
    window = std::make_unique<Window>();
    nav = new JNFatherNavigationController(new ViewController());
    window->setRootViewController(nav);
    window->show();
    screen = s;
    nav->pushViewController(screen, false);
    ASSERT_TRUE(waitUntil([&] { return screen->isOnScreen(); }));
    EXPECT_EQ(screen->downingObjArr(), m->fileList());
    EXPECT_EQ(screen->downloadTableView()->numberOfRows(), 6);
    EXPECT_EQ(nav->navigationBar()->title(), localized("Download"));
    ASSERT_NE(screen->storageBar(), nullptr);
    saveScreenshot(window.get(), QStringLiteral("download_list_screen"));

    struct Case
    {
        int row;
        qint64 before;
        qint64 after;
        QString image;
        QString speed;
    };
    const QList<Case> cases = {
        {0, 0, 4, QStringLiteral("down_stop"), QStringLiteral("0 KB")},
        {0, 4, 2, QStringLiteral("status_waiting"), QStringLiteral("300 KB/S")},
        {1, 2, 4, QStringLiteral("down_stop"), QStringLiteral("0 KB")},
        {3, 5, 2, QStringLiteral("status_waiting"), QStringLiteral("300 KB/S")},
        {4, 1, 1, QString(), QString()},
        {5, 6, 6, QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        HVDownTask *task = m->fileList().at(c.row);
        ASSERT_EQ(task->status(), c.before);
        tap(c.row);
        EXPECT_EQ(task->status(), c.after);
        EXPECT_EQ(row(c.row)->statusImageName(), c.image);
        EXPECT_EQ(row(c.row)->labelSpeed()->text(), c.speed);
        // Queued again means waiting in the manager's list; stopped means off it.
        EXPECT_EQ(m->downingList().contains(task), c.after == 2);
    }

    // A task added while the screen is open gets no row; a shrunken list is
    // no reason to crash on its old rows.
    listed(QStringLiteral("G.jpg"), 2);
    EXPECT_EQ(screen->downloadTableView()->numberOfRows(), 6);
    m->removeFromFileList(m->fileList().constLast());
    m->removeFromFileList(m->fileList().constLast());
    m->removeFromFileList(m->fileList().constLast());
    screen->downloadTableView()->selectRow(5);
    screen->downloadTableView()->scrollToRow(5);
}

// The bar's left side holds the list's own back button, 80 by 60 points: the
// arrow and the word "Back", both whole inside the bar; a tap goes back.
TEST_F(ListScreenTest, TheBarHoldsTheListsOwnBackButton)
{
    open();
    NavigationBar *bar = nav->navigationBar();
    auto *back = qobject_cast<OQSystemBackButton *>(bar->leftItem());
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(bar->backButton()->isVisible()) << "no chevron beside it";
    EXPECT_EQ(back->size(), QSize(80, 60));
    EXPECT_EQ(back->arrowView()->geometry(), QRect(0, 30 - 11, 13, 22)) << "centred at y 30";
    EXPECT_EQ(back->arrowView()->pixmap().toImage(),
              ImageAssets::imageNamed(QStringLiteral("btn_back_normal")).toImage());
    QLabel *word = back->titleLabel();
    EXPECT_EQ(word->geometry(), QRect(13, 8, 47, 44));
    EXPECT_EQ(word->text(), localized("Back"));
    EXPECT_EQ(word->font().pixelSize(), 17);
    EXPECT_FALSE(word->font().bold());
    const QRect barRect = TextFit::inWindow(bar);
    EXPECT_TRUE(TextFit::labelFitsFrame(word));
    EXPECT_TRUE(barRect.contains(TextFit::labelTextInWindow(word)));
    EXPECT_TRUE(barRect.contains(TextFit::inWindow(back->arrowView())));
    const QImage shot = window->grab().toImage();
    EXPECT_EQ(TextFit::inkColour(shot, TextFit::labelTextInWindow(word), bar->barColor().rgb()),
              qRgb(255, 255, 255) & RGB_MASK);
    // The title stays centred on the bar, clear of the button.
    const QLabel *title = bar->findChild<QLabel *>(QStringLiteral("navigationTitle"));
    EXPECT_NEAR(TextFit::labelTextInWindow(title).center().x(), barRect.center().x(), 1);
    EXPECT_FALSE(TextFit::labelTextInWindow(title).intersects(TextFit::labelTextInWindow(word)));
    saveScreenshot(window.get(), QStringLiteral("download_list_back_button"));

    // Held, the word turns light grey; let go, the list goes.
    QTest::mousePress(back, Qt::LeftButton, {}, QPoint(40, 30));
    const QImage held = window->grab().toImage();
    // (its strokes' fullest pixels, blended with the bar by a step at most)
    EXPECT_TRUE(LightText::near(TextFit::inkColour(held, TextFit::labelTextInWindow(word), bar->barColor().rgb()),
                                qRgb(170, 170, 170)));
    QTest::mouseRelease(back, Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_TRUE(waitUntil([&] { return nav->topViewController() != screen; }));
    EXPECT_FALSE(bar->leftItem()) << "the screen below has none";
}

// A thumbnail result goes to the first row of its camera path only; other
// transfer types are ignored.
TEST_F(ListScreenTest, ThumbnailGoesToTheFirstMatchingRow)
{
    HVDownTask *a = listed(QStringLiteral("A.jpg"), 2);
    HVDownTask *b = listed(QStringLiteral("A.jpg"), 2);
    ASSERT_EQ(a->path(), b->path());
    listed(QStringLiteral("Z.jpg"), 2);
    open();

    HVResultObject other;
    other.setType(QStringLiteral("file"));
    other.setPath(a->path());
    NotificationCenter::defaultCenter().postNotificationName(LinkNotification::Loaded, QVariant::fromValue(other));
    EXPECT_TRUE(row(0)->rObject().path().isEmpty());

    HVResultObject thumb;
    thumb.setType(QStringLiteral("thumb"));
    thumb.setPath(a->path());
    thumb.setLoadedData(QByteArray("x"));
    NotificationCenter::defaultCenter().postNotificationName(LinkNotification::Loaded, QVariant::fromValue(thumb));
    EXPECT_EQ(row(0)->rObject().path(), a->path());
    EXPECT_TRUE(row(1)->rObject().path().isEmpty());
    EXPECT_TRUE(row(2)->rObject().path().isEmpty());
}

// A real download over loopback: progress redraws the row after the posting
// call has returned, an outcome redraws the row and the storage bar at once.
// Off screen nothing is redrawn.
TEST_F(ListScreenTest, FollowsProgressAndOutcomesOfARealDownload)
{
    QByteArray data(600 * 1024, 'v');
    {
        QDir().mkpath(QDir(card.path()).filePath(QStringLiteral("DCIM/100MEDIA")));
        QFile f(QDir(card.path()).filePath(QStringLiteral("DCIM/100MEDIA/V.mp4")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    server->setThrottle(200 * 1024);
    // The album step is left out: the task stays "being saved" for the check.
    m->setAlbumMove([](HVDownTask *) {});
    m->setContinuance(0);
    HVDownTask *task = HVDownTask::initWithNamePathStatusFileSize(
        QStringLiteral("V.mp4"), QStringLiteral("/tmp/fuse_d/DCIM/100MEDIA/V.mp4"), 2, data.size());
    m->addFileDowningLoad(task);
    open();
    HVFileDownTableViewCell *cell = row(0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->statusImageName(), QStringLiteral("status_waiting"));

    int progressSeen = 0;
    bool redrawnBeforeReturn = false;
    bool outcomeRedrawnAtOnce = false;
    bool barRedrawnAtOnce = false;
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(&owner, DownloadNotification::Loading, [&](const Notification &) {
        // Runs after the screen's own handler within the same post.
        ++progressSeen;
        redrawnBeforeReturn |= cell->labelDownloadNum()->text() == task->bytesProgress();
        cell->labelDownloadNum()->setText(QStringLiteral("stale"));
    });
    QLabel *barLabel = screen->storageBar()->destatileLabel();
    center.addObserver(&owner, DownloadNotification::Loaded, [&](const Notification &) {
        outcomeRedrawnAtOnce = task->status() == 6 && cell->labelDownloadNum()->text() == localized("file_saving");
        barRedrawnAtOnce = barLabel->text() != QStringLiteral("stale");
    });
    m->setContinuance(1);

    ASSERT_TRUE(waitUntil([&] { return progressSeen > 0; }, 8000));
    EXPECT_FALSE(redrawnBeforeReturn);
    ASSERT_TRUE(waitUntil([&] { return cell->labelDownloadNum()->text() != QStringLiteral("stale"); }));
    EXPECT_EQ(cell->labelDownloadNum()->text(), task->bytesProgress());
    EXPECT_EQ(cell->statusImageName(), QStringLiteral("down_begin"));
    saveScreenshot(window.get(), QStringLiteral("download_list_downloading"));
    barLabel->setText(QStringLiteral("stale"));

    ASSERT_TRUE(waitUntil([&] { return task->status() == 6; }, 10000));
    EXPECT_TRUE(outcomeRedrawnAtOnce);
    EXPECT_TRUE(barRedrawnAtOnce);
    EXPECT_TRUE(cell->progress()->isHidden());

    // Off screen: an outcome leaves the row alone.
    nav->popViewControllerAnimated(false);
    cell->labelDownloadNum()->setText(QStringLiteral("stale"));
    center.postNotificationName(DownloadNotification::Loaded, notificationObject(task));
    EXPECT_EQ(cell->labelDownloadNum()->text(), QStringLiteral("stale"));
}

} // namespace

namespace {

// A long list builds rows only for what is on screen and reuses them while
// scrolling; a row coming into view shows its own task, and a notification
// for a task scrolled away changes no row.
TEST_F(ListScreenTest, LongListReusesRowsWhileScrolling)
{
    for (int i = 0; i < 40; ++i)
        listed(QStringLiteral("F%1.jpg").arg(i, 2, 10, QLatin1Char('0')), i % 2 ? 4 : 2);
    open();
    HVDownloadTableView *table = screen->downloadTableView();
    EXPECT_EQ(table->numberOfRows(), 40);
    const QList<int> first = table->indexesForVisibleRows();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_LT(first.size(), 12);
    EXPECT_EQ(row(39), nullptr);
    const int built = int(screen->findChildren<HVFileDownTableViewCell *>().size());

    HVDownTask *last = m->fileList().at(39);
    last->setStatus(0);
    NotificationCenter::defaultCenter().postNotificationName(DownloadNotification::Loaded, notificationObject(last));
    table->scrollToRow(39);
    ASSERT_NE(row(39), nullptr);
    EXPECT_EQ(row(39)->labelName()->text(), QStringLiteral("F39.jpg"));
    // Built from the task's state now, not from the row's previous task.
    EXPECT_EQ(row(39)->statusImageName(), QStringLiteral("down_begin"));
    EXPECT_EQ(row(0), nullptr);
    EXPECT_LE(int(screen->findChildren<HVFileDownTableViewCell *>().size()), built + 1);
    saveScreenshot(window.get(), QStringLiteral("download_list_scrolled"));
}

} // namespace

namespace {

// The storage bar lies on the window's bottom edge, with no strip under it,
// and a finger that drags the list to its end brings the last row whole
// above the bar: its name, bytes, speed and button in view.
TEST_F(ListScreenTest, TheStorageBarLiesOnTheWindowsBottomAndTheLastRowComesOutFromUnderIt)
{
    for (int i = 0; i < 12; ++i)
        listed(QStringLiteral("F%1.jpg").arg(i, 2, 10, QLatin1Char('0')), i % 2 ? 4 : 2);
    open();
    HVProgressView *bar = screen->storageBar();
    ASSERT_NE(bar, nullptr);
    const QRect barRect = TextFit::inWindow(bar);
    EXPECT_EQ(barRect.bottom(), window->height() - 1);
    EXPECT_EQ(barRect.width(), window->width());
    HVDownloadTableView *table = screen->downloadTableView();
    EXPECT_EQ(TextFit::inWindow(table).bottom(), window->height() - 1) << "the list goes on under the bar";

    QWidget *viewport = table->viewport();
    const QPoint finger(viewport->width() / 2, viewport->height() - 60);
    for (int drag = 0; drag < 6; ++drag) {
        QWidget *touched = viewport->childAt(finger) ? viewport->childAt(finger) : viewport;
        swipe(touched, touched->mapFrom(viewport, finger), QPoint(0, -(viewport->height() - 120)));
    }
    HVFileDownTableViewCell *last = row(11);
    ASSERT_NE(last, nullptr);
    const QRect lastRect = TextFit::inWindow(last);
    EXPECT_LE(lastRect.bottom(), barRect.top() - 1) << "the last row ends above the bar";
    for (QWidget *part : {static_cast<QWidget *>(last->labelName()), static_cast<QWidget *>(last->buttonDown())}) {
        if (part->isVisible()) {
            EXPECT_FALSE(TextFit::inWindow(part).intersects(barRect));
        }
    }
    EXPECT_TRUE(table->indexesForVisibleRows().contains(11));
    saveScreenshot(window.get(), QStringLiteral("download_list_end"));
}

} // namespace
