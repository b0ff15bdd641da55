/*
 * Drives the settings screens end to end with synthetic clicks and keys, while a simulator runs as
 * a child process in place of a camera. The simulator writes environment assignments to a file,
 * and the test copies them into its own environment before it builds a window. From there one
 * navigation controller carries the flow, and the test tells where it is from the top controller
 * or the stack depth. The helpers find rows by parameter name, so the order of the list doesn't
 * matter. Shared managers outlive the window, so they are reset before the walk, and the settings
 * cache is cleared again between its two sessions.
 */
#include "AlertView.h"
#include "CameraLinkHooks.h"
#include "CaptiveNetwork.h"
#include "EaglUIView.h"
#include "HUD.h"
#include "HVCameraView.h"
#include "HVCameraViewController.h"
#include "HVManagerCenter.h"
#include "HVPickerView.h"
#include "HVSDCardViewController.h"
#include "HVSearchCameraView.h"
#include "HVSettingTableViewCell.h"
#include "HVSettingsTableView.h"
#include "HVSettingsViewController.h"
#include "HVWiFiViewController.h"
#include "JNFatherNavigationController.h"
#include "JNSquareController.h"
#include "KDSocketServe.h"
#include "LivePlayer.h"
#include "Localization.h"
#include "SettingSwitch.h"
#include "SettingsArt.h"
#include "TestEnv.h"
#include "Window.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Tells whether a spinner is up on the key window. HUDs that are already hiding, or that are in
// another mode, don't count, so waits on this end as soon as the spinner starts to go away.
bool progressHudShown()
{
    for (HUD *hud : Window::keyWindow()->findChildren<HUD *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!hud->isHiding() && hud->mode() == HUD::Indeterminate)
            return true;
    }
    return false;
}

// Scrolls the row into view before asking for its cell, so that a click has something visible to
// land on. Callers look the cell up afresh each time instead of keeping the pointer.
HVSettingTableViewCell *cellFor(HVSettingsViewController *settings, const QString &param)
{
    const int row = settings->findSettingIndexByType(param);
    settings->tableViewSetting()->scrollToRow(row);
    return settings->tableViewSetting()->cellForRowAtIndex(row);
}

// The assertion here returns from this helper and not from the test. Callers therefore check for
// themselves that the sheet or screen they expected has opened.
void tapRow(HVSettingsViewController *settings, const QString &param)
{
    HVSettingTableViewCell *cell = cellFor(settings, param);
    ASSERT_TRUE(cell) << param.toStdString();
    QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(30, cell->height() / 2));
}

// Reads the value from the settings model, not from the text drawn in the cell. The parameter must
// be in the list, because the entry is dereferenced straight away.
QString rowValue(HVSettingsViewController *settings, const QString &param)
{
    return settings->settings().value(settings->findSettingIndexByType(param))->value;
}

// From the square through the connect screen to the live view, then its settings button.
HVSettingsViewController *openSettingsFromSquare(JNSquareController *square, NavigationController *nav)
{
    QTest::mouseClick(square->cameraButton(), Qt::LeftButton);
    HVCameraViewController *live = nullptr;
    // The cast gives null while another controller is on top, so the condition both polls and
    // leaves the pointer set once the live view arrives.
    if (!waitUntil([&] { return (live = qobject_cast<HVCameraViewController *>(nav->topViewController())); }, 15000))
        return nullptr;
    // The user looks at the live picture first, then taps the settings button.
    if (!waitUntil([&] { return live->mediaPlayer()->framesShown() > 0; }, 20000))
        return nullptr;
    QTest::mouseClick(live->cameraView()->buttonWithTag(HVCameraView::kSettingTag), Qt::LeftButton);
    HVSettingsViewController *settings = nullptr;
    // The result of the wait isn't checked: on a timeout the pointer is still null, and the
    // caller's assertion catches that.
    waitUntil([&] { return (settings = qobject_cast<HVSettingsViewController *>(nav->topViewController())); });
    return settings;
}

} // namespace

