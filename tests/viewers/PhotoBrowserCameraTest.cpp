/*
 * Runs the photo browser against a fake camera whose card is a temporary folder served over
 * loopback HTTP. Taps on the edit bar lead either to the shared download manager, which fetches
 * files into the album, or to a delete command sent to the camera. The camera's reply then removes
 * a record from the list that the fixture shares with the browser. Files are told apart by their
 * full camera path, because the card holds the same name in two folders. The manager and the
 * socket service are shared by all tests, so the fixture resets both before and after each one.
 */
#include "AlertView.h"
#include "CameraSession.h"
#include "DownloadNames.h"
#include "FakeCamera.h"
#include "HUD.h"
#include "HVDownTask.h"
#include "HVDownloadVideoViewController.h"
#include "HVEditView.h"
#include "HVFileDownManager.h"
#include "HttpFileServer.h"
#include "KDSocketServe.h"
#include "Localization.h"
#include "NotificationCenter.h"
#include "PhotoLibrary.h"
#include "RQPhotoBrowser.h"
#include "TextFit.h"
#include "ViewControllerHUD.h"
#include "ViewerTestSupport.h"

#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ViewerTest;

namespace {

const QString kFolder = QStringLiteral("/tmp/fuse_d/DCIM/100MEDIA/");
// A second folder exists so that A.jpg occurs twice on the card. Code that compared names instead
// of paths would mix the two files up.
const QString kOtherFolder = QStringLiteral("/tmp/fuse_d/DCIM/101MEDIA/");

// Looks for a hint by its localized text and returns false when there is no hint window. One that
// is already fading out counts as gone, so a test can wait for a hint to leave before it expects
// the same text again.
bool hintShown(const QString &key)
{
    QWidget *window = ViewControllerHUD::hintWindow();
    if (!window)
        return false;
    for (HUD *hud : window->findChildren<HUD *>()) {
        if (hud->text() == localized(key) && !hud->isHiding())
            return true;
    }
    return false;
}

// The camera photos of a browser opened from the camera file browser: a
// session with the fake camera, its card over loopback HTTP, the download
// manager's list empty and its budget fixed.
class CameraBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(card.isValid());
        // Clears what an earlier session left in the shared socket service before the new session
        // with the fake camera starts.
        KDSocketServe::sharedSocketServe()->reset();
        ASSERT_TRUE(startCameraSession(camera));
        server = std::make_unique<HttpFileServer>(card.path());
        ASSERT_TRUE(server->start());
        // The server must be running first, and the browser must be opened later, so that the
        // photos are requested from this address.
        qputenv("ZORVIK_CAMERA_HTTP", server->baseUrl().toUtf8());
        m = HVFileDownManager::sharedFileDownManager();
        m->removeDownTask();
        m->clearFileList();
        m->setContinuance(1);
        m->setAlbumMove(nullptr);
        // The cast comes before the multiplication because 4 GiB, which is 4294967296, does not
        // fit in a 32-bit int.
        m->setFreeSpaceProvider([] { return qint64(4) * 1024 * 1024 * 1024; });
        m->setBytesTotalFree(m->baseBudget());
        // The order fixes the indexes used throughout: 0 and 2 share a name in different folders,
        // and 1 is a file of its own. The number also changes picture and hue, so the three files
        // differ.
        addPhoto(kFolder, QStringLiteral("A.jpg"), 1);
        addPhoto(kFolder, QStringLiteral("B.jpg"), 2);
        addPhoto(kOtherFolder, QStringLiteral("A.jpg"), 3);
    }
    void TearDown() override
    {
        AlertView::dismissAll();
        // The screen goes first and its deferred deletions are run at once, so no browser is left
        // to look at the manager's tasks while they are removed below.
        screen.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m->removeDownTask();
        m->clearFileList();
        // Tasks made by listed() belong to the fixture. They are deleted after the list is
        // cleared, so the manager never holds a pointer to a deleted task.
        qDeleteAll(owned);
        m->setContinuance(1);
        m->setFreeSpaceProvider(nullptr);
        KDSocketServe::sharedSocketServe()->reset();
        server->stop();
        StatusBar::setHidden(false);
    }

    // A photo on the card and its record in the file browser's list.
    void addPhoto(const QString &folder, const QString &name, int number)
    {
        // Drops the camera's own prefix, so /tmp/fuse_d/DCIM/100MEDIA/ becomes /DCIM/100MEDIA/
        // under the card folder. The server's root is that folder, so its request paths lack the
        // prefix as well.
        const QString local = card.path() + folder.mid(QStringLiteral("/tmp/fuse_d").size());
        const QByteArray bytes =
            encoded(numberedPicture(QSize(640, 480), number, QColor::fromHsv(number * 70, 160, 150)), "JPG");
        writeFile(local, name, bytes);
        auto record = std::make_shared<HVFileManagerObject>();
        record->name = name;
        record->nameMain = name;
        record->path = folder + name;
        record->pathMain = record->path;
        // The real byte count of the encoded picture, which the budget test uses to land exactly
        // on the limit.
        record->size = bytes.size();
        record->sizeMain = record->size;
        records.append(record);
    }

    // The browser gets a pointer to the fixture's own list and not a copy, so a successful delete
    // shows up in records. The index counts from 0 in that list.
    RQPhotoBrowser *open(quint64 index)
    {
        screen = std::make_unique<Screen>();
        browser = RQPhotoBrowser::browserForCameraFiles(&records, index);
        screen->open(browser, index, true);
        EXPECT_TRUE(waitUntil([&] { return browser->isViewActive(); }));
        return browser;
    }

    // A failed assertion here leaves this helper alone and not the test that called it; the
    // caller's next wait then fails in turn.
    void tap(QWidget *touched)
    {
        ASSERT_NE(touched, nullptr);
        ASSERT_TRUE(touched->isVisible());
        QTest::mouseClick(touched, Qt::LeftButton);
    }

    // Presses a button of the open alert with this tag, as the user would.
    bool answerAlert(int tag, int buttonIndex) { return ::answerAlert(screen->window.get(), tag, buttonIndex); }

    // A task on the manager's list that nothing starts.
    HVDownTask *listed(const HVFileManagerObject::Ptr &record, qint64 status)
    {
        // The status is set before the task is added, so the manager sees it in its final state
        // from the start. The fixture keeps the task, which lets a test inspect it even after it
        // has left the list.
        auto *task = new HVDownTask;
        task->setName(record->name);
        task->setPath(record->path);
        task->setStatus(status);
        m->addFileDowningLoad(task);
        owned.append(task);
        return task;
    }

    // Picks the commands with message id 1281, the delete, out of everything the camera has
    // received since its records were last cleared.
    QList<QJsonObject> deletes() const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &c : camera.commands()) {
            if (c.value(QStringLiteral("msg_id")).toInt() == 1281)
                out << c;
        }
        return out;
    }

    // Camera files fetched by the download manager (its requests ask for a range).
    QStringList downloadedPaths() const
    {
        QStringList paths;
        for (const HttpFileServer::Request &request : server->requests()) {
            // A file fetched in several ranges is listed once, in the order of its first request.
            // Requests without a range, such as those for the pages' pictures, are left out.
            if (!request.range.isEmpty() && !paths.contains(request.path))
                paths << request.path;
        }
        return paths;
    }

    QStringList albumNames() const
    {
        QStringList names;
        for (const PhotoAsset &asset : PhotoLibrary::shared().assetsInAlbum(QStringLiteral("zorvik")))
            names << QFileInfo(asset.filePath).fileName();
        return names;
    }

    QTemporaryDir card;
    FakeCamera camera;
    std::unique_ptr<HttpFileServer> server;
    HVFileDownManager *m = nullptr;
    // Declared before the screen, so it is destroyed after it: the browser on that screen holds a
    // pointer to this list.
    QList<HVFileManagerObject::Ptr> records;
    std::unique_ptr<Screen> screen;
    // Belongs to the screen's navigation and is valid only until the screen is reset or the
    // browser is popped.
    RQPhotoBrowser *browser = nullptr;
    QList<HVDownTask *> owned;
};

} // namespace

