#pragma once

#include <QString>

// Notifications of the background firmware download, posted on the main
// thread: progress (object: the fraction received as a float, 0 while the
// size is unknown) and a verified file (object: the stored JNSettingProperties).
namespace FirmwareNotification {
inline const QString Loading = QStringLiteral("FIRMWARE_LOADING_NOTIFICATION");
inline const QString Loaded = QStringLiteral("FIRMWARE_LOADED_NOTIFICATION");
} // namespace FirmwareNotification
