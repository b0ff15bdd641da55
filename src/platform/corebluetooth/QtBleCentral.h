#pragma once

#include "BleCentral.h"

#include <QHash>
#include <memory>

class BleRadio;
class QtBlePeripheral;

// The central over the Bluetooth LE radio (Qt Bluetooth, in its module): the
// adapter's power state, scans filtered by advertised service, and one
// QtBlePeripheral per device. Without an adapter, or without the radio's
// module, its state is Unsupported and it never scans.
class QtBleCentral : public BleCentral
{
    Q_OBJECT
public:
    explicit QtBleCentral(QObject *parent = nullptr);
    ~QtBleCentral() override;

    State state() const override { return m_state; }
    void scanForPeripherals(const QList<QUuid> &services, bool allowDuplicates) override;
    void stopScan() override;
    bool isScanning() const override;
    void connectPeripheral(BlePeripheral *peripheral, bool notifyOnDisconnection) override;
    void cancelPeripheralConnection(BlePeripheral *peripheral) override;

private:
    void adapterChanged(int adapter);
    QtBlePeripheral *peripheralFor(const QString &id) const { return m_peripherals.value(id); }

    std::unique_ptr<BleRadio> m_radio;
    QHash<QString, QtBlePeripheral *> m_peripherals;
    QList<QUuid> m_filter;
    bool m_allowDuplicates = false;
    State m_state = Unknown;
};
