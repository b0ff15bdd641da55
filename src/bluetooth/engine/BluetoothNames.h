#pragma once

#include "BleUuid.h"

#include <QString>
#include <QUuid>

// Notification names of the Bluetooth tool (each value equals its name).
namespace BluetoothNotification {
inline const QString ReceiveDevices = QStringLiteral("BluetoothManagerReceiveDevices");
inline const QString ConnectingToDevice = QStringLiteral("BluetoothManagerConnectingToDevice");
inline const QString ConnectedToDevice = QStringLiteral("BluetoothManagerConnectedToDevice");
inline const QString DisconnectedFromDevice = QStringLiteral("BluetoothManagerDisconnectedFromDevice");
inline const QString DeviceStorageUpdated = QStringLiteral("DeviceStorageUpdated");
inline const QString DidReceiveValue = QStringLiteral("GenericServiceManagerDidReceiveValue");
inline const QString DidSendValue = QStringLiteral("GenericServiceManagerDidSendValue");
// userInfo key of DidReceiveValue / DidSendValue: the error text, when the device reported one.
inline const QString ErrorKey = QStringLiteral("error");
} // namespace BluetoothNotification

// User-defaults keys of the Bluetooth tool.
namespace BluetoothDefaults {
inline const QString DeviceList = QStringLiteral("deviceList");
inline const QString MemoryType = QStringLiteral("memoryType");
inline const QString MemoryBank = QStringLiteral("memoryBank");
inline const QString BlockSize = QStringLiteral("blockSize");
inline const QString I2cAddress = QStringLiteral("i2cAddress");
inline const QString I2cSDAAddress = QStringLiteral("i2cSDAAddress");
inline const QString I2cSCLAddress = QStringLiteral("i2cSCLAddress");
inline const QString SpiMISOAddress = QStringLiteral("spiMISOAddress");
inline const QString SpiMOSIAddress = QStringLiteral("spiMOSIAddress");
inline const QString SpiCSAddress = QStringLiteral("spiCSAddress");
inline const QString SpiSCKAddress = QStringLiteral("spiSCKAddress");
} // namespace BluetoothDefaults

// GATT identifiers: the SUOTA service and five of its characteristics.
constexpr quint16 SUOTAServiceUUID16 = 0xFEF5;
inline const QUuid SUOTAServiceUUID = BleUuid::fromShort(SUOTAServiceUUID16);
inline const QUuid SUOTAMemoryDeviceUUID{QStringLiteral("8082CAA8-41A6-4021-91C6-56F9B954CC34")};
inline const QUuid SUOTAGpioMapUUID{QStringLiteral("724249F0-5EC3-4B5F-8804-42345AF08651")};
inline const QUuid SUOTAPatchLengthUUID{QStringLiteral("9D84B9A3-000C-49D8-9183-855B673FDA31")};
inline const QUuid SUOTAPatchDataUUID{QStringLiteral("457871E8-D516-4CA1-9116-57D0B17B9CB2")};
inline const QUuid SUOTAServiceStatusUUID{QStringLiteral("5F78DF94-798C-46F5-990A-B3EB6A065C88")};

// The Device Information strings (16-bit identifiers of the Bluetooth SIG).
namespace DeviceInformation {
constexpr quint16 ServiceUUID16 = 0x180A;
constexpr quint16 ModelNumberString = 0x2A24;
constexpr quint16 FirmwareRevisionString = 0x2A26;
constexpr quint16 SoftwareRevisionString = 0x2A28;
constexpr quint16 ManufacturerNameString = 0x2A29;
} // namespace DeviceInformation
