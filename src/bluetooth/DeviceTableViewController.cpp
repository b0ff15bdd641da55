/*
 * Drives a timed scan and shows its results as a table whose row numbers are the indexes of the
 * shared DeviceStorage. Found devices arrive as notifications and are handed to the storage; the
 * storage's update notification then rebuilds the rows. A tapped row starts a connection, and the
 * matching connected notification opens the device screen with that peripheral's service manager.
 * The status label is recomputed from the central's state, the scan timer, the pending connection
 * and the row count, so whatever changes one of these calls updateStateText afterwards.
 */
#include "DeviceTableViewController.h"

#include "BlePeripheral.h"
#include "BluetoothManager.h"
#include "BluetoothNames.h"
#include "BluetoothSegues.h"
#include "BluetoothStyle.h"
#include "Clock.h"
#include "DeviceStorage.h"
#include "DeviceViewController.h"
#include "GenericServiceManager.h"
#include "NotificationCenter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

DeviceTableViewController::DeviceTableViewController(QWidget *parent) : ViewController(parent)
{
    // Set before viewDidLoad, which builds the style sheet selectors from this name.
    setObjectName(QStringLiteral("DeviceTableViewController"));
    setTitle(QStringLiteral("Devices"));
}

DeviceTableViewController::~DeviceTableViewController() = default;

void DeviceTableViewController::viewDidLoad()
{
    setStyleSheet(BluetoothStyle::screenStyleSheet(objectName()));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QWidget(this);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    auto *caption = BluetoothStyle::caption(QStringLiteral("SUOTA devices"), header);
    m_refreshButton = BluetoothStyle::textButton(QStringLiteral("Refresh"), QStringLiteral("refreshButton"), header);
    // Appended after the shared rules, so the transparent background wins over the white one,
    // while the more specific pressed rule still applies.
    m_refreshButton->setStyleSheet(m_refreshButton->styleSheet() +
                                   QStringLiteral("QPushButton { background: transparent; padding: 0 12px; }"));
    headerLayout->addWidget(caption, 1);
    headerLayout->addWidget(m_refreshButton);
    layout->addWidget(header);

    m_stateLabel = new QLabel(this);
    m_stateLabel->setObjectName(QStringLiteral("bluetoothStateLabel"));
    m_stateLabel->setWordWrap(true);
    m_stateLabel->setAlignment(Qt::AlignCenter);
    m_stateLabel->setStyleSheet(QStringLiteral("color: rgb(109, 109, 114); font-size: 14px; padding: 12px;"));
    layout->addWidget(m_stateLabel);

    m_table = BluetoothStyle::table(QStringLiteral("deviceTable"), 1, this);
    layout->addWidget(m_table, 1);

    connect(m_refreshButton, &QPushButton::clicked, this, [this] { onRefresh(); });
    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int) { didSelectRow(row); });

    m_scanEnd = new ClockTimer(this);
    m_scanEnd->setSingleShot(true);
    m_scanEnd->setInterval(kScanMs);
    // End of a scan. The button is enabled even if the manager is already gone; updateStateText
    // checks for that itself.
    connect(m_scanEnd, &ClockTimer::timeout, this, [this] {
        if (m_manager)
            m_manager->stopScanning();
        m_refreshButton->setEnabled(true);
        updateStateText();
    });

    // Each load makes a new central, which becomes the shared one.
    m_manager = new BluetoothManager(this);
    connect(m_manager, &BluetoothManager::stateChanged, this, [this] { updateStateText(); });

    NotificationCenter &center = NotificationCenter::defaultCenter();
    // The list does not read this notification itself; it only feeds the shared storage. The rows
    // follow from the storage's own notification, observed next.
    center.addObserver(this, BluetoothNotification::ReceiveDevices,
                       [](const Notification &n) { DeviceStorage::sharedInstance()->receiveDevices(n); });
    center.addObserver(this, BluetoothNotification::DeviceStorageUpdated,
                       [this](const Notification &n) { didUpdateDeviceList(n); });
    center.addObserver(this, BluetoothNotification::ConnectedToDevice,
                       [this](const Notification &n) { didConnectToDevice(n); });
    // Shows the devices the storage already holds before the new scan reports anything. The
    // argument is unused, so an empty notification will do.
    didUpdateDeviceList(Notification{});
    onRefresh();
}

// Restarts the scan from a stopped state. Needs the manager, button and timer that viewDidLoad
// creates.
void DeviceTableViewController::onRefresh()
{
    m_manager->stopScanning();
    m_manager->startScanning();
    // Stays disabled until the scan timer fires, so a running scan cannot be restarted from the
    // button.
    m_refreshButton->setEnabled(false);
    // Started before the text is refreshed, because the "Looking for devices…" text depends on the
    // timer being active.
    m_scanEnd->start();
    updateStateText();
}

