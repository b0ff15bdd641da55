/*
 * Tests the manager that stands between a peripheral and the rest of the tool: UUID conversions,
 * discovery and value traffic, who receives a peripheral's reports, archiving, and signal strength
 * polling. A manager makes itself the delegate of its peripheral, and what the fake answers comes
 * out as calls on the service delegate or as posted notifications, which the two recorders below
 * collect. Answers can arrive later than the call that asks for them, so the tests wait with
 * waitUntil before they check them.
 */
#include "BleCharacteristic.h"
#include "BleUuid.h"
#include "BluetoothManager.h"
#include "BluetoothNames.h"
#include "BluetoothTestSupport.h"
#include "Clock.h"
#include "NotificationCenter.h"

namespace {
class GenericServiceManagerTest : public BluetoothTest
{
};

struct RecordingServiceDelegate : GenericServiceDelegate
{
    int ready = 0;
    int updates = 0;
    void didUpdateData(BlePeripheral *) override { ++updates; }
    void deviceReady(BlePeripheral *) override { ++ready; }
};

// Turns each value notification into one line: the name from its last "Did" on, the UUID, the
// value in hex and the error. Without an error the trailing space is trimmed; an empty value
// followed by an error leaves two spaces, as in the "Not permitted" entry expected below.
struct ValueLog : QObject
{
    ValueLog()
    {
        for (const QString &name : {BluetoothNotification::DidReceiveValue, BluetoothNotification::DidSendValue}) {
            NotificationCenter::defaultCenter().addObserver(this, name, [this](const Notification &n) {
                auto *c = n.objectAs<BleCharacteristic>();
                entries << QStringLiteral("%1 %2 %3 %4")
                               .arg(n.name.mid(n.name.lastIndexOf(QLatin1String("Did"))),
                                    GenericServiceManager::CBUUIDToString(c->uuid()),
                                    QString::fromLatin1(c->value().toHex()),
                                    n.userInfo.value(BluetoothNotification::ErrorKey).toString())
                               .trimmed();
            });
        }
    }
    QStringList entries;
};
} // namespace

