/*
 * Tests the video preview screen against a fake camera for commands and key frames and a local web
 * server for file contents. The fixture builds the screens that lie below the preview, the last of
 * them standing in for the file browser and holding the video list. The tests open a preview on a
 * record, use its buttons, and then check three sides: the commands the camera recorded, the paths
 * the web server was asked for, and the tasks in the shared download manager. As that manager and
 * the socket object outlive each test, the teardown empties them.
 */
#include "ActionSheet.h"
#include "AlertView.h"
#include "CameraSession.h"
#include "Clock.h"
#include "DiskCache.h"
#include "DownloadNames.h"
#include "FakeCamera.h"
#include "HVDownTask.h"
#include "HVDownloadVideoViewController.h"
#include "HVEditView.h"
#include "HVFileDownManager.h"
#include "HVFileUtilPlus.h"
#include "HVPreviewPhotoViewController.h"
#include "HVResultObject.h"
#include "HVThumbImageView.h"
#include "HVVideoListOwner.h"
#include "HttpFileServer.h"
#include "JNFatherNavigationController.h"
#include "KDSocketServe.h"
#include "MoviePlayerViewController.h"
#include "NotificationCenter.h"
#include "TextFit.h"
#include "Window.h"

#include "../../viewers/PlayerTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The file browser as the preview sees it: the screen below, holding the card's videos.
class VideoList : public ViewController, public HVVideoListOwner
{
public:
    QList<HVFileManagerObject::Ptr> videos;
    // Handed out by reference, so a video that the preview removes disappears from this list too;
    // the delete test relies on that.
    QList<HVFileManagerObject::Ptr> &mutArrVideo() override { return videos; }
};

// The camera's own path. Its web server is asked without the first two parts:
// /tmp/fuse_d/DCIM/100MEDIA/V_thm.mp4 is requested as /DCIM/100MEDIA/V_thm.mp4.
constexpr const char *kFolder = "/tmp/fuse_d/DCIM/100MEDIA/";

// Builds a record of one or two files. video("V", true) has the copy V_thm.mp4 with 120000 bytes
// in name, path and size, and V.mp4 with 900000 in the main fields. For video("S", false) both
// sets of fields name S.mp4 with 900000 bytes, so equal paths mean that there is no copy.
HVFileManagerObject::Ptr video(const QString &main, bool withCopy)
{
    auto record = std::make_shared<HVFileManagerObject>();
    record->nameMain = main + ".mp4";
    record->pathMain = QString::fromLatin1(kFolder) + record->nameMain;
    record->sizeMain = 900000;
    record->name = withCopy ? main + "_thm.mp4" : record->nameMain;
    record->path = QString::fromLatin1(kFolder) + record->name;
    record->size = withCopy ? 120000 : record->sizeMain;
    record->duration = "3";
    return record;
}

// Gives each test a running camera session, a card served over HTTP and a navigation stack ending
// in the video list.
class VideoPreviewTest : public ::testing::Test
{
protected:
    FakeCamera camera;
    std::unique_ptr<HttpFileServer> http;
    std::unique_ptr<Window> window;
    // This pointer and the next are not deleted by the fixture, which resets the window alone; do
    // not use them after that.
    JNFatherNavigationController *nav = nullptr;
    VideoList *list = nullptr;
    // Path of the generated clip, from which the key frames are cut as well.
    QString clip;
    QByteArray savedHttp;

