/*
 * Drives the central through a BleRadio and turns its plain-value reports into signals and
 * peripheral objects. The constructor fills the handlers and then creates the radio; a device that
 * passes the scan filter gets one QtBlePeripheral, kept by id. Later reports are looked up by that
 * id: link changes become signals here, while services, characteristics and values go to the
 * peripheral. Without a radio the state becomes Unsupported and scan calls do nothing.
 */
#include "QtBleCentral.h"

#include "QtBlePeripheral.h"

QtBleCentral::QtBleCentral(QObject *parent) : BleCentral(parent)
{
    BleRadio::Handlers handlers;
    handlers.adapterChanged = [this](BleRadio::Adapter adapter) { adapterChanged(int(adapter)); };
    handlers.deviceSeen = [this](const BleRadio::Device &device, bool again) {
        // Without duplicates, a repeated sighting is dropped before setDevice(), so it does not
        // refresh the peripheral either.
        if (again && !m_allowDuplicates)
            return;
        // One shared UUID is enough: a filter of A and B lets through a device advertising B and
        // C, but not one with only C.
        if (!m_filter.isEmpty()) {
            bool match = false;
            for (const QUuid &uuid : std::as_const(m_filter))
                match = match || device.services.contains(uuid);
            if (!match)
                return;
        }
        // A device seen before keeps its object, so pointers and delegates held by callers stay
        // valid across scans.
        QtBlePeripheral *peripheral = peripheralFor(device.id);
        if (peripheral) {
            peripheral->setDevice(device);
        } else {
            // m_radio is already set here, because the radio reports from the event loop and never
            // inside create().
            peripheral = new QtBlePeripheral(m_radio.get(), device, this);
            m_peripherals.insert(device.id, peripheral);
        }
        QVariantMap advertisement;
        advertisement.insert(QStringLiteral("localName"), device.name);
        Q_EMIT didDiscoverPeripheral(peripheral, advertisement, device.rssi);
    };
    handlers.connected = [this](const QString &id) {
        // An id without a peripheral, such as a device the filter turned away, is ignored here and
        // in the handlers below.
        if (QtBlePeripheral *p = peripheralFor(id))
            Q_EMIT didConnectPeripheral(p);
    };
    handlers.disconnected = [this](const QString &id, const QString &error) {
        if (QtBlePeripheral *p = peripheralFor(id))
            Q_EMIT didDisconnectPeripheral(p, error);
    };
    handlers.connectFailed = [this](const QString &id, const QString &error) {
        if (QtBlePeripheral *p = peripheralFor(id))
            Q_EMIT didFailToConnectPeripheral(p, error);
    };
    handlers.servicesDiscovered = [this](const QString &id, const QList<QUuid> &services) {
        if (QtBlePeripheral *p = peripheralFor(id))
            p->servicesDiscovered(services);
    };
    handlers.characteristicsDiscovered = [this](const QString &id, const QUuid &service,
                                                const QList<BleRadio::Characteristic> &list, const QString &error) {
        if (QtBlePeripheral *p = peripheralFor(id))
            p->characteristicsDiscovered(service, list, error);
    };
    handlers.valueUpdated = [this](const QString &id, const QUuid &service, const QUuid &characteristic,
                                   const QByteArray &value, const QString &error) {
        if (QtBlePeripheral *p = peripheralFor(id))
            p->valueUpdated(service, characteristic, value, error);
    };
    handlers.valueWritten = [this](const QString &id, const QUuid &service, const QUuid &characteristic,
                                   const QByteArray &value, const QString &error) {
        if (QtBlePeripheral *p = peripheralFor(id))
            p->valueWritten(service, characteristic, value, error);
    };
    m_radio = BleRadio::create(std::move(handlers));
    if (!m_radio) {
        // No radio at all: said from the event loop, as an adapter's state is.
        QMetaObject::invokeMethod(
            this, [this] { adapterChanged(int(BleRadio::Adapter::Unsupported)); }, Qt::QueuedConnection);
    }
}

QtBleCentral::~QtBleCentral() = default;

void QtBleCentral::adapterChanged(int adapter)
{
    switch (BleRadio::Adapter(adapter)) {
    case BleRadio::Adapter::Unsupported:
        m_state = Unsupported;
        break;
    case BleRadio::Adapter::PoweredOff:
        m_state = PoweredOff;
        break;
    case BleRadio::Adapter::PoweredOn:
        m_state = PoweredOn;
        break;
    }
    // Sent for every adapter report, even when the state is the same as before.
    Q_EMIT stateUpdated();
}

void QtBleCentral::scanForPeripherals(const QList<QUuid> &services, bool allowDuplicates)
{
    // The request is dropped, not queued: callers must wait for PoweredOn and ask again.
    if (m_state != PoweredOn || !m_radio)
        return;
    // The radio gets no filter; deviceSeen applies it. Both values are stored before the scan
    // starts, so its first reports already follow them.
    m_filter = services;
    m_allowDuplicates = allowDuplicates;
    m_radio->startScan();
}

void QtBleCentral::stopScan()
{
    if (m_radio)
        m_radio->stopScan();
}

bool QtBleCentral::isScanning() const
{
    return m_radio && m_radio->isScanning();
}

void QtBleCentral::connectPeripheral(BlePeripheral *peripheral, bool)
{
    // Every disconnection is reported; there is nothing to ask for.
    if (auto *p = qobject_cast<QtBlePeripheral *>(peripheral))
        p->connectToDevice();
}

void QtBleCentral::cancelPeripheralConnection(BlePeripheral *peripheral)
{
    // The cast gives null for a null pointer or another backend's peripheral, and the call then
    // does nothing.
    if (auto *p = qobject_cast<QtBlePeripheral *>(peripheral))
        p->disconnectFromDevice();
}
