/*
 * Takes the Bluetooth screens through a user's path, with taps on real widgets in a window and a
 * fake central behind them: device list, device, file, parameters, update. A Stack holds the
 * navigation, and top<T>() tells which screen a step has led to. ParamaterStorage holds the chosen
 * device, its service manager and the file from one screen to the next. Timed steps run on a
 * ManualClock, while connections, reads and the update itself are waited for with waitUntil. The
 * last test goes without the fake and uses the Qt backend.
 */
#include "BleUuid.h"
#include "BluetoothManager.h"
#include "BluetoothNames.h"
#include "Clock.h"
#include "DeviceInfoViewController.h"
#include "DeviceTableViewController.h"
#include "DeviceViewController.h"
#include "FileTableViewController.h"
#include "SUOTAParamsViewController.h"
#include "SUOTAViewController.h"
#include "ScreenTestSupport.h"
#include "SegmentedControl.h"
#include "UserDefaults.h"

#include <QBluetoothLocalDevice>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {
class BluetoothScreensTest : public BluetoothTest
{
};

// The cast gives null if the segue makes a screen of another type.
DeviceTableViewController *deviceList()
{
    return qobject_cast<DeviceTableViewController *>(BluetoothSegues::instantiate(BluetoothSegues::Start));
}

// A label that is missing or hidden gives an empty string, so an empty result means that the user
// sees no message.
QString stateText(QWidget *list)
{
    auto *label = list->findChild<QLabel *>("bluetoothStateLabel");
    return label && label->isVisible() ? label->text() : QString();
}

// Connects the peripheral from the list and waits for the device screen.
DeviceViewController *openDevice(Stack &stack, QTableWidget *table, int row)
{
    // The device screen may come only after the connection has been made, so the tap alone is not
    // enough. If it does not come in time the result is null, and callers assert on it before they
    // use it.
    tapRow(table, row);
    if (!waitUntil([&] { return stack.top<DeviceViewController>() != nullptr; }))
        return nullptr;
    return stack.top<DeviceViewController>();
}
} // namespace

TEST_F(BluetoothScreensTest, DeviceListScansTenSecondsAndSaysWhenBluetoothIsMissing)
{
    // The ten seconds of a scan and the wait between tries pass on this clock, so the test decides
    // to the millisecond when they end.
    ManualClock clock;
    struct Case
    {
        BleCentral::State state;
        QString text;
    };
    const QList<Case> cases{{BleCentral::Unsupported, "Bluetooth is not available on this device."},
                            {BleCentral::PoweredOff, "Bluetooth is off. Turn it on to find devices."},
                            {BleCentral::Unauthorized, "This application is not allowed to use Bluetooth."}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Stack stack(deviceList());
        auto *list = stack.top<DeviceTableViewController>();
        // Each case opens a new list with its own manager, so the central has to be fetched again
        // after the Stack is made.
        FakeBleCentral *central = FakeBleCentral::last();
        // Until the central reports a state, the list can only say that it is waiting.
        EXPECT_EQ(stateText(list), "Waiting for Bluetooth…");
        central->setState(c.state);
        EXPECT_EQ(stateText(list), c.text);
        auto *refresh = list->findChild<QPushButton *>("refreshButton");
        EXPECT_FALSE(refresh->isEnabled());
        clock.advance(DeviceTableViewController::kScanMs);
        // The scan gives up after 10 s: no retry keeps waiting, the button works again.
        EXPECT_TRUE(refresh->isEnabled());
        EXPECT_FALSE(list->manager()->isScanRetryPending());
        // The tries made during the ten seconds never reached the central, because it was never
        // powered on.
        EXPECT_EQ(central->scanStarts, 0);
        EXPECT_EQ(stateText(list), c.text);
        if (c.state == BleCentral::Unsupported)
            saveScreenshot(&stack.window, "bluetooth-device-list-no-adapter");
    }

    Stack stack(deviceList());
    auto *list = stack.top<DeviceTableViewController>();
    FakeBleCentral *central = FakeBleCentral::last();
    auto *a = new FakeSuotaPeripheral("C0:FF:EE:00:00:0A", "ZV-Tag A", central);
    auto *b = new FakeSuotaPeripheral("C0:FF:EE:00:00:0B", "ZV-Tag B", central);
    central->setState(BleCentral::PoweredOn);
    // The list asked for its scan while the central was not yet on, so the scan begins with the
    // first retry and not with the change of state.
    clock.advance(BluetoothManager::kScanRetryMs);
    ASSERT_TRUE(central->isScanning());
    EXPECT_EQ(stateText(list), "Looking for devices…");
    central->advertise(a);
    central->advertise(b);
    auto *table = list->findChild<QTableWidget *>("deviceTable");
    EXPECT_EQ(rowTexts(table), (QStringList{"ZV-Tag A", "ZV-Tag B"}));
    saveScreenshot(&stack.window, "bluetooth-device-list");
    // The ten seconds count from the opening of the list, not from the scan's late start. One
    // second went to the retry, so 10000 - 1000 - 1 = 8999 ms leave the scan running, and one more
    // ends it.
    clock.advance(DeviceTableViewController::kScanMs - BluetoothManager::kScanRetryMs - 1);
    EXPECT_TRUE(central->isScanning());
    clock.advance(1);
    EXPECT_FALSE(central->isScanning());
    auto *refresh = list->findChild<QPushButton *>("refreshButton");
    EXPECT_TRUE(refresh->isEnabled());
    // With devices in the table there is nothing to say, so the message is gone.
    EXPECT_EQ(stateText(list), QString());

    tap(refresh);
    EXPECT_FALSE(refresh->isEnabled());
    // Bluetooth is on by now, so Refresh scans at once and no retry is needed.
    EXPECT_TRUE(central->isScanning());
    EXPECT_EQ(table->rowCount(), 0); // a new scan starts with an empty list
    clock.advance(DeviceTableViewController::kScanMs);
    // Nothing advertised during this scan; the list says so only when the scan has ended.
    EXPECT_EQ(stateText(list), "No devices found. Tap Refresh to look again.");
}