TEST_F(GenericServiceManagerTest, UuidsAreTakenFromTheBluetoothBaseUuid)
{
    using M = GenericServiceManager;
    const QUuid suota = BleUuid::fromShort(0xFEF5);
    const QUuid memory(QStringLiteral("8082CAA8-41A6-4021-91C6-56F9B954CC34"));
    EXPECT_EQ(M::CBUUIDToInt(BleUuid::fromShort(0x2A29)), 0x2A29);
    // A full UUID yields just its first two bytes, so 8082CAA8-... becomes 0x8082, and different
    // UUIDs can share one number.
    EXPECT_EQ(M::CBUUIDToInt(memory), 0x8082);
    EXPECT_EQ(M::IntToCBUUID(0xFEF5), QUuid(QStringLiteral("0000FEF5-0000-1000-8000-00805F9B34FB")));
    // A UUID built on the Bluetooth base shrinks to its two bytes, high byte first, while memory
    // keeps all 16. The comparisons below depend on these lengths.
    EXPECT_EQ(M::uuidBytes(M::IntToCBUUID(0xFEF5)).toHex(), QByteArray("fef5"));
    EXPECT_EQ(M::uuidBytes(memory).size(), 16);
    EXPECT_EQ(M::CBUUIDToString(suota), "FEF5");
    EXPECT_EQ(M::CBUUIDToString(memory), "8082CAA8-41A6-4021-91C6-56F9B954CC34");
    EXPECT_EQ(M::UUIDToString(nullptr), "NULL");
    const QUuid plain(QStringLiteral("{5f78df94-798c-46f5-990a-b3eb6a065c88}"));
    EXPECT_EQ(M::UUIDToString(&plain), "5F78DF94-798C-46F5-990A-B3EB6A065C88");
    EXPECT_TRUE(M::compareCBUUIDToIntUUID2(suota, 0xFEF5));
    EXPECT_FALSE(M::compareCBUUIDToIntUUID2(suota, 0xF5FE));

    struct Case
    {
        // The order matters: found is the first argument of the comparison, and its bytes are the
        // ones that may be a mere beginning of sought.
        QUuid found, sought;
        bool match;
    };
    const QList<Case> cases{
        {suota, suota, true},
        {suota, memory, false},
        {memory, suota, false}, // a shorter sought UUID never matches
        {memory, memory, true},
        {BleUuid::fromShort(0x8082), memory, true}, // the found bytes lead the sought ones
        {BleUuid::fromShort(0x180A), BleUuid::fromShort(0x180D), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(M::CBUUIDToString(c.found).toStdString() + " / " + M::CBUUIDToString(c.sought).toStdString());
        EXPECT_EQ(M::compareCBUUIDUUID2(c.found, c.sought), c.match);
    }
}

TEST_F(GenericServiceManagerTest, DiscoveryReadsDeviceInformationAndPostsValuesAndWrites)
{
    FakeSuotaPeripheral peripheral(QStringLiteral("AA"), QStringLiteral("Tag"));
    peripheral.setState(BlePeripheral::Connected);
    ValueLog values;
    RecordingServiceDelegate delegate;
    auto manager = SUOTAServiceManager::initWithDeviceAndManager(&peripheral, nullptr);
    manager->setDelegate(&delegate);
    EXPECT_EQ(peripheral.delegate(), manager.get());
    EXPECT_FALSE(manager->suotaReady());

    // Nothing is discovered yet: a write goes nowhere and says so.
    EXPECT_FALSE(manager->writeValueCharacteristicUUIDPData(SUOTAServiceUUID, SUOTAGpioMapUUID, &peripheral,
                                                            QByteArray(4, '\0')));
    EXPECT_TRUE(peripheral.writes.isEmpty());

    manager->discoverServices();
    ASSERT_TRUE(waitUntil([&] { return values.entries.size() == 4; }));
    EXPECT_TRUE(manager->suotaReady());
    EXPECT_EQ(delegate.ready, 2); // once per service
    // Sorted so that the check does not rest on the order in which the reads are answered.
    values.entries.sort();
    EXPECT_EQ(values.entries,
              (QStringList{"DidReceiveValue 2A24 5a562d424c452d31", "DidReceiveValue 2A26 667720362e302e3134",
                           "DidReceiveValue 2A28 737720312e32", "DidReceiveValue 2A29 5a6f7276696b204c616273"}));

    // A write with response is confirmed; one without is not (the device answers
    // a stray data chunk with status 5); a refused one reports its error.
    values.entries.clear();
    peripheral.writeErrors.insert(FakeSuotaPeripheral::patchLength(), QStringLiteral("Not permitted"));
    EXPECT_TRUE(manager->writeValueCharacteristicUUIDPData(SUOTAServiceUUID, SUOTAGpioMapUUID, &peripheral, "1234"));
    EXPECT_TRUE(manager->writeValueWithoutResponseCharacteristicUUIDPData(SUOTAServiceUUID, SUOTAPatchDataUUID,
                                                                          &peripheral, "data"));
    EXPECT_TRUE(
        manager->writeValueCharacteristicUUIDPData(SUOTAServiceUUID, SUOTAPatchLengthUUID, &peripheral, "\x01"));
    EXPECT_TRUE(
        manager->notificationCharacteristicUUIDPOn(SUOTAServiceUUID, SUOTAServiceStatusUUID, &peripheral, true));
    peripheral.sendStatus(2);
    // Three writes and one sent status give four entries: the write without response adds no
    // DidSendValue of its own, but the status 05 it provokes is received as a value.
    ASSERT_TRUE(waitUntil([&] { return values.entries.size() == 4; })) << values.entries.join("|").toStdString();
    // Not sorted here: the entries have to come in the order of the requests, with the status 2
    // last. "1234" shows as 31323334, the hex of its four bytes.
    EXPECT_EQ(values.entries, (QStringList{"DidSendValue 724249F0-5EC3-4B5F-8804-42345AF08651 31323334",
                                           "DidReceiveValue 5F78DF94-798C-46F5-990A-B3EB6A065C88 05",
                                           "DidSendValue 9D84B9A3-000C-49D8-9183-855B673FDA31  Not permitted",
                                           "DidReceiveValue 5F78DF94-798C-46F5-990A-B3EB6A065C88 02"}));
    EXPECT_EQ(peripheral.writes.at(1).type, BlePeripheral::WithoutResponse);
}

TEST_F(GenericServiceManagerTest, TheNewestManagerOfAPeripheralGetsItsReports)
{
    FakeSuotaPeripheral peripheral(QStringLiteral("AA"), QStringLiteral("Tag"));
    FakeSuotaPeripheral other(QStringLiteral("BB"), QStringLiteral("Other"));
    auto first = GenericServiceManager::initWithDeviceAndManager(&peripheral, nullptr);
    auto second = SUOTAServiceManager::initWithDeviceAndManager(&peripheral, nullptr);
    EXPECT_EQ(peripheral.delegate(), second.get());
    EXPECT_EQ(GenericServiceManager::getInstanceForDevice(&peripheral), second);
    EXPECT_EQ(GenericServiceManager::getInstanceForDevice(&other), nullptr);
    GenericServiceManager::destroyInstanceForDevice(&other);
    EXPECT_EQ(GenericServiceManager::getInstanceForDevice(&peripheral), second);

    // A manager that goes is no longer the peripheral's delegate.
    first->discoverServices();
    // discoverServices makes its manager the delegate again, although second is the newer one.
    EXPECT_EQ(peripheral.delegate(), first.get());
    first.reset();
    // The delegate becomes null and does not fall back to second, which is still alive.
    EXPECT_EQ(peripheral.delegate(), nullptr);
    GenericServiceManager::destroyInstanceForDevice(&peripheral);
    // The test still holds second, so the lookup goes by the registration and not by whether a
    // manager lives.
    EXPECT_EQ(GenericServiceManager::getInstanceForDevice(&peripheral), nullptr);
}

TEST_F(GenericServiceManagerTest, ArchiveKeepsIdentifierNameAndAutoconnect)
{
    BluetoothManager central;
    FakeSuotaPeripheral peripheral(QStringLiteral("AA"), QStringLiteral("Name now"));
    auto manager = GenericServiceManager::initWithDevice(&peripheral);
    // With the manager's own name emptied, the name in the archive has to come from the
    // peripheral.
    manager->setDeviceName(QString());
    manager->connect();
    const auto copy = GenericServiceManager::unarchive(manager->archivedData());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->identifier(), "AA");
    EXPECT_EQ(copy->deviceName(), "Name now");
    EXPECT_TRUE(copy->autoconnect());
    // The archive brings back no peripheral, so the copy has neither a device nor a running signal
    // timer, yet it does find the central.
    EXPECT_EQ(copy->device(), nullptr);
    EXPECT_EQ(copy->manager(), &central);
    EXPECT_FALSE(copy->isRSSITimerActive());
    // Reading an archive with the same identifier must not displace the manager registered for the
    // live peripheral.
    EXPECT_EQ(GenericServiceManager::getInstanceForDevice(&peripheral), manager);
    EXPECT_EQ(GenericServiceManager::unarchive(QByteArray("not an archive")), nullptr);
}

