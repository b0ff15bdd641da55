#pragma once

#include "BleCentral.h"

#include <QBluetoothDeviceInfo>
#include <QHash>

class QBluetoothDeviceDiscoveryAgent;
class QBluetoothLocalDevice;
class QtBlePeripheral;

// The central over Qt Bluetooth: the first local adapter's power state,
// QBluetoothDeviceDiscoveryAgent for scans (Bluetooth LE only), and one
// QtBlePeripheral per device address. Without an adapter its state is
// Unsupported and it never scans.
class QtBleCentral : public BleCentral
{
    Q_OBJECT
public:
    explicit QtBleCentral(QObject *parent = nullptr);
    ~QtBleCentral() override;

    State state() const override { return m_state; }
    void scanForPeripherals(const QList<QBluetoothUuid> &services, bool allowDuplicates) override;
    void stopScan() override;
    bool isScanning() const override;
    void connectPeripheral(BlePeripheral *peripheral, bool notifyOnDisconnection) override;
    void cancelPeripheralConnection(BlePeripheral *peripheral) override;

private:
    void updateState();
    void deviceSeen(const QBluetoothDeviceInfo &info, bool again);
    QtBlePeripheral *peripheralFor(const QBluetoothDeviceInfo &info);

    QBluetoothLocalDevice *m_local = nullptr;
    QBluetoothDeviceDiscoveryAgent *m_agent = nullptr;
    QHash<QString, QtBlePeripheral *> m_peripherals;
    QList<QBluetoothUuid> m_filter;
    bool m_allowDuplicates = false;
    State m_state = Unknown;
};