    void SetUp() override
    {
        // Drops whatever link state an earlier test left before the new session starts.
        KDSocketServe::sharedSocketServe()->reset();
        ASSERT_TRUE(startCameraSession(camera));
        const QString card = testHome() + "/card";
        clip = PlayerTest::makeClip(card + "/DCIM/100MEDIA", "V_thm.mp4", 3);
        ASSERT_FALSE(clip.isEmpty());
        // The three files have the same content, so tests must tell them apart by path, not by
        // picture. QFile::copy does not overwrite: a file already there stays as it is.
        QFile::copy(clip, card + "/DCIM/100MEDIA/V.mp4");
        QFile::copy(clip, card + "/DCIM/100MEDIA/S.mp4");
        http = std::make_unique<HttpFileServer>(card);
        ASSERT_TRUE(http->start());
        // Saved before the next line points the app to the local server.
        savedHttp = qgetenv("ZORVIK_CAMERA_HTTP");
        qputenv("ZORVIK_CAMERA_HTTP", http->baseUrl().toUtf8());

        HVFileDownManager *manager = HVFileDownManager::sharedFileDownManager();
        manager->clearFileList();
        // Room for both files of one record: 900000 + 120000 = 1020000 bytes. The download test
        // later uses a file of exactly the budget's size.
        manager->setBytesTotalFree(2000000);

        // The stack becomes root at 0, connect screen at 1 and video list at 2; a preview then
        // goes to 3, which makes a count of 4.
        window = std::make_unique<Window>();
        nav = new JNFatherNavigationController(new ViewController());
        window->setRootViewController(nav);
        window->show();
        nav->pushViewController(new ViewController(), false); // the connect screen, position 1
        list = new VideoList();
        nav->pushViewController(list, false);
    }
    void TearDown() override
    {
        AlertView::dismissAll();
        // deleteLater takes effect when the event loop runs again, so the sheets must be scheduled
        // before settleEvents below.
        for (ActionSheet *sheet : ActionSheet::visibleSheets())
            sheet->deleteLater();
        // The screens go first, so that none is left on view while the tasks they show are
        // deleted.
        window.reset();
        settleEvents();
        HVFileDownManager *manager = HVFileDownManager::sharedFileDownManager();
        for (HVDownTask *task : manager->fileList())
            manager->deleteDownTask(task);
        manager->clearFileList();
        qputenv("ZORVIK_CAMERA_HTTP", savedHttp);
        KDSocketServe::sharedSocketServe()->reset();
    }

    // The camera answers a key-frame request with the clip's first key frame.
    void serveKeyFrames()
    {
        // Cut once and captured by value, because the responder is called long after this helper
        // has returned.
        const QByteArray frame = PlayerTest::keyFrameOf(clip);
        ASSERT_FALSE(frame.isEmpty());
        camera.setResponder(1025, [this, frame](const QJsonObject &) {
            // Sending the bytes from a zero timer lets the JSON answer with the size be returned
            // first. The camera is the timer's context, so nothing is sent once it is gone.
            QTimer::singleShot(0, &camera, [this, frame] { camera.sendDataBytes(frame, 4096); });
            return json(QJsonObject{{"rval", 0}, {"msg_id", 1025}, {"size", frame.size()}});
        });
    }

    // Appends the record at each call, even if the list holds it already, and gives the preview
    // the new length as its load number. The returned preview is on the navigation stack and is
    // not the caller's to delete.
    HVPreviewPhotoViewController *open(const HVFileManagerObject::Ptr &record)
    {
        list->videos << record;
        // The file browser empties the send queue before the push.
        KDSocketServe::sharedSocketServe()->removeQueue();
        auto *preview = new HVPreviewPhotoViewController(record);
        preview->setLoadNumber(list->videos.size());
        nav->pushViewController(preview, true);
        settleEvents();
        return preview;
    }

    // Parameters of the recorded commands with this id, in recorded order, so tests can check the
    // order as well as the number. A command without a parameter adds an empty string.
    QStringList paramsOf(int msgId) const
    {
        QStringList out;
        for (const QJsonObject &c : camera.commands())
            if (c.value("msg_id").toInt() == msgId)
                out << c.value("param").toString();
        return out;
    }

    // Taps the picture just when the bar is hidden and then clicks one of its buttons. A tag other
    // than the download tag means delete. A failed ASSERT leaves this helper but not the calling
    // test.
    void tapBar(HVPreviewPhotoViewController *preview, int tag)
    {
        if (preview->editView()->isHidden())
            QTest::mouseClick(preview, Qt::LeftButton, {}, QPoint(30, 500));
        ASSERT_TRUE(preview->editView()->isVisible());
        QTest::mouseClick(tag == HVEditView::kDownloadTag ? preview->editView()->downloadButton()
                                                          : preview->editView()->deleteButton(),
                          Qt::LeftButton);
    }
};

} // namespace