TEST_F(BluetoothScreensTest, FromTheDeviceListToARebootedDevice)
{
    ManualClock clock;
    // With the checksum byte that the update adds, 1001 bytes are sent. The block lengths checked
    // further down follow from this size.
    const QByteArray firmware = patternBytes(1000);
    const QString imagePath = writeImage("A.BIN", firmware);
    writeImage("b.img", patternBytes(3000));
    // This file and the folder made next must both stay out of the file list: one has the wrong
    // ending, the other has the right ending but is no file. A.BIN shows that the case of the
    // ending does not matter.
    writeImage("c.txt", "not an image");
    QDir(Paths::documents()).mkpath("d.bin");

    Stack stack(deviceList());
    auto *list = stack.top<DeviceTableViewController>();
    FakeBleCentral *central = FakeBleCentral::last();
    auto *a = new FakeSuotaPeripheral("C0:FF:EE:00:00:0A", "ZV-Tag A", central);
    auto *b = new FakeSuotaPeripheral("C0:FF:EE:00:00:0B", "ZV-Tag B", central);
    central->setState(BleCentral::PoweredOn);
    clock.advance(BluetoothManager::kScanRetryMs);
    central->advertise(a);
    central->advertise(b);
    auto *table = list->findChild<QTableWidget *>("deviceTable");
    ASSERT_EQ(table->rowCount(), 2);

    // The connection takes a while; meanwhile a new scan lists the devices the other way round.
    central->autoConnect = false;
    tapRow(table, 0);
    ASSERT_EQ(central->connectRequests.size(), 1);
    EXPECT_EQ(central->connectRequests.first(), a);
    EXPECT_EQ(stateText(list), "Connecting to ZV-Tag A…");
    // Refresh is disabled while a scan runs, so the first scan has to end before the button can be
    // tapped.
    clock.advance(DeviceTableViewController::kScanMs);
    tap(list->findChild<QPushButton *>("refreshButton"));
    central->advertise(b);
    central->advertise(a);
    ASSERT_EQ(rowTexts(table), (QStringList{"ZV-Tag B", "ZV-Tag A"}));
    // Row 0 is now B, and it is selected. A list that looked up the device by row once the
    // connection is made would open B; the screen has to belong to A, whose connection was asked
    // for.
    table->selectRow(0);
    central->completeConnection(a);

    auto *device = stack.top<DeviceViewController>();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->serviceManager()->identifier(), "C0:FF:EE:00:00:0A");
    DeviceInfoViewController *info = device->containerView();
    EXPECT_EQ(info->deviceNameTextLabel->text(), "ZV-Tag A");
    ASSERT_TRUE(waitUntil([&] { return !info->softwareRevisionTextLabel->text().isEmpty(); }));
    // The values are read one by one, so all four are waited for together.
    EXPECT_TRUE(waitUntil([&] {
        return info->manufacturerNameTextLabel->text() == "Zorvik Labs" &&
               info->modelNumberTextLabel->text() == "ZV-BLE-1" &&
               info->firmwareRevisionTextLabel->text() == "fw 6.0.14" &&
               info->softwareRevisionTextLabel->text() == "sw 1.2";
    }));
    EXPECT_EQ(ParamaterStorage::getInstance()->device(), a);
    EXPECT_EQ(ParamaterStorage::getInstance()->manager(), device->suotaServiceManager());
    EXPECT_TRUE(device->suotaServiceManager()->suotaReady());
    saveScreenshot(&stack.window, "bluetooth-device");

    tap(device->findChild<QPushButton *>("updateButton"));
    auto *files = stack.top<FileTableViewController>();
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(stack.nav->navigationBar()->title(), "Select a file...");
    auto *fileTable = files->findChild<QTableWidget *>("fileTable");
    EXPECT_EQ(rowTexts(fileTable), (QStringList{"A.BIN", "b.img"}));
    EXPECT_EQ(rowTexts(fileTable, 1), (QStringList{"1kb", "3kb"}));
    EXPECT_FALSE(files->findChild<QLabel *>("emptyLabel")->isVisible());
    // Covering the device screen with another one does not end the connection.
    EXPECT_EQ(a->state(), BlePeripheral::Connected);
    saveScreenshot(&stack.window, "bluetooth-files");
    // The sizes keep a margin from the right edge as the names do from the left.
    const QImage filesShot = stack.window.grab().toImage();
    // Looks at the picture itself, since the cell's rectangle does not tell where the text ends.
    // The columns are read from left to right, so inkRight ends as the last one with a dark pixel,
    // and it has to lie at least 8 pixels inside the window's right edge.
    for (int row = 0; row < fileTable->rowCount(); ++row) {
        const QRect cell = fileTable->visualItemRect(fileTable->item(row, 1))
                               .translated(fileTable->viewport()->mapTo(&stack.window, QPoint(0, 0)));
        int inkRight = -1;
        for (int x = cell.left(); x <= cell.right(); ++x)
            for (int y = cell.top() + 4; y < cell.bottom() - 4; ++y)
                if (qGray(filesShot.pixel(x, y)) < 128)
                    inkRight = x;
        EXPECT_LE(inkRight, stack.window.width() - 8) << row;
    }

    tapRow(fileTable, 0);
    EXPECT_EQ(ParamaterStorage::getInstance()->file_url(), QUrl::fromLocalFile(imagePath));
    auto *params = stack.top<SUOTAParamsViewController>();
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->fileTextField->text(), "A.BIN");
    // Nothing has tapped the memory type yet: SPI is what the form opens with, and only the fields
    // of the chosen type show.
    EXPECT_TRUE(params->spiView->isVisible());
    EXPECT_FALSE(params->i2cView->isVisible());

    // SCK from the picker; bank 1 from its segment.
    tap(params->spiSCKAddress);
    auto *picker = params->picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->selectedIndex(), 0);
    QListWidget *pins = picker->list();
    pins->scrollToItem(pins->item(8));
    // A drag that starts on a row moves the list and chooses nothing.
    swipe(pins->viewport(), pins->visualItemRect(pins->item(8)).center(), QPoint(0, -60));
    EXPECT_EQ(picker->selectedIndex(), 0);
    // The drag has moved the list, so row 8 is brought back into view before its rectangle is used
    // for the click.
    pins->scrollToItem(pins->item(8));
    QTest::mouseClick(pins->viewport(), Qt::LeftButton, {}, pins->visualItemRect(pins->item(8)).center());
    saveScreenshot(&stack.window, "bluetooth-parameters-picker");
    tap(picker->findChild<QPushButton *>("pickerDoneButton"));
    EXPECT_EQ(params->spiSCKAddress->text(), "P1_0");
    tap(params->memoryBank->segment(1));
    saveScreenshot(&stack.window, "bluetooth-parameters");
    // Every segment shows whole, borders and all, in the form's visible width.
    for (SegmentedControl *control : {params->memoryTypeControl, params->memoryBank}) {
        for (int i = 0; i < control->numberOfSegments(); ++i) {
            const QWidget *segment = control->segment(i);
            const QRect rect(segment->mapTo(&stack.window, QPoint(0, 0)), segment->size());
            // Each ancestor can cut off its children, so a segment has to lie inside every one of
            // them and not just inside the window. All rectangles are mapped to the window first,
            // because they can only be compared in the same coordinates.
            for (const QWidget *up = segment->parentWidget(); up; up = up->parentWidget())
                EXPECT_TRUE(QRect(up->mapTo(&stack.window, QPoint(0, 0)), up->size()).contains(rect))
                    << i << " " << up->objectName().toStdString();
        }
    }

    tap(params->findChild<QPushButton *>("sendButton"));
    auto *update = stack.top<SUOTAViewController>();
    ASSERT_NE(update, nullptr);
    // The question about the reboot comes when the whole image has been sent, so its alert marks
    // the end of the update. If it does not come, the procedure's log tells how far the update
    // got.
    ASSERT_TRUE(waitUntil([&] { return alertBox(SUOTAViewController::kRebootAlertTag) != nullptr; }))
        << update->procedure()->log().toStdString();
    // One entry in each list: the memory device and the GPIO map are each written just once.
    EXPECT_EQ(a->memoryDeviceWords, QList<quint32>{0x13000001u});
    EXPECT_EQ(a->gpioMaps, QList<quint32>{0x05060310u});
    // A length is sent only when it changes. 1001 bytes make four blocks of 240, which is 960, and
    // a last one of 41, so five blocks need two lengths.
    EXPECT_EQ(a->patchLengths, (QList<int>{240, 41}));
    char crc = 0;
    for (char c : firmware)
        crc ^= c;
    // The device receives the file followed by one byte, the XOR of all the file's bytes, worked
    // out here apart from the application's code.
    EXPECT_EQ(a->image, firmware + QByteArray(1, crc));
    EXPECT_EQ(update->findChild<QLabel *>("progressTextLabel")->text(), "100%");
    EXPECT_EQ(update->findChild<QProgressBar *>("progressView")->value(), 1000);
    auto *log = update->findChild<QPlainTextEdit *>("textView");
    // The last block starts at byte 960, so its offset 40 is byte 1000. This final piece holds a
    // single byte, the checksum.
    EXPECT_TRUE(log->toPlainText().contains("Sending bytes 1000 to 1001 (40/41) of 1001"));
    // The procedure's log has one character in front that the text view does not show.
    EXPECT_EQ(log->toPlainText(), update->procedure()->log().mid(1));
    // The entries are stored once the update screen opens.
    UserDefaults &defaults = UserDefaults::standard();
    // Only the bank and SCK were changed by hand; the memory type and the block size are stored as
    // the form offered them.
    EXPECT_EQ(defaults.integerForKey(BluetoothDefaults::MemoryType), 1);
    EXPECT_EQ(defaults.integerForKey(BluetoothDefaults::MemoryBank), 1);
    EXPECT_EQ(defaults.integerForKey(BluetoothDefaults::BlockSize), 240);
    EXPECT_EQ(defaults.stringForKey(BluetoothDefaults::SpiSCKAddress), "P1_0");
    // The log view scrolls on a timer, so the clock moves on before the picture is taken.
    clock.advance(SUOTAViewController::kAutoscrollMs);
    saveScreenshot(&stack.window, "bluetooth-update");
    alertBox(SUOTAViewController::kRebootAlertTag)
        ->box()
        ->grab()
        .save(testOutputDir() + "/bluetooth-update-reboot-question.png");

    tapAlertButton(SUOTAViewController::kRebootAlertTag, 1);
    // Accepting the reboot also leaves the device: update, parameters, files and device screens
    // all go, and only the list remains.
    ASSERT_TRUE(waitUntil([&] { return stack.nav->count() == 1; }));
    EXPECT_TRUE(a->rebooted);
    EXPECT_EQ(stack.nav->topViewController(), list);
}

