/*
 * Tests the camera settings list through real clicks and drags, with a fake camera that records
 * commands and sends replies and events. A change usually travels from a row to command 1, which
 * asks the camera's state, then to command 2, which sets the value; some changes then read all
 * settings again with command 3. Results are looked for in three places that must agree: the row,
 * the shared settings store and the setting manager's rows. Tests open the list through the
 * fixture, which clears the command records, so counts start from zero. Where time matters, a
 * manual clock is created before the screen.
 */
#include "Clock.h"
#include "DataMD5.h"
#include "HVErrorUtil.h"
#include "HVFailViewController.h"
#include "HVFileUtilPlus.h"
#include "HVPickerView.h"
#include "HVSDCardViewController.h"
#include "HVSearchCameraView.h"
#include "HVSettingTableViewCell.h"
#include "HVSettingsTableView.h"
#include "HVSettingsViewController.h"
#include "HVWiFiViewController.h"
#include "JNFirmTipsViewController.h"
#include "JNSettingProperties.h"
#include "NotificationCenter.h"
#include "SettingSwitch.h"
#include "SettingsArt.h"
#include "SetupTestSupport.h"
#include "TextFit.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <algorithm>

namespace {

// Common steps for the list. The helpers find a row by its parameter name, so tests do not depend
// on the order of the rows.
class SettingsScreenTest : public SetupScreenTest
{
protected:
    // Pushes the settings list and lets its clock read finish.
    HVSettingsViewController *pushSettings()
    {
        // Opening the list sends command 1 to read the clock. Emptying the queue before the
        // records are cleared keeps that command out of the tests' counts, so a later count of 0
        // for command 1 means that the test's own steps asked nothing.
        screen = new HVSettingsViewController();
        nav->pushViewController(screen, false);
        EXPECT_TRUE(camera.waitForCommand(1));
        drainQueue();
        camera.clearRecords();
        return screen;
    }

    // The row is scrolled into view first, since the table may have no cell for a row out of
    // sight. Tests ask for the cell again after a change instead of keeping the pointer.
    HVSettingTableViewCell *cellFor(const QString &param)
    {
        const int row = screen->findSettingIndexByType(param);
        screen->tableViewSetting()->scrollToRow(row);
        return screen->tableViewSetting()->cellForRowAtIndex(row);
    }

    // Gives a null pointer when the index lies outside the list. Reading all settings again can
    // replace the row objects, so the row is looked up on each use.
    HVSetting::Ptr rowFor(const QString &param) const
    {
        return screen->settings().value(screen->findSettingIndexByType(param));
    }

    // A finger on the row's title.
    void tapRow(int row)
    {
        // Scrolling first makes sure there is a cell to click. The point 30 pixels from the left
        // lies on the title, away from a switch, so a tap here does not flip a switch row.
        screen->tableViewSetting()->scrollToRow(row);
        HVSettingTableViewCell *cell = screen->tableViewSetting()->cellForRowAtIndex(row);
        ASSERT_TRUE(cell);
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(30, cell->height() / 2));
    }
    void tapRow(const QString &param) { tapRow(screen->findSettingIndexByType(param)); }

    void flipSwitch(const QString &param)
    {
        HVSettingTableViewCell *cell = cellFor(param);
        // A row without a visible switch stops the helper here. A fatal assertion leaves only the
        // helper, and the calling test goes on with the failure recorded.
        ASSERT_TRUE(cell && cell->switchButton()->isVisible());
        QTest::mouseClick(cell->switchButton(), Qt::LeftButton);
    }

    // Opens the option sheet of a row and picks the option with "Finished".
    void pick(const QString &param, const QString &option)
    {
        tapRow(param);
        ASSERT_TRUE(screen->pickerView());
        QListWidget *wheel = screen->pickerView()->pickerView();
        // The option is looked up by the camera's own value, not by the text shown on the wheel.
        // The item is then scrolled into view, because the click goes to its centre in viewport
        // coordinates. The choice takes effect only with the click on the finished button.
        const int index = int(rowFor(param)->options.indexOf(option));
        ASSERT_GE(index, 0);
        wheel->scrollToItem(wheel->item(index));
        QTest::mouseClick(wheel->viewport(), Qt::LeftButton, {}, wheel->visualItemRect(wheel->item(index)).center());
        QTest::mouseClick(screen->pickerView()->finishedButton(), Qt::LeftButton);
    }

    // With no command 2 recorded the index is -1 and value() gives an empty object, so comparisons
    // fail instead of reading out of range.
    QJsonObject lastSet() const { return commandsWithId(2).value(commandsWithId(2).size() - 1); }

    HVSettingsViewController *screen = nullptr;
};

// ---- The change on the wire ----

struct ChangeCase
{
    const char *name;
    // What the camera answers when it is asked for app_status before the change.
    const char *appStatus;
    const char *param;
    const char *option; // nullptr: the row's switch is flipped
    // The value expected on the wire, which can differ from the switch's plain "on".
    const char *sent;
    QList<int> wire; // without the viewfinder's own event
};

class SettingsChangeFlow : public SettingsScreenTest, public ::testing::WithParamInterface<ChangeCase>
{
};

