#include "AlertView.h"
#include "CameraMessages.h"
#include "CameraSession.h"
#include "Clock.h"
#include "FakeCamera.h"
#include "FirmwareFixture.h"
#include "HVErrorUtil.h"
#include "HVTipsView.h"
#include "IdleTimer.h"
#include "JNFatherNavigationController.h"
#include "JNFirmTipsViewController.h"
#include "JNFirmUploadingViewController.h"
#include "KDSocketServe.h"
#include "Localization.h"
#include "LogCapture.h"
#include "MainThread.h"
#include "NotificationCenter.h"
#include "TestEnv.h"
#include "TextFit.h"
#include "ViewControllerHUD.h"
#include "Window.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A camera session, the stored firmware file, and the camera side's stack
// (square, connect screen, live view, information screen) with the upload
// screen pushed on top.
class UploadScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KDSocketServe::sharedSocketServe()->reset();
        ASSERT_TRUE(startCameraSession(camera));
        // Not a whole number of the upload's pieces.
        bytes = firmwareBytes(3 * 1024 * 1024 + 17, 11);
        md5 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
        writeFile(firmwarePath(QStringLiteral("fw.bin")), bytes);
        storeRecord(QStringLiteral("1.0.8"), QStringLiteral("47Q"), QStringLiteral("http://127.0.0.1:9/fw.bin"), md5,
                    QStringLiteral("fw.bin"));
        window.resize(375, 667);
        square = new ViewController();
        nav = new JNFatherNavigationController(square);
        window.setRootViewController(nav);
        nav->pushViewController(new ViewController(), false); // connect screen
        nav->pushViewController(new ViewController(), false); // live view
        tips = new JNFirmTipsViewController();
        nav->pushViewController(tips, false);
        window.show();
    }
    void TearDown() override
    {
        AlertView::dismissAll();
        KDSocketServe::sharedSocketServe()->reset();
    }

    JNFirmUploadingViewController *pushUpload()
    {
        camera.clearRecords();
        auto *upload = new JNFirmUploadingViewController();
        nav->pushViewController(upload, true);
        return upload;
    }
    // The three preparing commands were answered and the whole file arrived.
    bool uploadCompletes(JNFirmUploadingViewController *upload)
    {
        return camera.waitForDataBytes(bytes.size(), 20000) &&
               waitUntil([&] { return upload->labelPercentage()->text() == QLatin1String("100.0%"); }, 20000);
    }
    static AlertView *alertWithMessage(const QString &message)
    {
        for (AlertView *alert : AlertView::visibleAlerts()) {
            if (alert->message() == message)
                return alert;
        }
        return nullptr;
    }

    ManualClock clock;
    FakeCamera camera;
    QByteArray bytes;
    QString md5;
    Window window;
    ViewController *square = nullptr;
    JNFatherNavigationController *nav = nullptr;
    JNFirmTipsViewController *tips = nullptr;
};

} // namespace

TEST_F(UploadScreenTest, PreparesStreamsTheExactFileAndReturnsToTheSquareOnSuccess)
{
    IdleTimer::setDisabled(false);
    JNFirmUploadingViewController *upload = pushUpload();
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_TRUE(IdleTimer::isDisabled()) << "the phone stays awake during the update";
    EXPECT_EQ(upload->labelInfo()->text(), localized("firm_connecting"));
    ASSERT_TRUE(uploadCompletes(upload));

    EXPECT_EQ(camera.commandIds(), (QList<int>{CameraMsg::EnterIdle, CameraMsg::ChangeDirectory, CameraMsg::PutFile}));
    const QByteArray announce =
        QStringLiteral("{\"token\":%1,\"msg_id\":1286,\"param\":\"firmware.upload\",\"size\":%2,"
                       "\"md5sum\":\"%3\",\"offset\":0}")
            .arg(camera.token())
            .arg(bytes.size())
            .arg(md5)
            .toUtf8();
    EXPECT_TRUE(camera.commandBytes().contains(announce)) << camera.commandBytes().toStdString();
    EXPECT_EQ(camera.commands().at(1).value("param").toString(), QStringLiteral("/tmp/fuse_d"));
    EXPECT_EQ(camera.dataBytes(), bytes);
    EXPECT_EQ(upload->labelInfo()->text(), localized("firm_willUpdateIn5s"));
    EXPECT_FALSE(upload->circleTimer()->isActive());
    EXPECT_GE(TextFit::labelTextInWindow(upload->labelInfo()).top(), TextFit::inWindow(upload->circle()).bottom() + 8);
    EXPECT_TRUE(TextFit::labelShowsAll(upload->labelInfo()));
    saveScreenshot(&window, "firmware_upload_done");

    // The back button no longer leaves once the file is on its way.
    QTest::mouseClick(upload->backButton(), Qt::LeftButton);
    EXPECT_EQ(nav->topViewController(), upload);

    clock.advance(JNFirmUploadingViewController::kUpdateDelayMs);
    ASSERT_TRUE(camera.waitForCommand(CameraMsg::UpdateFirmware));
    for (const QJsonObject &command : camera.commands()) {
        if (command.value("msg_id").toInt() == CameraMsg::UpdateFirmware) {
            EXPECT_EQ(command.value("param").toString(), QStringLiteral("firmware.upload"));
        }
    }
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == square; }));
    AlertView *success = alertWithMessage(localized("firm_success_message"));
    ASSERT_NE(success, nullptr);
    EXPECT_EQ(success->title(), localized("firm_success_title"));
    ASSERT_TRUE(camera.waitForCommand(CameraMsg::LeaveIdle));
    EXPECT_EQ(camera.countOf(CameraMsg::StopSession), 0) << "success leaves the session alone";
    EXPECT_FALSE(IdleTimer::isDisabled());
    EXPECT_FALSE(nav->isNavigationBarHidden());
}