TEST_F(BluetoothScreensTest, TheDeviceGoesWhenItsScreenIsLeftBackwardsOrItDisconnects)
{
    ManualClock clock;
    writeImage("fw.bin", patternBytes(100));
    Stack stack(deviceList());
    auto *list = stack.top<DeviceTableViewController>();
    FakeBleCentral *central = FakeBleCentral::last();
    auto *a = new FakeSuotaPeripheral("C0:FF:EE:00:00:0A", "ZV-Tag A", central);
    // The bytes FF, FE and FD never occur in UTF-8, so this name cannot be decoded and its label
    // stays empty.
    a->setValueOf(BleUuid::fromShort(0x2A29), QByteArray("\xff\xfe\xfd"));
    central->setState(BleCentral::PoweredOn);
    clock.advance(BluetoothManager::kScanRetryMs);
    central->advertise(a);
    auto *table = list->findChild<QTableWidget *>("deviceTable");

    DeviceViewController *device = openDevice(stack, table, 0);
    ASSERT_NE(device, nullptr);
    DeviceInfoViewController *info = device->containerView();
    ASSERT_TRUE(waitUntil([&] { return info->modelNumberTextLabel->text() == "ZV-BLE-1"; }));
    // The manufacturer's string is read before the model number's; it is no UTF-8.
    EXPECT_EQ(info->manufacturerNameTextLabel->text(), QString());

    // Over the device screen: still connected. Back to the list: disconnected.
    tap(device->findChild<QPushButton *>("updateButton"));
    ASSERT_NE(stack.top<FileTableViewController>(), nullptr);
    stack.back();
    // Going back uncovers the same screen object, not a new one, and nothing has been disconnected
    // on the way.
    EXPECT_EQ(stack.top<DeviceViewController>(), device);
    EXPECT_TRUE(central->cancelRequests.isEmpty());
    stack.back();
    ASSERT_EQ(central->cancelRequests.size(), 1);
    EXPECT_EQ(central->cancelRequests.first(), a);
    // The request to cancel goes out at once, but the state changes later. The same peripheral is
    // connected again below, so the test waits until it is really disconnected.
    ASSERT_TRUE(waitUntil([&] { return a->state() == BlePeripheral::Disconnected; }));
    EXPECT_EQ(stack.nav->count(), 1);

    // A device that drops away takes every later screen back to the list.
    device = openDevice(stack, table, 0);
    // No new scan was needed: the list still had its row for the device after the disconnection.
    ASSERT_NE(device, nullptr);
    tap(device->findChild<QPushButton *>("updateButton"));
    tapRow(stack.top<FileTableViewController>()->findChild<QTableWidget *>("fileTable"), 0);
    ASSERT_NE(stack.top<SUOTAParamsViewController>(), nullptr);
    // Three screens lie over the list here: device, files and parameters. One lost connection
    // removes all of them, so the count goes from 4 to 1.
    central->dropConnection(a, "Connection timed out");
    EXPECT_EQ(stack.nav->count(), 1);
    EXPECT_EQ(stack.nav->topViewController(), list);
}