TEST_P(SettingsChangeFlow, AskedStateFirstAndSentOnceTheCameraIsIdle)
{
    const ChangeCase c = GetParam();
    pushSettings();
    // Set before the row is touched, because the change asks for this state first.
    cameraValues.insert("app_status", c.appStatus);
    if (c.option)
        pick(c.param, c.option);
    else
        flipSwitch(c.param);
    ASSERT_TRUE(keyWindowHud());
    EXPECT_EQ(keyWindowHud()->text(), localized("camera_setting_alertlabel"));

    // A camera that is not idle gets command 260 first, and the change waits for the vf_stop
    // event. Emptying the queue before counting makes the zero meaningful: a set sent too early
    // would have been recorded by then.
    if (QString(c.appStatus) != "idle") {
        ASSERT_TRUE(camera.waitForCommand(260));
        drainQueue();
        EXPECT_EQ(camera.countOf(2), 0) << "nothing goes out while the viewfinder runs";
        camera.sendEvent("vf_stop");
    }
    ASSERT_TRUE(camera.waitForCommand(2));
    // The HUD disappears only after the reply was handled, so the row and the store can be
    // compared from here on.
    ASSERT_TRUE(waitUntil([&] { return !keyWindowHud(); }));
    QList<int> wire = ids();
    // Command 13 is not part of the expected order, so it is taken out before the comparison.
    wire.removeAll(13);
    EXPECT_EQ(wire, c.wire);
    EXPECT_EQ(commandsWithId(1).value(0).value("type").toString(), "app_status");
    EXPECT_EQ(lastSet().value("type").toString(), c.param);
    EXPECT_EQ(lastSet().value("param").toString(), c.sent);
    EXPECT_EQ(HVManagerCenter::getValueWithPrama(c.param).toString(), c.sent) << "the store keeps the set value";
    EXPECT_EQ(rowFor(c.param)->value, c.sent);
    EXPECT_FALSE(rowFor(c.param)->notSent);
}

