/*
 * Runs the GATT traffic of one peripheral and passes on what comes back. Discovery is a chain: the
 * service report asks for the characteristics of each service, and each characteristic report
 * requests the device information strings and then tells the delegate. Values and write
 * confirmations leave as notifications, while signal strength, polled by a timer, goes to the
 * delegate. Managers created for a peripheral are also owned by a registry keyed by identifier, so
 * they outlive their other holders until replaced or removed there. Managers read from an archive
 * stay outside it and need setDevice before they can talk to anything.
 */
#include "GenericServiceManager.h"

#include "BleCharacteristic.h"
#include "BleService.h"
#include "BleUuid.h"
#include "BluetoothManager.h"
#include "BluetoothNames.h"
#include "Clock.h"
#include "Logging.h"
#include "NotificationCenter.h"

#include "BoundedDataStream.h"
#include <QCoreApplication>

#include <QDataStream>
#include <QHash>
#include <QIODevice>
#include <QVariantMap>

namespace {
using Registry = QHash<QString, std::shared_ptr<GenericServiceManager>>;

Registry &instances()
{
    static Registry registry;
    // A static initializer runs once, so the routine is registered a single time, on first use of
    // the registry. It runs from the QCoreApplication destructor.
    static const bool cleanedAtExit = [] {
        // Managers own timers: let them go while the application still exists.
        qAddPostRoutine([] { GenericServiceManager::destroyAllInstances(); });
        return true;
    }();
    Q_UNUSED(cleanedAtExit);
    return registry;
}

const QString kIdentifier = QStringLiteral("identifier");
const QString kDeviceName = QStringLiteral("deviceName");
const QString kAutoconnect = QStringLiteral("autoconnect");
const quint32 kArchiveMagic = 0x47534d31; // "GSM1"

bool isDeviceInformationString(quint16 uuid)
{
    return uuid == DeviceInformation::ModelNumberString || uuid == DeviceInformation::FirmwareRevisionString ||
           uuid == DeviceInformation::SoftwareRevisionString || uuid == DeviceInformation::ManufacturerNameString;
}

QVariantMap errorInfo(const QString &error)
{
    QVariantMap info;
    // Without an error the map stays empty, so observers can tell failure by the presence of the
    // key.
    if (!error.isEmpty())
        info.insert(BluetoothNotification::ErrorKey, error);
    return info;
}
} // namespace

GenericServiceManager::GenericServiceManager() = default;

// Clears the delegate only if it is still this manager. When setUp replaces a manager, the new one
// is already the delegate by the time the old one is destroyed.
GenericServiceManager::~GenericServiceManager()
{
    // The peripheral must not call a manager that is gone.
    if (m_device && m_device->delegate() == this)
        m_device->setDelegate(nullptr);
}

// Takes the shared pointer because the registry shares ownership. With a null device the manager
// gets a timer but is not registered, having no identifier to serve as key.
void GenericServiceManager::setUp(const std::shared_ptr<GenericServiceManager> &self, BlePeripheral *device,
                                  BluetoothManager *manager)
{
    self->m_manager = manager;
    self->m_device = device;
    if (device) {
        device->setDelegate(self.get());
        self->m_identifier = device->identifier();
        self->m_deviceName = device->name();
    }
    self->startRSSITimer();
    // Replaces an earlier manager with the same identifier, which is destroyed here if nobody else
    // holds it. The identifier and the delegate must be set before this.
    if (device)
        instances().insert(self->m_identifier, self);
}

std::shared_ptr<GenericServiceManager> GenericServiceManager::initWithDeviceAndManager(BlePeripheral *device,
                                                                                       BluetoothManager *manager)
{
    // The constructor is protected, so std::make_shared could not call it.
    std::shared_ptr<GenericServiceManager> self(new GenericServiceManager);
    setUp(self, device, manager);
    return self;
}

std::shared_ptr<GenericServiceManager> GenericServiceManager::initWithDevice(BlePeripheral *device)
{
    return initWithDeviceAndManager(device, BluetoothManager::getInstance());
}

std::shared_ptr<GenericServiceManager> GenericServiceManager::getInstanceForDevice(BlePeripheral *device)
{
    if (!device)
        return nullptr;
    return instances().value(device->identifier());
}

// Drops just the registry's reference; the manager lives on while others, such as the device list,
// hold it.
void GenericServiceManager::destroyInstanceForDevice(BlePeripheral *device)
{
    if (device)
        instances().remove(device->identifier());
}

