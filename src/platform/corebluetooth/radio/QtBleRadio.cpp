// The Bluetooth LE radio over Qt Bluetooth, built into a module the program
// loads when the first central is made: the first local adapter's power state,
// QBluetoothDeviceDiscoveryAgent for scans (Bluetooth LE only), and per device
// one QLowEnergyController while linked, with one QLowEnergyService object per
// service whose characteristics were asked for.
#include "BleRadio.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QHash>
#include <QLoggingCategory>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QObject>
#include <QPointer>

// The module links no project layer: the Bluetooth category by its name.
Q_LOGGING_CATEGORY(lcRadio, "zorvik.bluetooth", QtInfoMsg)

namespace {

// QBluetoothUuid derives from QUuid and holds the full 128 bits, so a short id such as 0x180F
// comes out as 0000180f-0000-1000-8000-00805f9b34fb and compares equal to the long form.
QList<QUuid> plain(const QList<QBluetoothUuid> &uuids)
{
    return QList<QUuid>(uuids.cbegin(), uuids.cend());
}

// The result is the key of m_devices and the id passed to the handlers, so one device has to give
// the same text at each sighting.
QString identifierOf(const QBluetoothDeviceInfo &info)
{
    // Linux and Android name a device by its address, Apple systems by a UUID.
    if (!info.deviceUuid().isNull())
        return info.deviceUuid().toString(QUuid::WithoutBraces).toUpper();
    return info.address().toString();
}

// Requests come in by device id and return without waiting; answers go out through the handlers,
// either from a Qt signal or queued with later(). Any handler may be empty, so it is tested before
// it is called. The Qt objects are children of m_context, and what belongs to one link is kept in
// the device's entry until dropConnection() clears it. The usual order is scan, connect, discover
// services, discover characteristics, and then read, write or notify.
class QtBleRadio : public BleRadio
{
public:
    explicit QtBleRadio(const Handlers &handlers) : m_handlers(handlers)
    {
        // The adapter is looked at from the event loop, so the first report
        // comes after the maker has set itself up.
        later([this] { updateAdapter(); });
    }

    // m_context is declared before m_devices and so is destroyed after it. A signal sent while its
    // children are deleted would run a lambda on a map that is already gone, which is why the
    // connections are cut here.
    ~QtBleRadio() override
    {
        if (m_agent)
            m_agent->stop();
        // Nothing the Qt objects say while they go reaches the handlers.
        for (QObject *child : m_context.children())
            child->disconnect(&m_context);
    }

