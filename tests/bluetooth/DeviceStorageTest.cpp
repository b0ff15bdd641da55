/*
 * Tests how the shared list of paired devices is rebuilt from scan results, written to the user
 * defaults and read back. Fake peripherals go in through receiveDevices, the storage wraps them in
 * managers, and save and load carry identifier, name and autoconnect flag through archived
 * records. UpdateCount listens for the storage's notification, so two of the tests can add up
 * posts as they go. Those counts run on across the steps of a test, so a step put in or moved
 * changes the numbers expected further down.
 */
#include "ArchiveDamage.h"
#include "BluetoothManager.h"
#include "BluetoothNames.h"
#include "BluetoothTestSupport.h"
#include "LogCapture.h"
#include "NotificationCenter.h"
#include "UserDefaults.h"

namespace {
class DeviceStorageTest : public BluetoothTest
{
};

// Has to exist before the step whose posts are to be counted. The count is not reset between
// steps, and object holds the sender of the latest post, which lets a test check that the storage
// itself posted.
struct UpdateCount : QObject
{
    UpdateCount()
    {
        NotificationCenter::defaultCenter().addObserver(this, BluetoothNotification::DeviceStorageUpdated,
                                                        [this](const Notification &n) {
                                                            ++count;
                                                            object = n.objectAs<DeviceStorage>();
                                                        });
    }
    int count = 0;
    DeviceStorage *object = nullptr;
};
} // namespace

TEST_F(DeviceStorageTest, ScanResultsRebuildTheList)
{
    BluetoothManager central;
    FakeBleCentral::last()->setState(BleCentral::PoweredOn);
    FakeSuotaPeripheral a(QStringLiteral("AA"), QStringLiteral("A")), b(QStringLiteral("BB"), QStringLiteral("B")),
        c(QStringLiteral("CC"), QStringLiteral("C"));
    DeviceStorage *storage = DeviceStorage::sharedInstance();
    UpdateCount updates;

    // The order c, a, b differs from the order by identifier, so the index checks prove that the
    // list keeps the order of the scan: AA is at 1, not 0. Index 3 and index -1 lie just outside
    // the three entries and give null.
    storage->receiveDevices(Notification{
        BluetoothNotification::ReceiveDevices, QVariant::fromValue(QList<BlePeripheral *>{&c, &a, &b}), {}});
    EXPECT_EQ(updates.count, 1);
    EXPECT_EQ(updates.object, storage);
    ASSERT_EQ(storage->devices().size(), 3);
    EXPECT_EQ(storage->deviceForIndex(0), &c);
    EXPECT_EQ(storage->deviceForIndex(2), &b);
    EXPECT_EQ(storage->deviceManagerForIndex(1)->deviceName(), "A");
    EXPECT_EQ(storage->deviceManagerForIndex(1)->manager(), &central);
    EXPECT_EQ(storage->indexOfDevice(&b), 2);
    EXPECT_EQ(storage->indexOfIdentifier(QStringLiteral("AA")), 1);
    EXPECT_EQ(storage->indexOfIdentifier(QStringLiteral("ZZ")), -1);
    EXPECT_EQ(storage->deviceManagerWithIdentifier(QStringLiteral("ZZ")), nullptr);
    EXPECT_EQ(storage->deviceForIndex(3), nullptr);
    EXPECT_EQ(storage->deviceManagerForIndex(-1), nullptr);

    // Each rebuild starts empty: managers read back earlier, with their
    // autoconnect flag, are not looked at, and nothing connects.
    storage->deviceManagerForIndex(1)->connect();
    const auto before = storage->deviceManagerForIndex(1);
    // Drops whatever was asked of the central so far, so that the check for an empty list sees the
    // rebuild alone.
    FakeBleCentral::last()->connectRequests.clear();
    storage->receiveDevices(QList<BlePeripheral *>{&a, &b});
    ASSERT_EQ(storage->devices().size(), 2);
    EXPECT_NE(storage->deviceManagerForIndex(0), before);
    EXPECT_FALSE(storage->deviceManagerForIndex(0)->autoconnect());
    EXPECT_TRUE(FakeBleCentral::last()->connectRequests.isEmpty());
    EXPECT_EQ(updates.count, 2);
}

