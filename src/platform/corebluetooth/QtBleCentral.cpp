#include "QtBleCentral.h"

#include "QtBlePeripheral.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothLocalDevice>

QtBleCentral::QtBleCentral(QObject *parent) : BleCentral(parent)
{
    // The adapter is looked at from the event loop, so the first state report
    // comes after the creator has connected to it.
    QMetaObject::invokeMethod(
        this, [this] { updateState(); }, Qt::QueuedConnection);
}

QtBleCentral::~QtBleCentral()
{
    if (m_agent)
        m_agent->stop();
}

void QtBleCentral::updateState()
{
    if (!m_local) {
        if (QBluetoothLocalDevice::allDevices().isEmpty()) {
            m_state = Unsupported;
            Q_EMIT stateUpdated();
            return;
        }
        m_local = new QBluetoothLocalDevice(this);
        connect(m_local, &QBluetoothLocalDevice::hostModeStateChanged, this, [this] { updateState(); });
    }
    State next = PoweredOn;
    if (!m_local->isValid())
        next = Unsupported;
    else if (m_local->hostMode() == QBluetoothLocalDevice::HostPoweredOff)
        next = PoweredOff;
    if (next != PoweredOn)
        stopScan();
    m_state = next;
    Q_EMIT stateUpdated();
}

void QtBleCentral::scanForPeripherals(const QList<QBluetoothUuid> &services, bool allowDuplicates)
{
    if (m_state != PoweredOn)
        return;
    m_filter = services;
    m_allowDuplicates = allowDuplicates;
    if (!m_agent) {
        m_agent = new QBluetoothDeviceDiscoveryAgent(m_local->address(), this);
        // Scan until told to stop.
        m_agent->setLowEnergyDiscoveryTimeout(0);
        connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this,
                [this](const QBluetoothDeviceInfo &info) { deviceSeen(info, false); });
        connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
                [this](const QBluetoothDeviceInfo &info, QBluetoothDeviceInfo::Fields) { deviceSeen(info, true); });
        connect(m_agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
                [this](QBluetoothDeviceDiscoveryAgent::Error error) {
                    if (error == QBluetoothDeviceDiscoveryAgent::PoweredOffError)
                        updateState();
                });
    }
    if (!m_agent->isActive())
        m_agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
}

void QtBleCentral::stopScan()
{
    if (m_agent && m_agent->isActive())
        m_agent->stop();
}

bool QtBleCentral::isScanning() const
{
    return m_agent && m_agent->isActive();
}

void QtBleCentral::deviceSeen(const QBluetoothDeviceInfo &info, bool again)
{
    if (!(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration))
        return;
    if (again && !m_allowDuplicates)
        return;
    if (!m_filter.isEmpty()) {
        const QList<QBluetoothUuid> advertised = info.serviceUuids();
        bool match = false;
        for (const QBluetoothUuid &uuid : m_filter)
            match = match || advertised.contains(uuid);
        if (!match)
            return;
    }
    QtBlePeripheral *peripheral = peripheralFor(info);
    QVariantMap advertisement;
    advertisement.insert(QStringLiteral("localName"), info.name());
    Q_EMIT didDiscoverPeripheral(peripheral, advertisement, info.rssi());
}

QtBlePeripheral *QtBleCentral::peripheralFor(const QBluetoothDeviceInfo &info)
{
    const QString key = QtBlePeripheral::identifierOf(info);
    QtBlePeripheral *peripheral = m_peripherals.value(key);
    if (peripheral) {
        peripheral->setInfo(info);
        return peripheral;
    }
    peripheral = new QtBlePeripheral(info, this);
    m_peripherals.insert(key, peripheral);
    connect(peripheral, &QtBlePeripheral::connected, this,
            [this, peripheral] { Q_EMIT didConnectPeripheral(peripheral); });
    connect(peripheral, &QtBlePeripheral::disconnected, this,
            [this, peripheral](const QString &error) { Q_EMIT didDisconnectPeripheral(peripheral, error); });
    connect(peripheral, &QtBlePeripheral::connectFailed, this,
            [this, peripheral](const QString &error) { Q_EMIT didFailToConnectPeripheral(peripheral, error); });
    return peripheral;
}

void QtBleCentral::connectPeripheral(BlePeripheral *peripheral, bool)
{
    // Qt reports every disconnection; there is nothing to ask for.
    if (auto *p = qobject_cast<QtBlePeripheral *>(peripheral))
        p->connectToDevice();
}

void QtBleCentral::cancelPeripheralConnection(BlePeripheral *peripheral)
{
    if (auto *p = qobject_cast<QtBlePeripheral *>(peripheral))
        p->disconnectFromDevice();
}