    void startScan() override
    {
        // A request made before the adapter is known to be on is dropped, not remembered. The
        // caller has to ask again after adapterChanged reports PoweredOn.
        if (m_adapter != Adapter::PoweredOn || !m_local)
            return;
        if (!m_agent) {
            // The agent is made once and kept for later scans, so its signals are connected a
            // single time and a device is not reported twice for one sighting.
            m_agent = new QBluetoothDeviceDiscoveryAgent(m_local->address(), &m_context);
            // Scan until told to stop.
            m_agent->setLowEnergyDiscoveryTimeout(0);
            QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, &m_context,
                             [this](const QBluetoothDeviceInfo &info) { deviceSeen(info, false); });
            QObject::connect(
                m_agent, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, &m_context,
                [this](const QBluetoothDeviceInfo &info, QBluetoothDeviceInfo::Fields) { deviceSeen(info, true); });
            QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, &m_context,
                             [this](QBluetoothDeviceDiscoveryAgent::Error error) {
                                 qCWarning(lcRadio).noquote() << "Bluetooth scan failed:" << m_agent->errorString()
                                                              << "(error" << int(error) << ')';
                                 // A scan that fails because the power is off also refreshes the
                                 // adapter state, so the handler hears of it from here too.
                                 if (error == QBluetoothDeviceDiscoveryAgent::PoweredOffError)
                                     updateAdapter();
                             });
        }
        if (!m_agent->isActive())
            m_agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    }

    void stopScan() override
    {
        if (m_agent && m_agent->isActive())
            m_agent->stop();
    }

    bool isScanning() const override { return m_agent && m_agent->isActive(); }

    Link link(const QString &id) const override
    {
        // constFind adds no entry for an unknown id. A device without an entry and one without a
        // controller both count as disconnected.
        const auto it = m_devices.constFind(id);
        if (it == m_devices.cend() || !it->controller)
            return Link::Disconnected;
        switch (it->controller->state()) {
        case QLowEnergyController::UnconnectedState:
        case QLowEnergyController::AdvertisingState:
            return Link::Disconnected;
        case QLowEnergyController::ConnectingState:
            return Link::Connecting;
        // The link is up during and after service discovery as well, so these three states are one
        // to the caller.
        case QLowEnergyController::ConnectedState:
        case QLowEnergyController::DiscoveringState:
        case QLowEnergyController::DiscoveredState:
            return Link::Connected;
        case QLowEnergyController::ClosingState:
            return Link::Disconnecting;
        }
        return Link::Disconnected;
    }

    void connectDevice(const QString &id) override
    {
        // The controller is built from the info stored by deviceSeen(), so a device has to be seen
        // by a scan first. An unknown id is ignored without a report.
        const auto it = m_devices.find(id);
        if (it == m_devices.end())
            return;
        Device &device = *it;
        // The controller and its connections are kept for repeated calls until dropConnection()
        // discards them; the next connect then makes a new one.
        if (!device.controller) {
            QLowEnergyController *controller = QLowEnergyController::createCentral(device.info, &m_context);
            device.controller = controller;
            // The lambdas capture the id and look the entry up again, because a reference into the
            // hash may go stale when another device is added.
            QObject::connect(controller, &QLowEnergyController::connected, &m_context, [this, id] {
                Device &d = m_devices[id];
                // This flag later tells a lost link from an attempt that never succeeded.
                d.connectReported = true;
                d.lastError.clear();
                if (m_handlers.connected)
                    m_handlers.connected(id);
            });
            QObject::connect(controller, &QLowEnergyController::disconnected, &m_context, [this, id] {
                Device &d = m_devices[id];
                // Both are copied first, since dropConnection() resets the flag. The entry is
                // dropped before the handler runs, so a handler that connects again finds no old
                // controller and gets a fresh one.
                const bool wasConnected = d.connectReported;
                const QString error = d.lastError;
                dropConnection(d);
                // With the flag set, the end of the link is reported as disconnected; without it,
                // the same signal means the attempt failed.
                if (wasConnected && m_handlers.disconnected)
                    m_handlers.disconnected(id, error);
                else if (!wasConnected && m_handlers.connectFailed)
                    m_handlers.connectFailed(id, error);
            });
            QObject::connect(controller, &QLowEnergyController::errorOccurred, &m_context,
                             [this, id, controller](QLowEnergyController::Error) {
                                 Device &d = m_devices[id];
                                 d.lastError = controller->errorString();
                                 // A failed connect attempt ends here without a disconnected signal.
                                 if (!d.connectReported &&
                                     controller->state() == QLowEnergyController::UnconnectedState) {
                                     // dropConnection() also cuts the controller's signals, so a
                                     // disconnected signal that came after this could not report
                                     // the same failure again.
                                     const QString error = d.lastError;
                                     dropConnection(d);
                                     if (m_handlers.connectFailed)
                                         m_handlers.connectFailed(id, error);
                                 }
                             });
            // Answers the discoverServices() call below once the controller has the whole list.
            QObject::connect(controller, &QLowEnergyController::discoveryFinished, &m_context,
                             [this, id] { reportServices(id); });
        }
        // A call while the controller is connecting, connected or closing changes nothing. The
        // marks of an earlier attempt are cleared before the new one starts, because its signals
        // may set them again.
        if (device.controller->state() == QLowEnergyController::UnconnectedState) {
            device.connectReported = false;
            device.lastError.clear();
            device.controller->connectToDevice();
        }
    }

    void disconnectDevice(const QString &id) override
    {
        // The controller stays in the entry until its disconnected signal arrives, and that signal
        // does the cleaning up and the reporting.
        const auto it = m_devices.find(id);
        if (it != m_devices.end() && it->controller)
            it->controller->disconnectFromDevice();
    }

    void discoverServices(const QString &id) override
    {
        const auto it = m_devices.find(id);
        if (it == m_devices.end() || !it->controller)
            return;
        // Services that are already known are reported again from the event loop, so the answer
        // comes after this call returns, as it does for a real discovery. While a discovery is
        // running nothing is started, and its own end brings the report.
        if (it->controller->state() == QLowEnergyController::DiscoveredState)
            later([this, id] { reportServices(id); });
        else if (it->controller->state() == QLowEnergyController::ConnectedState)
            it->controller->discoverServices();
    }

    void discoverCharacteristics(const QString &id, const QUuid &service) override
    {
        const auto it = m_devices.find(id);
        if (it == m_devices.end() || !it->controller)
            return;
        Device &device = *it;
        // There is one service object per UUID and link. read(), write() and setNotify() look it
        // up through remoteFor(), so they work on a service after this method has been called for
        // it.
        QLowEnergyService *remote = device.remote.value(service);
        if (!remote) {
            remote = device.controller->createServiceObject(QBluetoothUuid(service), &m_context);
            // Qt gives null for a service the controller has not discovered. The caller still gets
            // an answer, later and with an error.
            if (!remote) {
                later([this, id, service] {
                    if (m_handlers.characteristicsDiscovered)
                        m_handlers.characteristicsDiscovered(id, service, {},
                                                             QStringLiteral("The device has no such service."));
                });
                return;
            }
            // The object is stored and watched before its details are requested, so the state
            // change that ends the discovery finds its listener, and dropConnection() can find the
            // object to delete.
            device.remote.insert(service, remote);
            watchService(id, service, remote);
        }
        // Details fetched earlier are reported again without asking the device. The guard covers a
        // service object deleted before the queued call runs.
        if (remote->state() == QLowEnergyService::RemoteServiceDiscovered) {
            QPointer<QLowEnergyService> guard(remote);
            later([this, id, service, guard] {
                if (guard)
                    reportCharacteristics(id, service, guard);
            });
        } else if (remote->state() == QLowEnergyService::RemoteService) {
            // The answer comes through stateChanged, which watchService() turns into the report.
            // If a discovery is already under way neither branch applies, and that one reports.
            remote->discoverDetails();
        }
    }

    void read(const QString &id, const QUuid &service, const QUuid &characteristic) override
    {
        QLowEnergyService *remote = remoteFor(id, service);
        if (!remote)
            return;
        // An invalid result means the details are not loaded or hold no such characteristic; the
        // read is then dropped without a report.
        const QLowEnergyCharacteristic c = remote->characteristic(QBluetoothUuid(characteristic));
        if (!c.isValid())
            return;
        // The service's error signal carries an error code but no characteristic, so the target is
        // noted before the request goes out and looked up if the read fails.
        m_devices[id].lastRead.insert(remote, characteristic);
        remote->readCharacteristic(c);
    }

    void write(const QString &id, const QUuid &service, const QUuid &characteristic, const QByteArray &data,
               bool withResponse) override
    {
        QLowEnergyService *remote = remoteFor(id, service);
        const QLowEnergyCharacteristic c =
            remote ? remote->characteristic(QBluetoothUuid(characteristic)) : QLowEnergyCharacteristic();
        // A missing service object and a missing characteristic both end here, since the first
        // yields a default characteristic, which is invalid. Unlike a read, a write that cannot
        // start is answered with an error.
        if (!c.isValid()) {
            later([this, id, service, characteristic] {
                if (m_handlers.valueWritten)
                    m_handlers.valueWritten(id, service, characteristic, QByteArray(),
                                            QStringLiteral("The device is not connected."));
            });
            return;
        }
        Device &device = m_devices[id];
        device.lastWrite.insert(remote, characteristic);
        // Counts the confirmations to be reported. Two writes with response make it 2; the first
        // confirmation is reported and lowers it to 1, the second to 0, and one that arrives at 0
        // is dropped. A write without response adds nothing.
        if (withResponse)
            ++device.pendingConfirmations[characteristic];
        remote->writeCharacteristic(
            c, data, withResponse ? QLowEnergyService::WriteWithResponse : QLowEnergyService::WriteWithoutResponse);
    }

    bool setNotify(const QString &id, const QUuid &service, const QUuid &characteristic, bool enabled) override
    {
        QLowEnergyService *remote = remoteFor(id, service);
        if (!remote)
            return false;
        const QLowEnergyCharacteristic c = remote->characteristic(QBluetoothUuid(characteristic));
        const QLowEnergyDescriptor config = c.clientCharacteristicConfiguration();
        // Notifications are switched by writing this descriptor, so a characteristic without it
        // cannot be switched, and the caller is told so.
        if (!config.isValid())
            return false;
        // Indications are chosen just where the characteristic offers them and not notifications;
        // where it offers both, notifications are used.
        const bool indicate = !(c.properties() & QLowEnergyCharacteristic::Notify) &&
                              (c.properties() & QLowEnergyCharacteristic::Indicate);
        const QByteArray on = indicate ? QLowEnergyCharacteristic::CCCDEnableIndication
                                       : QLowEnergyCharacteristic::CCCDEnableNotification;
        // True means the request was handed to Qt, not that the device accepted it. A later
        // descriptor error ends up in lastError through the branch for other errors in
        // watchService().
        remote->writeDescriptor(config, enabled ? on : QLowEnergyCharacteristic::CCCDDisable);
        return true;
    }

