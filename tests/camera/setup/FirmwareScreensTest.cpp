/*
 * Drives the firmware screens in a real window with mouse clicks and checks labels, alerts, HUDs
 * and navigation. The information screen is tested against a fake camera whose battery reply,
 * serial number and stored file vary by table row. The download screen is tested with stored
 * records alone, with posted progress notifications, and with real transfers from a
 * FirmwareServer. The stored record, the firmware folder and several singletons are shared by
 * these tests, so each case sets up its record and file before the screen opens and clears up what
 * would leak into the next.
 */
#include "AlertView.h"
#include "CameraMessages.h"
#include "CameraSession.h"
#include "FakeCamera.h"
#include "FirmwareFixture.h"
#include "FirmwareNames.h"
#include "HUD.h"
#include "HVManagerCenter.h"
#include "JNFatherNavigationController.h"
#include "JNFirmTipsViewController.h"
#include "JNFirmUploadingViewController.h"
#include "JNFirmwareBackgroundDownload.h"
#include "JNFirmwareDownloadManager.h"
#include "JNFirmwareDownloadingProgressViewController.h"
#include "KDSocketServe.h"
#include "Localization.h"
#include "NotificationCenter.h"
#include "ReachabilityMonitor.h"
#include "TestEnv.h"
#include "TextFit.h"
#include "Window.h"

#include <QCryptographicHash>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Lower-case hex, the same form FirmwareServer keeps in md5, so the two are interchangeable in a
// stored record.
QString md5Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// The text of a hint or HUD currently shown on the window.
bool windowShows(QWidget *window, const QString &text)
{
    // The search covers nested children and skips hidden HUDs, which may still exist as objects.
    // An empty text matches the waiting HUD, which carries no caption.
    for (HUD *hud : window->findChildren<HUD *>()) {
        if (hud->isVisible() && hud->text() == text)
            return true;
    }
    return false;
}

// Looks through the visible alerts of the whole application rather than of one window, and gives
// null when none has this message.
AlertView *alertWithMessage(const QString &message)
{
    for (AlertView *alert : AlertView::visibleAlerts()) {
        if (alert->message() == message)
            return alert;
    }
    return nullptr;
}

} // namespace