// Follows one key frame from request to cache, then opens the same record again to show that the
// cached picture is enough.
TEST_F(VideoPreviewTest, KeyFrameFromTheCameraOnceThenFromTheCache)
{
    serveKeyFrames();
    const HVFileManagerObject::Ptr record = video("V", true);
    HVPreviewPhotoViewController *preview = open(record);
    EXPECT_EQ(preview->title(), QStringLiteral("V_thm.mp4"));
    // Not cached: the placeholder across the screen, and one direct "idr" request for the copy.
    ASSERT_TRUE(camera.waitForCommand(1025));
    // Looks at the last recorded command, so it must come before anything that could send another.
    EXPECT_EQ(camera.commands().constLast().value("type").toString(), QStringLiteral("idr"));
    EXPECT_EQ(paramsOf(1025), QStringList{record->path});
    ASSERT_TRUE(waitUntil([&] { return preview->imageViewPlaceHolder()->width() == 320; }, 15000));
    const QImage cached = DiskCache::shared().imageForKey(HVPreviewPhotoViewController::keyFrameCacheKey(record->path));
    ASSERT_FALSE(cached.isNull());
    // The height keeps the picture's proportions in whole numbers: a picture of 640 by 360 would
    // become 360 * 320 / 640 = 180 high.
    EXPECT_EQ(preview->imageViewPlaceHolder()->height(), cached.height() * 320 / cached.width());
    EXPECT_EQ(preview->playButton()->geometry().center(), preview->imageViewPlaceHolder()->geometry().center());
    settleEvents();
    EXPECT_TRUE(PlayerTest::showsAPicture(preview->grab().toImage(), preview->imageViewPlaceHolder()->geometry()));
    saveScreenshot(window.get(), QStringLiteral("video_preview_key_frame"));

    // Pictures for anything else change nothing.
    HVResultObject other;
    // The path is right but the type is not the "idr" that was asked for, so the preview has to
    // ignore it.
    other.setType("thumb");
    other.setPath(record->path);
    NotificationCenter::defaultCenter().postNotificationName(LinkNotification::Loaded, QVariant::fromValue(other));
    EXPECT_EQ(preview->imageViewPlaceHolder()->width(), 320);

    // Cached: shown at once, nothing asked.
    nav->popViewControllerAnimated(false);
    // The first request must be forgotten, or the count of 0 below could not hold.
    camera.clearRecords();
    HVPreviewPhotoViewController *again = open(record);
    // Checked with no wait for the camera: the cached picture has to be in place when open
    // returns.
    EXPECT_EQ(again->imageViewPlaceHolder()->width(), 320);
    // A request might still sit in the send queue; once that has drained, a count of 0 proves that
    // none was made.
    ASSERT_TRUE(waitForQueuedCommands(camera));
    EXPECT_EQ(camera.countOf(1025), 0);
}

// A tap shows the Save/Delete bar on the window's bottom edge, with no strip
// under it.
TEST_F(VideoPreviewTest, TheEditBarLiesOnTheWindowsBottom)
{
    HVPreviewPhotoViewController *preview = open(video("V", true));
    ASSERT_TRUE(preview->editView()->isHidden());
    QTest::mouseClick(preview, Qt::LeftButton, {}, QPoint(30, 500));
    ASSERT_TRUE(preview->editView()->isVisible());
    const QRect bar = TextFit::inWindow(preview->editView());
    // QRect::bottom is top + height - 1, so in a window 568 high the last row is 567.
    EXPECT_EQ(bar.bottom(), window->height() - 1);
    EXPECT_EQ(bar.width(), window->width());
    EXPECT_EQ(bar.height(), 64);
    settleEvents();
    saveScreenshot(window.get(), QStringLiteral("video_preview_edit_bar"));
}

// Plays a video that has a copy, closes the player, and then tries a video that has none.
TEST_F(VideoPreviewTest, PlaysTheLowResolutionCopyOverHttp)
{
    HVPreviewPhotoViewController *preview = open(video("V", true));
    QTest::mouseClick(preview->playButton(), Qt::LeftButton);
    MoviePlayerViewController *movie = preview->moviePlayer();
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->geometry(), window->rect());
    // Counting several frames shows that the video runs; the player's error text is printed if it
    // does not.
    ASSERT_TRUE(waitUntil([&] { return movie->moviePlayer()->framesShown() > 5; }, 30000))
        << movie->moviePlayer()->errorString().toStdString();
    // The server may get several requests for one playback, so one match among them is enough.
    bool copyAsked = false;
    for (const HttpFileServer::Request &r : http->requests())
        copyAsked = copyAsked || r.path == QStringLiteral("/DCIM/100MEDIA/V_thm.mp4");
    EXPECT_TRUE(copyAsked);
    settleEvents();
    EXPECT_TRUE(PlayerTest::showsAPicture(window->grab().toImage(), QRect(0, 200, window->width(), 250)));
    saveScreenshot(window.get(), QStringLiteral("video_preview_playing"));
    QTest::mouseClick(movie->doneButton(), Qt::LeftButton);
    settleEvents();
    // Closing must also clear the preview's pointer to the player, not just hide the view.
    EXPECT_EQ(preview->moviePlayer(), nullptr);

    // A video without a copy is not played.
    nav->popViewControllerAnimated(false);
    HVPreviewPhotoViewController *single = open(video("S", false));
    QTest::mouseClick(single->playButton(), Qt::LeftButton);
    EXPECT_EQ(single->moviePlayer(), nullptr);
    EXPECT_EQ(MoviePlayerViewController::presented(), nullptr);
}

