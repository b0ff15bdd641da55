#pragma once

#include "BleCentral.h"

#include <QList>
#include <QPointer>

class FakeBlePeripheral;

// A Bluetooth LE central in memory. install() makes every central the
// application creates a FakeBleCentral (last() is the newest); tests switch
// Bluetooth on and off, advertise peripherals and finish connections.
class FakeBleCentral : public BleCentral
{
    Q_OBJECT
public:
    explicit FakeBleCentral(QObject *parent = nullptr);
    ~FakeBleCentral() override;

    static void install();
    static void uninstall();
    static FakeBleCentral *last();

    State state() const override { return m_state; }
    // Reports the new state at once, as the adapter's callback would.
    void setState(State state);

    void scanForPeripherals(const QList<QUuid> &services, bool allowDuplicates) override;
    void stopScan() override;
    bool isScanning() const override { return m_scanning; }
    void connectPeripheral(BlePeripheral *peripheral, bool notifyOnDisconnection) override;
    void cancelPeripheralConnection(BlePeripheral *peripheral) override;

    // Reports the peripheral as found when a scan runs for one of its services.
    bool advertise(FakeBlePeripheral *peripheral);
    void completeConnection(FakeBlePeripheral *peripheral);
    void dropConnection(FakeBlePeripheral *peripheral, const QString &error = QString());

    // Connections complete by themselves (from the event loop) unless false.
    bool autoConnect = true;
    int scanStarts = 0;
    int scanStops = 0;
    QList<QUuid> scanServices;
    bool scanAllowDuplicates = true;
    QList<QPointer<BlePeripheral>> connectRequests;
    QList<QPointer<BlePeripheral>> cancelRequests;
    bool notifyOnDisconnection = false;

private:
    State m_state = Unknown;
    bool m_scanning = false;
};