// The information screen's rules before the upload: the camera on its
// charger or at 50 % and more, and a stored file that belongs to this camera
// (serial positions 1 to 3) and still has its MD5.
TEST(FirmwareInfoScreen, BatteryAndHardwareCodeDecideWhetherTheUploadOpens)
{
    enum Outcome { Upload, LowBattery, NotSupported, Nothing };
    // NoName leaves a good file on disk but no name in the record. Changed swaps in other bytes of
    // the same length, so the size cannot give it away. Missing deletes the file the record names.
    enum File { Intact, NoName, Changed, Missing };
    struct Row
    {
        const char *name;
        QByteArray batteryReply;
        const char *serial;
        const char *hardware;
        File file;
        Outcome outcome;
        bool late = false; // the reply comes once the test has seen the HUD
    };
    // The 49 and 50 rows pin the battery limit, while the charger row passes with "12" because its
    // type is adapter. Serial positions count from 0: "Z123456" yields "123", so code "123" fits
    // and "Z12" does not. "Z12" has just two characters after the first, so it is refused even
    // though the code "12" equals them. The missing-file row shows that a charger does not excuse
    // a bad file.
    const Row rows[] = {
        {"charger", R"({"rval":0,"msg_id":13,"type":"adapter","param":"12"})", "Z47Q0000001", "47Q", Intact, Upload},
        {"battery 49", R"({"rval":0,"msg_id":13,"type":"battery","param":"49"})", "Z47Q0000001", "47Q", Intact,
         LowBattery},
        {"battery 50", R"({"rval":0,"msg_id":13,"type":"battery","param":"50"})", "Z47Q0000001", "47Q", Intact, Upload},
        {"serial Z123456, code 123", R"({"rval":0,"msg_id":13,"type":"battery","param":"85"})", "Z123456", "123",
         Intact, Upload},
        {"serial Z123456, code Z12", R"({"rval":0,"msg_id":13,"type":"battery","param":"85"})", "Z123456", "Z12",
         Intact, NotSupported},
        {"serial too short", R"({"rval":0,"msg_id":13,"type":"battery","param":"85"})", "Z12", "12", Intact,
         NotSupported},
        {"download never finished", R"({"rval":0,"msg_id":13,"type":"battery","param":"85"})", "Z47Q0000001", "47Q",
         NoName, NotSupported},
        {"file changed", R"({"rval":0,"msg_id":13,"type":"battery","param":"85"})", "Z47Q0000001", "47Q", Changed,
         NotSupported},
        {"file missing", R"({"rval":0,"msg_id":13,"type":"adapter"})", "Z47Q0000001", "47Q", Missing, NotSupported},
        {"battery refused", R"({"rval":-1,"msg_id":13})", "Z47Q0000001", "47Q", Intact, Nothing},
        // The camera takes its time: the waiting HUD stays until the answer.
        {"battery refused late", R"({"rval":-1,"msg_id":13})", "Z47Q0000001", "47Q", Intact, Nothing, true},
    };
    // The link is a process-wide singleton, so state from an earlier test must go before the new
    // camera session starts.
    KDSocketServe::sharedSocketServe()->reset();
    FakeCamera camera;
    ASSERT_TRUE(startCameraSession(camera));
    const QByteArray bytes = firmwareBytes(64 * 1024);
    bool first = true;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The previous row also sent a battery command; its record must not satisfy waitForCommand
        // below.
        camera.clearRecords();
        const QByteArray reply = row.batteryReply;
        // For a late row the responder returns empty bytes, which holds the answer back until
        // sendCommandBytes delivers it further down. The reply is captured by value because the
        // responder outlives this pass of the loop.
        camera.setResponder(CameraMsg::Battery,
                            [reply, late = row.late](const QJsonObject &) { return late ? QByteArray() : reply; });
        HVManagerCenter::sharedValueManager()->setMutDicAllSetting(
            QVariantMap{{QStringLiteral("serial_number"), QString::fromLatin1(row.serial)}});
        writeFile(firmwarePath(QStringLiteral("fw.bin")), bytes);
        // The MD5 is taken from the intact bytes in each row. The file is altered or removed only
        // afterwards, so the record then disagrees with the disk.
        storeRecord(QStringLiteral("1.0.8"), QString::fromLatin1(row.hardware),
                    QStringLiteral("https://a.example/fw.bin"), md5Of(bytes),
                    row.file == NoName ? QString() : QStringLiteral("fw.bin"));
        if (row.file == Changed)
            writeFile(firmwarePath(QStringLiteral("fw.bin")), firmwareBytes(64 * 1024, 99));
        if (row.file == Missing)
            QFile::remove(firmwarePath(QStringLiteral("fw.bin")));

        // A window per row means that no HUD or screen from the previous row can be found by the
        // checks.
        Window window;
        window.resize(375, 667);
        auto *nav = new JNFatherNavigationController(new ViewController());
        window.setRootViewController(nav);
        auto *tips = new JNFirmTipsViewController();
        nav->pushViewController(tips, false);
        window.show();
        EXPECT_EQ(tips->versionLabel()->text(), QStringLiteral(" %1:1.0.8").arg(localized("firm_diary")));
        if (first) {
            saveScreenshot(&window, "firmware_info");
            first = false;
        }

        QTest::mouseClick(tips->btnUpdate(), Qt::LeftButton);
        // Waiting here proves that the click led to a battery query before any outcome is judged.
        ASSERT_TRUE(camera.waitForCommand(CameraMsg::Battery));
        if (row.late) {
            settleEvents();
            // No answer has been sent yet, so the captionless HUD must still be up.
            EXPECT_TRUE(windowShows(&window, QString()));
            camera.sendCommandBytes(reply);
        }
        switch (row.outcome) {
        case Upload:
            // The cast gives null while another screen is on top, so the wait ends once the upload
            // screen has been pushed.
            ASSERT_TRUE(
                waitUntil([&] { return qobject_cast<JNFirmUploadingViewController *>(nav->topViewController()); }));
            break;
        case LowBattery:
            ASSERT_TRUE(waitUntil([&] { return alertWithMessage(localized("firm_lowBattery")) != nullptr; }));
            EXPECT_EQ(alertWithMessage(localized("firm_lowBattery"))->buttonTitles(),
                      QStringList{localized("sns_confirm")});
            break;
        case NotSupported:
            ASSERT_TRUE(waitUntil([&] { return windowShows(&window, localized("firm_not_supported")); }));
            break;
        case Nothing:
            // Nothing to see but the HUD going: wait until the link has handed
            // the refusal on (it frees the link for the next command then).
            ASSERT_TRUE(waitUntil([] { return KDSocketServe::sharedSocketServe()->continuance(); }));
            break;
        }
        // The waiting HUD is gone, and no other road was taken.
        ASSERT_TRUE(waitUntil([&] { return !tips->isCheckRunning(); }));
        // These negative checks must follow the wait for the check to end; earlier they could pass
        // merely because nothing had happened yet.
        EXPECT_FALSE(windowShows(&window, QString()));
        if (row.outcome != Upload) {
            EXPECT_EQ(nav->topViewController(), tips);
        }
        if (row.outcome != LowBattery) {
            EXPECT_EQ(alertWithMessage(localized("firm_lowBattery")), nullptr);
        }
        if (row.outcome != NotSupported) {
            EXPECT_FALSE(windowShows(&window, localized("firm_not_supported")));
        }
        // Alerts are looked up application-wide. Without this the alert of "battery 49" would
        // still be found in the "battery 50" row, which expects none.
        AlertView::dismissAll();
    }
    // Takes the last row's serial number out of the shared settings, so later tests do not see a
    // connected camera's values.
    HVManagerCenter::sharedValueManager()->setMutDicAllSetting(std::nullopt);
    KDSocketServe::sharedSocketServe()->reset();
}

