/*
 * Ties a characteristic to its service, which is its QObject parent and its route to the
 * peripheral.
 */
#include "BleCharacteristic.h"

#include "BleService.h"

BleCharacteristic::BleCharacteristic(const QUuid &uuid, int properties, BleService *service)
    : QObject(service), m_uuid(uuid), m_properties(properties), m_service(service)
{
}

BlePeripheral *BleCharacteristic::peripheral() const
{
    return m_service ? m_service->peripheral() : nullptr;
}
