#pragma once

#include "BlePeripheral.h"
#include "BluetoothManager.h"
#include "GenericServiceDelegate.h"
#include "WeakDelegate.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <memory>

class BleCharacteristic;
class BleService;
class ClockTimer;

// The GATT manager of one peripheral: the peripheral's delegate, it discovers
// all services and characteristics, reads the Device Information strings,
// polls the signal strength every second, posts every value update and write
// confirmation ("GenericServiceManagerDidReceiveValue" / "...DidSendValue",
// the characteristic as object) and writes, reads and subscribes by service
// and characteristic UUID. Kept and archived by the device registry.
class GenericServiceManager : public BlePeripheralDelegate, public std::enable_shared_from_this<GenericServiceManager>
{
public:
    static constexpr int kRSSIIntervalMs = 1000;

    virtual ~GenericServiceManager();
    GenericServiceManager(const GenericServiceManager &) = delete;
    GenericServiceManager &operator=(const GenericServiceManager &) = delete;

    // A manager for the peripheral that becomes its delegate and the
    // registered manager of that peripheral.
    static std::shared_ptr<GenericServiceManager> initWithDeviceAndManager(BlePeripheral *device,
                                                                           BluetoothManager *manager);
    static std::shared_ptr<GenericServiceManager> initWithDevice(BlePeripheral *device);

    static std::shared_ptr<GenericServiceManager> getInstanceForDevice(BlePeripheral *device);
    static void destroyInstanceForDevice(BlePeripheral *device);
    // Forgets every registered manager (tests, and the end of the run).
    static void destroyAllInstances();

    // The keyed archive: "identifier", "deviceName", "autoconnect".
    QByteArray archivedData() const;
    // A manager read back from an archive: no peripheral, no timer, not
    // registered; nullptr when the data is no such archive.
    static std::shared_ptr<GenericServiceManager> unarchive(const QByteArray &data, QString *why = nullptr);

    void setDevice(BlePeripheral *device);
    void discoverServices();
    void connect();
    void disconnect();
    void updateRSSI();

    // Each returns false when the service or characteristic is not there (then nothing is sent).
    bool writeValueCharacteristicUUIDPData(const QUuid &serviceUUID, const QUuid &characteristicUUID, BlePeripheral *p,
                                           const QByteArray &data);
    bool writeValueWithoutResponseCharacteristicUUIDPData(const QUuid &serviceUUID, const QUuid &characteristicUUID,
                                                          BlePeripheral *p, const QByteArray &data);
    bool writeValueCharacteristicUUIDPDataAndResponseType(const QUuid &serviceUUID, const QUuid &characteristicUUID,
                                                          BlePeripheral *p, const QByteArray &data,
                                                          BlePeripheral::WriteType type);
    bool readValueCharacteristicUUIDP(const QUuid &serviceUUID, const QUuid &characteristicUUID, BlePeripheral *p);
    bool notificationCharacteristicUUIDPOn(const QUuid &serviceUUID, const QUuid &characteristicUUID, BlePeripheral *p,
                                           bool on);

    static BleService *findServiceFromUUIDP(const QUuid &uuid, BlePeripheral *p);
    static BleCharacteristic *findCharacteristicFromUUIDService(const QUuid &uuid, BleService *service);

    // UUIDs as the bytes they are made of: 2 for a 16-bit identifier of the
    // Bluetooth base UUID, 4 for a 32-bit one, otherwise all 16 (Qt keeps
    // every UUID as 128 bits).
    static QByteArray uuidBytes(const QUuid &uuid);
    // True when the bytes of the first, over its length, lead the second's.
    static bool compareCBUUIDUUID2(const QUuid &uuid1, const QUuid &uuid2);
    static bool compareCBUUIDToIntUUID2(const QUuid &uuid1, quint16 uuid2);
    // The first two bytes, the first most significant (0xFEF5, 0x8082, ...).
    static quint16 CBUUIDToInt(const QUuid &uuid);
    static QUuid IntToCBUUID(quint16 value);
    static QString CBUUIDToString(const QUuid &uuid);
    static QString UUIDToString(const QUuid *uuid);

    BluetoothManager *manager() const { return m_manager; }
    BlePeripheral *device() const { return m_device; }
    QString deviceName() const;
    void setDeviceName(const QString &name) { m_deviceName = name; }
    GenericServiceDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(GenericServiceDelegate *delegate) { m_delegate.set(delegate); }
    double RSSI() const { return m_RSSI; }
    QString identifier() const { return m_identifier; }
    bool autoconnect() const { return m_autoconnect; }
    bool isRSSITimerActive() const;

    // Peripheral reports.
    void peripheralDidDiscoverServices(BlePeripheral *peripheral, const QString &error) override;
    void peripheralDidDiscoverCharacteristicsForService(BlePeripheral *peripheral, BleService *service,
                                                        const QString &error) override;
    void peripheralDidUpdateValueForCharacteristic(BlePeripheral *peripheral, BleCharacteristic *characteristic,
                                                   const QString &error) override;
    void peripheralDidWriteValueForCharacteristic(BlePeripheral *peripheral, BleCharacteristic *characteristic,
                                                  const QString &error) override;
    void peripheralDidReadRSSI(BlePeripheral *peripheral, int rssi, const QString &error) override;

protected:
    GenericServiceManager();
    // Fills a new manager for the peripheral and registers it.
    static void setUp(const std::shared_ptr<GenericServiceManager> &self, BlePeripheral *device,
                      BluetoothManager *manager);

private:
    void startRSSITimer();

    QPointer<BluetoothManager> m_manager;
    std::unique_ptr<ClockTimer> m_rssiTimer;
    bool m_autoconnect = false;
    QPointer<BlePeripheral> m_device;
    QString m_deviceName;
    WeakDelegate<GenericServiceDelegate> m_delegate;
    double m_RSSI = 0.0;
    QString m_identifier;
};
