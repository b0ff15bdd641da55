#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>

// The Bluetooth LE radio behind BleCentral: scans, links to devices and their
// GATT services, named by plain values (a device by its identifier, services
// and characteristics by UUID). Qt Bluetooth drives it, in a module of its own
// that is loaded when the first central is made, so the program starts without
// the Bluetooth libraries; without the module there is no radio and the
// central says Bluetooth is unsupported.
//
// The module implements this class: it stays free of Qt's meta-object system
// and of out-of-line members, so the module needs nothing from the program.
class BleRadio
{
public:
    enum class Adapter { Unsupported, PoweredOff, PoweredOn };
    enum class Link { Disconnected, Connecting, Connected, Disconnecting };

    struct Device
    {
        // A stable text that tells the device apart (its address, or the
        // platform's identifier for it).
        QString id;
        QString name;
        int rssi = 0;
        QList<QUuid> services; // advertised
    };
    struct Characteristic
    {
        QUuid uuid;
        int properties = 0; // the GATT property bits
        QByteArray value;
    };

    // What the radio reports, always later from the event loop of the thread
    // that made it, never inside a call; every member may be left empty.
    struct Handlers
    {
        std::function<void(Adapter adapter)> adapterChanged;
        // again: an update of a device seen before in this scan.
        std::function<void(const Device &device, bool again)> deviceSeen;
        std::function<void(const QString &id)> connected;
        // A link that was up went down; the error is empty when it was asked for.
        std::function<void(const QString &id, const QString &error)> disconnected;
        std::function<void(const QString &id, const QString &error)> connectFailed;
        std::function<void(const QString &id, const QList<QUuid> &services)> servicesDiscovered;
        std::function<void(const QString &id, const QUuid &service, const QList<Characteristic> &characteristics,
                           const QString &error)>
            characteristicsDiscovered;
        // A read answered, or a notification arrived.
        std::function<void(const QString &id, const QUuid &service, const QUuid &characteristic,
                           const QByteArray &value, const QString &error)>
            valueUpdated;
        // A write with response was confirmed, or any write failed.
        std::function<void(const QString &id, const QUuid &service, const QUuid &characteristic,
                           const QByteArray &value, const QString &error)>
            valueWritten;
    };

    // The module's entry points (extern "C"): its build of this interface,
    // and the radio maker.
    static constexpr int kInterfaceVersion = 1;
    using Factory = BleRadio *(*)(const Handlers &handlers);
    static constexpr const char *kVersionSymbol = "zorvikBleRadioInterfaceVersion";
    static constexpr const char *kFactorySymbol = "zorvikCreateBleRadio";

    virtual ~BleRadio() = default;

    // Bluetooth LE devices only, until stopScan(); only while powered on.
    virtual void startScan() = 0;
    virtual void stopScan() = 0;
    virtual bool isScanning() const = 0;

    // Devices are those a scan has seen.
    virtual Link link(const QString &id) const = 0;
    virtual void connectDevice(const QString &id) = 0;
    virtual void disconnectDevice(const QString &id) = 0;
    virtual void discoverServices(const QString &id) = 0;
    virtual void discoverCharacteristics(const QString &id, const QUuid &service) = 0;
    virtual void read(const QString &id, const QUuid &service, const QUuid &characteristic) = 0;
    virtual void write(const QString &id, const QUuid &service, const QUuid &characteristic, const QByteArray &data,
                       bool withResponse) = 0;
    // False when the characteristic cannot notify (nothing was asked).
    virtual bool setNotify(const QString &id, const QUuid &service, const QUuid &characteristic, bool enabled) = 0;

    // A radio from the module, or nullptr when it cannot be loaded. Main thread.
    static std::unique_ptr<BleRadio> create(Handlers handlers);
};
