#pragma once

#include <QByteArray>
#include <QObject>
#include <QUuid>

class BlePeripheral;
class BleService;

// One characteristic of a discovered service, with the last value read or
// notified. Owned by its service; backends fill it, callers only read it.
class BleCharacteristic : public QObject
{
    Q_OBJECT
public:
    // The GATT property bits.
    enum Property { Read = 0x02, WriteWithoutResponse = 0x04, Write = 0x08, Notify = 0x10, Indicate = 0x20 };

    BleCharacteristic(const QUuid &uuid, int properties, BleService *service);

    QUuid uuid() const { return m_uuid; }
    int properties() const { return m_properties; }
    BleService *service() const { return m_service; }
    BlePeripheral *peripheral() const;

    QByteArray value() const { return m_value; }
    void setValue(const QByteArray &value) { m_value = value; }
    bool isNotifying() const { return m_notifying; }
    void setNotifying(bool notifying) { m_notifying = notifying; }

private:
    QUuid m_uuid;
    int m_properties;
    BleService *m_service;
    QByteArray m_value;
    bool m_notifying = false;
};
