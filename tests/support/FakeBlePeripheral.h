#pragma once

#include "BlePeripheral.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <functional>

// A Bluetooth LE peripheral in memory: a table of services and
// characteristics, every write recorded, reports queued to the event loop as a
// radio stack delivers them. Tests script confirmations, errors and
// notifications.
class FakeBlePeripheral : public BlePeripheral
{
    Q_OBJECT
public:
    struct CharacteristicDef
    {
        QUuid uuid;
        int properties;
        QByteArray value;
    };
    struct Write
    {
        QUuid characteristic;
        QByteArray data;
        WriteType type;
    };

    FakeBlePeripheral(const QString &identifier, const QString &name, QObject *parent = nullptr);

    QString identifier() const override { return m_identifier; }
    QString name() const override { return m_name; }
    State state() const override { return m_state; }
    void setState(State state) { m_state = state; }
    void setName(const QString &name) { m_name = name; }

    void addService(const QUuid &uuid, const QList<CharacteristicDef> &characteristics);
    QList<QUuid> serviceUuids() const;
    // The value a later read of the characteristic gives.
    void setValueOf(const QUuid &characteristic, const QByteArray &value);

    void discoverServices() override;
    void discoverCharacteristics(BleService *service) override;
    void readValue(BleCharacteristic *characteristic) override;
    void writeValue(const QByteArray &data, BleCharacteristic *characteristic, WriteType type) override;
    void setNotifyValue(bool enabled, BleCharacteristic *characteristic) override;
    void readRSSI() override;

    // Sends a notification of the characteristic when it is subscribed.
    void notify(const QUuid &characteristic, const QByteArray &value);
    bool isNotifying(const QUuid &characteristic) const;
    BleCharacteristic *discovered(const QUuid &characteristic) const;

    QList<Write> writes;
    QList<QUuid> reads;
    QList<QPair<QUuid, bool>> notifyRequests;
    int rssiReads = 0;
    int rssi = -60;
    // Writes to these characteristics fail with the text.
    QHash<QUuid, QString> writeErrors;
    // False: writes with response are never confirmed.
    bool confirmWrites = true;

protected:
    // Called for each write after it is recorded (and its confirmation queued).
    virtual void handleWrite(const Write &write) {}
    void later(std::function<void()> fn);

private:
    struct ServiceDef
    {
        QUuid uuid;
        QList<CharacteristicDef> characteristics;
    };
    QString m_identifier;
    QString m_name;
    State m_state = Disconnected;
    QList<ServiceDef> m_layout;
};
