/*
 * Turns calls on a peripheral into radio requests keyed by the device id, and the radio's answers
 * back into service and characteristic objects before they are reported. Requests and answers name
 * things by UUID, and an answer whose UUID matches no object held here is dropped. Services
 * therefore have to be discovered before their characteristics, and those before a value can be
 * matched. The link state is not stored but asked of the radio on each call.
 */
#include "QtBlePeripheral.h"

#include "BleCharacteristic.h"
#include "BleService.h"

#include <QPointer>

QtBlePeripheral::QtBlePeripheral(BleRadio *radio, const BleRadio::Device &device, QObject *parent)
    : BlePeripheral(parent), m_radio(radio), m_device(device)
{
}

QtBlePeripheral::~QtBlePeripheral() = default;

BlePeripheral::State QtBlePeripheral::state() const
{
    switch (m_radio->link(m_device.id)) {
    case BleRadio::Link::Disconnected:
        return Disconnected;
    case BleRadio::Link::Connecting:
        return Connecting;
    case BleRadio::Link::Connected:
        return Connected;
    case BleRadio::Link::Disconnecting:
        return Disconnecting;
    }
    return Disconnected;
}

void QtBlePeripheral::later(std::function<void()> fn)
{
    // Queued even when the caller is on this object's thread, so fn runs after the caller has
    // returned. Qt discards the call if this object is destroyed first, which keeps the captured
    // this valid.
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

void QtBlePeripheral::connectToDevice()
{
    m_radio->connectDevice(m_device.id);
}

void QtBlePeripheral::disconnectFromDevice()
{
    m_radio->disconnectDevice(m_device.id);
}

void QtBlePeripheral::discoverServices()
{
    m_radio->discoverServices(m_device.id);
}

void QtBlePeripheral::servicesDiscovered(const QList<QUuid> &uuids)
{
    QList<BleService *> list;
    for (const QUuid &uuid : uuids) {
        // A service that is already known keeps its object and the characteristics it holds; a
        // UUID not among the current services gets a new one.
        BleService *service = serviceWithUuid(uuid);
        list.push_back(service ? service : new BleService(uuid, this));
    }
    // The list is in place before the report, so whoever handles the report can read the new
    // services.
    setServices(list);
    reportServicesDiscovered();
}

void QtBlePeripheral::discoverCharacteristics(BleService *service)
{
    if (service)
        m_radio->discoverCharacteristics(m_device.id, service->uuid());
}

void QtBlePeripheral::characteristicsDiscovered(const QUuid &uuid, const QList<BleRadio::Characteristic> &found,
                                                const QString &error)
{
    BleService *service = serviceWithUuid(uuid);
    if (!service)
        return;
    // After an error the characteristics found earlier stay as they were, and just the error is
    // reported.
    if (error.isEmpty()) {
        QList<BleCharacteristic *> list;
        for (const BleRadio::Characteristic &c : found) {
            BleCharacteristic *ch = service->characteristicWithUuid(c.uuid);
            // A known characteristic keeps its object and the properties it was made with; its
            // value is refreshed below.
            if (!ch)
                ch = new BleCharacteristic(c.uuid, c.properties, service);
            ch->setValue(c.value);
            list.push_back(ch);
        }
        service->setCharacteristics(list);
    }
    reportCharacteristicsDiscovered(service, error);
}

void QtBlePeripheral::readValue(BleCharacteristic *characteristic)
{
    if (characteristic && characteristic->service())
        m_radio->read(m_device.id, characteristic->service()->uuid(), characteristic->uuid());
}

void QtBlePeripheral::valueUpdated(const QUuid &service, const QUuid &characteristic, const QByteArray &value,
                                   const QString &error)
{
    BleCharacteristic *ch = characteristicOf(service, characteristic);
    if (!ch)
        return;
    // A failed read leaves the last good value in place.
    if (error.isEmpty())
        ch->setValue(value);
    reportValueUpdated(ch, error);
}

void QtBlePeripheral::writeValue(const QByteArray &data, BleCharacteristic *characteristic, WriteType type)
{
    if (!characteristic || !characteristic->service()) {
        // The characteristic may be destroyed before the queued call runs, and the guard then
        // turns null and nothing is reported. A null argument ends the same way.
        QPointer<BleCharacteristic> guard(characteristic);
        later([this, guard] {
            if (guard)
                reportValueWritten(guard, QStringLiteral("The device is not connected."));
        });
        return;
    }
    m_radio->write(m_device.id, characteristic->service()->uuid(), characteristic->uuid(), data, type == WithResponse);
}

void QtBlePeripheral::valueWritten(const QUuid &service, const QUuid &characteristic, const QByteArray &value,
                                   const QString &error)
{
    BleCharacteristic *ch = characteristicOf(service, characteristic);
    if (!ch)
        return;
    // The stored value follows a write once the radio reports it without an error, not when the
    // write is requested.
    if (error.isEmpty())
        ch->setValue(value);
    reportValueWritten(ch, error);
}

void QtBlePeripheral::setNotifyValue(bool enabled, BleCharacteristic *characteristic)
{
    // The flag changes when the radio accepts the request; a refusal leaves it as it was.
    if (characteristic && characteristic->service() &&
        m_radio->setNotify(m_device.id, characteristic->service()->uuid(), characteristic->uuid(), enabled))
        characteristic->setNotifying(enabled);
}

void QtBlePeripheral::readRSSI()
{
    // No signal strength is read from a link; the last advertisement's
    // reading stands in for it.
    later([this] { reportRSSI(m_device.rssi); });
}

BleService *QtBlePeripheral::serviceWithUuid(const QUuid &uuid) const
{
    for (BleService *service : services()) {
        if (service->uuid() == uuid)
            return service;
    }
    // Null tells the callers above to drop the answer or to make a new service.
    return nullptr;
}

BleCharacteristic *QtBlePeripheral::characteristicOf(const QUuid &service, const QUuid &characteristic) const
{
    BleService *s = serviceWithUuid(service);
    return s ? s->characteristicWithUuid(characteristic) : nullptr;
}
