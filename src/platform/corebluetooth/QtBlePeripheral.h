#pragma once

#include "BlePeripheral.h"

#include <QBluetoothDeviceInfo>
#include <QBluetoothUuid>
#include <QHash>
#include <QPointer>
#include <functional>

class QLowEnergyController;
class QLowEnergyService;

// A peripheral over Qt Bluetooth: one QLowEnergyController while connected,
// one QLowEnergyService object per service whose characteristics were asked for.
class QtBlePeripheral : public BlePeripheral
{
    Q_OBJECT
public:
    explicit QtBlePeripheral(const QBluetoothDeviceInfo &info, QObject *parent = nullptr);
    ~QtBlePeripheral() override;

    static QString identifierOf(const QBluetoothDeviceInfo &info);
    QBluetoothDeviceInfo info() const { return m_info; }
    void setInfo(const QBluetoothDeviceInfo &info) { m_info = info; }

    QString identifier() const override;
    QString name() const override { return m_info.name(); }
    State state() const override;

    void connectToDevice();
    void disconnectFromDevice();

    void discoverServices() override;
    void discoverCharacteristics(BleService *service) override;
    void readValue(BleCharacteristic *characteristic) override;
    void writeValue(const QByteArray &data, BleCharacteristic *characteristic, WriteType type) override;
    void setNotifyValue(bool enabled, BleCharacteristic *characteristic) override;
    void readRSSI() override;

Q_SIGNALS:
    void connected();
    void disconnected(const QString &error);
    void connectFailed(const QString &error);

private:
    void buildServices();
    void watchService(QLowEnergyService *remote, BleService *service);
    void buildCharacteristics(QLowEnergyService *remote, BleService *service);
    void dropConnection();
    QLowEnergyService *remoteFor(BleCharacteristic *characteristic) const;
    // Reports later, from the event loop, as the delegate contract asks.
    void later(std::function<void()> fn);

    QBluetoothDeviceInfo m_info;
    QPointer<QLowEnergyController> m_controller;
    QHash<QBluetoothUuid, QLowEnergyService *> m_remote;
    QHash<QLowEnergyService *, QPointer<BleCharacteristic>> m_lastWrite;
    QHash<QLowEnergyService *, QPointer<BleCharacteristic>> m_lastRead;
    QHash<QBluetoothUuid, int> m_pendingConfirmations;
    QString m_lastError;
    bool m_connectReported = false;
};
