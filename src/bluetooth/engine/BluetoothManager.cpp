/*
 * Sits between the BLE central and the rest of the program, turning its signals into notifications
 * and keeping the list of peripherals found by the current scan. startScanning waits on a retry
 * timer until the adapter is powered on, then scans for the SUOTA service, and each discovery
 * posts the list again. connectToDevice records the device and requests the connection; once it is
 * up, a service manager is found or created, service discovery begins and listeners are told. The
 * instance made last is the one getInstance returns.
 */
#include "BluetoothManager.h"

#include "BlePeripheral.h"
#include "BluetoothNames.h"
#include "Clock.h"
#include "DeviceStorage.h"
#include "GenericServiceManager.h"
#include "Logging.h"
#include "NotificationCenter.h"

#include <utility>

namespace {
QString describe(const BlePeripheral *peripheral)
{
    if (!peripheral)
        return QStringLiteral("(none)");
    // Both values go into a single arg call, so a device name that happens to contain "%2" is not
    // replaced by the identifier.
    return QStringLiteral("\"%1\" (%2)").arg(peripheral->name(), peripheral->identifier());
}

// A QPointer turns null when the manager is destroyed, so getInstance then returns null instead of
// a dangling pointer.
QPointer<BluetoothManager> &sharedCentral()
{
    static QPointer<BluetoothManager> central;
    return central;
}
} // namespace

BluetoothManager::BluetoothManager(QObject *parent)
    : QObject(parent), m_mainServiceUUID(GenericServiceManager::IntToCBUUID(SUOTAServiceUUID16))
{
    m_manager = BleCentral::create(this);
    connect(m_manager, &BleCentral::stateUpdated, this, &BluetoothManager::centralManagerDidUpdateState);
    connect(m_manager, &BleCentral::didDiscoverPeripheral, this, &BluetoothManager::didDiscoverPeripheral);
    connect(m_manager, &BleCentral::didConnectPeripheral, this, &BluetoothManager::didConnectPeripheral);
    connect(m_manager, &BleCentral::didDisconnectPeripheral, this, &BluetoothManager::didDisconnectPeripheral);
    connect(m_manager, &BleCentral::didFailToConnectPeripheral, this, &BluetoothManager::didFailToConnectPeripheral);
    m_retry = new ClockTimer(this);
    // Single shot, because startScanning arms the timer again itself on each try that finds
    // Bluetooth not ready.
    m_retry->setSingleShot(true);
    m_retry->setInterval(kScanRetryMs);
    connect(m_retry, &ClockTimer::timeout, this, &BluetoothManager::startScanning);
    sharedCentral() = this;
}

BluetoothManager::~BluetoothManager() = default;

// Does not create anything: the result is null until a BluetoothManager has been constructed.
BluetoothManager *BluetoothManager::getInstance()
{
    return sharedCentral();
}

// Only forgets the shared pointer. The object itself is not deleted and stays with its owner.
void BluetoothManager::destroyInstance()
{
    sharedCentral() = nullptr;
}

quint16 BluetoothManager::swap(quint16 value)
{
    // The shift is done in int and the cast drops the bits above 16: 0x1234 becomes 0x123412, then
    // 0x3412.
    return quint16((value << 8) | (value >> 8));
}

BleCentral::State BluetoothManager::state() const
{
    return m_manager->state();
}

bool BluetoothManager::isScanRetryPending() const
{
    return m_retry->isActive();
}

void BluetoothManager::centralManagerDidUpdateState()
{
    const BleCentral::State state = m_manager->state();
    m_bluetoothReady = state == BleCentral::PoweredOn;
    // Stores the new state and compares it with the previous one in a single step, so a repeated
    // PoweredOff is logged once. stateChanged is emitted either way.
    const bool reported = std::exchange(m_reportedState, int(state)) == int(state);
    if (!reported &&
        (state == BleCentral::Unsupported || state == BleCentral::Unauthorized || state == BleCentral::PoweredOff))
        qCWarning(lcBluetooth) << "Bluetooth unavailable:"
                               << (state == BleCentral::Unsupported    ? "no adapter"
                                   : state == BleCentral::Unauthorized ? "not allowed"
                                                                       : "the adapter is off");
    Q_EMIT stateChanged();
}