// Goes through the quality sheet, lets the manager fetch what was chosen, and ends with the two
// cases in which no choice or no download follows.
TEST_F(VideoPreviewTest, DownloadsInTheChosenQualityOnceOverHttp)
{
    HVFileDownManager *manager = HVFileDownManager::sharedFileDownManager();
    const HVFileManagerObject::Ptr record = video("V", true);
    HVPreviewPhotoViewController *preview = open(record);

    struct Case
    {
        int choice; // 0 high, 1 middle, 2 cancel
        QString name;
        // Length of the whole task list after this case, not the number added by it.
        qsizetype tasks;
    };
    // The order matters, as the list grows across the cases: cancel leaves 0 tasks, high quality
    // adds V.mp4 for 1, the same choice again stays at 1 because the file is already listed, and
    // middle adds V_thm.mp4 for 2.
    for (const Case &c : {Case{2, QString(), 0}, Case{0, "V.mp4", 1}, Case{0, "V.mp4", 1}, Case{1, "V_thm.mp4", 2}}) {
        tapBar(preview, HVEditView::kDownloadTag);
        const QList<ActionSheet *> sheets = ActionSheet::visibleSheets();
        ASSERT_EQ(sheets.size(), 1);
        if (c.choice == 2) {
            settleEvents();
            saveScreenshot(window.get(), QStringLiteral("video_preview_quality_sheet"));
        }
        QTest::mouseClick(sheets.first()->buttonAtIndex(c.choice), Qt::LeftButton);
        settleEvents();
        EXPECT_EQ(manager->fileList().size(), c.tasks) << c.choice;
        if (!c.name.isEmpty()) {
            EXPECT_EQ(manager->fileList().constLast()->name(), c.name);
        }
    }
    // Tasks keep the order in which they were chosen: the main file first, then the copy.
    EXPECT_EQ(manager->fileList().at(0)->path(), record->pathMain);
    EXPECT_EQ(manager->fileList().at(1)->path(), record->path);
    EXPECT_EQ(preview->buttonLoad()->text(), QString::number(manager->downingCount()));

    // The manager fetches both from the camera's web server.
    ASSERT_TRUE(waitUntil(
        [&] {
            return manager->fileList().at(0)->status() == HVDownTask::InAlbum &&
                   manager->fileList().at(1)->status() == HVDownTask::InAlbum;
        },
        30000));
    QStringList fetched;
    for (const HttpFileServer::Request &r : http->requests())
        fetched << r.path;
    EXPECT_TRUE(fetched.contains("/DCIM/100MEDIA/V.mp4"));
    EXPECT_TRUE(fetched.contains("/DCIM/100MEDIA/V_thm.mp4"));
    // Tasks that reached the album no longer count as downloading, although both are still in the
    // list.
    EXPECT_EQ(preview->buttonLoad()->text(), QStringLiteral("0"));

    // The count button opens the download list, which shows both tasks.
    QTest::mouseClick(preview->buttonLoad(), Qt::LeftButton);
    settleEvents();
    auto *downloads = qobject_cast<HVDownloadVideoViewController *>(nav->topViewController());
    ASSERT_NE(downloads, nullptr);
    EXPECT_TRUE(downloads->isMe());
    nav->popViewControllerAnimated(false);
    settleEvents();
    EXPECT_EQ(nav->topViewController(), preview);

    // A video without a copy skips the choice; a file as large as the budget is refused.
    nav->popViewControllerAnimated(false);
    const HVFileManagerObject::Ptr single = video("S", false);
    // Both sizes are set, so the record stays that of a single file. A size equal to the budget is
    // already too large; it would have to be smaller to be accepted.
    single->size = single->sizeMain = manager->bytesTotalFree();
    HVPreviewPhotoViewController *other = open(single);
    tapBar(other, HVEditView::kDownloadTag);
    EXPECT_TRUE(ActionSheet::visibleSheets().isEmpty());
    // Still the two tasks from before: the refused file added none.
    EXPECT_EQ(manager->fileList().size(), 2);
}

