/*
 * Shows one connected device and prepares the objects the update needs. Loading the view builds
 * the widgets, then creates a SUOTA manager for the peripheral, starts discovery and puts both
 * into the shared ParamaterStorage. Characteristic values come back as notifications, which are
 * routed by UUID to the labels of the embedded info table. The generic service manager has to be
 * set before the view loads, or the screen stays without data.
 */
#include "DeviceViewController.h"

#include "BleCharacteristic.h"
#include "BluetoothNames.h"
#include "BluetoothSegues.h"
#include "BluetoothStyle.h"
#include "DeviceInfoViewController.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "ParamaterStorage.h"
#include "SUOTAServiceManager.h"

#include <QLabel>
#include <QPushButton>
#include <QStringDecoder>
#include <QVBoxLayout>

DeviceViewController::DeviceViewController(QWidget *parent) : ViewController(parent)
{
    setObjectName(QStringLiteral("DeviceViewController"));
    setTitle(QStringLiteral("Device"));
}

DeviceViewController::~DeviceViewController() = default;

void DeviceViewController::viewDidLoad()
{
    setStyleSheet(BluetoothStyle::screenStyleSheet(objectName()));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(BluetoothStyle::caption(QStringLiteral("Device information"), this));
    // Embedded as an ordinary child widget, not pushed as a screen. It also handles the
    // disconnection, which this class does not observe.
    m_containerView = new DeviceInfoViewController(this);
    layout->addWidget(m_containerView);
    layout->addWidget(BluetoothStyle::caption(QStringLiteral("Firmware"), this));
    auto *update = BluetoothStyle::textButton(QStringLiteral("Update device"), QStringLiteral("updateButton"), this);
    layout->addWidget(update);
    layout->addStretch(1);
    connect(update, &QPushButton::clicked, this, [this] { onUpdate(); });

    // Registered before discoverServices is called below, so values that arrive during discovery
    // are not missed.
    NotificationCenter::defaultCenter().addObserver(this, BluetoothNotification::DidReceiveValue,
                                                    [this](const Notification &n) { didUpdateValue(n); });
    // The widgets are complete at this point; without a manager the labels simply stay empty.
    if (!m_serviceManager)
        return;
    m_containerView->deviceNameTextLabel->setText(m_serviceManager->deviceName());
    BlePeripheral *peripheral = m_serviceManager->device();
    // The SUOTA manager becomes the peripheral's delegate and discovers again,
    // so the Device Information strings arrive for this screen.
    m_suotaServiceManager = SUOTAServiceManager::initWithDevice(peripheral);
    m_suotaServiceManager->discoverServices();
    ParamaterStorage *storage = ParamaterStorage::getInstance();
    storage->setDevice(peripheral);
    storage->setManager(m_suotaServiceManager);
}

// Tells the two cases apart by whether this screen is still in the navigation stack, so a popped
// screen must already be off the stack when this is called. Without a navigation controller the
// device is disconnected as well.
void DeviceViewController::viewWillDisappear(bool)
{
    // Popped (back to the list): the device goes; covered by the next screen: it stays.
    NavigationController *nav = navigationController();
    if (nav && nav->viewControllers().contains(this))
        return;
    if (m_serviceManager)
        m_serviceManager->disconnect();
}

void DeviceViewController::didUpdateValue(const Notification &notification)
{
    auto *characteristic = notification.objectAs<BleCharacteristic>();
    // Values of other peripherals are posted under the same notification name and must not end up
    // in this device's labels.
    if (!characteristic || !m_serviceManager || characteristic->peripheral() != m_serviceManager->device())
        return;
    QLabel *label = nullptr;
    switch (GenericServiceManager::CBUUIDToInt(characteristic->uuid())) {
    case DeviceInformation::ModelNumberString:
        label = m_containerView->modelNumberTextLabel;
        break;
    case DeviceInformation::FirmwareRevisionString:
        label = m_containerView->firmwareRevisionTextLabel;
        break;
    case DeviceInformation::SoftwareRevisionString:
        label = m_containerView->softwareRevisionTextLabel;
        break;
    case DeviceInformation::ManufacturerNameString:
        label = m_containerView->manufacturerNameTextLabel;
        break;
    // Any other characteristic is no concern of the info table.
    default:
        return;
    }
    // Text that is not UTF-8 leaves the label empty.
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder call only returns a proxy; decoding happens on the conversion to QString.
    // hasError is therefore meaningful only after this line, and using auto here would break the
    // check.
    const QString text = utf8(characteristic->value());
    label->setText(utf8.hasError() ? QString() : text);
}

void DeviceViewController::onUpdate()
{
    BluetoothSegues::perform(this, BluetoothSegues::ShowFiles);
}
