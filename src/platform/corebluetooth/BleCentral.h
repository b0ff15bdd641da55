#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariantMap>
#include <functional>

class BlePeripheral;

// The Bluetooth LE central: scans for peripherals that advertise given
// services, connects and disconnects them. Reports arrive as signals on the
// thread that made it (the main thread), never inside the call that caused them.
class BleCentral : public QObject
{
    Q_OBJECT
public:
    enum State { Unknown = 0, Resetting = 1, Unsupported = 2, Unauthorized = 3, PoweredOff = 4, PoweredOn = 5 };
    using Factory = std::function<BleCentral *(QObject *parent)>;

    explicit BleCentral(QObject *parent = nullptr);
    ~BleCentral() override;

    // A new central: the installed factory's, or the Qt Bluetooth one.
    static BleCentral *create(QObject *parent = nullptr);
    // Tests install a fake; an empty function puts the Qt Bluetooth one back.
    static void setFactory(Factory factory);

    virtual State state() const = 0;
    // Only while powered on; an empty list finds every peripheral.
    virtual void scanForPeripherals(const QList<QUuid> &services, bool allowDuplicates) = 0;
    virtual void stopScan() = 0;
    virtual bool isScanning() const = 0;
    virtual void connectPeripheral(BlePeripheral *peripheral, bool notifyOnDisconnection) = 0;
    virtual void cancelPeripheralConnection(BlePeripheral *peripheral) = 0;

Q_SIGNALS:
    void stateUpdated();
    void didDiscoverPeripheral(BlePeripheral *peripheral, const QVariantMap &advertisementData, int rssi);
    void didConnectPeripheral(BlePeripheral *peripheral);
    void didDisconnectPeripheral(BlePeripheral *peripheral, const QString &error);
    void didFailToConnectPeripheral(BlePeripheral *peripheral, const QString &error);
};
