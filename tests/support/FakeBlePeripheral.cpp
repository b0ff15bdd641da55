/*
 * Answers BLE requests from a table filled by addService(). Discovery turns the table into
 * BleService objects first and then, service by service, into BleCharacteristic objects; reads
 * copy table values into those objects, and notifications need a discovered, subscribed
 * characteristic. Requests to read, write or subscribe are recorded at call time, while reports go
 * through later() and so reach the caller from the event loop, after the call has returned.
 */
#include "FakeBlePeripheral.h"

#include "BleCharacteristic.h"
#include "BleService.h"

#include <QPointer>

FakeBlePeripheral::FakeBlePeripheral(const QString &identifier, const QString &name, QObject *parent)
    : BlePeripheral(parent), m_identifier(identifier), m_name(name)
{
}

void FakeBlePeripheral::later(std::function<void()> fn)
{
    // With this as the context object, Qt discards the queued call if the peripheral is destroyed
    // first, so the lambdas may capture this.
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

void FakeBlePeripheral::addService(const QUuid &uuid, const QList<CharacteristicDef> &characteristics)
{
    m_layout.push_back({uuid, characteristics});
}

QList<QUuid> FakeBlePeripheral::serviceUuids() const
{
    QList<QUuid> out;
    for (const ServiceDef &def : m_layout)
        out.push_back(def.uuid);
    return out;
}

void FakeBlePeripheral::setValueOf(const QUuid &characteristic, const QByteArray &value)
{
    for (ServiceDef &def : m_layout) {
        for (CharacteristicDef &c : def.characteristics) {
            if (c.uuid == characteristic)
                c.value = value;
        }
    }
}

void FakeBlePeripheral::discoverServices()
{
    later([this] {
        // Tested when the queued call runs, so a disconnection after the request suppresses the
        // report.
        if (m_state != Connected)
            return;
        QList<BleService *> list = services();
        // The objects are built once. A repeated discovery reports the same ones, which keeps
        // pointers held by the caller valid.
        if (list.isEmpty()) {
            for (const ServiceDef &def : std::as_const(m_layout))
                list.push_back(new BleService(def.uuid, this));
            setServices(list);
        }
        reportServicesDiscovered();
    });
}

void FakeBlePeripheral::discoverCharacteristics(BleService *service)
{
    QPointer<BleService> guard(service);
    later([this, guard] {
        if (!guard || m_state != Connected)
            return;
        if (guard->characteristics().isEmpty()) {
            for (const ServiceDef &def : std::as_const(m_layout)) {
                if (def.uuid != guard->uuid())
                    continue;
                QList<BleCharacteristic *> list;
                for (const CharacteristicDef &c : def.characteristics)
                    list.push_back(new BleCharacteristic(c.uuid, c.properties, guard));
                guard->setCharacteristics(list);
            }
        }
        reportCharacteristicsDiscovered(guard);
    });
}

BleCharacteristic *FakeBlePeripheral::discovered(const QUuid &characteristic) const
{
    for (BleService *service : services()) {
        if (BleCharacteristic *c = service->characteristicWithUuid(characteristic))
            return c;
    }
    // Null also for a characteristic that is in the table but has not been discovered yet.
    return nullptr;
}

void FakeBlePeripheral::readValue(BleCharacteristic *characteristic)
{
    reads.push_back(characteristic->uuid());
    QPointer<BleCharacteristic> guard(characteristic);
    later([this, guard] {
        if (!guard)
            return;
        // The table is searched when the call runs, so a setValueOf() made after the request but
        // before the report still counts.
        for (const ServiceDef &def : std::as_const(m_layout)) {
            for (const CharacteristicDef &c : def.characteristics) {
                if (c.uuid == guard->uuid())
                    guard->setValue(c.value);
            }
        }
        reportValueUpdated(guard);
    });
}

void FakeBlePeripheral::writeValue(const QByteArray &data, BleCharacteristic *characteristic, WriteType type)
{
    const Write write{characteristic->uuid(), data, type};
    writes.push_back(write);
    QPointer<BleCharacteristic> guard(characteristic);
    const QString error = writeErrors.value(characteristic->uuid());
    // The error text is fixed at call time. Such a write is reported as failed whatever its type,
    // and it returns before handleWrite().
    if (!error.isEmpty()) {
        later([this, guard, error] {
            if (guard)
                reportValueWritten(guard, error);
        });
        return;
    }
    if (type == WithResponse && confirmWrites) {
        later([this, guard, data] {
            if (!guard)
                return;
            // Only the discovered object takes the written data. The table keeps its own value, so
            // a later read brings that back unless setValueOf() changed it.
            guard->setValue(data);
            reportValueWritten(guard);
        });
    }
    // Runs inside the call but after the confirmation is queued, so a notify() sent from an
    // override arrives after the confirmation.
    handleWrite(write);
}

void FakeBlePeripheral::setNotifyValue(bool enabled, BleCharacteristic *characteristic)
{
    notifyRequests.push_back({characteristic->uuid(), enabled});
    characteristic->setNotifying(enabled);
}

bool FakeBlePeripheral::isNotifying(const QUuid &characteristic) const
{
    BleCharacteristic *c = discovered(characteristic);
    return c && c->isNotifying();
}

void FakeBlePeripheral::notify(const QUuid &characteristic, const QByteArray &value)
{
    later([this, characteristic, value] {
        BleCharacteristic *c = discovered(characteristic);
        // The subscription is checked at delivery: unsubscribing before the event loop gets here
        // drops the notification.
        if (!c || !c->isNotifying())
            return;
        c->setValue(value);
        reportValueUpdated(c);
    });
}

void FakeBlePeripheral::readRSSI()
{
    ++rssiReads;
    later([this] { reportRSSI(rssi); });
}
