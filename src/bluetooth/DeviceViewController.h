#pragma once

#include "ViewController.h"

#include <memory>

class DeviceInfoViewController;
class GenericServiceManager;
class SUOTAServiceManager;
struct Notification;

// The connected device: its name and Device Information strings, and the way
// on to the update. It prepares the device's SUOTA service manager for the
// update screens; going back to the list disconnects the device.
class DeviceViewController : public ViewController
{
    Q_OBJECT
public:
    explicit DeviceViewController(QWidget *parent = nullptr);
    ~DeviceViewController() override;

    // Set by the device list before the view loads: the manager of the
    // peripheral that connected.
    std::shared_ptr<GenericServiceManager> serviceManager() const { return m_serviceManager; }
    void setServiceManager(const std::shared_ptr<GenericServiceManager> &manager) { m_serviceManager = manager; }
    std::shared_ptr<SUOTAServiceManager> suotaServiceManager() const { return m_suotaServiceManager; }
    DeviceInfoViewController *containerView() const { return m_containerView; }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    void didUpdateValue(const Notification &notification);
    void onUpdate();

private:
    std::shared_ptr<GenericServiceManager> m_serviceManager;
    std::shared_ptr<SUOTAServiceManager> m_suotaServiceManager;
    DeviceInfoViewController *m_containerView = nullptr;
};
