/*
 * Starts the simulator as a child process and walks the application's screens against it, from the
 * first live view to the finished update. The simulator's address settings reach the application
 * through environment variables, so they are read and set before any application object exists.
 * Each stage waits for a visible result of the one before (a screen, a stored record, an alert),
 * because the work runs through the event loop. Shared objects such as the settings store and the
 * reachability monitor outlive the test, so they are prepared first and put back at the end.
 */
#include "AlertView.h"
#include "CameraLinkHooks.h"
#include "CaptiveNetwork.h"
#include "FirmwareFixture.h"
#include "HVAppDelegate.h"
#include "HVCameraView.h"
#include "HVCameraViewController.h"
#include "HVManagerCenter.h"
#include "JNFatherNavigationController.h"
#include "JNFirmTipsViewController.h"
#include "JNFirmUploadingViewController.h"
#include "JNFirmwareBackgroundDownload.h"
#include "JNSquareController.h"
#include "KDSocketServe.h"
#include "Localization.h"
#include "NavigationController.h"
#include "ReachabilityMonitor.h"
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
// Gives the first visible alert whose text matches exactly, or nullptr, so a wait can poll it
// until the alert appears.
AlertView *alertWithMessage(const QString &message)
{
    for (AlertView *alert : AlertView::visibleAlerts()) {
        if (alert->message() == message)
            return alert;
    }
    return nullptr;
}
} // namespace

