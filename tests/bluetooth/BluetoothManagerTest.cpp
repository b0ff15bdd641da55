/*
 * Runs a BluetoothManager against a fake central and checks its scanning, its list of peripherals
 * and its connections. Each test makes the manager first and only then asks FakeBleCentral::last()
 * for the central, which it uses both to play the radio's part (state changes, advertisements,
 * finished connections) and to read what the manager asked for. CentralLog listens on the shared
 * NotificationCenter and keeps what was posted, in order. Connections also pass through the
 * DeviceStorage registry, whose service managers become the peripherals' delegates.
 */
#include "BluetoothManager.h"
#include "BleUuid.h"
#include "BluetoothNames.h"
#include "BluetoothTestSupport.h"
#include "Clock.h"
#include "NotificationCenter.h"
#include "UserDefaults.h"

namespace {
class BluetoothManagerTest : public BluetoothTest
{
};

// Records the central's notifications with the size of the list or the peripheral.
struct CentralLog : QObject
{
    CentralLog()
    {
        for (const QString &name :
             {BluetoothNotification::ReceiveDevices, BluetoothNotification::ConnectingToDevice,
              BluetoothNotification::ConnectedToDevice, BluetoothNotification::DisconnectedFromDevice}) {
            NotificationCenter::defaultCenter().addObserver(this, name, [this](const Notification &n) {
                names << n.name;
                // The payload's type depends on the name: a list for ReceiveDevices, one
                // peripheral for the other three. A name therefore does not share its index with
                // an entry in lists or peripherals.
                if (n.name == BluetoothNotification::ReceiveDevices)
                    lists << n.object.value<QList<BlePeripheral *>>();
                else
                    peripherals << n.objectAs<BlePeripheral>();
            });
        }
    }
    QStringList names;
    QList<QList<BlePeripheral *>> lists;
    QList<BlePeripheral *> peripherals;
};
} // namespace