// Deletes the same video twice, first with the main file refused and then with both files
// accepted, and last a video that is a single file.
TEST_F(VideoPreviewTest, DeleteClosesOnlyWhenTheMainFileIsGone)
{
    HVFileDownManager *manager = HVFileDownManager::sharedFileDownManager();
    const HVFileManagerObject::Ptr record = video("V", true);
    HVPreviewPhotoViewController *preview = open(record);
    // A stopped task of the copy, and a saved one that stays listed.
    HVDownTask *stopped = HVDownTask::initWithNamePathStatusFileSize(record->name, record->path, 2, 10);
    manager->addFileDowningLoad(stopped);
    // Paused so that it is not fetched during the test. The status is written last, so it holds
    // whatever the calls before it set.
    manager->pauseDownTask(stopped);
    stopped->setStatus(HVDownTask::Stopped);
    HVDownTask *saved = HVDownTask::initWithNamePathStatusFileSize(record->nameMain, record->pathMain, 2, 10);
    manager->addFileDowningLoad(saved);
    manager->pauseDownTask(saved);
    saved->setStatus(HVDownTask::InAlbum);

    // The camera deletes the copy and refuses the main file.
    camera.setResponder(1281, [](const QJsonObject &c) {
        // Tells the two files apart by the end of the path: V_thm.mp4 does not match and gets 0
        // for success, V.mp4 gets -1 for refusal.
        const bool main = c.value("param").toString().endsWith("/V.mp4");
        return json(QJsonObject{{"rval", main ? -1 : 0}, {"msg_id", 1281}});
    });
    tapBar(preview, HVEditView::kDeleteTag);
    AlertView *confirm = AlertView::visibleAlertWithTag(HVPreviewPhotoViewController::kDeleteAlertTag);
    ASSERT_NE(confirm, nullptr);
    confirm->clickButtonAtIndex(1);
    // Waits for two delete commands, one for each file of the record.
    ASSERT_TRUE(camera.waitForCommand(1281, 5000, 2));
    // The copy is asked for first and the main file second.
    EXPECT_EQ(paramsOf(1281), (QStringList{record->path, record->pathMain}));
    ASSERT_TRUE(waitForQueuedCommands(camera));
    settleEvents();
    EXPECT_EQ(nav->topViewController(), preview) << "the main file is still on the card";
    EXPECT_EQ(list->videos.size(), 1);
    EXPECT_EQ(stopped->status(), HVDownTask::Failed) << "its file is gone";
    EXPECT_FALSE(manager->fileList().contains(stopped));

    // Deleted this time: the video leaves the list, the saved task stays, the screen closes.
    camera.setResponder(1281, [](const QJsonObject &) { return json(QJsonObject{{"rval", 0}, {"msg_id", 1281}}); });
    // Without this, the check of the parameters would also see the two requests of the first
    // attempt.
    camera.clearRecords();
    tapBar(preview, HVEditView::kDeleteTag);
    AlertView::visibleAlertWithTag(HVPreviewPhotoViewController::kDeleteAlertTag)->clickButtonAtIndex(1);
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == list; }, 10000));
    // The second attempt asks for both files again, although the copy was already deleted in the
    // first.
    EXPECT_EQ(paramsOf(1281), (QStringList{record->path, record->pathMain}));
    EXPECT_TRUE(list->videos.isEmpty());
    EXPECT_TRUE(manager->fileList().contains(saved));

    // A video without a copy is one file: one request.
    camera.clearRecords();
    HVPreviewPhotoViewController *single = open(video("S", false));
    tapBar(single, HVEditView::kDeleteTag);
    AlertView::visibleAlertWithTag(HVPreviewPhotoViewController::kDeleteAlertTag)->clickButtonAtIndex(1);
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == list; }, 10000));
    // Leaves time for a wrong second request to show up before the parameters are compared.
    ASSERT_TRUE(waitForQueuedCommands(camera));
    EXPECT_EQ(paramsOf(1281), QStringList{QString::fromLatin1(kFolder) + "S.mp4"});
}

