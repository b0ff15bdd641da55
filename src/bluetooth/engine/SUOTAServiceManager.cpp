/*
 * Creates the service manager for one peripheral and notes when its discovered services include
 * the SUOTA one, before the generic handling goes on.
 */
#include "SUOTAServiceManager.h"

#include "BleService.h"
#include "BluetoothManager.h"
#include "BluetoothNames.h"

std::shared_ptr<SUOTAServiceManager> SUOTAServiceManager::initWithDeviceAndManager(BlePeripheral *device,
                                                                                   BluetoothManager *manager)
{
    // The constructor is private, so std::make_shared cannot reach it.
    std::shared_ptr<SUOTAServiceManager> self(new SUOTAServiceManager);
    setUp(self, device, manager);
    return self;
}

std::shared_ptr<SUOTAServiceManager> SUOTAServiceManager::initWithDevice(BlePeripheral *device)
{
    return initWithDeviceAndManager(device, BluetoothManager::getInstance());
}

void SUOTAServiceManager::peripheralDidDiscoverServices(BlePeripheral *peripheral, const QString &error)
{
    // The flag is set before the base class runs, so anything that it triggers already sees it. It
    // is never cleared again.
    const QUuid suota = IntToCBUUID(SUOTAServiceUUID16);
    for (BleService *service : peripheral->services()) {
        if (service->uuid() == suota)
            m_suotaReady = true;
    }
    GenericServiceManager::peripheralDidDiscoverServices(peripheral, error);
}