// What scripts/run shows: the simulator offers a newer firmware for the camera
// the application has met; a Wi-Fi report downloads it; the live view offers
// it; the information screen's button uploads it; the simulator receives it
// byte for byte and accepts the update, and the stack returns to the square.
TEST(FirmwareWalk, SimulatorFirmwareIsDownloadedOfferedAndUploadedByteForByte)
{
    const QString sim = QCoreApplication::applicationDirPath() + "/../tools/sim/zorvik-sim";
    if (!QFile::exists(sim))
        GTEST_SKIP() << "zorvik-sim is not built";
    const QString card = testHome() + "/card";
    const QString envFile = testHome() + "/sim.env";
    QProcess process;
    process.start(sim, {"--card", card, "--env-file", envFile});
    ASSERT_TRUE(process.waitForStarted());
    // The environment file getting some content is the sign that the simulator is ready. A new
    // QFile on each poll reads the size from disk again.
    ASSERT_TRUE(waitUntil([&] { return QFile(envFile).size() > 0; }, 120000));
    QFile file(envFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QList<QPair<QByteArray, QByteArray>> saved;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // For "export A=b" this leaves "A=b", eq is 1, the name "A" and the value "b". Only the
        // first "=" splits, so a value may contain more of them. The eq > 0 test below drops lines
        // without "=" (-1) or without a name (0).
        const QByteArray assignment = line.trimmed().mid(QByteArray("export ").size());
        const int eq = assignment.indexOf('=');
        if (line.startsWith("export ") && eq > 0) {
            // The old value has to be saved before qputenv overwrites it, since the end of the
            // test restores from this list.
            saved.append({assignment.left(eq), qgetenv(assignment.left(eq).constData())});
            qputenv(assignment.left(eq).constData(), assignment.mid(eq + 1));
        }
    }

    KDSocketServe::sharedSocketServe()->reset();
    CameraLinkHooks::resetToDefaults();
    // An empty settings store makes sure that what the firmware check knows of the camera comes
    // from this walk's first visit.
    HVManagerCenter::sharedValueManager()->setMutDicAllSetting(std::nullopt);
    HVCameraViewController::setCheckFirmwareToken(false);
    JNFirmwareBackgroundDownload::singletonPattern()->forgetAttempts();
    ReachabilityMonitor &monitor = ReachabilityMonitor::sharedManager();
    // With the fake monitor the download cannot start until the test itself reports Wi-Fi further
    // down.
    monitor.useFake(true);
    CaptiveNetwork::setSource([] {
        return QList<CaptiveNetwork::Interface>{{QStringLiteral("wlan0"), QVariantMap{{"SSID", "Q47_SIM"}}}};
    });
    {
        // The application object and the window live in this inner block, so they are gone before
        // the shared hooks are reset after it.
        HVAppDelegate app; // installs the background firmware check
        app.applicationDidBecomeActive();
        Window window;
        auto *square = new JNSquareController();
        auto *nav = new JNFatherNavigationController(square);
        window.setRootViewController(nav);
        window.show();

        // The first visit records the camera's serial number; no firmware is known yet.
        QTest::mouseClick(square->cameraButton(), Qt::LeftButton);
        HVCameraViewController *live = nullptr;
        // The predicate also stores its result: the cast gives null until the live view is on top,
        // and live is usable once the wait succeeds.
        ASSERT_TRUE(waitUntil([&] { return (live = qobject_cast<HVCameraViewController *>(nav->topViewController())); },
                              10000));
        // Without this wait the next line could pass merely because the firmware check had not
        // finished yet.
        ASSERT_TRUE(waitUntil([&] { return live->isFirmwareCheckIdle(); }));
        EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());

        // The phone reports Wi-Fi: the newest firmware comes down and is verified.
        monitor.setFakeStatus(ReachabilityMonitor::ReachableViaWiFi);
        ASSERT_TRUE(waitUntil(
            [] {
                // A record whose file name is still empty does not count as downloaded.
                const auto record = JNSettingProperties::stored();
                return record && !record->downloadedFileName.isEmpty();
            },
            30000));
        const JNSettingProperties record = *JNSettingProperties::stored();
        EXPECT_EQ(record.firmwareCode, QStringLiteral("1.1.0"));
        const QByteArray firmware = readFile(firmwarePath(record.downloadedFileName));
        EXPECT_EQ(firmware, readFile(QDir(card).filePath("firmware/Z47Q_FW_1.1.0.bin")));

        // Back in the live view (through its settings screen) the update is offered.
        QTest::mouseClick(live->cameraView()->buttonWithTag(HVCameraView::kSettingTag), Qt::LeftButton);
        // The settings screen must be on top before the back button is clicked, or the click would
        // act on the live view.
        ASSERT_TRUE(waitUntil([&] { return nav->topViewController() != live; }));
        QTest::mouseClick(nav->navigationBar()->backButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return alertWithMessage(localized("firm_newFirmToUpdate")) != nullptr; }, 10000));
        // The offer is answered only when the live view knows of a battery level of at least 50 or
        // of an adapter, so the walk goes on from a known power state.
        ASSERT_TRUE(waitUntil([&] { return live->batteryLevel() >= 50 || live->adapter(); }, 10000));
        alertWithMessage(localized("firm_newFirmToUpdate"))->clickButtonAtIndex(1);
        JNFirmTipsViewController *tips = nullptr;
        ASSERT_TRUE(
            waitUntil([&] { return (tips = qobject_cast<JNFirmTipsViewController *>(nav->topViewController())); }));
        EXPECT_EQ(tips->memoView()->toPlainText(), record.firmwareMemo);
        saveScreenshot(&window, "firmware_walk_info");

        QTest::mouseClick(tips->btnUpdate(), Qt::LeftButton);
        JNFirmUploadingViewController *upload = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] { return (upload = qobject_cast<JNFirmUploadingViewController *>(nav->topViewController())); }, 10000));
        // The simulator reports the complete file, so the update command goes at once.
        ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == square; }, 30000));
        ASSERT_TRUE(waitUntil([&] { return alertWithMessage(localized("firm_success_message")) != nullptr; }));
        // Compares what the simulator stored with the bytes read from the phone's folder before
        // the upload.
        EXPECT_EQ(readFile(QDir(card).filePath("firmware.upload")), firmware);
        AlertView::dismissAll();
    }
    CaptiveNetwork::setSource(nullptr);
    monitor.stopMonitoring();
    monitor.setReachabilityStatusChangeBlock(nullptr);
    KDSocketServe::sharedSocketServe()->reset();
    StatusBar::setHidden(false);
    for (const auto &entry : saved)
        qputenv(entry.first.constData(), entry.second);
    // Waiting after kill lets the child end before the QProcess object is destroyed.
    process.kill();
    process.waitForFinished(5000);
}