// Downloads one file to its end, asks for it again, and then downloads its namesake from the other
// folder. The finished task has to stay listed, since the refusal is expected because of it.
TEST_F(CameraBrowserTest, DownloadLandsInTheAlbumAndTheSameFileIsNotQueuedTwice)
{
    open(0);
    ASSERT_NE(browser->editView(), nullptr);
    EXPECT_EQ(browser->rightBarItem(), browser->buttonLoad());
    EXPECT_EQ(browser->buttonLoad()->text(), "0");
    // The bottom edge of a rectangle in Qt is its top plus its height minus 1, so a bar that
    // touches the lower edge ends at height - 1.
    EXPECT_EQ(browser->editView()->geometry().bottom(), browser->height() - 1);
    ASSERT_TRUE(waitUntil([&] { return !browser->imageForPhoto(browser->currentPhoto()).isNull(); }, 10000));
    settleEvents();
    saveScreenshot(screen->window.get(), QStringLiteral("photo_browser_camera_page"));

    tap(browser->editView()->downloadButton());
    ASSERT_TRUE(waitUntil([&] { return hintShown("camera_file_download_add"); }));
    ASSERT_EQ(m->fileList().size(), 1);
    HVDownTask *task = m->fileList().constFirst();
    EXPECT_EQ(task->path(), kFolder + "A.jpg");
    // The count follows the manager while the browser shows, to 0 once saved.
    ASSERT_TRUE(waitUntil([&] { return task->status() == HVDownTask::InAlbum; }, 15000));
    ASSERT_TRUE(waitUntil([&] { return browser->buttonLoad()->text() == "0"; }));
    EXPECT_EQ(albumNames().size(), 1);
    // The path as the server sees it, without the camera's prefix. One entry also shows that the
    // refused second tap below starts from a single download.
    EXPECT_EQ(downloadedPaths(), QStringList{"/DCIM/100MEDIA/A.jpg"});

    // Again, with the finished task still listed: refused.
    tap(browser->editView()->downloadButton());
    ASSERT_TRUE(waitUntil([&] { return hintShown("camera_file_download_exit"); }));
    EXPECT_EQ(m->fileList().size(), 1);

    // The file of the same name in another folder is another file.
    // One page at a time: a key pressed while the pages slide turns to the same page.
    QTest::keyClick(browser, Qt::Key_Right);
    ASSERT_TRUE(waitUntil([&] { return browser->currentIndex() == 1; }));
    QTest::keyClick(browser, Qt::Key_Right);
    ASSERT_TRUE(waitUntil([&] { return browser->currentIndex() == 2; }));
    // Makes sure that the namesake is the page being shown; otherwise a refusal would only repeat
    // the case above.
    ASSERT_EQ(browser->currentPhoto()->fmobject()->path, kOtherFolder + "A.jpg");
    tap(browser->editView()->downloadButton());
    ASSERT_TRUE(waitUntil([&] { return m->fileList().size() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return m->fileList().at(1)->status() == HVDownTask::InAlbum; }, 15000));
    // Both files are called A.jpg, yet the album must hold two: the second must not replace the
    // first.
    EXPECT_EQ(albumNames().size(), 2);
    EXPECT_EQ(downloadedPaths(), (QStringList{"/DCIM/100MEDIA/A.jpg", "/DCIM/101MEDIA/A.jpg"}));
}

