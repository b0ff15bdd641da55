/*
 * Holds a service's characteristics and finds them by UUID.
 */
#include "BleService.h"

#include "BleCharacteristic.h"
#include "BlePeripheral.h"

BleService::BleService(const QUuid &uuid, BlePeripheral *peripheral)
    : QObject(peripheral), m_uuid(uuid), m_peripheral(peripheral)
{
}

void BleService::setCharacteristics(const QList<BleCharacteristic *> &characteristics)
{
    // Characteristics missing from the new list are deleted later, from the event loop; those
    // passed again are kept.
    for (BleCharacteristic *old : std::as_const(m_characteristics)) {
        if (!characteristics.contains(old))
            old->deleteLater();
    }
    m_characteristics = characteristics;
}

BleCharacteristic *BleService::characteristicWithUuid(const QUuid &uuid) const
{
    // With duplicate UUIDs the first in the list wins.
    for (BleCharacteristic *c : m_characteristics) {
        if (c->uuid() == uuid)
            return c;
    }
    return nullptr;
}