// Rebuilds the rows from the storage in its own order, which didSelectRow relies on when it uses
// the row as storage index.
void DeviceTableViewController::didUpdateDeviceList(const Notification &)
{
    DeviceStorage *storage = DeviceStorage::sharedInstance();
    const int rows = int(storage->devices().size());
    // Going from five devices to three drops the last two rows together with their items; the
    // remaining rows get new items below.
    m_table->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        BlePeripheral *peripheral = storage->deviceForIndex(row);
        QString name = peripheral ? peripheral->name() : QString();
        // A peripheral without a name is listed by its identifier, so its row is not blank.
        if (name.isEmpty() && peripheral)
            name = peripheral->identifier();
        auto *item = new QTableWidgetItem(name);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // The table takes ownership of the item and deletes the one it replaces.
        m_table->setItem(row, 0, item);
    }
    // Needed after the rows change, since the "No devices found" text depends on the row count.
    updateStateText();
}

// Asks the storage again instead of keeping pointers per row, and does nothing when the index
// yields no peripheral or there is no shared central.
void DeviceTableViewController::didSelectRow(int row)
{
    BlePeripheral *peripheral = DeviceStorage::sharedInstance()->deviceForIndex(row);
    BluetoothManager *central = BluetoothManager::getInstance();
    if (!peripheral || !central)
        return;
    // While this is not empty, updateStateText shows it ahead of the scan texts;
    // didConnectToDevice clears it.
    m_connectingTo = peripheral->name().isEmpty() ? peripheral->identifier() : peripheral->name();
    central->connectToDevice(peripheral);
    updateStateText();
}

void DeviceTableViewController::didConnectToDevice(const Notification &notification)
{
    auto *peripheral = notification.objectAs<BlePeripheral>();
    // Only the connection this list asked for leads on, and only while the list is in front.
    if (!peripheral || !isOnScreen() || !m_manager || m_manager->device() != peripheral)
        return;
    m_connectingTo.clear();
    updateStateText();
    // The manager of the peripheral that connected, not of the row selected now:
    // a scan may have rebuilt the rows meanwhile.
    std::shared_ptr<GenericServiceManager> serviceManager =
        DeviceStorage::sharedInstance()->deviceManagerWithIdentifier(peripheral->identifier());
    // The manager held by the storage is preferred; failing that, one is requested for the
    // peripheral. With neither, the list stays in front.
    if (!serviceManager)
        serviceManager = GenericServiceManager::getInstanceForDevice(peripheral);
    if (!serviceManager)
        return;
    // The lambda holds its own shared pointer, so the manager stays alive until the device screen
    // has taken it over. A destination of another type is left alone.
    BluetoothSegues::perform(this, BluetoothSegues::ShowConnected, [serviceManager](ViewController *destination) {
        if (auto *device = qobject_cast<DeviceViewController *>(destination))
            device->setServiceManager(serviceManager);
    });
}

// Picks one text for the current state and hides the label when there is none. Does nothing before
// viewDidLoad has created the label and manager, or once the manager is destroyed.
void DeviceTableViewController::updateStateText()
{
    if (!m_stateLabel || !m_manager)
        return;
    QString text;
    switch (m_manager->state()) {
    case BleCentral::Unknown:
    case BleCentral::Resetting:
        text = QStringLiteral("Waiting for Bluetooth…");
        break;
    case BleCentral::Unsupported:
        text = QStringLiteral("Bluetooth is not available on this device.");
        break;
    case BleCentral::Unauthorized:
        text = QStringLiteral("This application is not allowed to use Bluetooth.");
        break;
    case BleCentral::PoweredOff:
        text = QStringLiteral("Bluetooth is off. Turn it on to find devices.");
        break;
    case BleCentral::PoweredOn:
        // The order sets the priority: a pending connection, then a running scan, then an empty
        // list. With three rows, no scan and no connection pending, the text stays empty and the
        // label disappears.
        if (!m_connectingTo.isEmpty())
            text = QStringLiteral("Connecting to %1…").arg(m_connectingTo);
        else if (m_scanEnd->isActive())
            text = QStringLiteral("Looking for devices…");
        else if (m_table->rowCount() == 0)
            text = QStringLiteral("No devices found. Tap Refresh to look again.");
        break;
    }
    m_stateLabel->setText(text);
    m_stateLabel->setVisible(!text.isEmpty());
}
