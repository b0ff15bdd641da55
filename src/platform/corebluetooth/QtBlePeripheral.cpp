#include "QtBlePeripheral.h"

#include "BleCharacteristic.h"
#include "BleService.h"

#include <QLowEnergyController>
#include <QLowEnergyService>

QtBlePeripheral::QtBlePeripheral(const QBluetoothDeviceInfo &info, QObject *parent)
    : BlePeripheral(parent), m_info(info)
{
}

QtBlePeripheral::~QtBlePeripheral()
{
    if (m_controller)
        m_controller->disconnect(this);
}

QString QtBlePeripheral::identifierOf(const QBluetoothDeviceInfo &info)
{
    // Linux and Android name a device by its address, Apple systems by a UUID.
    if (!info.deviceUuid().isNull())
        return info.deviceUuid().toString(QUuid::WithoutBraces).toUpper();
    return info.address().toString();
}

QString QtBlePeripheral::identifier() const
{
    return identifierOf(m_info);
}

BlePeripheral::State QtBlePeripheral::state() const
{
    if (!m_controller)
        return Disconnected;
    switch (m_controller->state()) {
    case QLowEnergyController::UnconnectedState:
    case QLowEnergyController::AdvertisingState:
        return Disconnected;
    case QLowEnergyController::ConnectingState:
        return Connecting;
    case QLowEnergyController::ConnectedState:
    case QLowEnergyController::DiscoveringState:
    case QLowEnergyController::DiscoveredState:
        return Connected;
    case QLowEnergyController::ClosingState:
        return Disconnecting;
    }
    return Disconnected;
}