void GenericServiceManager::destroyAllInstances()
{
    // Swap first: a manager's destructor may look at the registry.
    Registry gone;
    // The managers are destroyed when the local table goes out of scope, and by then the registry
    // is already empty.
    gone.swap(instances());
}

QByteArray GenericServiceManager::archivedData() const
{
    QVariantMap map;
    map.insert(kIdentifier, m_identifier);
    // Uses the getter, so an empty stored name is filled from the peripheral if there is one.
    map.insert(kDeviceName, deviceName());
    map.insert(kAutoconnect, m_autoconnect);
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // Pins the encoding, so the bytes do not change with the Qt version in use.
    out.setVersion(QDataStream::Qt_6_0);
    out << kArchiveMagic << map;
    return data;
}

std::shared_ptr<GenericServiceManager> GenericServiceManager::unarchive(const QByteArray &data, QString *why)
{
    BoundedDataStream in(data);
    quint32 magic = 0;
    // The identifier is the one required key: a missing name reads as empty and a missing
    // autoconnect as false.
    QVariantMap map;
    QString error;
    if (!in.read(&magic) || !in.read(&map))
        error = in.error();
    else if (magic != kArchiveMagic || !map.contains(kIdentifier))
        error = QStringLiteral("not a device archive");
    if (!error.isEmpty()) {
        if (why)
            *why = error;
        return nullptr;
    }
    std::shared_ptr<GenericServiceManager> self(new GenericServiceManager);
    self->m_identifier = map.value(kIdentifier).toString();
    self->m_deviceName = map.value(kDeviceName).toString();
    self->m_autoconnect = map.value(kAutoconnect).toBool();
    self->m_manager = BluetoothManager::getInstance();
    return self;
}

QString GenericServiceManager::deviceName() const
{
    // A stored name wins, so a later change of the peripheral's own name shows only while the
    // stored one is empty.
    if (m_deviceName.isEmpty() && m_device)
        return m_device->name();
    return m_deviceName;
}

bool GenericServiceManager::isRSSITimerActive() const
{
    return m_rssiTimer && m_rssiTimer->isActive();
}

void GenericServiceManager::startRSSITimer()
{
    if (m_rssiTimer)
        m_rssiTimer->stop();
    m_rssiTimer = std::make_unique<ClockTimer>();
    m_rssiTimer->setInterval(kRSSIIntervalMs);
    // The timer is both sender and context, and the manager owns it, so the captured pointer
    // cannot be used after the manager is gone.
    QObject::connect(m_rssiTimer.get(), &ClockTimer::timeout, m_rssiTimer.get(), [this] { updateRSSI(); });
    m_rssiTimer->start();
}

// Identifier, name and registry entry stay as they were, and the delegate is not set here but in
// discoverServices. A null device is allowed: the timer then ticks without reading.
void GenericServiceManager::setDevice(BlePeripheral *device)
{
    m_device = device;
    startRSSITimer();
}

void GenericServiceManager::discoverServices()
{
    if (!m_device)
        return;
    // Set before the request so that the reports come to this manager, even if the peripheral
    // arrived through setDevice or had another delegate meanwhile.
    m_device->setDelegate(this);
    m_device->discoverServices();
}

void GenericServiceManager::connect()
{
    // Recorded even when the central is gone, and kept in the archive; disconnect clears it.
    m_autoconnect = true;
    if (m_manager)
        m_manager->connectToDevice(m_device);
}

void GenericServiceManager::disconnect()
{
    // The polling stays off until setDevice starts a new timer.
    if (m_rssiTimer)
        m_rssiTimer->stop();
    m_autoconnect = false;
    // This manager's own peripheral, whichever the central connected last.
    if (m_manager)
        m_manager->disconnectDevice(m_device);
}

void GenericServiceManager::updateRSSI()
{
    // The timer runs whether or not there is a connection, so this check holds back reads until
    // the peripheral is connected.
    if (m_device && m_device->state() == BlePeripheral::Connected)
        m_device->readRSSI();
}

bool GenericServiceManager::writeValueCharacteristicUUIDPData(const QUuid &serviceUUID, const QUuid &characteristicUUID,
                                                              BlePeripheral *p, const QByteArray &data)
{
    return writeValueCharacteristicUUIDPDataAndResponseType(serviceUUID, characteristicUUID, p, data,
                                                            BlePeripheral::WithResponse);
}

