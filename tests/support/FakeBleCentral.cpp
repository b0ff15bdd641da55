/*
 * Plays the Bluetooth adapter by keeping its state in memory and emitting the signals of
 * BleCentral itself. A scan accepted while powered on lets advertise() report peripherals. Connect
 * and cancel requests are recorded, put the peripheral in an intermediate state at once and finish
 * from the event loop through completeConnection() and dropConnection(), which tests can also call
 * directly.
 */
#include "FakeBleCentral.h"

#include "FakeBlePeripheral.h"

namespace {
QPointer<FakeBleCentral> &newest()
{
    // The QPointer turns null when the central is destroyed, so last() does not return a dangling
    // pointer.
    static QPointer<FakeBleCentral> central;
    return central;
}
} // namespace

FakeBleCentral::FakeBleCentral(QObject *parent) : BleCentral(parent)
{
    newest() = this;
}

FakeBleCentral::~FakeBleCentral() = default;

void FakeBleCentral::install()
{
    BleCentral::setFactory([](QObject *parent) { return new FakeBleCentral(parent); });
}

void FakeBleCentral::uninstall()
{
    BleCentral::setFactory({});
}

FakeBleCentral *FakeBleCentral::last()
{
    return newest();
}

void FakeBleCentral::setState(State state)
{
    m_state = state;
    // Leaving PoweredOn ends the scan without counting in scanStops. Powering on again does not
    // resume it; that takes a new scanForPeripherals().
    if (state != PoweredOn)
        m_scanning = false;
    Q_EMIT stateUpdated();
}

void FakeBleCentral::scanForPeripherals(const QList<QUuid> &services, bool allowDuplicates)
{
    if (m_state != PoweredOn)
        return;
    ++scanStarts;
    scanServices = services;
    scanAllowDuplicates = allowDuplicates;
    m_scanning = true;
}

void FakeBleCentral::stopScan()
{
    ++scanStops;
    m_scanning = false;
}

bool FakeBleCentral::advertise(FakeBlePeripheral *peripheral)
{
    if (!m_scanning)
        return false;
    // An empty service list matches every peripheral; otherwise one shared uuid is enough.
    bool match = scanServices.isEmpty();
    for (const QUuid &uuid : peripheral->serviceUuids())
        match = match || scanServices.contains(uuid);
    if (!match)
        return false;
    Q_EMIT didDiscoverPeripheral(peripheral, {}, peripheral->rssi);
    return true;
}

void FakeBleCentral::connectPeripheral(BlePeripheral *peripheral, bool notify)
{
    connectRequests.push_back(peripheral);
    notifyOnDisconnection = notify;
    auto *fake = qobject_cast<FakeBlePeripheral *>(peripheral);
    if (!fake || fake->state() == BlePeripheral::Connected)
        return;
    fake->setState(BlePeripheral::Connecting);
    if (autoConnect) {
        QPointer<FakeBlePeripheral> guard(fake);
        QMetaObject::invokeMethod(
            this,
            [this, guard] {
                // Checked again when the queued call runs: a cancel may have set Disconnecting
                // meanwhile, or a test may have completed the connection already.
                if (guard && guard->state() == BlePeripheral::Connecting)
                    completeConnection(guard);
            },
            Qt::QueuedConnection);
    }
}

void FakeBleCentral::cancelPeripheralConnection(BlePeripheral *peripheral)
{
    cancelRequests.push_back(peripheral);
    auto *fake = qobject_cast<FakeBlePeripheral *>(peripheral);
    if (!fake)
        return;
    fake->setState(BlePeripheral::Disconnecting);
    QPointer<FakeBlePeripheral> guard(fake);
    QMetaObject::invokeMethod(
        this,
        [this, guard] {
            if (guard)
                dropConnection(guard);
        },
        Qt::QueuedConnection);
}

void FakeBleCentral::completeConnection(FakeBlePeripheral *peripheral)
{
    // The state changes before the signal, so slots already see the peripheral as connected.
    peripheral->setState(BlePeripheral::Connected);
    Q_EMIT didConnectPeripheral(peripheral);
}

void FakeBleCentral::dropConnection(FakeBlePeripheral *peripheral, const QString &error)
{
    peripheral->setState(BlePeripheral::Disconnected);
    Q_EMIT didDisconnectPeripheral(peripheral, error);
}