// For the video output the switch's on state is sent as "tv". The last case starts with the
// viewfinder running and so needs 260 between the question and the set: 1, 260, 2.
INSTANTIATE_TEST_SUITE_P(
    Roads, SettingsChangeFlow,
    ::testing::Values(ChangeCase{"SwitchIdle", "idle", "loop_record", nullptr, "on", {1, 2}},
                      ChangeCase{"AvOutputOnIsTv", "idle", "video_output_dev_type", nullptr, "tv", {1, 2}},
                      ChangeCase{"OptionAfterViewfinderStops", "vf", "meter_mode", "spot", "spot", {1, 260, 2}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SettingsScreenTest, RefusedChangeRollsTheRowBackAndTheSwitchFlipsBack)
{
    pushSettings();
    refusedSets.insert("loop_record", -4);
    refusedSets.insert("meter_mode", -4);
    flipSwitch("loop_record");
    ASSERT_TRUE(camera.waitForCommand(2));
    // The row's value alone is not enough to wait for, since "off" is also its value before the
    // change. The vanished HUD shows that the refusal was handled.
    ASSERT_TRUE(waitUntil([&] { return !keyWindowHud() && rowFor("loop_record")->value == "off"; }));
    EXPECT_FALSE(cellFor("loop_record")->switchButton()->isOn());

    pick("meter_mode", "spot");
    // The records were not cleared after the first refusal, so the second set is awaited as number
    // two.
    ASSERT_TRUE(camera.waitForCommand(2, 5000, 2));
    ASSERT_TRUE(waitUntil([&] { return !keyWindowHud() && rowFor("meter_mode")->value == "center"; }));
    EXPECT_EQ(cellFor("meter_mode")->detailTextLabel()->text(), HVSettingUtil::changeSettingValue("center"));
    EXPECT_EQ(HVManagerCenter::getValueWithPrama("meter_mode").toString(), "center");
}

TEST_F(SettingsScreenTest, VideoStandardReadsEverythingAgainAndOffersThePalResolutions)
{
    pushSettings();
    // An empty answer keeps the camera silent, which leaves time to look at the HUD while the full
    // read is still open. The test sends the reply itself further down.
    camera.setResponder(3, [](const QJsonObject &) { return QByteArray(); });
    pick("video_standard", "PAL");
    ASSERT_TRUE(camera.waitForCommand(3));
    // Waits until the full read is the command in flight, or nothing is, so that the reply sent
    // below meets the request it answers.
    ASSERT_TRUE(waitUntil([&] { return !serve->dObject() || serve->dObject()->msg_id() == 3; }));
    EXPECT_TRUE(keyWindowHud()) << "the HUD waits for the new list";

    QJsonArray pairs;
    // The full reply is a list of objects with a single key each, such as {"video_standard":
    // "PAL"}, not one object with all settings.
    for (auto it = cameraValues.cbegin(); it != cameraValues.cend(); ++it)
        pairs.append(QJsonObject{{it.key(), it.value().toString()}});
    camera.sendCommandBytes(compactJson({{"rval", 0}, {"msg_id", 3}, {"param", pairs}}));
    ASSERT_TRUE(waitUntil([&] { return !keyWindowHud(); }));
    EXPECT_EQ(rowFor("video_standard")->value, "PAL");
    // The resolution row must offer the list of the new standard, which shows that the rows were
    // built again and not just given new values.
    EXPECT_EQ(rowFor("video_resolution")->options, HVSettingUtil::getLocalOptions().video_resolution_pal);
    // Compares the row pointers, so the manager and the screen must hold the very same row objects
    // and not equal copies.
    EXPECT_EQ(HVSettingManager::sharedSettingManager()->arrSetings(), screen->settings());
}

TEST_F(SettingsScreenTest, BusyCameraIsAskedForAllSettingsAFewTimesThenTheRowsStay)
{
    // The manual clock has to exist before the list, so that the waits between the retries run on
    // it.
    ManualClock clock;
    pushSettings();
    camera.setReply(3, QJsonObject{{"rval", HVSettingsViewController::kBusyRval}, {"msg_id", 3}});
    const auto rowsBefore = screen->settings();
    flipSwitch("preview_status"); // a change that reads everything again
    ASSERT_TRUE(camera.waitForCommand(3));
    // In round n the camera has been asked n times. Nothing more goes out until the delay has
    // passed, then request n + 1 follows.
    for (int retry = 1; retry <= HVSettingsViewController::kSettingsRetryLimit; ++retry) {
        drainQueue();
        EXPECT_EQ(camera.countOf(3), retry) << "not asked again at once";
        clock.advance(HVSettingsViewController::kSettingsRetryDelayMs);
        ASSERT_TRUE(camera.waitForCommand(3, 5000, retry + 1));
    }
    drainQueue();
    // Ten further delays bring no new request, so the total stays at the first one plus the retry
    // limit. The rows remain the same objects and the HUD is gone.
    clock.advance(HVSettingsViewController::kSettingsRetryDelayMs * 10);
    drainQueue();
    EXPECT_EQ(camera.countOf(3), 1 + HVSettingsViewController::kSettingsRetryLimit);
    EXPECT_EQ(screen->settings(), rowsBefore);
    EXPECT_FALSE(keyWindowHud());
}

// ---- All settings read off the main thread ----

// After a change that reads everything again, the camera's reply is followed
// at once by an event: the event came later, so its value stays over the
// reply's, and the list closed before the reply was read still leaves the
// store and the rows that the next list starts from.
struct ReadAgainCase
{
    const char *name;
    // Whether the list is left and deleted from inside the event's handler, while the reply is
    // still being read.
    bool closeWhileReading;
};

class SettingsReadAgain : public SettingsScreenTest, public ::testing::WithParamInterface<ReadAgainCase>
{
};

TEST_P(SettingsReadAgain, ValuesStoredAfterTheReplyStayAndTheRowsFollowTheStore)
{
    const ReadAgainCase c = GetParam();
    pushSettings();
    cameraValues.insert("system_mode", "record");
    // The reply and the event are joined into one block of bytes, so the event arrives right
    // behind the reply. The values are collected when the request comes in, so changes made to
    // cameraValues after this line are still part of the reply.
    camera.setResponder(3, [this](const QJsonObject &) -> QByteArray {
        QJsonArray pairs;
        for (auto it = cameraValues.cbegin(); it != cameraValues.cend(); ++it)
            pairs.append(QJsonObject{{it.key(), it.value().toString()}});
        return compactJson({{"rval", 0}, {"msg_id", 3}, {"param", pairs}}) +
               compactJson({{"msg_id", 7}, {"type", "switch_to_cap_mode"}});
    });
    // This serial number reaches the application only through the full reply, so seeing it in the
    // store or in a row proves that the reply was read.
    cameraValues.insert("serial_number", "Z47Q0002");
    // The event comes while the reply is being read; the list may be closed then.
    QPointer<HVSettingsViewController> list(screen);
    bool readingAtEvent = false;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(&observer, LinkNotification::Video, [&](const Notification &n) {
        // Other video events are ignored, and so is this one once the list is gone, because the
        // handler uses the list.
        if (n.object.toMap().value("type").toString() != "switch_to_cap_mode" || !list)
            return;
        // The state has to be taken before the list may be deleted below. It proves that the event
        // really fell into the reading.
        readingAtEvent = list->isReadingSettings();
        if (c.closeWhileReading) {
            QTest::mouseClick(nav->navigationBar()->backButton(), Qt::LeftButton);
            delete list.data();
        }
    });
    flipSwitch("preview_status"); // a change that reads everything again
    // The store is polled instead of the screen, since in one case the screen no longer exists.
    ASSERT_TRUE(waitUntil([] { return HVManagerCenter::getValueWithPrama("serial_number").toString() == "Z47Q0002"; }));
    EXPECT_TRUE(readingAtEvent);
    EXPECT_EQ(list.isNull(), c.closeWhileReading);
    // The reply says "record" and the later event means "capture". Writing the reply over the
    // store without regard to the event would bring the older value back.
    EXPECT_EQ(HVManagerCenter::getValueWithPrama("system_mode").toString(), "capture")
        << "the event after the reply wins";
    EXPECT_EQ(HVManagerCenter::getValueWithPrama("preview_status").toString(), "off");
    // The manager's rows are awaited separately, because they need not be ready at the moment the
    // store is.
    ASSERT_TRUE(waitUntil([] {
        const QList<HVSetting::Ptr> rows = HVSettingManager::sharedSettingManager()->arrSetings();
        return std::any_of(rows.cbegin(), rows.cend(),
                           [](const HVSetting::Ptr &row) { return row->value == QLatin1String("Z47Q0002"); });
    }));
    // In the other case screen points to a deleted object, so the screen, its rows and its cells
    // may be used only in here.
    if (!c.closeWhileReading) {
        ASSERT_TRUE(waitUntil([&] { return !screen->isReadingSettings() && !keyWindowHud(); }));
        EXPECT_EQ(rowFor("serial_number")->value, "Z47Q0002");
        EXPECT_EQ(cellFor("preview_status")->switchButton()->isOn(), false);
        EXPECT_EQ(HVSettingManager::sharedSettingManager()->arrSetings(), screen->settings());
    }
}

INSTANTIATE_TEST_SUITE_P(Reads, SettingsReadAgain,
                         ::testing::Values(ReadAgainCase{"ListStays", false}, ReadAgainCase{"ListClosed", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Clock, factory reset, find camera ----

TEST_F(SettingsScreenTest, ClockAlertSendsThePhonesTimeOnlyOnOk)
{
    pushSettings();
    const int row = screen->findSettingIndexByType("camera_clock");
    EXPECT_EQ(rowFor("camera_clock")->value, "2016-01-02 03:04:05") << "the clock read at load";
    tapRow(row);
    // The alert carries the row's index as its tag; button 0 cancels and button 1 confirms.
    ASSERT_TRUE(answerAlert(row, 0));
    drainQueue();
    EXPECT_EQ(camera.countOf(1), 0) << "Cancel sends nothing";

    tapRow(row);
    // The clock text holds whole seconds, so the sent time can lie up to 999 ms before the real
    // one. At 12:00:05.700 the text says 12:00:05, which is below the current time but above the
    // lowered bound of 12:00:04.700.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1000);
    ASSERT_TRUE(answerAlert(row, 1));
    EXPECT_FALSE(keyWindowHud()) << "no progress HUD for the clock";
    ASSERT_TRUE(camera.waitForCommand(2));
    const QDateTime after = QDateTime::currentDateTime();
    EXPECT_EQ(lastSet().value("type").toString(), "camera_clock");
    const QDateTime sent =
        QDateTime::fromString(lastSet().value("param").toString(), HVSettingsViewController::kClockFormat);
    // A text that does not fit the clock format gives an invalid time, and the comparisons below
    // would then say nothing.
    ASSERT_TRUE(sent.isValid()) << lastSet().value("param").toString().toStdString();
    EXPECT_LE(before, sent);
    EXPECT_GE(after, sent);
}

// How the camera answers the reset: it takes it, refuses it, or the command link breaks before an
// answer.
enum class ResetEnd { Accepted, Refused, LinkDropped };

class FactoryReset : public SettingsScreenTest, public ::testing::WithParamInterface<ResetEnd>
{
};

TEST_P(FactoryReset, LeavesForTheSquareOnlyWhenTheCameraTookIt)
{
    pushSettings();
    const ResetEnd end = GetParam();
    // The silent camera keeps the reset open, so the state before the answer can be examined and
    // each ending can be played by hand.
    camera.setResponder(2, [](const QJsonObject &) { return QByteArray(); }); // the test answers
    const int row = screen->findSettingIndexByType("restore_factory_settings");
    tapRow(row);
    ASSERT_TRUE(answerAlert(row, 1));
    ASSERT_TRUE(camera.waitForCommand(2));
    EXPECT_EQ(lastSet().value("type").toString(), "restore_factory_settings");
    EXPECT_EQ(lastSet().value("param").toString(), "on") << "the camera's own value, unchanged";
    ASSERT_TRUE(waitUntil([&] { return screen->isWaitingForReset(); }));
    // The settings list is still the fourth screen on the stack, so the reset has not left it
    // merely by being sent.
    EXPECT_EQ(nav->count(), 4) << "announced only once the camera answers";
    EXPECT_TRUE(keyWindowHud());

    switch (end) {
    case ResetEnd::Accepted:
        camera.sendCommandBytes(compactJson({{"rval", 0}, {"msg_id", 2}, {"type", "restore_factory_settings"}}));
        break;
    case ResetEnd::Refused:
        camera.sendCommandBytes(compactJson({{"rval", -1}, {"msg_id", 2}}));
        break;
    case ResetEnd::LinkDropped:
        // Listening ends before the link is closed, so the application cannot connect again and
        // receive an answer after all.
        camera.stopListening();
        camera.closeCommand(true);
        break;
    }
    if (end == ResetEnd::Refused) {
        // The text "0" stands for an error code without a message of its own, and the general
        // failure text is expected then. The window may hold several HUDs, so all of them are
        // searched for it.
        const QString error = HVErrorUtil::showErrorWithCommend(-1);
        ASSERT_TRUE(waitUntil([&] { return !screen->isWaitingForReset(); }));
        bool shown = false;
        for (HUD *hud : window->findChildren<HUD *>())
            shown = shown || hud->text() == (error == "0" ? localized("SettingFailed") : error);
        EXPECT_TRUE(shown);
        drainQueue();
        // A refused reset must leave the connection in use: command 258 is not sent and the list
        // stays on top.
        EXPECT_EQ(camera.countOf(258), 0);
        EXPECT_EQ(nav->topViewController(), screen);
        return;
    }
    // A single screen left on the stack means the square. A dropped link counts as success here,
    // just like an accepted reset.
    ASSERT_TRUE(waitUntil([&] { return nav->count() == 1; }));
    EXPECT_TRUE(hintShown(localized("camera_setting_alertmessage")));
    // Command 258 can be expected only while the link still exists, and it must come after the
    // reset itself.
    if (end == ResetEnd::Accepted) {
        ASSERT_TRUE(camera.waitForCommand(258));
        EXPECT_GT(ids().lastIndexOf(258), ids().lastIndexOf(2));
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, FactoryReset,
                         ::testing::Values(ResetEnd::Accepted, ResetEnd::Refused, ResetEnd::LinkDropped));

TEST_F(SettingsScreenTest, FindCameraRingsOnAndOffAndClosingStopsIt)
{
    pushSettings();
    tapRow("buzzer_ring");
    HVSearchCameraView *overlay = screen->searchCameraView();
    ASSERT_TRUE(overlay && overlay->isVisible());
    SettingsImageButton *ring = overlay->ringButton();
    // The image name tells the button's state: sound_begin while silent, sound_end while ringing.
    EXPECT_EQ(ring->normalImageName(), "sound_begin");
    saveScreenshot(window.get(), "settings_find_camera");

    QTest::mouseClick(ring, Qt::LeftButton);
    ASSERT_TRUE(camera.waitForCommand(2));
    EXPECT_EQ(ring->normalImageName(), "sound_end");
    EXPECT_EQ(ring->highlightedImageName(), "sound_end_oc");
    EXPECT_FALSE(keyWindowHud());
    QTest::mouseClick(ring, Qt::LeftButton);
    // The sets are counted from the opening of the list, so each step waits for the next total: 1
    // for on, 2 for off, 3 and 4 for the two closings.
    ASSERT_TRUE(camera.waitForCommand(2, 5000, 2));
    EXPECT_EQ(ring->normalImageName(), "sound_begin");
    QTest::mouseClick(overlay->dimControl(), Qt::LeftButton, {}, QPoint(50, 50));
    ASSERT_TRUE(camera.waitForCommand(2, 5000, 3));
    EXPECT_TRUE(waitUntil([&] { return !screen->searchCameraView(); }));

    // Opened and closed without a press: the current value once more.
    tapRow("buzzer_ring");
    ASSERT_TRUE(screen->searchCameraView());
    QTest::mouseClick(screen->searchCameraView()->dimControl(), Qt::LeftButton, {}, QPoint(50, 50));
    ASSERT_TRUE(camera.waitForCommand(2, 5000, 4));
    QStringList sent;
    for (const QJsonObject &c : commandsWithId(2)) {
        EXPECT_EQ(c.value("type").toString(), "buzzer_ring");
        sent << c.value("param").toString();
    }
    // The first three values are the press on, the press off and the closing. The last one comes
    // from the overlay that was opened and closed untouched.
    EXPECT_EQ(sent, (QStringList{"on", "off", "off", "off"}));
}

// ---- Rows ----

TEST_F(SettingsScreenTest, RowsThatOnlyShowDoNothingAndSubScreenRowsOpenTheirScreens)
{
    pushSettings();
    saveScreenshot(window.get(), "settings_list");
    // A tap on the title of loop_record does not flip its switch, and sw_version opens nothing
    // because no newer firmware is stored here.
    for (const char *param : {"", "hw_version", "serial_number", "loop_record", "sw_version"})
        tapRow(param);
    // Commands still waiting in the queue go out first, so the zero below covers them too.
    drainQueue();
    EXPECT_EQ(camera.countOf(2), 0);
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_FALSE(screen->pickerView());
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());

    // The card's state is written straight into the store, where the row looks it up when tapped.
    // Without a card the tap ends in a hint and the list stays.
    HVManagerCenter::setValueForKey("remove", "sd_card_status");
    tapRow("sdcard_setting");
    EXPECT_TRUE(hintShown(localized("camera_main_not_exit_SD_card")));
    EXPECT_EQ(nav->topViewController(), screen);

    HVManagerCenter::setValueForKey("insert", "sd_card_status");
    tapRow("sdcard_setting");
    ASSERT_TRUE(qobject_cast<HVSDCardViewController *>(nav->topViewController()));
    nav->popViewControllerAnimated(false);
    // The memory card screen had taken over the replies. The list must be their receiver again
    // before the next row is tapped.
    ASSERT_TRUE(waitUntil([&] { return serve->delegate() == screen; })) << "the list takes the replies back";
    tapRow("wifi_setting");
    EXPECT_TRUE(qobject_cast<HVWiFiViewController *>(nav->topViewController()));
}

// The list is longer than the phone: a finger's drag on its rows brings the
// last ones (memory card, find camera, factory reset) into view and opens none.
TEST_F(SettingsScreenTest, DragOnTheRowsBringsTheLastRowsIntoView)
{
    pushSettings();
    HVSettingsTableView *table = screen->tableViewSetting();
    QWidget *viewport = table->viewport();
    // A row counts as in view only when its whole cell lies inside the viewport; a row without a
    // cell is out of view.
    const auto inView = [&](const char *param) {
        const HVSettingTableViewCell *cell = table->cellForRowAtIndex(screen->findSettingIndexByType(param));
        return cell && viewport->rect().contains(QRect(cell->mapTo(viewport, QPoint()), cell->size()));
    };
    const char *lastRows[] = {"sdcard_setting", "buzzer_ring", "restore_factory_settings"};
    for (const char *param : lastRows)
        ASSERT_FALSE(inView(param)) << param << " is below the screen at first";

    // The drag starts 30 pixels above the lower edge and ends 50 pixels below the upper one. In a
    // viewport 600 high it goes from 570 up by 520 to 50.
    const QPoint finger(40, viewport->height() - 30);
    for (int drag = 0; drag < 4 && !inView("restore_factory_settings"); ++drag) {
        // The rows move with each drag, so the widget under the finger has to be looked up again
        // every time.
        QWidget *touched = viewport->childAt(finger);
        ASSERT_TRUE(touched);
        swipe(touched, touched->mapFrom(viewport, finger), QPoint(0, -(viewport->height() - 80)));
    }
    for (const char *param : lastRows)
        EXPECT_TRUE(inView(param)) << param;
    saveScreenshot(window.get(), "settings_list_dragged_to_the_end");
    // The section titles ("Device" among them) are drawn in customGrayColor on the white list.
    const QImage shot = window->grab().toImage();
    int titles = 0;
    for (int row = 0; row < screen->settings().size(); ++row) {
        HVSettingTableViewCell *cell = table->cellForRowAtIndex(row);
        if (screen->settings().at(row)->type != HVSetting::SectionTitle || !cell)
            continue;
        const QRect text = TextFit::labelTextInWindow(cell->textLabel());
        // A title that is partly scrolled out has no complete text in the picture, so its colour
        // is not measured.
        if (!TextFit::inWindow(viewport).contains(text))
            continue;
        ++titles;
        // The mask removes the alpha part of the expected colour, leaving only red, green and blue
        // to compare.
        EXPECT_EQ(TextFit::inkColour(shot, text, qRgb(255, 255, 255)), qRgb(197, 197, 197) & RGB_MASK)
            << cell->textLabel()->text().toStdString();
    }
    // Guards the loop above, which would pass without comparing anything if no title were in view.
    EXPECT_GT(titles, 0);
    drainQueue();
    EXPECT_EQ(camera.countOf(2), 0);
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_FALSE(screen->pickerView());
    EXPECT_FALSE(screen->searchCameraView());
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
}

TEST_F(SettingsScreenTest, OptionSheetOpensOnTheCurrentOptionAndTheDimmedAreaCancels)
{
    pushSettings();
    tapRow("video_stamp"); // "date" is its second option
    HVPickerView *picker = screen->pickerView();
    ASSERT_TRUE(picker);
    // Rows of the wheel count from 0, so the second option is row 1.
    EXPECT_EQ(picker->pickerView()->currentRow(), 1);
    EXPECT_EQ(picker->titleLabel()->text(), localized("setting_video_time_stamp"));
    EXPECT_EQ(picker->pickerView()->item(2)->text(), HVSettingUtil::changeSettingValue("time"));
    ASSERT_TRUE(waitUntil([&] { return picker->isSettled(); }));
    saveScreenshot(window.get(), "settings_option_sheet");

    QTest::mouseClick(picker->dimControl(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_TRUE(waitUntil([&] { return !screen->pickerView(); }));
    drainQueue();
    // Not even the camera's state is asked after a cancel, so no change was begun.
    EXPECT_EQ(camera.countOf(1), 0);
    EXPECT_EQ(rowFor("video_stamp")->value, "date");
    EXPECT_FALSE(keyWindowHud());
}

// In the option sheet (Video resolution) only a tap chooses an option: a
// finger that starts on a row and drags moves the list, or nothing where the
// list cannot follow it, and "Finished" then leaves the camera as it was.
TEST_F(SettingsScreenTest, OptionSheetChoosesOnATapAndADragOnlyMovesTheList)
{
    // The three gestures differ only in the finger's way; a way of zero is the tap.
    struct Case
    {
        const char *name;
        QPoint finger; // the way from the press to the release
        bool listMoves;
    };
    const Case cases[] = {
        {"a drag up the rows", QPoint(0, -120), true},
        {"a drag across, which the list cannot follow", QPoint(120, 0), false},
        {"a tap", QPoint(0, 0), false},
    };
    pushSettings();
    const QString param = QStringLiteral("video_resolution");
    const QString before = rowFor(param)->value;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        camera.clearRecords();
        tapRow(param);
        HVPickerView *picker = screen->pickerView();
        ASSERT_TRUE(picker);
        // The sheet must have come to rest, because the positions of the options are taken from it
        // below.
        ASSERT_TRUE(waitUntil([&] { return picker->isSettled(); }));
        QListWidget *wheel = picker->pickerView();
        QWidget *viewport = wheel->viewport();
        // Without more options than fit, the drag up could not move the list and its case would
        // prove nothing.
        ASSERT_GT(wheel->verticalScrollBar()->maximum(), 0) << "more options than the wheel shows";
        const int current = wheel->currentRow();
        ASSERT_EQ(rowFor(param)->options.value(current), before);
        // The finger lands on another option in view, below the middle.
        int touched = -1;
        // Takes the first option after the current one that is wholly in view. It differs from the
        // current option, so a choice made by mistake would show. If there is none, touched stays
        // -1 and the assertion stops the test.
        for (int row = current + 1; row < wheel->count() && touched < 0; ++row) {
            if (viewport->rect().contains(wheel->visualItemRect(wheel->item(row))))
                touched = row;
        }
        ASSERT_GE(touched, 0);
        const QPoint start = wheel->visualItemRect(wheel->item(touched)).center();
        const int scrolled = wheel->verticalScrollBar()->value();
        swipe(viewport, start, c.finger);
        const bool tap = c.finger.isNull();
        // The scroll position must change for the drag up the rows and stay the same for the other
        // two gestures.
        EXPECT_EQ(wheel->verticalScrollBar()->value() != scrolled, c.listMoves);
        EXPECT_EQ(wheel->currentRow(), tap ? touched : current);
        if (tap)
            saveScreenshot(window.get(), QStringLiteral("settings_option_sheet_tapped"));

        QTest::mouseClick(picker->finishedButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !screen->pickerView() && !keyWindowHud(); }));
        // After a drag the finished button confirms the old option, so the old value is expected.
        const QString chosen = tap ? rowFor(param)->options.value(touched) : before;
        EXPECT_EQ(rowFor(param)->value, chosen);
        // After a drag a set may or may not go out, but one that does must carry the unchanged
        // value. Only the tap requires exactly one set.
        for (const QJsonObject &set : commandsWithId(2)) {
            EXPECT_EQ(set.value("type").toString(), param);
            EXPECT_EQ(set.value("param").toString(), chosen);
        }
        if (tap) {
            EXPECT_EQ(commandsWithId(2).size(), 1);
        }
    }
}

TEST_F(SettingsScreenTest, UnsupportedLowLightSpringsBackWithAHint)
{
    cameraValues.insert("support_auto_low_light", "off");
    // The store and the rows are both built from the changed values before the list opens, since
    // the list starts from them.
    HVManagerCenter::sharedValueManager()->setMutDicAllSetting(cameraValues);
    HVSettingManager::sharedSettingManager()->setArrSetings(HVSetting::getSettings(cameraValues));
    pushSettings();
    HVSettingTableViewCell *cell = cellFor("auto_low_light");
    EXPECT_FALSE(cell->switchButton()->isOn());
    // A gray title marks the setting as unsupported even before it is touched.
    EXPECT_TRUE(cell->textLabel()->styleSheet().contains(QColor(Qt::gray).name()));
    flipSwitch("auto_low_light");
    EXPECT_TRUE(hintShown(localized("not_support_automatic_low_light")));
    EXPECT_FALSE(cellFor("auto_low_light")->switchButton()->isOn());
    drainQueue();
    // The flip is refused on the phone's side: the camera is not asked for its state and the row
    // keeps "off".
    EXPECT_EQ(camera.countOf(1), 0);
    EXPECT_EQ(rowFor("auto_low_light")->value, "off");
}

// ---- Camera events, back, lost connection ----

TEST_F(SettingsScreenTest, CameraCaptureClosesTheSheetAndAlertsWithoutSending)
{
    pushSettings();
    tapRow("meter_mode");
    ASSERT_TRUE(screen->pickerView());
    camera.sendEvent("start_video_record");
    // The event from the camera closes the open sheet without a choice, so meter_mode must still
    // be "center" at the end.
    ASSERT_TRUE(waitUntil([&] { return !screen->pickerView(); }));

    const int clockRow = screen->findSettingIndexByType("camera_clock");
    // The second event is tried against the clock alert, whose tag is the row's index.
    tapRow(clockRow);
    ASSERT_TRUE(AlertView::visibleAlertWithTag(clockRow));
    camera.sendEvent("start_photo_capture");
    ASSERT_TRUE(waitUntil([&] { return !AlertView::visibleAlertWithTag(clockRow); }));

    // A viewfinder stop without a waiting change sends nothing either.
    camera.sendEvent("vf_stop");
    drainQueue();
    EXPECT_EQ(camera.countOf(1), 0);
    EXPECT_EQ(camera.countOf(2), 0);
    EXPECT_EQ(rowFor("meter_mode")->value, "center");
}

TEST_F(SettingsScreenTest, BackDropsUnsentCommandsAndHidesTheHud)
{
    pushSettings();
    // The question for the camera's state stays unanswered and so remains in flight. The two
    // battery requests then have to wait in the queue behind it.
    camera.setResponder(1, [](const QJsonObject &) { return QByteArray(); });
    flipSwitch("warp_enable");
    ASSERT_TRUE(camera.waitForCommand(1));
    HVSendCommandHandler::getBatteryStatus();
    HVSendCommandHandler::getBatteryStatus();
    // Makes sure that something is waiting, or the empty queue after the click would prove
    // nothing.
    ASSERT_FALSE(serve->queue().queue().isEmpty());
    ASSERT_TRUE(keyWindowHud());
    QTest::mouseClick(nav->navigationBar()->backButton(), Qt::LeftButton);
    // There is no wait before this line: leaving the screen must clear the queue within the click
    // itself.
    EXPECT_TRUE(serve->queue().queue().isEmpty());
    EXPECT_TRUE(serve->dObject()) << "the command in flight stays";
    EXPECT_FALSE(keyWindowHud());
    EXPECT_EQ(nav->count(), 3);
}

TEST_F(SettingsScreenTest, LostConnectionHidesTheHudAndShowsTheFailureScreenAfterOneSecond)
{
    ManualClock clock;
    pushSettings();
    camera.setResponder(1, [](const QJsonObject &) { return QByteArray(); });
    flipSwitch("warp_enable");
    ASSERT_TRUE(keyWindowHud());
    camera.stopListening();
    camera.closeCommand(true);
    // The vanished HUD shows that the loss was noticed, so the delay before the failure screen is
    // already running when the clock is moved.
    ASSERT_TRUE(waitUntil([&] { return !keyWindowHud(); }));
    // Moves to one millisecond before the limit and then over it, which pins the delay to its
    // exact length.
    clock.advance(KDBaseViewController::kFailDelayMs - 1);
    EXPECT_EQ(nav->topViewController(), screen);
    clock.advance(1);
    EXPECT_TRUE(qobject_cast<HVFailViewController *>(nav->topViewController()));
}

// ---- The firmware row's badge ----

struct BadgeCase
{
    // A stored record, the file it names and the expected result. Without a record both code
    // fields go unused.
    const char *name;
    bool record;
    const char *firmwareCode;
    const char *hardwareCode;
    bool file;
    // Whether the record's checksum belongs to the bytes that are written to the file.
    bool md5Matches;
    bool due;
};

class FirmwareBadge : public SettingsScreenTest, public ::testing::WithParamInterface<BadgeCase>
{
};

TEST_P(FirmwareBadge, ShownOnlyForANewerVerifiedFileOfThisCamera)
{
    const BadgeCase c = GetParam();
    const QByteArray image = "firmware image bytes";
    if (c.record) {
        JNSettingProperties record;
        record.code = JNSettingProperties::kSuccessCode;
        record.firmwareCode = c.firmwareCode;
        record.hardwareCode = c.hardwareCode;
        record.downloadedFileName = "Z47_1.0.9.bin";
        record.md5Code = c.md5Matches ? MD5(image) : MD5("other bytes");
        record.store();
    }
    if (c.file) {
        // The file is closed at the end of this block, so its bytes are on disk before the list
        // reads them.
        QFile file(HVFileUtilPlus::getFilePath(HVFileUtilPlus::kFirmwareFolder) + "/Z47_1.0.9.bin");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(image);
    }
    pushSettings();
    const int row = screen->findSettingIndexByType("sw_version");
    // The spy is attached before the reload, so a result given during the reload is counted as
    // well.
    QSignalSpy checked(screen, &HVSettingsViewController::firmwareBadgeChecked);
    screen->tableViewSetting()->reloadData(); // shows the row again: a fresh check
    HVSettingTableViewCell *cell = screen->tableViewSetting()->cellForRowAtIndex(row);
    // wait() notices only signals that come after it starts, so a result that is already there has
    // to be accepted by the count first.
    ASSERT_TRUE(checked.count() > 0 || checked.wait(10000));
    // More than one check may have reported by now, and the latest belongs to the row as it is
    // shown.
    EXPECT_EQ(checked.last().at(0).toBool(), c.due);
    EXPECT_EQ(bool(cell->accessoryView()), c.due);
    if (c.due) {
        screen->tableViewSetting()->scrollToRow(row);
        saveScreenshot(window.get(), "settings_firmware_badge");
    }

    tapRow(row);
    // The tap follows the same rule as the badge: the information screen opens only when an update
    // is due.
    EXPECT_EQ(bool(qobject_cast<JNFirmTipsViewController *>(nav->topViewController())), c.due);
    if (c.due) {
        // The same cell showing another row loses the badge.
        cell->setSetting(rowFor("serial_number"));
        EXPECT_FALSE(cell->accessoryView());
    }
}

// The camera is a "47Q" with version 1.0.8. Each case before the last spoils one condition
// (record, hardware code, higher version, file, checksum), and only the last meets them all.
INSTANTIATE_TEST_SUITE_P(Records, FirmwareBadge,
                         ::testing::Values(BadgeCase{"NoRecord", false, "", "", true, true, false},
                                           BadgeCase{"OtherCamera", true, "1.0.9", "22A", true, true, false},
                                           BadgeCase{"SameVersion", true, "1.0.8", "47Q", true, true, false},
                                           BadgeCase{"FileMissing", true, "1.0.9", "47Q", false, true, false},
                                           BadgeCase{"FileChanged", true, "1.0.9", "47Q", true, false, false},
                                           BadgeCase{"NewerVerified", true, "1.0.9", "47Q", true, true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SettingCell, SwitchRowsShowTheirValueAndTheAvOutputsTv)
{
    // This test has no fixture, so it fills the shared store itself and empties it again at the
    // end for the tests that follow.
    HVManagerCenter::sharedValueManager()->setMutDicAllSetting(QVariantMap{{"support_auto_low_light", "on"}});
    HVSettingTableViewCell cell(HVSettingTableViewCell::CellStyleValue1, "Cell");
    const struct
    {
        const char *param;
        const char *value;
        // The video output is on at "tv" and the other switch at "on"; "off" means off for both.
        bool on;
    } rows[] = {{"video_output_dev_type", "tv", true},
                {"video_output_dev_type", "off", false},
                {"loop_record", "on", true},
                {"loop_record", "off", false}};
    for (const auto &r : rows) {
        cell.setSetting(
            std::make_shared<HVSetting>("t", r.value, r.param, QStringList{"on", "off"}, HVSetting::Switch));
        EXPECT_EQ(cell.switchButton()->isOn(), r.on) << r.param << " " << r.value;
        EXPECT_TRUE(cell.detailTextLabel()->text().isEmpty());
        EXPECT_EQ(cell.selectionStyle(), HVSettingTableViewCell::SelectionStyleNone);
    }
    // A reused cell keeps nothing of the switch row.
    cell.setSetting(std::make_shared<HVSetting>("t", "S.Fine", "video_quality", QStringList{}, HVSetting::Choice));
    // isHidden() asks for the cell's own setting; the cell is never shown here, so visibility on
    // screen would be false in either case.
    EXPECT_TRUE(cell.switchButton()->isHidden());
    EXPECT_EQ(cell.accessoryType(), HVSettingTableViewCell::AccessoryDisclosureIndicator);
    EXPECT_EQ(cell.detailTextLabel()->text(), HVSettingUtil::changeSettingValue("S.Fine"));
    HVManagerCenter::sharedValueManager()->setMutDicAllSetting(std::nullopt);
}

} // namespace
