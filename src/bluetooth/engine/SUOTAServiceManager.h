#pragma once

#include "GenericServiceManager.h"

// The service manager of a SUOTA peripheral: it also notes whether the
// peripheral has shown the SUOTA service 0xFEF5. The update writes through it.
class SUOTAServiceManager : public GenericServiceManager
{
public:
    static std::shared_ptr<SUOTAServiceManager> initWithDeviceAndManager(BlePeripheral *device,
                                                                         BluetoothManager *manager);
    static std::shared_ptr<SUOTAServiceManager> initWithDevice(BlePeripheral *device);

    bool suotaReady() const { return m_suotaReady; }

    void peripheralDidDiscoverServices(BlePeripheral *peripheral, const QString &error) override;

private:
    SUOTAServiceManager() = default;
    bool m_suotaReady = false;
};