bool GenericServiceManager::writeValueWithoutResponseCharacteristicUUIDPData(const QUuid &serviceUUID,
                                                                             const QUuid &characteristicUUID,
                                                                             BlePeripheral *p, const QByteArray &data)
{
    return writeValueCharacteristicUUIDPDataAndResponseType(serviceUUID, characteristicUUID, p, data,
                                                            BlePeripheral::WithoutResponse);
}

bool GenericServiceManager::writeValueCharacteristicUUIDPDataAndResponseType(const QUuid &serviceUUID,
                                                                             const QUuid &characteristicUUID,
                                                                             BlePeripheral *p, const QByteArray &data,
                                                                             BlePeripheral::WriteType type)
{
    // A null peripheral gives a null service and then a null characteristic, so p is used only
    // after something was found on it. True means the write was handed over, not that the device
    // accepted it.
    BleCharacteristic *c = findCharacteristicFromUUIDService(characteristicUUID, findServiceFromUUIDP(serviceUUID, p));
    if (!c)
        return false;
    p->writeValue(data, c, type);
    return true;
}

bool GenericServiceManager::readValueCharacteristicUUIDP(const QUuid &serviceUUID, const QUuid &characteristicUUID,
                                                         BlePeripheral *p)
{
    BleCharacteristic *c = findCharacteristicFromUUIDService(characteristicUUID, findServiceFromUUIDP(serviceUUID, p));
    if (!c)
        return false;
    // The value is not returned here; it comes later through
    // peripheralDidUpdateValueForCharacteristic.
    p->readValue(c);
    return true;
}

bool GenericServiceManager::notificationCharacteristicUUIDPOn(const QUuid &serviceUUID, const QUuid &characteristicUUID,
                                                              BlePeripheral *p, bool on)
{
    BleCharacteristic *c = findCharacteristicFromUUIDService(characteristicUUID, findServiceFromUUIDP(serviceUUID, p));
    if (!c)
        return false;
    p->setNotifyValue(on, c);
    return true;
}

BleService *GenericServiceManager::findServiceFromUUIDP(const QUuid &uuid, BlePeripheral *p)
{
    if (!p)
        return nullptr;
    for (BleService *s : p->services()) {
        // The discovered UUID goes first and the wanted one second; the comparison is not
        // symmetric. The first match in list order wins.
        if (compareCBUUIDUUID2(s->uuid(), uuid))
            return s;
    }
    return nullptr;
}

BleCharacteristic *GenericServiceManager::findCharacteristicFromUUIDService(const QUuid &uuid, BleService *service)
{
    if (!service)
        return nullptr;
    for (BleCharacteristic *c : service->characteristics()) {
        if (compareCBUUIDUUID2(c->uuid(), uuid))
            return c;
    }
    return nullptr;
}

QByteArray GenericServiceManager::uuidBytes(const QUuid &uuid)
{
    bool ok = false;
    const quint32 short32 = BleUuid::toShort(uuid, &ok);
    // A 16-bit identifier becomes two bytes, high one first: 0xFEF5 gives FE F5. The size is
    // passed explicitly because a byte may be zero, as in 0x1800.
    if (ok && short32 <= 0xffff) {
        const char bytes[] = {char(short32 >> 8), char(short32 & 0xff)};
        return QByteArray(bytes, sizeof bytes);
    }
    if (ok) {
        const char bytes[] = {char(short32 >> 24), char((short32 >> 16) & 0xff), char((short32 >> 8) & 0xff),
                              char(short32 & 0xff)};
        return QByteArray(bytes, sizeof bytes);
    }
    return uuid.toRfc4122();
}

bool GenericServiceManager::compareCBUUIDUUID2(const QUuid &uuid1, const QUuid &uuid2)
{
    const QByteArray a = uuidBytes(uuid1);
    const QByteArray b = uuidBytes(uuid2);
    // A shorter first UUID can match a longer second one, but not the reverse: the two bytes 18 0A
    // lead any 16 bytes that start with 18 0A, while swapped the size test 2 >= 16 fails.
    return b.size() >= a.size() && b.startsWith(a);
}

bool GenericServiceManager::compareCBUUIDToIntUUID2(const QUuid &uuid1, quint16 uuid2)
{
    // Compares two bytes only, so a 128-bit UUID that starts with 8082 equals 0x8082.
    return CBUUIDToInt(uuid1) == uuid2;
}

