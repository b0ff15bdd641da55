/*
 * Keeps the discovered services and forwards a backend's results to the current delegate. Each
 * report method looks the delegate up at the moment of the report, so a result that arrives while
 * none is set is dropped, not stored.
 */
#include "BlePeripheral.h"

#include "BleCharacteristic.h"
#include "BleService.h"

BlePeripheral::BlePeripheral(QObject *parent) : QObject(parent) {}

BlePeripheral::~BlePeripheral() = default;

void BlePeripheral::setServices(const QList<BleService *> &services)
{
    // Services that are also in the new list survive, so a backend may pass the same objects
    // again. The others are deleted from the event loop, which keeps pointers to them valid until
    // the current call has returned.
    for (BleService *old : std::as_const(m_services)) {
        if (!services.contains(old))
            old->deleteLater();
    }
    m_services = services;
}

void BlePeripheral::reportServicesDiscovered(const QString &error)
{
    if (BlePeripheralDelegate *d = delegate())
        d->peripheralDidDiscoverServices(this, error);
}

void BlePeripheral::reportCharacteristicsDiscovered(BleService *service, const QString &error)
{
    if (BlePeripheralDelegate *d = delegate())
        d->peripheralDidDiscoverCharacteristicsForService(this, service, error);
}

void BlePeripheral::reportValueUpdated(BleCharacteristic *characteristic, const QString &error)
{
    if (BlePeripheralDelegate *d = delegate())
        d->peripheralDidUpdateValueForCharacteristic(this, characteristic, error);
}

void BlePeripheral::reportValueWritten(BleCharacteristic *characteristic, const QString &error)
{
    if (BlePeripheralDelegate *d = delegate())
        d->peripheralDidWriteValueForCharacteristic(this, characteristic, error);
}

void BlePeripheral::reportRSSI(int rssi, const QString &error)
{
    if (BlePeripheralDelegate *d = delegate())
        d->peripheralDidReadRSSI(this, rssi, error);
}