TEST_F(BluetoothManagerTest, ScanWaitsForBluetoothAndARetryIsCancelledByStop)
{
    ManualClock clock;
    BluetoothManager manager;
    FakeBleCentral *central = FakeBleCentral::last();
    ASSERT_NE(central, nullptr);
    EXPECT_EQ(BluetoothManager::getInstance(), &manager);
    CentralLog log;

    // Off at first; on 2.5 s later: the tries at 1 s and 2 s fail, the one at 3 s scans.
    central->setState(BleCentral::PoweredOff);
    manager.startScanning();
    EXPECT_FALSE(manager.bluetoothReady());
    clock.advance(1000);
    clock.advance(1000);
    EXPECT_EQ(central->scanStarts, 0);
    clock.advance(500);
    central->setState(BleCentral::PoweredOn);
    EXPECT_TRUE(manager.bluetoothReady());
    // Switching on starts nothing by itself; the waiting retry does. At 2500 ms the next try is
    // 500 ms away, so 499 ms more still show no scan and the last one, at 3000 ms, starts it.
    EXPECT_EQ(central->scanStarts, 0);
    EXPECT_TRUE(log.names.isEmpty());
    clock.advance(499);
    EXPECT_EQ(central->scanStarts, 0);
    clock.advance(1);
    EXPECT_EQ(central->scanStarts, 1);
    EXPECT_EQ(central->scanServices, QList<QUuid>{BleUuid::fromShort(0xFEF5)});
    EXPECT_FALSE(central->scanAllowDuplicates);
    // The start of a scan posts an empty list, and the failed tries before it posted nothing.
    ASSERT_EQ(log.names, QStringList{BluetoothNotification::ReceiveDevices});
    EXPECT_TRUE(log.lists.first().isEmpty());
    EXPECT_FALSE(manager.isScanRetryPending());

    // A stop while a retry waits cancels the retry.
    central->setState(BleCentral::PoweredOff);
    manager.startScanning();
    EXPECT_TRUE(manager.isScanRetryPending());
    manager.stopScanning();
    EXPECT_FALSE(manager.isScanRetryPending());
    central->setState(BleCentral::PoweredOn);
    clock.advance(5000);
    // The count still holds the scan from the first half, so 1 means that no second scan came in
    // the five seconds after the stop.
    EXPECT_EQ(central->scanStarts, 1);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(BluetoothManagerTest, DiscoveriesListEachPeripheralOnceAndANewScanStartsEmpty)
{
    BluetoothManager manager;
    FakeBleCentral *central = FakeBleCentral::last();
    // With Bluetooth on before the scan is asked for, it starts at once, so this test needs no
    // clock.
    central->setState(BleCentral::PoweredOn);
    FakeSuotaPeripheral a(QStringLiteral("AA"), QStringLiteral("A"), central);
    FakeSuotaPeripheral b(QStringLiteral("BB"), QStringLiteral("B"), central);
    FakeBlePeripheral other(QStringLiteral("CC"), QStringLiteral("Heart rate"), central);
    other.addService(BleUuid::fromShort(0x180D), {});
    CentralLog log;

    manager.startScanning();
    EXPECT_TRUE(central->advertise(&a));
    EXPECT_TRUE(central->advertise(&b));
    EXPECT_TRUE(central->advertise(&a));
    EXPECT_FALSE(central->advertise(&other)); // not a SUOTA peripheral
    EXPECT_EQ(manager.knownPeripherals(), (QList<BlePeripheral *>{&a, &b}));
    // One empty list from the start of the scan, then one for each accepted advertisement: A, B
    // and A again. The repeat posts a list but adds no second entry, so the list at index 3 is
    // still A, B.
    ASSERT_EQ(log.lists.size(), 4);
    EXPECT_EQ(log.lists.at(1), QList<BlePeripheral *>{&a});
    EXPECT_EQ(log.lists.at(3), (QList<BlePeripheral *>{&a, &b}));

    manager.stopScanning();
    EXPECT_FALSE(central->isScanning());
    manager.startScanning();
    EXPECT_TRUE(manager.knownPeripherals().isEmpty());
    EXPECT_TRUE(log.lists.last().isEmpty());

    // The newest manager becomes the instance even while the older one is alive.
    BluetoothManager newer;
    EXPECT_EQ(BluetoothManager::getInstance(), &newer);
    BluetoothManager::destroyInstance();
    EXPECT_EQ(BluetoothManager::getInstance(), nullptr);
    // The two bytes change places: FE F5 becomes F5 FE.
    EXPECT_EQ(BluetoothManager::swap(0xFEF5), 0xF5FE);
}

TEST_F(BluetoothManagerTest, ConnectDiscoversSavesAndPostsAndDisconnectActsOnTheRightPeripheral)
{
    BluetoothManager manager;
    FakeBleCentral *central = FakeBleCentral::last();
    central->setState(BleCentral::PoweredOn);
    // Connections now stay unfinished until completeConnection(), which lets the test look at the
    // time in between.
    central->autoConnect = false;
    FakeSuotaPeripheral a(QStringLiteral("AA"), QStringLiteral("Tag A"), central);
    FakeSuotaPeripheral b(QStringLiteral("BB"), QStringLiteral("Tag B"), central);
    DeviceStorage *storage = DeviceStorage::sharedInstance();
    // Puts A, and not B, in the registry, so that the two connections below take different paths.
    storage->receiveDevices(QList<BlePeripheral *>{&a});
    const auto known = storage->deviceManagerForIndex(0);
    CentralLog log;

    manager.connectToDevice(&a);
    EXPECT_EQ(manager.device(), &a);
    EXPECT_TRUE(central->notifyOnDisconnection);
    EXPECT_EQ(log.names, QStringList{BluetoothNotification::ConnectingToDevice});
    // Still connecting: nothing to disconnect.
    manager.disconnectDevice();
    EXPECT_TRUE(central->cancelRequests.isEmpty());

    central->completeConnection(&a);
    EXPECT_EQ(log.names.last(), BluetoothNotification::ConnectedToDevice);
    EXPECT_EQ(log.peripherals.last(), &a);
    // The registry's manager takes the peripheral and discovers its services.
    EXPECT_EQ(a.delegate(), known.get());
    // Discovery and the reads it leads to finish later, through the event loop, so their number is
    // waited for.
    ASSERT_TRUE(waitUntil([&] { return a.reads.size() == 4; }));
    EXPECT_EQ(UserDefaults::standard().objectForKey(BluetoothDefaults::DeviceList).toList().size(), 1);

    // A peripheral the registry does not hold gets a manager of its own, outside the list.
    manager.connectToDevice(&b);
    central->completeConnection(&b);
    EXPECT_EQ(storage->devices().size(), 1);
    const auto bManager = GenericServiceManager::getInstanceForDevice(&b);
    ASSERT_TRUE(bManager);
    EXPECT_EQ(b.delegate(), bManager.get());

    // The central's current device is b now; a's manager still disconnects a.
    known->disconnect();
    ASSERT_EQ(central->cancelRequests.size(), 1);
    EXPECT_EQ(central->cancelRequests.first(), &a);
    // A disconnect that was asked for also turns autoconnect off.
    EXPECT_FALSE(known->autoconnect());
    ASSERT_TRUE(waitUntil([&] { return log.names.last() == BluetoothNotification::DisconnectedFromDevice; }));
    EXPECT_EQ(log.peripherals.last(), &a);
    // B, connected last and never asked to go, keeps its connection.
    EXPECT_EQ(b.state(), BlePeripheral::Connected);
}