quint16 GenericServiceManager::CBUUIDToInt(const QUuid &uuid)
{
    const QByteArray b = uuidBytes(uuid);
    // Both indexes are valid, since uuidBytes returns 2, 4 or 16 bytes. The casts matter where
    // char is signed: a negative F5 would fill the upper bits and turn 0xFEF5 into 0xFFF5.
    return quint16((quint8(b.at(0)) << 8) | quint8(b.at(1)));
}

// Reverses CBUUIDToInt for 16-bit identifiers only; from a longer UUID the remaining bytes are
// lost.
QUuid GenericServiceManager::IntToCBUUID(quint16 value)
{
    return BleUuid::fromShort(value);
}

QString GenericServiceManager::CBUUIDToString(const QUuid &uuid)
{
    const QByteArray b = uuidBytes(uuid);
    // Short identifiers print as bare hex digits, such as FEF5, and 128-bit ones in the dashed
    // form.
    if (b.size() < 16)
        return QString::fromLatin1(b.toHex().toUpper());
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

QString GenericServiceManager::UUIDToString(const QUuid *uuid)
{
    if (!uuid)
        return QStringLiteral("NULL");
    // Prints the full 128-bit form even for a short identifier, unlike CBUUIDToString.
    return uuid->toString(QUuid::WithoutBraces).toUpper();
}

void GenericServiceManager::peripheralDidDiscoverServices(BlePeripheral *peripheral, const QString &error)
{
    if (!error.isEmpty())
        qCWarning(lcBluetooth).noquote() << "service discovery on Bluetooth device" << peripheral->identifier()
                                         << "failed:" << error;
    // An error is logged but does not stop the chain: services that are listed still get their
    // characteristics discovered.
    for (BleService *service : peripheral->services())
        peripheral->discoverCharacteristics(service);
}

void GenericServiceManager::peripheralDidDiscoverCharacteristicsForService(BlePeripheral *peripheral,
                                                                           BleService *service, const QString &error)
{
    // Keeps this manager alive if the delegate drops the last other reference in deviceReady.
    // Locking the weak pointer gives null where shared_from_this would throw, if no shared pointer
    // owns the object.
    const auto keep = weak_from_this().lock();
    if (!error.isEmpty())
        qCWarning(lcBluetooth).noquote() << "characteristic discovery of service" << CBUUIDToString(service->uuid())
                                         << "on Bluetooth device" << peripheral->identifier() << "failed:" << error;
    for (BleCharacteristic *c : service->characteristics()) {
        // These reads are only requested here; their values go out as DidReceiveValue
        // notifications.
        if (isDeviceInformationString(CBUUIDToInt(c->uuid())))
            readValueCharacteristicUUIDP(service->uuid(), c->uuid(), peripheral);
    }
    // Runs once per service report, so a peripheral with several services calls it several times,
    // also after an error.
    if (GenericServiceDelegate *d = delegate())
        d->deviceReady(peripheral);
}

void GenericServiceManager::peripheralDidUpdateValueForCharacteristic(BlePeripheral *,
                                                                      BleCharacteristic *characteristic,
                                                                      const QString &error)
{
    // Observers may drop the last reference to this manager.
    const auto keep = weak_from_this().lock();
    if (!error.isEmpty())
        qCWarning(lcBluetooth).noquote() << "reading characteristic" << CBUUIDToString(characteristic->uuid())
                                         << "failed:" << error;
    // Posted on failure too, with the error text in the info map, so an observer should check for
    // it before using the value.
    NotificationCenter::defaultCenter().postNotificationName(BluetoothNotification::DidReceiveValue,
                                                             notificationObject(characteristic), errorInfo(error));
}

void GenericServiceManager::peripheralDidWriteValueForCharacteristic(BlePeripheral *, BleCharacteristic *characteristic,
                                                                     const QString &error)
{
    // Held for the same reason as in the value report: an observer may release this manager during
    // the post. A write error is not logged here, just passed on.
    const auto keep = weak_from_this().lock();
    NotificationCenter::defaultCenter().postNotificationName(BluetoothNotification::DidSendValue,
                                                             notificationObject(characteristic), errorInfo(error));
}

void GenericServiceManager::peripheralDidReadRSSI(BlePeripheral *peripheral, int rssi, const QString &)
{
    // Stored before the delegate is told, so that didUpdateData can already read the new value
    // through RSSI().
    m_RSSI = double(rssi);
    if (GenericServiceDelegate *d = delegate())
        d->didUpdateData(peripheral);
}