// The update command goes out exactly once whether the camera reports the
// complete file before the last byte is written, within the five seconds
// after it, or not at all.
TEST_F(UploadScreenTest, UpdateCommandGoesOutOnceInEveryTiming)
{
    enum Timing { EventBeforeLastByte, EventWithinFiveSeconds, NoEvent };
    for (const Timing timing : {EventBeforeLastByte, EventWithinFiveSeconds, NoEvent}) {
        SCOPED_TRACE(int(timing));
        // A refusal without a text: the screen stays and the queue moves on.
        camera.setReply(CameraMsg::UpdateFirmware, QJsonObject{{"rval", -9999}, {"msg_id", CameraMsg::UpdateFirmware}});
        if (timing == EventBeforeLastByte) {
            // The reply and the event in one read: the event is handled while
            // the upload is still being written.
            camera.setResponder(CameraMsg::PutFile, [](const QJsonObject &) {
                return QByteArray("{\"rval\":0,\"msg_id\":1286}{\"msg_id\":7,\"type\":\"put_file_complete\"}");
            });
        } else {
            camera.setReply(CameraMsg::PutFile, QJsonObject{{"rval", 0}, {"msg_id", CameraMsg::PutFile}});
        }
        JNFirmUploadingViewController *upload = pushUpload();
        if (timing == EventBeforeLastByte) {
            ASSERT_TRUE(camera.waitForCommand(CameraMsg::UpdateFirmware));
        }
        ASSERT_TRUE(uploadCompletes(upload))
            << camera.dataBytes().size() << " " << upload->labelPercentage()->text().toStdString();
        if (timing == EventWithinFiveSeconds) {
            clock.advance(JNFirmUploadingViewController::kUpdateDelayMs - 1);
            camera.sendEvent(QStringLiteral("put_file_complete"));
            ASSERT_TRUE(camera.waitForCommand(CameraMsg::UpdateFirmware));
        }
        if (timing == NoEvent) {
            clock.advance(JNFirmUploadingViewController::kUpdateDelayMs - 1);
            EXPECT_FALSE(camera.waitForCommand(CameraMsg::UpdateFirmware, 300));
        }
        clock.advance(JNFirmUploadingViewController::kUpdateDelayMs);
        ASSERT_TRUE(camera.waitForCommand(CameraMsg::UpdateFirmware));
        clock.advance(JNFirmUploadingViewController::kUpdateDelayMs);
        camera.sendEvent(QStringLiteral("put_file_complete"));
        EXPECT_FALSE(camera.waitForCommand(CameraMsg::UpdateFirmware, 300, 2));
        EXPECT_EQ(camera.countOf(CameraMsg::UpdateFirmware), 1);
        EXPECT_TRUE(upload->isSend());
        nav->popToViewControllerAnimated(tips, false);
    }
}

TEST_F(UploadScreenTest, RefusedFileBarsTheUpdateAndItsAlertLeadsBack)
{
    JNFirmUploadingViewController *upload = pushUpload();
    ASSERT_TRUE(uploadCompletes(upload));
    camera.sendEvent(QStringLiteral("put_file_fail"));
    ASSERT_TRUE(waitUntil([&] { return upload->failAlert() != nullptr; }));
    EXPECT_EQ(upload->failAlert()->title(), localized("firm_putFileFail"));
    clock.advance(JNFirmUploadingViewController::kUpdateDelayMs * 2);
    EXPECT_FALSE(camera.waitForCommand(CameraMsg::UpdateFirmware, 300));
    saveScreenshot(&window, "firmware_upload_refused");
    upload->failAlert()->clickButtonAtIndex(0);
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == tips; }));
    ASSERT_TRUE(camera.waitForCommand(CameraMsg::LeaveIdle));
}