// What scripts/run offers from the live view's settings button, against the
// simulator: changes stick on the camera across a new session, the card's
// space shows and the card formats, and a new Wi-Fi password sends the user
// back to the square.
TEST(SettingsSimulatorWalk, SettingsStickOnTheSimulatorAndTheCardAndWifiScreensWork)
{
    // The path is relative to the test binary's directory, so it doesn't depend on where the tests
    // are started from.
    const QString sim = QCoreApplication::applicationDirPath() + "/../tools/sim/zorvik-sim";
    if (!QFile::exists(sim))
        GTEST_SKIP() << "zorvik-sim is not built";
    const QString envFile = testHome() + "/sim.env";
    QProcess process;
    process.start(sim, {"--card", testHome() + "/card", "--env-file", envFile});
    ASSERT_TRUE(process.waitForStarted());
    // A started process isn't ready yet. The env file having content is the sign to go on, and the
    // limit is generous.
    ASSERT_TRUE(waitUntil([&] { return QFile(envFile).size() > 0; }, 120000));
    QFile file(envFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Saved before the loop below, which may overwrite this variable.
    const QByteArray saved = qgetenv("ZORVIK_LIVE_URL");
    for (const QByteArray &line : file.readAll().split('\n')) {
        // The prefix is cut from every line first, and lines that didn't have it are dropped by
        // the check below. For example, "export A=b" becomes "A=b", with the equals sign at 1,
        // which sets A to "b". A later equals sign stays part of the value.
        const QByteArray assignment = line.trimmed().mid(QByteArray("export ").size());
        const int eq = assignment.indexOf('=');
        if (line.startsWith("export ") && eq > 0)
            qputenv(assignment.left(eq).constData(), assignment.mid(eq + 1));
    }

    KDSocketServe::sharedSocketServe()->reset();
    CameraLinkHooks::resetToDefaults();
    HVManagerCenter::sharedValueManager()->setMutDicAllSetting(std::nullopt);
    // Supplies the network name that the Wi-Fi screen is expected to show near the end.
    CaptiveNetwork::setSource([] {
        return QList<CaptiveNetwork::Interface>{{QStringLiteral("wlan0"), QVariantMap{{"SSID", "Q47_SIM"}}}};
    });
    {
        // The window lives in its own block so that it and its screens are destroyed before the
        // shared state below is put back.
        Window window;
        auto *square = new JNSquareController();
        auto *nav = new JNFatherNavigationController(square);
        window.setRootViewController(nav);
        window.show();

        HVSettingsViewController *settings = openSettingsFromSquare(square, nav);
        ASSERT_TRUE(settings);
        // These starting values make the later checks meaningful: the walk turns "off" into "on"
        // and "S.Fine" into "Fine".
        ASSERT_EQ(rowValue(settings, "loop_record"), "off");
        ASSERT_EQ(rowValue(settings, "video_quality"), "S.Fine");
        saveScreenshot(&window, "sim_settings_list");

        // A switch and an option; the simulator's viewfinder runs, so each waits for its stop.
        QTest::mouseClick(cellFor(settings, "loop_record")->switchButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !progressHudShown(); }, 10000));
        tapRow(settings, "video_quality");
        ASSERT_TRUE(settings->pickerView());
        QListWidget *wheel = settings->pickerView()->pickerView();
        // The option's index doubles as its row in the wheel, so the wheel must list the options
        // in the same order. A missing option gives -1, which is stopped before it is used to
        // fetch an item.
        const int fine =
            int(settings->settings().value(settings->findSettingIndexByType("video_quality"))->options.indexOf("Fine"));
        ASSERT_GE(fine, 0);
        // Item rectangles are in viewport coordinates, so the click goes to the viewport and not
        // to the list widget.
        QTest::mouseClick(wheel->viewport(), Qt::LeftButton, {}, wheel->visualItemRect(wheel->item(fine)).center());
        ASSERT_TRUE(waitUntil([&] { return settings->pickerView()->isSettled(); }));
        saveScreenshot(&window, "sim_settings_option_sheet");
        QTest::mouseClick(settings->pickerView()->finishedButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !progressHudShown(); }, 10000));
        EXPECT_EQ(HVManagerCenter::getValueWithPrama("video_quality").toString(), "Fine");

        // Find camera: ring, then close (it stops ringing).
        tapRow(settings, "buzzer_ring");
        ASSERT_TRUE(settings->searchCameraView());
        QTest::mouseClick(settings->searchCameraView()->ringButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return HVManagerCenter::getValueWithPrama("buzzer_ring").toString() == "on"; }));
        saveScreenshot(&window, "sim_find_camera");
        QTest::mouseClick(settings->searchCameraView()->dimControl(), Qt::LeftButton, {}, QPoint(40, 40));
        ASSERT_TRUE(waitUntil([&] { return HVManagerCenter::getValueWithPrama("buzzer_ring").toString() == "off"; }));

        // The memory card: space from the simulator, then formatted empty.
        tapRow(settings, "sdcard_setting");
        auto *card = qobject_cast<HVSDCardViewController *>(nav->topViewController());
        ASSERT_TRUE(card);
        // The two zero texts differ: "0%" is taken as no reading yet, while "0.0%" is a reading of
        // an empty card, as expected after formatting.
        ASSERT_TRUE(waitUntil([&] { return card->labelProgress()->text() != "0%"; }, 10000));
        EXPECT_NE(card->labelProgress()->text(), "0.0%") << "the card holds the simulator's media";
        saveScreenshot(&window, "sim_sdcard");
        QTest::mouseClick(card->formatButton(), Qt::LeftButton);
        ASSERT_TRUE(answerAlert(&window, HVSDCardViewController::kFormatTag, 1));
        ASSERT_TRUE(waitUntil([&] { return card->labelProgress()->text() == "0.0%"; }, 10000));
        QTest::mouseClick(nav->navigationBar()->backButton(), Qt::LeftButton);
        // Both screens are left through the same navigation bar button, so the first return must
        // be complete before it is clicked again.
        ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == settings; }));

        // Leave the camera side and come back: a new session reads what the simulator kept.
        QTest::mouseClick(nav->navigationBar()->backButton(), Qt::LeftButton);
        HVCameraViewController *live = nullptr;
        ASSERT_TRUE(
            waitUntil([&] { return (live = qobject_cast<HVCameraViewController *>(nav->topViewController())); }));
        QTest::mouseClick(live->cameraView()->buttonWithTag(HVCameraView::kBackTag), Qt::LeftButton);
        ASSERT_TRUE(answerAlert(&window, 0, 1));
        // A depth of one means that just the square is left on the stack.
        ASSERT_TRUE(waitUntil([&] { return nav->count() == 1; }, 10000));
        // Drops the cached settings, so the values checked below can't be left over from the first
        // session.
        HVManagerCenter::sharedValueManager()->setMutDicAllSetting(std::nullopt);

        // The pointer is replaced because the first settings screen has been popped.
        settings = openSettingsFromSquare(square, nav);
        ASSERT_TRUE(settings);
        EXPECT_EQ(rowValue(settings, "loop_record"), "on");
        EXPECT_TRUE(cellFor(settings, "loop_record")->switchButton()->isOn());
        EXPECT_EQ(rowValue(settings, "video_quality"), "Fine");

        // Wi-Fi: the simulator's name and password, a new password, back at the square.
        tapRow(settings, "wifi_setting");
        auto *wifi = qobject_cast<HVWiFiViewController *>(nav->topViewController());
        ASSERT_TRUE(wifi);
        // Waits for the current password to be filled in first, so that a late answer can't
        // overwrite what is typed.
        ASSERT_TRUE(waitUntil([&] { return !wifi->password().isEmpty(); }, 10000));
        EXPECT_EQ(wifi->wifiName()->text(), "Q47_SIM");
        // Selecting and deleting the old text makes the typed password replace it instead of being
        // added to it.
        wifi->wifiPassword()->selectAll();
        QTest::keyClick(wifi->wifiPassword(), Qt::Key_Delete);
        QTest::keyClicks(wifi->wifiPassword(), "new_password_2");
        saveScreenshot(&window, "sim_wifi");
        QTest::mouseClick(wifi->okButton(), Qt::LeftButton);
        ASSERT_TRUE(answerAlert(&window, HVWiFiViewController::kConfirmTag, 1));
        ASSERT_TRUE(answerAlert(&window, HVWiFiViewController::kSuccessTag, 0));
        EXPECT_TRUE(waitUntil([&] { return nav->count() == 1; }, 10000));
    }
    CaptiveNetwork::setSource(nullptr);
    KDSocketServe::sharedSocketServe()->reset();
    StatusBar::setHidden(false);
    qputenv("ZORVIK_LIVE_URL", saved);
    process.kill();
    // Killing doesn't wait for the process to end, so this gives it time to exit before the
    // QProcess object is destroyed.
    process.waitForFinished(5000);
}