namespace {

// Gives each test a navigation controller with a plain root screen in a visible window, under
// faked reachability. The window is a member, so it still exists while TearDown stops the
// downloads.
class DownloadScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ReachabilityMonitor::sharedManager().useFake(true);
        // The background downloader is a singleton that remembers attempts; those of an earlier
        // test would otherwise influence this one.
        JNFirmwareBackgroundDownload::singletonPattern()->forgetAttempts();
        window.resize(375, 667);
        nav = new JNFatherNavigationController(new ViewController());
        window.setRootViewController(nav);
        window.show();
    }
    void TearDown() override
    {
        AlertView::dismissAll();
        // Cancelling comes before the wait, so that the downloader can become idle soon. The
        // server URL is replaced last, when work from this test should have ended, because an
        // exported address outlives its FirmwareServer.
        JNFirmwareDownloadManager::sharedInstance()->cancelAllDownloads();
        waitUntil([] { return JNFirmwareBackgroundDownload::singletonPattern()->isIdle(); }, 30000);
        qputenv("ZORVIK_SERVER_URL", "http://127.0.0.1:9");
    }
    // The record and file must be in place before this call, since the screen examines them as it
    // opens. It returns after that check has ended, so callers can read labels at once; a wait
    // that times out is not reported.
    JNFirmwareDownloadingProgressViewController *open()
    {
        auto *screen = new JNFirmwareDownloadingProgressViewController();
        nav->pushViewController(screen, true);
        waitUntil([&] { return !screen->isCheckRunning(); });
        return screen;
    }

    Window window;
    JNFatherNavigationController *nav = nullptr;
};

} // namespace