void QtBlePeripheral::later(std::function<void()> fn)
{
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

void QtBlePeripheral::connectToDevice()
{
    if (!m_controller) {
        m_controller = QLowEnergyController::createCentral(m_info, this);
        connect(m_controller, &QLowEnergyController::connected, this, [this] {
            m_connectReported = true;
            m_lastError.clear();
            Q_EMIT connected();
        });
        connect(m_controller, &QLowEnergyController::disconnected, this, [this] {
            const bool wasConnected = m_connectReported;
            const QString error = m_lastError;
            dropConnection();
            if (wasConnected)
                Q_EMIT disconnected(error);
            else
                Q_EMIT connectFailed(error);
        });
        connect(m_controller, &QLowEnergyController::errorOccurred, this, [this](QLowEnergyController::Error) {
            m_lastError = m_controller->errorString();
            // A failed connect attempt ends here without a disconnected signal.
            if (!m_connectReported && m_controller->state() == QLowEnergyController::UnconnectedState) {
                const QString error = m_lastError;
                dropConnection();
                Q_EMIT connectFailed(error);
            }
        });
        connect(m_controller, &QLowEnergyController::discoveryFinished, this, [this] {
            buildServices();
            reportServicesDiscovered();
        });
    }
    if (m_controller->state() == QLowEnergyController::UnconnectedState) {
        m_connectReported = false;
        m_lastError.clear();
        m_controller->connectToDevice();
    }
}

void QtBlePeripheral::disconnectFromDevice()
{
    if (m_controller)
        m_controller->disconnectFromDevice();
}

void QtBlePeripheral::dropConnection()
{
    for (QLowEnergyService *remote : std::as_const(m_remote))
        remote->deleteLater();
    m_remote.clear();
    m_lastWrite.clear();
    m_lastRead.clear();
    m_pendingConfirmations.clear();
    m_connectReported = false;
    if (m_controller) {
        m_controller->disconnect(this);
        m_controller->deleteLater();
        m_controller = nullptr;
    }
}

void QtBlePeripheral::discoverServices()
{
    if (!m_controller)
        return;
    if (m_controller->state() == QLowEnergyController::DiscoveredState) {
        later([this] {
            buildServices();
            reportServicesDiscovered();
        });
        return;
    }
    if (m_controller->state() == QLowEnergyController::ConnectedState)
        m_controller->discoverServices();
}

void QtBlePeripheral::buildServices()
{
    if (!m_controller)
        return;
    QList<BleService *> list;
    const QList<BleService *> old = services();
    for (const QBluetoothUuid &uuid : m_controller->services()) {
        BleService *service = nullptr;
        for (BleService *s : old) {
            if (s->uuid() == uuid)
                service = s;
        }
        list.push_back(service ? service : new BleService(uuid, this));
    }
    setServices(list);
}

void QtBlePeripheral::discoverCharacteristics(BleService *service)
{
    if (!m_controller || !service)
        return;
    QLowEnergyService *remote = m_remote.value(service->uuid());
    if (!remote) {
        remote = m_controller->createServiceObject(service->uuid(), this);
        if (!remote) {
            QPointer<BleService> guard(service);
            later([this, guard] {
                if (guard)
                    reportCharacteristicsDiscovered(guard, QStringLiteral("The device has no such service."));
            });
            return;
        }
        m_remote.insert(service->uuid(), remote);
        watchService(remote, service);
    }
    if (remote->state() == QLowEnergyService::RemoteServiceDiscovered) {
        QPointer<BleService> guard(service);
        later([this, remote, guard] {
            if (!guard)
                return;
            buildCharacteristics(remote, guard);
            reportCharacteristicsDiscovered(guard);
        });
    } else if (remote->state() == QLowEnergyService::RemoteService) {
        remote->discoverDetails();
    }
}

void QtBlePeripheral::watchService(QLowEnergyService *remote, BleService *service)
{
    QPointer<BleService> guard(service);
    connect(remote, &QLowEnergyService::stateChanged, this, [this, remote, guard](QLowEnergyService::ServiceState s) {
        if (s == QLowEnergyService::RemoteServiceDiscovered && guard) {
            buildCharacteristics(remote, guard);
            reportCharacteristicsDiscovered(guard);
        }
    });
    auto valueArrived = [this, guard](const QLowEnergyCharacteristic &c, const QByteArray &value) {
        if (!guard)
            return;
        if (BleCharacteristic *ch = guard->characteristicWithUuid(c.uuid())) {
            ch->setValue(value);
            reportValueUpdated(ch);
        }
    };
    connect(remote, &QLowEnergyService::characteristicRead, this, valueArrived);
    connect(remote, &QLowEnergyService::characteristicChanged, this, valueArrived);
    connect(remote, &QLowEnergyService::characteristicWritten, this,
            [this, guard](const QLowEnergyCharacteristic &c, const QByteArray &value) {
                // Some stacks also confirm writes without response; those are not reported.
                int &pending = m_pendingConfirmations[c.uuid()];
                if (pending <= 0 || !guard)
                    return;
                --pending;
                if (BleCharacteristic *ch = guard->characteristicWithUuid(c.uuid())) {
                    ch->setValue(value);
                    reportValueWritten(ch);
                }
            });
    connect(remote, &QLowEnergyService::errorOccurred, this, [this, remote](QLowEnergyService::ServiceError error) {
        const QString text = QStringLiteral("Bluetooth error %1").arg(int(error));
        if (error == QLowEnergyService::CharacteristicWriteError) {
            if (BleCharacteristic *ch = m_lastWrite.value(remote)) {
                int &pending = m_pendingConfirmations[ch->uuid()];
                pending = qMax(0, pending - 1);
                reportValueWritten(ch, QStringLiteral("The device refused the write."));
            }
        } else if (error == QLowEnergyService::CharacteristicReadError) {
            if (BleCharacteristic *ch = m_lastRead.value(remote))
                reportValueUpdated(ch, QStringLiteral("The device refused the read."));
        } else {
            m_lastError = text;
        }
    });
}

void QtBlePeripheral::buildCharacteristics(QLowEnergyService *remote, BleService *service)
{
    QList<BleCharacteristic *> list;
    for (const QLowEnergyCharacteristic &c : remote->characteristics()) {
        BleCharacteristic *ch = service->characteristicWithUuid(c.uuid());
        if (!ch)
            ch = new BleCharacteristic(c.uuid(), int(c.properties()) & 0xff, service);
        ch->setValue(c.value());
        list.push_back(ch);
    }
    service->setCharacteristics(list);
}

QLowEnergyService *QtBlePeripheral::remoteFor(BleCharacteristic *characteristic) const
{
    if (!characteristic || !characteristic->service())
        return nullptr;
    return m_remote.value(characteristic->service()->uuid());
}

void QtBlePeripheral::readValue(BleCharacteristic *characteristic)
{
    QLowEnergyService *remote = remoteFor(characteristic);
    if (!remote)
        return;
    const QLowEnergyCharacteristic c = remote->characteristic(characteristic->uuid());
    if (!c.isValid())
        return;
    m_lastRead.insert(remote, characteristic);
    remote->readCharacteristic(c);
}

void QtBlePeripheral::writeValue(const QByteArray &data, BleCharacteristic *characteristic, WriteType type)
{
    QLowEnergyService *remote = remoteFor(characteristic);
    const QLowEnergyCharacteristic c =
        remote ? remote->characteristic(characteristic->uuid()) : QLowEnergyCharacteristic();
    if (!c.isValid()) {
        QPointer<BleCharacteristic> guard(characteristic);
        later([this, guard] {
            if (guard)
                reportValueWritten(guard, QStringLiteral("The device is not connected."));
        });
        return;
    }
    m_lastWrite.insert(remote, characteristic);
    if (type == WithResponse)
        ++m_pendingConfirmations[c.uuid()];
    remote->writeCharacteristic(
        c, data, type == WithResponse ? QLowEnergyService::WriteWithResponse : QLowEnergyService::WriteWithoutResponse);
}

void QtBlePeripheral::setNotifyValue(bool enabled, BleCharacteristic *characteristic)
{
    QLowEnergyService *remote = remoteFor(characteristic);
    if (!remote)
        return;
    const QLowEnergyCharacteristic c = remote->characteristic(characteristic->uuid());
    const QLowEnergyDescriptor config = c.clientCharacteristicConfiguration();
    if (!config.isValid())
        return;
    const bool indicate =
        !(c.properties() & QLowEnergyCharacteristic::Notify) && (c.properties() & QLowEnergyCharacteristic::Indicate);
    const QByteArray on =
        indicate ? QLowEnergyCharacteristic::CCCDEnableIndication : QLowEnergyCharacteristic::CCCDEnableNotification;
    remote->writeDescriptor(config, enabled ? on : QLowEnergyCharacteristic::CCCDDisable);
    characteristic->setNotifying(enabled);
}

void QtBlePeripheral::readRSSI()
{
    // This Qt reads no signal strength from a connection; the last advertisement's
    // reading stands in for it.
    later([this] { reportRSSI(m_info.rssi()); });
}