void BluetoothManager::startScanning()
{
    if (!m_bluetoothReady) {
        m_retry->start();
        return;
    }
    m_knownPeripherals.clear();
    // Posts the list just emptied, so listeners drop the results of the previous scan before new
    // ones arrive.
    postReceiveDevices();
    m_manager->scanForPeripherals({m_mainServiceUUID}, false);
}

void BluetoothManager::stopScanning()
{
    // A retry still waiting for Bluetooth would start the scan again later.
    m_retry->stop();
    m_manager->stopScan();
}

void BluetoothManager::connectToDevice(BlePeripheral *peripheral)
{
    if (!peripheral)
        return;
    // Remembered so that disconnectDevice() without an argument knows which peripheral is meant.
    m_device = peripheral;
    m_manager->connectPeripheral(peripheral, true);
    NotificationCenter::defaultCenter().postNotificationName(BluetoothNotification::ConnectingToDevice,
                                                             notificationObject(peripheral));
}

void BluetoothManager::disconnectDevice()
{
    disconnectDevice(m_device);
}

void BluetoothManager::disconnectDevice(BlePeripheral *peripheral)
{
    // A null peripheral, or one that is not in the Connected state, is left alone, so calling this
    // with no device is harmless.
    if (peripheral && peripheral->state() == BlePeripheral::Connected)
        m_manager->cancelPeripheralConnection(peripheral);
}

void BluetoothManager::didDiscoverPeripheral(BlePeripheral *peripheral, const QVariantMap &, int)
{
    // The same peripheral can be reported repeatedly during a scan. It is listed once, but the
    // list is posted each time so listeners can refresh.
    if (!m_knownPeripherals.contains(peripheral))
        m_knownPeripherals.push_back(peripheral);
    postReceiveDevices();
}

void BluetoothManager::didConnectPeripheral(BlePeripheral *peripheral)
{
    DeviceStorage *storage = DeviceStorage::sharedInstance();
    // A manager already stored under this identifier is reused; a new one is made only for a
    // device the storage does not know.
    std::shared_ptr<GenericServiceManager> manager = storage->deviceManagerWithIdentifier(peripheral->identifier());
    if (!manager)
        manager = GenericServiceManager::initWithDeviceAndManager(peripheral, this);
    // A reused manager may still refer to an earlier peripheral object, so it gets the current one
    // before it discovers services. The notification comes last, when this setup has been
    // requested and the storage saved.
    manager->setDevice(peripheral);
    manager->discoverServices();
    storage->save();
    NotificationCenter::defaultCenter().postNotificationName(BluetoothNotification::ConnectedToDevice,
                                                             notificationObject(peripheral));
}

void BluetoothManager::didDisconnectPeripheral(BlePeripheral *peripheral, const QString &error)
{
    // An empty error means no fault was reported, so nothing is logged. Listeners are notified in
    // both cases.
    if (!error.isEmpty())
        qCWarning(lcBluetooth).noquote() << "Bluetooth device" << describe(peripheral) << "lost:" << error;
    NotificationCenter::defaultCenter().postNotificationName(BluetoothNotification::DisconnectedFromDevice,
                                                             notificationObject(peripheral));
}

// A failed attempt is only logged; unlike a disconnect, it posts no notification from here.
void BluetoothManager::didFailToConnectPeripheral(BlePeripheral *peripheral, const QString &error)
{
    qCWarning(lcBluetooth).noquote() << "connecting to Bluetooth device" << describe(peripheral)
                                     << "failed:" << (error.isEmpty() ? QStringLiteral("no reason given") : error);
}

void BluetoothManager::didRetrieveConnectedPeripherals(const QList<BlePeripheral *> &) {}

// The retrieved peripherals are not merged in: listeners get the list of the current scan once
// more.
void BluetoothManager::didRetrievePeripherals(const QList<BlePeripheral *> &)
{
    postReceiveDevices();
}

void BluetoothManager::postReceiveDevices()
{
    // The payload is the whole list, not just the latest find, so a listener can replace what it
    // shows.
    NotificationCenter::defaultCenter().postNotificationName(BluetoothNotification::ReceiveDevices,
                                                             QVariant::fromValue(m_knownPeripherals));
}