TEST_F(DownloadScreenTest, ShowsWhetherTheNewestFirmwareIsOnThePhone)
{
    enum Stored { None, NoName, Intact, Damaged };
    struct Row
    {
        const char *name;
        Stored stored;
        const char *info;
        const char *percentage;
        bool button;
    };
    // The button appears just when a record exists but its file is not usable. Without a record
    // there is nothing to fetch, and with an intact file nothing is left to fetch.
    const Row rows[] = {
        {"no record", None, "firm_not_connected_camera", "0.0%", false},
        {"not downloaded", NoName, "firm_wifiWillDownload", "0.0%", true},
        {"downloaded", Intact, "firm_finishDownloadShort", "100.0%", false},
        {"damaged", Damaged, "firm_wifiWillDownload", "0.0%", true},
    };
    const QByteArray bytes = firmwareBytes(64 * 1024);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The "no record" row stores nothing itself, so a record left by an earlier test has to be
        // removed.
        JNSettingProperties::removeStored();
        // The good file is also present for None and NoName, which shows that a file on disk does
        // not count unless the record names it.
        writeFile(firmwarePath(QStringLiteral("fw.bin")), row.stored == Damaged ? QByteArray("bad") : bytes);
        if (row.stored != None)
            storeRecord(QStringLiteral("1.0.8"), QStringLiteral("47Q"), QStringLiteral("https://a.example/fw.bin"),
                        md5Of(bytes), row.stored == NoName ? QString() : QStringLiteral("fw.bin"));
        JNFirmwareDownloadingProgressViewController *screen = open();
        EXPECT_TRUE(nav->isNavigationBarHidden());
        EXPECT_EQ(screen->labelInfo()->text(), localized(row.info));
        EXPECT_EQ(screen->labelPercentage()->text(), QString::fromLatin1(row.percentage));
        EXPECT_EQ(screen->btnUpdate()->isVisible(), row.button);
        EXPECT_FALSE(screen->isTimerRunning());
        // The text starts below the ring, whole, however many lines it takes.
        EXPECT_GE(TextFit::labelTextInWindow(screen->labelInfo()).top(),
                  TextFit::inWindow(screen->circle()).bottom() + 8);
        EXPECT_TRUE(TextFit::labelShowsAll(screen->labelInfo()));
        // The enum value keeps the pictures apart: None gives firmware_download_0 and Damaged
        // firmware_download_3.
        saveScreenshot(&window, QStringLiteral("firmware_download_%1").arg(int(row.stored)));
        QTest::mouseClick(screen->backButton(), Qt::LeftButton);
        // The next row pushes onto the same controller, so the pop must be complete, with the root
        // alone left.
        ASSERT_TRUE(waitUntil([&] { return nav->count() == 1; }));
        EXPECT_FALSE(nav->isNavigationBarHidden());
    }
}

TEST_F(DownloadScreenTest, FollowsTheBackgroundDownloadWithPercentAndCircle)
{
    // No file name is stored, so the screen opens with its button shown. The MD5 is never compared
    // here because progress is posted by hand.
    storeRecord(QStringLiteral("1.0.8"), QStringLiteral("47Q"), QStringLiteral("https://a.example/fw.bin"),
                QStringLiteral("0123456789abcdef0123456789abcdef"));
    JNFirmwareDownloadingProgressViewController *screen = open();
    ASSERT_TRUE(screen->btnUpdate()->isVisible());
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Percentages are rounded to one decimal: 0.4567 becomes 45.67 and shows as 45.7%. 0.9999
    // already shows 100.0% while the download is still running, so the number alone does not mean
    // finished. The final 0.5 checks that the label follows the latest value downwards too.
    const struct
    {
        float fraction;
        const char *shown;
    } steps[] = {{0.0f, "0.0%"}, {0.4567f, "45.7%"}, {0.9999f, "100.0%"}, {0.5f, "50.0%"}};
    for (const auto &step : steps) {
        center.postNotificationName(FirmwareNotification::Loading, QVariant(step.fraction));
        // There is no wait after posting, so the screen has to update itself within the post call.
        EXPECT_EQ(screen->labelPercentage()->text(), QString::fromLatin1(step.shown));
        EXPECT_EQ(screen->labelInfo()->text(), localized("firm_downloading"));
        EXPECT_FALSE(screen->btnUpdate()->isVisible());
        EXPECT_TRUE(screen->isTimerRunning());
    }
    saveScreenshot(&window, "firmware_download_running");
    // A finished download shows 100 % even after a lower progress.
    center.postNotificationName(FirmwareNotification::Loaded);
    EXPECT_EQ(screen->labelPercentage()->text(), QStringLiteral("100.0%"));
    EXPECT_EQ(screen->labelInfo()->text(), localized("firm_finishDownloadShort"));
    EXPECT_FALSE(screen->isTimerRunning());

    // Off screen it listens no more.
    QTest::mouseClick(screen->backButton(), Qt::LeftButton);
    // The count is read without waiting for the pop, so the screen must stop observing as it
    // leaves, not when it is destroyed.
    EXPECT_EQ(center.observerCount(FirmwareNotification::Loading), 0);
}

