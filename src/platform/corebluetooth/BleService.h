#pragma once

#include <QList>
#include <QObject>
#include <QUuid>

class BleCharacteristic;
class BlePeripheral;

// One discovered service of a peripheral. Its characteristics are empty until
// they have been discovered. Owned by its peripheral.
class BleService : public QObject
{
    Q_OBJECT
public:
    BleService(const QUuid &uuid, BlePeripheral *peripheral);

    QUuid uuid() const { return m_uuid; }
    BlePeripheral *peripheral() const { return m_peripheral; }

    QList<BleCharacteristic *> characteristics() const { return m_characteristics; }
    // Backends: the discovered characteristics (made with this service as parent).
    void setCharacteristics(const QList<BleCharacteristic *> &characteristics);
    BleCharacteristic *characteristicWithUuid(const QUuid &uuid) const;

private:
    QUuid m_uuid;
    BlePeripheral *m_peripheral;
    QList<BleCharacteristic *> m_characteristics;
};