private:
    // What is known of one device. The entry is made at the first sighting and stays for the life
    // of the radio, while the fields that belong to a link are emptied by dropConnection().
    struct Device
    {
        QBluetoothDeviceInfo info;
        // Turns null by itself when Qt deletes the controller, so a test for null is enough before
        // use.
        QPointer<QLowEnergyController> controller;
        // Holds the service objects by service UUID for the current link; m_context is their
        // parent, so the hash does not delete them.
        QHash<QUuid, QLowEnergyService *> remote;
        // The characteristic each service last wrote and read, for its errors.
        QHash<QLowEnergyService *, QUuid> lastWrite;
        QHash<QLowEnergyService *, QUuid> lastRead;
        // Writes with response still to be confirmed, by characteristic UUID.
        QHash<QUuid, int> pendingConfirmations;
        // The latest error text from the controller or one of its services, passed on when the
        // link ends or the attempt fails.
        QString lastError;
        bool connectReported = false;
    };

    // The call is bound to m_context and is discarded with it, so a queued lambda does not outlive
    // the radio it captured.
    void later(std::function<void()> fn) { QMetaObject::invokeMethod(&m_context, std::move(fn), Qt::QueuedConnection); }

    void updateAdapter()
    {
        // Until an adapter is found there is no object to watch, and each call looks for one
        // again.
        if (!m_local) {
            if (QBluetoothLocalDevice::allDevices().isEmpty()) {
                m_adapter = Adapter::Unsupported;
                if (m_handlers.adapterChanged)
                    m_handlers.adapterChanged(m_adapter);
                return;
            }
            m_local = new QBluetoothLocalDevice(&m_context);
            // Connected once, when the object is made. Later changes of the host mode come back
            // into this method and skip this branch.
            QObject::connect(m_local, &QBluetoothLocalDevice::hostModeStateChanged, &m_context,
                             [this] { updateAdapter(); });
        }
        // Starts from PoweredOn and lowers it: an invalid adapter is unsupported whatever its
        // mode, and any mode other than off, connectable or discoverable alike, counts as on.
        Adapter next = Adapter::PoweredOn;
        if (!m_local->isValid())
            next = Adapter::Unsupported;
        else if (m_local->hostMode() == QBluetoothLocalDevice::HostPoweredOff)
            next = Adapter::PoweredOff;
        // The scan is stopped before the handler hears of the change, so isScanning() does not
        // still answer for an adapter that is off.
        if (next != Adapter::PoweredOn)
            stopScan();
        // Stored before the report because startScan() tests it: a handler that starts a scan on
        // hearing PoweredOn would otherwise be refused.
        m_adapter = next;
        if (m_handlers.adapterChanged)
            m_handlers.adapterChanged(m_adapter);
    }

    void deviceSeen(const QBluetoothDeviceInfo &info, bool again)
    {
        // The configurations are flags, so a device with both classic and low energy passes and a
        // classic one alone is left out.
        if (!(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration))
            return;
        const QString id = identifierOf(info);
        // Makes the entry at the first sighting and afterwards replaces just the info, so an
        // advertisement seen during a link leaves the controller and its services alone.
        m_devices[id].info = info;
        if (m_handlers.deviceSeen)
            m_handlers.deviceSeen({id, info.name(), info.rssi(), plain(info.serviceUuids())}, again);
    }

    // Ends everything tied to one link and leaves the info for a later connect. It runs inside the
    // controller's own signals, so objects are deleted later and not on the spot.
    void dropConnection(Device &device)
    {
        for (QLowEnergyService *remote : std::as_const(device.remote))
            remote->deleteLater();
        device.remote.clear();
        device.lastWrite.clear();
        device.lastRead.clear();
        device.pendingConfirmations.clear();
        device.connectReported = false;
        if (device.controller) {
            // Cut off first, so nothing the old controller still emits can change the entry while
            // a new attempt is using it.
            device.controller->disconnect(&m_context);
            device.controller->deleteLater();
            device.controller = nullptr;
        }
    }

    void reportServices(const QString &id)
    {
        const Device &device = m_devices[id];
        // The link may have ended between the queued request and this call, and then there is no
        // list to give.
        if (!device.controller || !m_handlers.servicesDiscovered)
            return;
        m_handlers.servicesDiscovered(id, plain(device.controller->services()));
    }

    void reportCharacteristics(const QString &id, const QUuid &service, QLowEnergyService *remote)
    {
        if (!m_handlers.characteristicsDiscovered)
            return;
        QList<Characteristic> list;
        // The mask keeps the eight property bits of the Bluetooth characteristic declaration; Read
        // (0x02) with Notify (0x10) gives 0x12.
        for (const QLowEnergyCharacteristic &c : remote->characteristics())
            list.push_back({c.uuid(), int(c.properties()) & 0xff, c.value()});
        m_handlers.characteristicsDiscovered(id, service, list, QString());
    }

    // Called once for each service object, right after it is made; a second call would report
    // every value twice.
    void watchService(const QString &id, const QUuid &service, QLowEnergyService *remote)
    {
        QObject::connect(remote, &QLowEnergyService::stateChanged, &m_context,
                         [this, id, service, remote](QLowEnergyService::ServiceState s) {
                             // Other states, such as the start of the discovery, are passed over.
                             if (s == QLowEnergyService::RemoteServiceDiscovered)
                                 reportCharacteristics(id, service, remote);
                         });
        // Answers to reads and values the device sends on its own go to the same handler, which
        // cannot tell them apart.
        auto valueArrived = [this, id, service](const QLowEnergyCharacteristic &c, const QByteArray &value) {
            if (m_handlers.valueUpdated)
                m_handlers.valueUpdated(id, service, c.uuid(), value, QString());
        };
        QObject::connect(remote, &QLowEnergyService::characteristicRead, &m_context, valueArrived);
        QObject::connect(remote, &QLowEnergyService::characteristicChanged, &m_context, valueArrived);
        QObject::connect(remote, &QLowEnergyService::characteristicWritten, &m_context,
                         [this, id, service](const QLowEnergyCharacteristic &c, const QByteArray &value) {
                             // Some stacks also confirm writes without response; those are not reported.
                             int &pending = m_devices[id].pendingConfirmations[c.uuid()];
                             if (pending <= 0)
                                 return;
                             --pending;
                             if (m_handlers.valueWritten)
                                 m_handlers.valueWritten(id, service, c.uuid(), value, QString());
                         });
        QObject::connect(remote, &QLowEnergyService::errorOccurred, &m_context,
                         [this, id, service, remote](QLowEnergyService::ServiceError error) {
                             Device &device = m_devices[id];
                             if (error == QLowEnergyService::CharacteristicWriteError) {
                                 const auto written = device.lastWrite.constFind(remote);
                                 // Without a noted write there is no characteristic to name, so
                                 // nothing is reported.
                                 if (written == device.lastWrite.cend())
                                     return;
                                 int &pending = device.pendingConfirmations[*written];
                                 // Held at 0 because a failed write without response was not
                                 // counted. At -1 the next write with response would bring the
                                 // count to 0, and its confirmation would be dropped.
                                 pending = qMax(0, pending - 1);
                                 if (m_handlers.valueWritten)
                                     m_handlers.valueWritten(id, service, *written, QByteArray(),
                                                             QStringLiteral("The device refused the write."));
                             } else if (error == QLowEnergyService::CharacteristicReadError) {
                                 // A failed read is reported through the same handler as a value,
                                 // with empty data and an error text.
                                 const auto read = device.lastRead.constFind(remote);
                                 if (read != device.lastRead.cend() && m_handlers.valueUpdated)
                                     m_handlers.valueUpdated(id, service, *read, QByteArray(),
                                                             QStringLiteral("The device refused the read."));
                             } else {
                                 // Other errors are not reported at once; the text is kept for the
                                 // report that the link has ended.
                                 device.lastError = QStringLiteral("Bluetooth error %1").arg(int(error));
                             }
                         });
    }

    QLowEnergyService *remoteFor(const QString &id, const QUuid &service) const
    {
        const auto it = m_devices.constFind(id);
        // value() gives null for a service that has no object yet, so callers have one test for
        // both cases.
        return it == m_devices.cend() ? nullptr : it->remote.value(service);
    }

    Handlers m_handlers;
    // Owns the Qt objects and receives their signals.
    QObject m_context;
    // Null until updateAdapter() finds an adapter, and kept from then on.
    QBluetoothLocalDevice *m_local = nullptr;
    QBluetoothDeviceDiscoveryAgent *m_agent = nullptr;
    QHash<QString, Device> m_devices;
    // The state last found. It starts as Unsupported, so startScan() refuses until the first look.
    Adapter m_adapter = Adapter::Unsupported;
};

} // namespace

// The constant is compiled into this module, so the value tells which interface the module was
// built with. The C linkage keeps the exported name plain, so it can be resolved by name.
extern "C" Q_DECL_EXPORT int zorvikBleRadioInterfaceVersion()
{
    return BleRadio::kInterfaceVersion;
}

// The caller owns the returned radio. The handlers are copied into it, so the argument need not
// outlive the call.
extern "C" Q_DECL_EXPORT BleRadio *zorvikCreateBleRadio(const BleRadio::Handlers &handlers)
{
    return new QtBleRadio(handlers);
}