// Clicks the same button with no network, then twice on mobile data, declining first and accepting
// second. The request count shows which clicks reached the server.
TEST_F(DownloadScreenTest, ButtonStartsTheDownloadByTheNetworkItIsOn)
{
    FirmwareServer server;
    server.exportUrl();
    setLastConnectedSerial(QStringLiteral("Z47Q0000001"));
    // The URL and MD5 are those the server offers, but no file name is given, so the button is
    // available.
    storeRecord(server.version, server.hardware, server.fileUrl(), server.md5);
    ReachabilityMonitor &monitor = ReachabilityMonitor::sharedManager();

    JNFirmwareDownloadingProgressViewController *screen = open();
    monitor.setFakeStatus(ReachabilityMonitor::NotReachable);
    QTest::mouseClick(screen->btnUpdate(), Qt::LeftButton);
    EXPECT_TRUE(windowShows(&window, localized("sns_network_error")));

    monitor.setFakeStatus(ReachabilityMonitor::ReachableViaWWAN);
    QTest::mouseClick(screen->btnUpdate(), Qt::LeftButton);
    AlertView *warning = alertWithMessage(localized("firm_wwan"));
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->buttonTitles(),
              (QStringList{localized("firm_notDownload"), localized("firm_continueDownload")}));
    // Index 0 is the refusal and index 1 the consent, in the order of the titles checked above.
    warning->clickButtonAtIndex(0);
    EXPECT_EQ(server.infoRequests(), 0);

    // The warning has to appear again, so a refusal is not remembered.
    QTest::mouseClick(screen->btnUpdate(), Qt::LeftButton);
    warning = alertWithMessage(localized("firm_wwan"));
    ASSERT_NE(warning, nullptr);
    warning->clickButtonAtIndex(1);
    ASSERT_TRUE(waitUntil([&] { return screen->labelInfo()->text() == localized("firm_finishDownloadShort"); }, 20000));
    EXPECT_EQ(screen->labelPercentage()->text(), QStringLiteral("100.0%"));
    EXPECT_FALSE(screen->isTimerRunning());
    // Exactly one information request in total: neither the offline click nor the declined one
    // added any.
    EXPECT_EQ(server.infoRequests(), 1);
    EXPECT_EQ(readFile(firmwarePath(server.fileName)), server.bytes);
    // The hint from the offline click may still be fading; waiting keeps it out of the picture.
    ASSERT_TRUE(waitUntil([&] { return !windowShows(&window, localized("sns_network_error")); }));
    saveScreenshot(&window, "firmware_download_finished");
}

// The record names a file that has gone or been damaged since: the button
// fetches it again under the same name and the screen ends finished instead of
// turning for ever.
TEST_F(DownloadScreenTest, RefetchOfTheRecordedFileEndsFinished)
{
    // On Wi-Fi the button starts the download without the mobile data warning, so no alert needs
    // answering below.
    ReachabilityMonitor::sharedManager().setFakeStatus(ReachabilityMonitor::ReachableViaWiFi);
    setLastConnectedSerial(QStringLiteral("Z47Q0000001"));
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "missing");
        FirmwareServer server;
        server.exportUrl();
        // Slows the transfer so that the running state can be seen before the download finishes.
        server.http->setThrottle(256 * 1024);
        storeRecord(server.version, server.hardware, server.fileUrl(), server.md5, server.fileName);
        // Both passes use the same file name, and the first leaves a complete file behind. The
        // damaged pass then writes just the first 1000 of 307200 bytes, a correct beginning with
        // the wrong MD5.
        QFile::remove(firmwarePath(server.fileName));
        if (damaged)
            writeFile(firmwarePath(server.fileName), server.bytes.left(1000));

        JNFirmwareDownloadingProgressViewController *screen = open();
        ASSERT_TRUE(screen->btnUpdate()->isVisible());
        QTest::mouseClick(screen->btnUpdate(), Qt::LeftButton);
        // Seeing the timer run first proves that the finished text below comes from this download
        // and not from the state at opening.
        ASSERT_TRUE(waitUntil([&] { return screen->isTimerRunning(); }, 20000));
        EXPECT_EQ(screen->labelInfo()->text(), localized("firm_downloading"));
        ASSERT_TRUE(
            waitUntil([&] { return screen->labelInfo()->text() == localized("firm_finishDownloadShort"); }, 20000));
        EXPECT_EQ(screen->labelPercentage()->text(), QStringLiteral("100.0%"));
        EXPECT_FALSE(screen->isTimerRunning());
        EXPECT_EQ(readFile(firmwarePath(server.fileName)), server.bytes);
        // The server is destroyed at the end of each pass, so the downloader must be idle before
        // then and before the next pass replaces the record.
        ASSERT_TRUE(waitUntil([] { return JNFirmwareBackgroundDownload::singletonPattern()->isIdle(); }, 30000));
        QTest::mouseClick(screen->backButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return nav->count() == 1; }));
    }
}