// A file that cannot be read to its end (emptied before the upload, or cut
// short while it goes out) ends the upload on this side: the data link is
// closed so the camera stops waiting for the rest, the screen shows the failed
// upload, no update command follows, and the log names the file.
TEST_F(UploadScreenTest, FileThatCannotBeReadToItsEndFailsTheUpload)
{
    const struct
    {
        const char *what;
        bool duringUpload;
    } rows[] = {{"emptied before the upload", false}, {"cut short during the upload", true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        const QString path = firmwarePath(QStringLiteral("fw.bin"));
        // Many more bytes than the link reads ahead of the socket.
        writeFile(path, firmwareBytes(16 * 1024 * 1024 + 17, 5));
        LogCapture log;
        QMetaObject::Connection cut;
        if (row.duringUpload) {
            cut = QObject::connect(&camera, &FakeCamera::dataReceived, &camera, [&] {
                QObject::disconnect(cut);
                QFile(path).resize(1024 * 1024);
            });
        }
        JNFirmUploadingViewController *upload = pushUpload();
        if (!row.duringUpload)
            QFile(path).resize(0);
        ASSERT_TRUE(waitUntil([&] { return upload->failAlert() != nullptr; }));
        QObject::disconnect(cut);
        EXPECT_EQ(upload->failAlert()->title(), localized("firm_putFileFail"));
        EXPECT_LT(camera.dataBytes().size(), 16 * 1024 * 1024);
        EXPECT_TRUE(log.warnings("zorvik.firmware").filter(path).size() == 1)
            << log.warnings("zorvik.firmware").join('\n').toStdString();
        clock.advance(JNFirmUploadingViewController::kUpdateDelayMs * 2);
        EXPECT_FALSE(camera.waitForCommand(CameraMsg::UpdateFirmware, 300));
        saveScreenshot(&window, row.duringUpload ? "firmware_upload_file_cut_short" : "firmware_upload_file_empty");
        upload->failAlert()->clickButtonAtIndex(0);
        ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == tips; }));
    }
}

TEST_F(UploadScreenTest, RefusedPreparationShowsTheErrorAndTheBackButtonLeaves)
{
    camera.setReply(CameraMsg::PutFile, QJsonObject{{"rval", -30}, {"msg_id", CameraMsg::PutFile}});
    JNFirmUploadingViewController *upload = pushUpload();
    const QString text = HVErrorUtil::showErrorWithCommend(-30);
    ASSERT_TRUE(waitUntil([&] { return alertWithMessage(text) != nullptr; }));
    EXPECT_EQ(alertWithMessage(text)->title(), localized("firm_mistake"));
    EXPECT_FALSE(upload->hasUploadStarted());
    EXPECT_TRUE(camera.dataBytes().isEmpty());
    saveScreenshot(&window, "firmware_upload_preparation_refused");
    alertWithMessage(text)->clickButtonAtIndex(0);
    QTest::mouseClick(upload->backButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == tips; }));
    ASSERT_TRUE(camera.waitForCommand(CameraMsg::LeaveIdle));
}

// Left after the last byte, by the camera-event banner (back to the live
// view) or by a lost data connection (the failure screen covers it): the
// pending update command must not follow.
TEST_F(UploadScreenTest, LeavingTheScreenCancelsThePendingUpdateCommand)
{
    for (const bool byBanner : {true, false}) {
        SCOPED_TRACE(byBanner ? "banner" : "lost data connection");
        QPointer<JNFirmUploadingViewController> upload = pushUpload();
        ASSERT_TRUE(uploadCompletes(upload));
        ASSERT_TRUE(upload->isUpdatePending());
        if (byBanner) {
            // Someone starts recording on the camera: the banner shows, and a
            // double tap on it returns to the live view.
            camera.sendEvent(QStringLiteral("start_video_record"));
            ASSERT_TRUE(waitUntil([&] { return upload->tipsView() && upload->tipsView()->isVisible(); }));
            QTest::mouseDClick(upload->tipsView(), Qt::LeftButton);
            ASSERT_TRUE(waitUntil([&] { return nav->count() == 3; }));
        } else {
            // The link reports the data socket lost; the command socket stays.
            NotificationCenter::defaultCenter().postNotificationName(LinkNotification::DownloadConnectFail);
            ASSERT_TRUE(Delayed::isPending(upload, QString::fromLatin1(KDBaseViewController::kFailKey)));
            clock.advance(KDBaseViewController::kFailDelayMs);
            ASSERT_TRUE(waitUntil([&] { return nav->topViewController() != upload; }));
            EXPECT_TRUE(upload) << "the upload screen stays under the failure screen";
        }
        ASSERT_TRUE(camera.waitForCommand(CameraMsg::LeaveIdle));
        EXPECT_TRUE(!upload || !upload->isUpdatePending());
        clock.advance(JNFirmUploadingViewController::kUpdateDelayMs * 2);
        EXPECT_FALSE(camera.waitForCommand(CameraMsg::UpdateFirmware, 300));
        if (!byBanner)
            break;
        nav->pushViewController(tips = new JNFirmTipsViewController(), false);
    }
}
