/*
 * Holds the list of device managers behind one mutex and rebuilds it from each batch of scan
 * results. A batch empties the list, adds one manager per identifier, and ends with the update
 * notification; loading and unpairing post it too, while setDevices and save do not. The lock
 * covers just the list accesses, so notifications go out unlocked and an observer may call the
 * getters. Saving writes one archive per manager to the user defaults, and loading turns those
 * back into managers that have no peripheral yet.
 */
#include "DeviceStorage.h"

#include "BluetoothManager.h"
#include "BluetoothNames.h"
#include "GenericServiceManager.h"
#include "Logging.h"
#include "MainThread.h"
#include "NotificationCenter.h"
#include "UserDefaults.h"

#include <QCoreApplication>
#include <QPointer>

DeviceStorage::DeviceStorage() : QObject(QCoreApplication::instance()) {}

DeviceStorage *DeviceStorage::sharedInstance()
{
    // A child of the application object, made where it lives.
    ZORVIK_ASSERT_MAIN_THREAD();
    // The QPointer goes null when the application object deletes its child, so a later call never
    // returns a dangling pointer.
    static QPointer<DeviceStorage> storage;
    if (!storage)
        storage = new DeviceStorage;
    return storage;
}

QList<DeviceStorage::ManagerPtr> DeviceStorage::devices() const
{
    // The caller gets a copy whose shared pointers keep the managers alive, so it can loop without
    // holding the lock.
    QMutexLocker lock(&m_mutex);
    return m_devices;
}

void DeviceStorage::setDevices(const QList<ManagerPtr> &devices)
{
    QList<ManagerPtr> old;
    {
        QMutexLocker lock(&m_mutex);
        old = m_devices;
        m_devices = devices;
    }
    // Managers that go here are destroyed outside the lock.
}

void DeviceStorage::receiveDevices(const Notification &notification)
{
    receiveDevices(notification.object.value<QList<BlePeripheral *>>());
}

void DeviceStorage::receiveDevices(const QList<BlePeripheral *> &peripherals)
{
    setDevices({});
    for (BlePeripheral *peripheral : peripherals) {
        if (!peripheral)
            continue;
        // After the emptying only managers added earlier in this pass are found.
        ManagerPtr manager = deviceManagerWithIdentifier(peripheral->identifier());
        // A peripheral listed twice under one identifier gets one row, which ends up with the
        // later entry.
        if (manager) {
            manager->setDevice(peripheral);
        } else {
            manager = GenericServiceManager::initWithDevice(peripheral);
            // Taken after the lookup has released its own lock, as a QMutex is not recursive. It
            // ends with this branch, so connect below runs unlocked.
            QMutexLocker lock(&m_mutex);
            m_devices.push_back(manager);
        }
        if (manager->autoconnect())
            manager->connect();
    }
    postUpdated();
}

BlePeripheral *DeviceStorage::deviceForIndex(qint32 index) const
{
    const ManagerPtr manager = deviceManagerForIndex(index);
    return manager ? manager->device() : nullptr;
}

DeviceStorage::ManagerPtr DeviceStorage::deviceManagerForIndex(qint32 index) const
{
    QMutexLocker lock(&m_mutex);
    // Check and access share one lock, so the list cannot shrink between them.
    if (index < 0 || index >= m_devices.size())
        return nullptr;
    return m_devices.at(index);
}

DeviceStorage::ManagerPtr DeviceStorage::deviceManagerWithIdentifier(const QString &identifier) const
{
    QMutexLocker lock(&m_mutex);
    for (const ManagerPtr &manager : m_devices) {
        if (manager->identifier() == identifier)
            return manager;
    }
    return nullptr;
}

int DeviceStorage::indexOfDevice(BlePeripheral *device) const
{
    QMutexLocker lock(&m_mutex);
    for (int i = 0; i < m_devices.size(); ++i) {
        // A null argument matches the first manager without a peripheral, such as one just loaded.
        if (m_devices.at(i)->device() == device)
            return i;
    }
    return -1;
}

int DeviceStorage::indexOfIdentifier(const QString &identifier) const
{
    QMutexLocker lock(&m_mutex);
    for (int i = 0; i < m_devices.size(); ++i) {
        if (m_devices.at(i)->identifier() == identifier)
            return i;
    }
    return -1;
}

void DeviceStorage::unpairDevice(const ManagerPtr &manager)
{
    const int index = manager ? indexOfIdentifier(manager->identifier()) : -1;
    // Declared outside the locked block, so a manager whose last reference this is gets destroyed
    // after the unlock.
    ManagerPtr removed;
    if (index >= 0) {
        QMutexLocker lock(&m_mutex);
        removed = m_devices.takeAt(index);
    }
    // Posted even when nothing was removed. The stored list stays as it was until save is called.
    postUpdated();
}

void DeviceStorage::save()
{
    QVariantList archives;
    for (const ManagerPtr &manager : devices())
        archives.push_back(manager->archivedData());
    UserDefaults::standard().setObjectForKey(archives, BluetoothDefaults::DeviceList);
    UserDefaults::standard().synchronize();
}

void DeviceStorage::load()
{
    QList<ManagerPtr> loaded;
    int damaged = 0;
    const QVariant stored = UserDefaults::standard().objectForKey(BluetoothDefaults::DeviceList);
    // An empty list may come back from the defaults file as nothing at all.
    if (stored.canConvert<QVariantList>() && stored.typeId() != QMetaType::QString) {
        for (const QVariant &archive : stored.toList()) {
            QString why;
            if (ManagerPtr manager = GenericServiceManager::unarchive(archive.toByteArray(), &why)) {
                loaded.push_back(manager);
            } else {
                // The number is the record's position counted from 0: with records 0 and 2 good
                // and 1 damaged, a damaged record 3 gives 2 + 1 = 3. The counter goes up after the
                // message for that reason.
                qCWarning(lcBluetooth).noquote()
                    << QStringLiteral("paired device record %1 in %2 is damaged (%3): left out")
                           .arg(loaded.size() + damaged)
                           .arg(UserDefaults::standard().fileName(), why);
                ++damaged;
            }
        }
    }
    // Must come before save, which archives the member list and not this local one.
    setDevices(loaded);
    // Written again without the damaged ones, so that each is said once.
    if (damaged > 0)
        save();
    postUpdated();
}

void DeviceStorage::postUpdated()
{
    NotificationCenter::defaultCenter().postNotificationName(BluetoothNotification::DeviceStorageUpdated,
                                                             notificationObject(this));
}