// A listed download blocks the delete by its full path, not by its name, and it does so before any
// question is asked.
TEST_F(VideoPreviewTest, NoDeleteWhileTheFileDownloadsOrWaits)
{
    HVFileDownManager *manager = HVFileDownManager::sharedFileDownManager();
    const HVFileManagerObject::Ptr record = video("V", true);
    HVPreviewPhotoViewController *preview = open(record);
    // Another folder's file of the same name does not count.
    HVDownTask *elsewhere = HVDownTask::initWithNamePathStatusFileSize(
        record->nameMain, "/tmp/fuse_d/DCIM/101MEDIA/V.mp4", HVDownTask::Waiting, 10);
    manager->addFileDowningLoad(elsewhere);
    manager->pauseDownTask(elsewhere);
    tapBar(preview, HVEditView::kDeleteTag);
    ASSERT_NE(AlertView::visibleAlertWithTag(HVPreviewPhotoViewController::kDeleteAlertTag), nullptr);
    // This alert has to go, or the later check for no visible alerts would find it.
    AlertView::dismissAll();

    // The task is for the main file while the record also has a copy: one of the two files being
    // wanted is enough to block the delete.
    HVDownTask *waiting =
        HVDownTask::initWithNamePathStatusFileSize(record->nameMain, record->pathMain, HVDownTask::Waiting, 10);
    manager->addFileDowningLoad(waiting);
    manager->pauseDownTask(waiting);
    camera.clearRecords();
    tapBar(preview, HVEditView::kDeleteTag);
    // No confirmation appears at all, so there is nothing the user could agree to.
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
    ASSERT_TRUE(waitForQueuedCommands(camera));
    EXPECT_EQ(camera.countOf(1281), 0);
}

// Posts the finished notification by hand for a task that is still waiting, and checks that the
// preview updates its number and leaves files alone.
TEST_F(VideoPreviewTest, FinishedDownloadsOnlyRefreshTheCount)
{
    HVFileDownManager *manager = HVFileDownManager::sharedFileDownManager();
    const HVFileManagerObject::Ptr record = video("V", true);
    HVPreviewPhotoViewController *preview = open(record);
    HVDownTask *waiting =
        HVDownTask::initWithNamePathStatusFileSize(record->name, record->path, HVDownTask::Waiting, 10);
    manager->addFileDowningLoad(waiting);
    manager->pauseDownTask(waiting);
    manager->startDownTask(waiting); // back in the waiting queue
    manager->setContinuance(0);      // and kept there
    // A partial file of that name in the download folder must stay where it is.
    const QString partial = QDir(HVFileUtilPlus::getFilePath(HVFileUtilPlus::kDownFolder)).filePath(record->name);
    QFile file(partial);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("partial");
    file.close();
    NotificationCenter::defaultCenter().postNotificationName(DownloadNotification::Loaded, notificationObject(waiting));
    settleEvents();
    EXPECT_TRUE(QFile::exists(partial));
    EXPECT_EQ(preview->buttonLoad()->text(), QString::number(manager->downingCount()));
    // The manager is shared by all tests, so the setting is put back for those that follow.
    manager->setContinuance(1);
}

// Sends three failure notices in a row while a video is playing, and expects one return to the
// connect screen and one stop command.
TEST_F(VideoPreviewTest, LostConnectionStopsTheSessionOnceAndReturnsToTheConnectScreen)
{
    // Created before the preview, so that the delay before the return runs on this clock.
    ManualClock clock;
    HVPreviewPhotoViewController *preview = open(video("V", true));
    QTest::mouseClick(preview->playButton(), Qt::LeftButton);
    ASSERT_NE(preview->moviePlayer(), nullptr);
    // Sends ConnectFail, DownloadConnectFail and ConnectFail with 300 ms after each, so 900 ms
    // have passed when the loop ends.
    for (int i = 0; i < 3; ++i) {
        NotificationCenter::defaultCenter().postNotificationName(i % 2 ? LinkNotification::DownloadConnectFail
                                                                       : LinkNotification::ConnectFail);
        clock.advance(300);
    }
    // Root, connect screen, list and preview: nothing has been closed yet.
    EXPECT_EQ(nav->count(), 4);
    clock.advance(1000);
    settleEvents();
    // Root and connect screen are left; the list and the preview are gone, and the player with
    // them.
    EXPECT_EQ(nav->count(), 2);
    EXPECT_EQ(MoviePlayerViewController::presented(), nullptr);
    ASSERT_TRUE(camera.waitForCommand(258));
    // Lets a wrongly repeated stop command reach the camera before the commands are counted.
    ASSERT_TRUE(waitForQueuedCommands(camera));
    EXPECT_EQ(camera.countOf(258), 1);
}
