#pragma once

#include "BlePeripheral.h"
#include "BleRadio.h"

#include <functional>

// A peripheral over the Bluetooth LE radio: the device its central's scan saw,
// linked, discovered and read through the radio, whose reports the central
// hands on to it.
class QtBlePeripheral : public BlePeripheral
{
    Q_OBJECT
public:
    QtBlePeripheral(BleRadio *radio, const BleRadio::Device &device, QObject *parent = nullptr);
    ~QtBlePeripheral() override;

    void setDevice(const BleRadio::Device &device) { m_device = device; }

    QString identifier() const override { return m_device.id; }
    QString name() const override { return m_device.name; }
    State state() const override;

    void connectToDevice();
    void disconnectFromDevice();

    void discoverServices() override;
    void discoverCharacteristics(BleService *service) override;
    void readValue(BleCharacteristic *characteristic) override;
    void writeValue(const QByteArray &data, BleCharacteristic *characteristic, WriteType type) override;
    void setNotifyValue(bool enabled, BleCharacteristic *characteristic) override;
    void readRSSI() override;

    // The radio's reports about this device.
    void servicesDiscovered(const QList<QUuid> &uuids);
    void characteristicsDiscovered(const QUuid &service, const QList<BleRadio::Characteristic> &characteristics,
                                   const QString &error);
    void valueUpdated(const QUuid &service, const QUuid &characteristic, const QByteArray &value, const QString &error);
    void valueWritten(const QUuid &service, const QUuid &characteristic, const QByteArray &value, const QString &error);

private:
    BleService *serviceWithUuid(const QUuid &uuid) const;
    BleCharacteristic *characteristicOf(const QUuid &service, const QUuid &characteristic) const;
    // Reports later, from the event loop, as the delegate contract asks.
    void later(std::function<void()> fn);

    BleRadio *m_radio;
    BleRadio::Device m_device;
};