// Checks the limit at one byte either side of the file's size, then puts the photo library out of
// use. A file has to be smaller than the budget, so an equal size is refused.
TEST_F(CameraBrowserTest, BudgetRefusesFilesNotSmallerThanItAndAMissingAlbumQueuesNothing)
{
    open(1);
    const qint64 size = records.at(1)->size;
    m->setContinuance(0); // queued tasks stay waiting
    struct Case
    {
        const char *name;
        qint64 budget;
        const char *hint;
        int listed;
    };
    // The accepted row has to come last, because its task stays listed and a further tap on the
    // same file would be refused for that reason instead.
    const Case cases[] = {
        {"equal to the budget", size, "camera_file_download_error", 0},
        {"one byte over", size - 1, "camera_file_download_error", 0},
        {"one byte under", size + 1, "camera_file_download_add", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set just before the tap, so that each row is judged against its own budget and not
        // against what the previous one left.
        m->setBytesTotalFree(c.budget);
        tap(browser->editView()->downloadButton());
        ASSERT_TRUE(waitUntil([&] { return hintShown(c.hint); }));
        EXPECT_EQ(m->fileList().size(), c.listed);
        // The first two rows expect the same hint. Without waiting for it to go, the second would
        // be satisfied by the hint of the first.
        ASSERT_TRUE(waitUntil([&] { return !hintShown(c.hint); }));
    }
    // Queued: the budget is lowered by the file's size.
    EXPECT_EQ(m->bytesTotalFree(), m->baseBudget() - size);
    EXPECT_EQ(browser->buttonLoad()->text(), "1");
    m->removeDownTask();
    m->clearFileList();

    // The photo library cannot be used: its root is a plain file.
    const QString root = PhotoLibrary::shared().rootPath();
    // Replaces the library's folder by a plain file of the same name, so no album can be created
    // or found beneath it.
    QDir(root).removeRecursively();
    QFile blocker(root);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A full budget again, so the album is the one thing left that can stop this download.
    m->setBytesTotalFree(m->baseBudget());
    tap(browser->editView()->downloadButton());
    ASSERT_TRUE(waitUntil([] { return !AlertView::visibleAlerts().isEmpty(); }));
    AlertView *alert = AlertView::visibleAlerts().constLast();
    EXPECT_EQ(alert->title(), localized("effect_save_file_error"));
    EXPECT_EQ(alert->buttonTitles(), QStringList{localized("effect_save_file_error_cancel")});
    saveScreenshot(screen->window.get(), QStringLiteral("photo_browser_camera_album_error"));
    EXPECT_TRUE(m->fileList().isEmpty());
    // Takes the blocking file away, so that later tests can have their photo library folder again.
    QFile::remove(root);
}

// Each row lists some tasks, deletes the first photo and follows the questions asked. An empty
// list leads to alert 444; a waiting or downloading task of the same file gives a hint and no
// question; any other listed task leads to alert 445.
TEST_F(CameraBrowserTest, DeleteAsksAsTheDownloadListSaysAndSendsTheCameraPath)
{
    struct Case
    {
        const char *name;
        // The tasks listed before delete is tapped: record index and status.
        QList<QPair<int, qint64>> tasks;
        int firstAlert;           // 0: only a hint
        bool addStoppedMeanwhile; // a stopped task of another file while alert 444 is open
        // Whether the delete command reaches the camera. When it does not, the browser has to stay
        // open with its record untouched.
        bool sent;
        // What is left listed of the shown file's tasks afterwards (their statuses).
        QList<qint64> ownLeft;
        qint64 otherStatusAfter; // -1: no other task
        bool ownMarkedFailed;    // the shown file's task left the list as failed
    };
    // The row names tell the statuses apart: 0 downloads, 1 is in the album, 2 waits, 4 is stopped
    // and 5 failed. Index 0 is the file shown, 1 another file, and 2 its namesake in the other
    // folder.
    const Case cases[] = {
        {"empty list", {}, 444, false, true, {}, -1, false},
        {"another file downloads", {{1, 0}}, 445, false, true, {}, 0, false},
        {"this file waits", {{0, 2}}, 0, false, false, {2}, -1, false},
        {"this file downloads", {{0, 0}}, 0, false, false, {0}, -1, false},
        {"this file failed", {{0, 5}}, 445, false, true, {}, -1, true},
        {"this file stopped", {{0, 4}}, 445, false, true, {}, -1, true},
        {"this file is in the album", {{0, 1}}, 445, false, true, {1}, -1, false},
        {"same name in another folder waits", {{2, 2}}, 445, false, true, {}, 2, false},
        {"a download began during the question", {}, 444, true, true, {}, 4, false},
    };
    // With no downloads allowed to run, the tasks keep the statuses the rows give them.
    m->setContinuance(0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Commands from the row before would otherwise be counted as deletes of this one.
        camera.clearRecords();
        m->clearFileList();
        const HVFileManagerObject::Ptr shown = records.at(0);
        HVDownTask *other = nullptr;
        HVDownTask *own = nullptr;
        // Index 0 is the shown file's own task and any other index is somebody else's, so the
        // checks below can look at each separately.
        for (const auto &[index, status] : c.tasks) {
            HVDownTask *task = listed(records.at(index), status);
            (index == 0 ? own : other) = task;
        }
        const qsizetype before = records.size();
        open(0);
        tap(browser->editView()->deleteButton());
        if (c.firstAlert == 0) {
            ASSERT_TRUE(waitUntil([&] { return hintShown("camer_file_loading_not_delete"); }));
            EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
        } else {
            ASSERT_TRUE(waitUntil([&] { return AlertView::visibleAlertWithTag(c.firstAlert); }));
            // Both alerts open with the same question. They differ by tag, and that decides
            // whether the list is looked at again after the answer.
            EXPECT_EQ(AlertView::visibleAlertWithTag(c.firstAlert)->message(), localized("DeleteConfirm"));
            saveScreenshot(screen->window.get(), QStringLiteral("photo_browser_camera_delete_%1").arg(c.firstAlert));
            if (c.addStoppedMeanwhile)
                other = listed(records.at(1), HVDownTask::Stopped);
            ASSERT_TRUE(answerAlert(c.firstAlert, 1));
            // The list was empty when alert 444 opened but is not any more when it is answered, so
            // a second question with its own text has to follow.
            if (c.addStoppedMeanwhile) {
                ASSERT_TRUE(waitUntil([&] { return AlertView::visibleAlertWithTag(445); }));
                AlertView *second = AlertView::visibleAlertWithTag(445);
                EXPECT_EQ(second->message(), localized("camera_file_select_is_download"));
                EXPECT_EQ(second->buttonTitles(),
                          (QStringList{localized("camera_file_not_delete"), localized("camera_file_sure_delete")}));
                // Agreeing to the first question must not have sent anything yet; the command
                // waits for the second answer.
                EXPECT_TRUE(deletes().isEmpty());
                saveScreenshot(screen->window.get(), QStringLiteral("photo_browser_camera_delete_second"));
                ASSERT_TRUE(answerAlert(445, 1));
            }
        }
        // Lets the commands already on their way arrive, so that finding no delete afterwards
        // means that none was sent.
        ASSERT_TRUE(waitForQueuedCommands(camera));
        if (c.sent) {
            ASSERT_EQ(deletes().size(), 1);
            EXPECT_EQ(deletes().constFirst().value("param").toString(), shown->path);
            // The camera's success removes that record and closes the browser.
            ASSERT_TRUE(waitUntil([&] { return screen->nav->topViewController() == screen->root; }));
            EXPECT_EQ(records.size(), before - 1);
            EXPECT_FALSE(records.contains(shown));
            // The record goes back to the front, so the next row again finds three records under
            // the same indexes.
            records.insert(0, shown);
        } else {
            EXPECT_TRUE(deletes().isEmpty());
            EXPECT_EQ(screen->nav->topViewController(), browser);
        }
        QList<qint64> ownLeft;
        for (const HVDownTask *task : std::as_const(m->fileList())) {
            // Compares paths, since a task for the namesake in the other folder has the same name
            // and must not be counted here.
            if (task->path() == shown->path)
                ownLeft << task->status();
        }
        EXPECT_EQ(ownLeft, c.ownLeft);
        // A failed or stopped task leaves the list with its file, but the object lives on in the
        // fixture and can still be asked for its status and error. A task in the album stays
        // listed, as its row expects.
        if (c.ownMarkedFailed) {
            ASSERT_NE(own, nullptr);
            EXPECT_EQ(own->status(), HVDownTask::Failed);
            EXPECT_EQ(own->error(), localized("file_deleted_loading"));
        }
        if (c.otherStatusAfter >= 0) {
            ASSERT_NE(other, nullptr);
            EXPECT_TRUE(m->fileList().contains(other));
            EXPECT_EQ(other->status(), c.otherStatusAfter);
        }
        AlertView::dismissAll();
        // Closes this row's browser completely, deferred deletions included, before the next row
        // opens another on the same list.
        screen.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Covers a refusal first and then a late success. The reply carries no path, only the message id,
// so the browser has to remember which file it asked to delete while the user moves on.
TEST_F(CameraBrowserTest, DeleteReplyRemovesTheFileItNamesEvenAfterPaging)
{
    // A refusal changes nothing.
    camera.setReply(1281, QJsonObject{{"rval", -4}, {"msg_id", 1281}});
    open(0);
    tap(browser->editView()->deleteButton());
    ASSERT_TRUE(answerAlert(444, 1));
    ASSERT_TRUE(camera.waitForCommand(1281));
    // Once the command has been seen, this and the settling give the refusal time to arrive.
    // Otherwise the unchanged list would prove nothing.
    ASSERT_TRUE(waitForQueuedCommands(camera));
    settleEvents();
    EXPECT_EQ(records.size(), 3);
    EXPECT_EQ(screen->nav->topViewController(), browser);

    // The user pages on while the camera takes its time.
    camera.setSilent(1281);
    tap(browser->editView()->deleteButton());
    ASSERT_TRUE(answerAlert(444, 1));
    // The refused delete is still among the camera's records, so the wait is for the second
    // command of this id, for up to 5 seconds.
    ASSERT_TRUE(camera.waitForCommand(1281, 5000, 2));
    dragPage(currentPage(browser), -200);
    ASSERT_TRUE(waitUntil([&] { return browser->currentIndex() == 1; }));
    // Both records are held by shared pointers before the reply comes, because removing the first
    // one moves the second to index 0.
    const HVFileManagerObject::Ptr deleted = records.at(0);
    const HVFileManagerObject::Ptr shownNow = records.at(1);
    // The late success is sent by hand while page 1 is showing. Record 0 has to go, not the one on
    // screen.
    camera.sendCommandBytes(R"({"rval":0,"msg_id":1281})");
    ASSERT_TRUE(waitUntil([&] { return screen->nav->topViewController() == screen->root; }));
    EXPECT_FALSE(records.contains(deleted));
    EXPECT_TRUE(records.contains(shownNow));
    EXPECT_EQ(records.size(), 2);
}

// Deletes the namesake at index 2 while the other A.jpg sits ahead of it in the list. A search by
// name would find index 0 first and remove the wrong record.
TEST_F(CameraBrowserTest, DeleteOfTheSameNameInAnotherFolderRemovesThatFilesRecord)
{
    const HVFileManagerObject::Ptr first = records.at(0);
    const HVFileManagerObject::Ptr second = records.at(2);
    ASSERT_EQ(first->name, second->name);
    open(2);
    tap(browser->editView()->deleteButton());
    ASSERT_TRUE(answerAlert(444, 1));
    ASSERT_TRUE(waitUntil([&] { return screen->nav->topViewController() == screen->root; }));
    ASSERT_EQ(deletes().size(), 1);
    EXPECT_EQ(deletes().constFirst().value("param").toString(), kOtherFolder + "A.jpg");
    EXPECT_TRUE(records.contains(first));
    EXPECT_FALSE(records.contains(second));
}

// Checks the number on the button when the browser opens, after a download's outcome, and after a
// visit to the download list. Nothing may start by itself, so the statuses are set by hand.
TEST_F(CameraBrowserTest, CountButtonFollowsOutcomesAndOpensTheDownloadList)
{
    m->setContinuance(0);
    HVDownTask *waiting = listed(records.at(1), HVDownTask::Waiting);
    listed(records.at(2), HVDownTask::InAlbum);
    open(0);
    // Two tasks are listed but one is already in the album, so the count is 1.
    EXPECT_EQ(browser->buttonLoad()->text(), "1");
    // The circle keeps clear of the screen's edge, as the back item does on the other side.
    EXPECT_LE(TextFit::inWindow(browser->buttonLoad()).right(), screen->window->width() - 1 - 8);
    EXPECT_GE(browser->backButton()->width(), 44);
    saveScreenshot(screen->window.get(), QStringLiteral("photo_browser_camera_bar"));
    // Kept for the end of the test, where a browser that observed again on each return would show
    // a higher number.
    const int observers = NotificationCenter::defaultCenter().observerCount(DownloadNotification::Loaded);

    waiting->setStatus(HVDownTask::Failed);
    // The notification is what tells the browser of the new status. The count is read straight
    // after it with no wait, so the button has to change before the post returns.
    NotificationCenter::defaultCenter().postNotificationName(DownloadNotification::Loaded, notificationObject(waiting));
    EXPECT_EQ(browser->buttonLoad()->text(), "0");

    tap(browser->buttonLoad());
    HVDownloadVideoViewController *list = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (list = qobject_cast<HVDownloadVideoViewController *>(screen->nav->topViewController())); }));
    ASSERT_TRUE(waitUntil([&] { return list->isOnScreen(); }));
    EXPECT_EQ(list->downingObjArr(), m->fileList());
    // Added while the list covers the browser. The first task has failed and the second is in the
    // album, so the 1 expected on return stands for this new one.
    listed(records.at(0), HVDownTask::Waiting);
    QTest::mouseClick(screen->nav->navigationBar()->backButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->nav->topViewController() == browser && browser->isOnScreen(); }));
    // Back on screen: the count again, and still one observation.
    EXPECT_EQ(browser->buttonLoad()->text(), "1");
    EXPECT_TRUE(waitUntil(
        [&] { return NotificationCenter::defaultCenter().observerCount(DownloadNotification::Loaded) == observers; }));
}
