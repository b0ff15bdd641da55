#pragma once

#include "BlePeripheral.h"

#include <QPointer>
#include <QUrl>
#include <memory>

class SUOTAServiceManager;

// Carries the chosen peripheral, its SUOTA service manager and the chosen
// image file from screen to screen of the Bluetooth tool. One for the run.
class ParamaterStorage
{
public:
    static ParamaterStorage *getInstance();

    BlePeripheral *device() const { return m_device; }
    void setDevice(BlePeripheral *device) { m_device = device; }
    std::shared_ptr<SUOTAServiceManager> manager() const { return m_manager; }
    void setManager(const std::shared_ptr<SUOTAServiceManager> &manager) { m_manager = manager; }
    QUrl file_url() const { return m_fileUrl; }
    void setFile_url(const QUrl &url) { m_fileUrl = url; }

    // Drops what it carries (tests, and the end of the run).
    void reset();

private:
    ParamaterStorage() = default;
    QPointer<BlePeripheral> m_device;
    std::shared_ptr<SUOTAServiceManager> m_manager;
    QUrl m_fileUrl;
};