TEST_F(DeviceStorageTest, SaveLoadAndUnpair)
{
    BluetoothManager central;
    DeviceStorage *storage = DeviceStorage::sharedInstance();
    UpdateCount updates;

    // An empty list is written as an empty list and read back as one.
    storage->save();
    EXPECT_TRUE(UserDefaults::standard().contains(BluetoothDefaults::DeviceList));
    storage->load();
    EXPECT_TRUE(storage->devices().isEmpty());
    EXPECT_EQ(updates.count, 1);

    // b starts without a name and gets one after the scan; the saved record has to carry the name
    // the peripheral has by then.
    FakeSuotaPeripheral a(QStringLiteral("AA"), QStringLiteral("Tag A")), b(QStringLiteral("BB"), QString());
    storage->receiveDevices(QList<BlePeripheral *>{&a, &b});
    b.setName(QStringLiteral("Named later"));
    storage->deviceManagerForIndex(0)->connect();
    storage->save();
    UserDefaults::standard().reload();
    storage->load();
    ASSERT_EQ(storage->devices().size(), 2);
    const auto first = storage->deviceManagerForIndex(0);
    EXPECT_EQ(first->identifier(), "AA");
    EXPECT_EQ(first->deviceName(), "Tag A");
    EXPECT_TRUE(first->autoconnect());
    EXPECT_EQ(first->device(), nullptr);
    EXPECT_EQ(first->manager(), &central);
    EXPECT_EQ(storage->deviceManagerForIndex(1)->deviceName(), "Named later");
    EXPECT_FALSE(storage->deviceManagerForIndex(1)->autoconnect());
    // One post from the first save and load, one from the scan, one from the second save and load.
    EXPECT_EQ(updates.count, 3);

    // An unknown identifier leaves the list as it is; both post.
    storage->unpairDevice(GenericServiceManager::unarchive(first->archivedData()));
    // The manager passed in is a fresh one read from an archive, so the entry is found by its
    // identifier AA and not by the manager's address.
    EXPECT_EQ(storage->devices().size(), 1);
    EXPECT_EQ(storage->deviceManagerForIndex(0)->identifier(), "BB");
    FakeSuotaPeripheral z(QStringLiteral("ZZ"), QStringLiteral("Z"));
    storage->unpairDevice(GenericServiceManager::initWithDevice(&z));
    EXPECT_EQ(storage->devices().size(), 1);
    EXPECT_EQ(updates.count, 5);

    // Entries that are no archive are skipped.
    UserDefaults::standard().setObjectForKey(QVariantList{QByteArray("junk"), first->archivedData()},
                                             BluetoothDefaults::DeviceList);
    // The junk entry stands first, so finding AA at index 0 shows that a skipped entry leaves no
    // gap.
    storage->load();
    ASSERT_EQ(storage->devices().size(), 1);
    EXPECT_EQ(storage->deviceManagerForIndex(0)->identifier(), "AA");
}

// Paired-device records that overflowed the stack or asked for gigabytes are
// left out with one warning, and the list is written again without them.
TEST_F(DeviceStorageTest, DamagedRecordsAreLeftOutOnceAndDroppedFromTheList)
{
    BluetoothManager central;
    DeviceStorage *storage = DeviceStorage::sharedInstance();
    FakeSuotaPeripheral a(QStringLiteral("AA"), QStringLiteral("Tag A"));
    const QByteArray good = GenericServiceManager::initWithDevice(&a)->archivedData();
    // The magic, one entry of the map and its key: where a value goes.
    const QByteArray beforeValue =
        streamed([](QDataStream &out) { out << quint32(0x47534d31) << quint32(1) << QStringLiteral("identifier"); });
    for (const ArchiveDamage &damage : archiveDamages()) {
        SCOPED_TRACE(damage.name);
        // The good record comes after the damaged one, so a load that stopped at the damage would
        // end with no device.
        UserDefaults::standard().setObjectForKey(QVariantList{damage.make(beforeValue, good), good},
                                                 BluetoothDefaults::DeviceList);
        LogCapture log;
        storage->load();
        // The first load has already written the list back without the damaged record, so this one
        // finds nothing to warn about.
        storage->load();
        ASSERT_EQ(storage->devices().size(), 1);
        EXPECT_EQ(storage->deviceManagerForIndex(0)->identifier(), "AA");
        EXPECT_EQ(log.warnings("zorvik.bluetooth", {"paired device record", "damaged"}).size(), 1)
            << log.all().toStdString();
        EXPECT_EQ(UserDefaults::standard().objectForKey(BluetoothDefaults::DeviceList).toList().size(), 1);
    }
}
