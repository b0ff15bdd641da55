#pragma once

#include "WeakDelegate.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class BleCharacteristic;
class BlePeripheral;
class BleService;

// What a peripheral reports back. Errors are texts, empty when all went well.
// One delegate at a time: setting another one moves every later report to it.
class BlePeripheralDelegate
{
public:
    virtual ~BlePeripheralDelegate() = default;
    virtual void peripheralDidDiscoverServices(BlePeripheral *peripheral, const QString &error) {}
    virtual void peripheralDidDiscoverCharacteristicsForService(BlePeripheral *peripheral, BleService *service,
                                                                const QString &error)
    {
    }
    // A read completed or a notification arrived.
    virtual void peripheralDidUpdateValueForCharacteristic(BlePeripheral *peripheral, BleCharacteristic *characteristic,
                                                           const QString &error)
    {
    }
    // A write with response was confirmed, or any write failed (then error is set).
    virtual void peripheralDidWriteValueForCharacteristic(BlePeripheral *peripheral, BleCharacteristic *characteristic,
                                                          const QString &error)
    {
    }
    virtual void peripheralDidReadRSSI(BlePeripheral *peripheral, int rssi, const QString &error) {}
};

// A Bluetooth LE peripheral seen by the central (BleCentral). The central
// hands out one object per device for as long as it lives, and owns it.
class BlePeripheral : public QObject
{
    Q_OBJECT
public:
    enum State { Disconnected = 0, Connecting = 1, Connected = 2, Disconnecting = 3 };
    enum WriteType { WithResponse = 0, WithoutResponse = 1 };

    explicit BlePeripheral(QObject *parent = nullptr);
    ~BlePeripheral() override;

    // A stable text that tells this device apart (its address, or the
    // platform's identifier for it).
    virtual QString identifier() const = 0;
    virtual QString name() const = 0;
    virtual State state() const = 0;

    BlePeripheralDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(BlePeripheralDelegate *delegate) { m_delegate.set(delegate); }

    // The discovered services, in the order the device listed them.
    QList<BleService *> services() const { return m_services; }

    // Each reports to the delegate later, never inside the call.
    virtual void discoverServices() = 0;
    virtual void discoverCharacteristics(BleService *service) = 0;
    virtual void readValue(BleCharacteristic *characteristic) = 0;
    virtual void writeValue(const QByteArray &data, BleCharacteristic *characteristic, WriteType type) = 0;
    virtual void setNotifyValue(bool enabled, BleCharacteristic *characteristic) = 0;
    virtual void readRSSI() = 0;

protected:
    // Backends: the discovered services (made with this peripheral as parent).
    void setServices(const QList<BleService *> &services);
    void reportServicesDiscovered(const QString &error = QString());
    void reportCharacteristicsDiscovered(BleService *service, const QString &error = QString());
    void reportValueUpdated(BleCharacteristic *characteristic, const QString &error = QString());
    void reportValueWritten(BleCharacteristic *characteristic, const QString &error = QString());
    void reportRSSI(int rssi, const QString &error = QString());

private:
    WeakDelegate<BlePeripheralDelegate> m_delegate;
    QList<BleService *> m_services;
};