TEST_F(GenericServiceManagerTest, SignalStrengthIsPolledEverySecondWhileConnected)
{
    // Stands ahead of the manager so that the polling timer runs on this clock and moves with
    // advance() instead of real time.
    ManualClock clock;
    FakeSuotaPeripheral peripheral(QStringLiteral("AA"), QStringLiteral("Tag"));
    RecordingServiceDelegate delegate;
    auto manager = GenericServiceManager::initWithDeviceAndManager(&peripheral, nullptr);
    manager->setDelegate(&delegate);
    clock.advance(1000);
    EXPECT_EQ(peripheral.rssiReads, 0); // not connected: skipped
    peripheral.setState(BlePeripheral::Connected);
    peripheral.rssi = -71;
    // The timer has kept running while unconnected, so the next tick falls at 2000 ms: 1000 + 999
    // stays one short, and the following 1 reaches it.
    clock.advance(999);
    EXPECT_EQ(peripheral.rssiReads, 0);
    clock.advance(1);
    EXPECT_EQ(peripheral.rssiReads, 1);
    ASSERT_TRUE(waitUntil([&] { return delegate.updates == 1; }));
    EXPECT_DOUBLE_EQ(manager->RSSI(), -71.0);
    clock.advance(1000);
    EXPECT_EQ(peripheral.rssiReads, 2);

    manager->disconnect();
    EXPECT_FALSE(manager->isRSSITimerActive());
    // Long enough for five ticks, had the timer gone on.
    clock.advance(5000);
    EXPECT_EQ(peripheral.rssiReads, 2);
}