TEST_F(BluetoothScreensTest, AnEmptyDocumentsFolderSaysWhereImagesGo)
{
    // A plain screen as the root shows that the file list opens without any device.
    Stack stack(new ViewController());
    BluetoothSegues::perform(stack.nav->topViewController(), BluetoothSegues::ShowFiles);
    auto *files = stack.top<FileTableViewController>();
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->findChild<QTableWidget *>("fileTable")->rowCount(), 0);
    auto *empty = files->findChild<QLabel *>("emptyLabel");
    EXPECT_TRUE(empty->isVisible());
    // The message names the actual folder, so the user knows where to put an image.
    EXPECT_TRUE(empty->text().contains(Paths::documents()));
    saveScreenshot(&stack.window, "bluetooth-files-empty");
}

TEST_F(BluetoothScreensTest, OnTheQtBackendWithoutAnAdapterTheListSaysSo)
{
    // The message expected below depends on there being no adapter, so a machine that has one
    // cannot run this test.
    if (!QBluetoothLocalDevice::allDevices().isEmpty())
        GTEST_SKIP() << "this machine has a Bluetooth adapter";
    // This has to come before the list is made, since the list's manager takes its central then.
    FakeBleCentral::uninstall();
    ManualClock clock;
    Stack stack(deviceList());
    auto *list = stack.top<DeviceTableViewController>();
    // The real backend reports its state through the event loop and not on the manual clock, so
    // this is waited for. The ten seconds of the scan still pass on that clock.
    ASSERT_TRUE(waitUntil([&] { return stateText(list) == "Bluetooth is not available on this device."; }));
    clock.advance(DeviceTableViewController::kScanMs);
    EXPECT_TRUE(list->findChild<QPushButton *>("refreshButton")->isEnabled());
    EXPECT_FALSE(list->manager()->isScanRetryPending());
}
