#pragma once

#include "BleCentral.h"
#include "BlePeripheral.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>

class ClockTimer;

// The Bluetooth LE central of the tool: scans for peripherals that advertise
// the SUOTA service, connects one at a time, and posts each event as a
// notification. The newest one made is the shared central (getInstance).
class BluetoothManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int kScanRetryMs = 1000;

    explicit BluetoothManager(QObject *parent = nullptr);
    ~BluetoothManager() override;

    static BluetoothManager *getInstance();
    static void destroyInstance();
    // The value with its two bytes exchanged.
    static quint16 swap(quint16 value);

    // Waits for Bluetooth to be on (asking again every second), then scans.
    void startScanning();
    // Stops the scan and a pending retry.
    void stopScanning();
    void connectToDevice(BlePeripheral *peripheral);
    // Disconnects the current device when it is connected.
    void disconnectDevice();
    // Disconnects that peripheral when it is connected.
    void disconnectDevice(BlePeripheral *peripheral);

    bool bluetoothReady() const { return m_bluetoothReady; }
    BlePeripheral *device() const { return m_device; }
    BleCentral *manager() const { return m_manager; }
    BleCentral::State state() const;
    QUuid mainServiceUUID() const { return m_mainServiceUUID; }
    QList<BlePeripheral *> knownPeripherals() const { return m_knownPeripherals; }
    bool isScanRetryPending() const;

    // What the central reports.
    void centralManagerDidUpdateState();
    void didDiscoverPeripheral(BlePeripheral *peripheral, const QVariantMap &advertisementData, int rssi);
    void didConnectPeripheral(BlePeripheral *peripheral);
    void didDisconnectPeripheral(BlePeripheral *peripheral, const QString &error);
    void didFailToConnectPeripheral(BlePeripheral *peripheral, const QString &error);
    void didRetrieveConnectedPeripherals(const QList<BlePeripheral *> &peripherals);
    void didRetrievePeripherals(const QList<BlePeripheral *> &peripherals);

Q_SIGNALS:
    // Bluetooth readiness or the adapter's state changed (screens say so).
    void stateChanged();

private:
    void postReceiveDevices();

    BleCentral *m_manager = nullptr;
    QUuid m_mainServiceUUID;
    QList<BlePeripheral *> m_knownPeripherals;
    bool m_bluetoothReady = false;
    int m_reportedState = -1; // the adapter state last logged
    QPointer<BlePeripheral> m_device;
    ClockTimer *m_retry = nullptr;
};
