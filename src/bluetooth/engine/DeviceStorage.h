#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <memory>

class BlePeripheral;
class GenericServiceManager;
struct Notification;

// The registry of known devices: one service manager per peripheral, rebuilt
// from scan results, handed to the device list by row, and kept in user
// defaults under "deviceList". Posts "DeviceStorageUpdated" when it changes.
class DeviceStorage : public QObject
{
    Q_OBJECT
public:
    using ManagerPtr = std::shared_ptr<GenericServiceManager>;

    static DeviceStorage *sharedInstance();

    // The notification's object is the list of peripherals of the current scan.
    void receiveDevices(const Notification &notification);
    void receiveDevices(const QList<BlePeripheral *> &peripherals);

    // nullptr outside the list.
    BlePeripheral *deviceForIndex(qint32 index) const;
    ManagerPtr deviceManagerForIndex(qint32 index) const;
    ManagerPtr deviceManagerWithIdentifier(const QString &identifier) const;
    int indexOfDevice(BlePeripheral *device) const;
    int indexOfIdentifier(const QString &identifier) const;

    void unpairDevice(const ManagerPtr &manager);
    void load();
    void save();

    QList<ManagerPtr> devices() const;
    void setDevices(const QList<ManagerPtr> &devices);

private:
    DeviceStorage();
    void postUpdated();

    mutable QMutex m_mutex;
    QList<ManagerPtr> m_devices;
};
