#pragma once

#include <QString>

// Names that several layers share: the application's life-cycle notifications
// and the user-default keys read and written in more than one place.
namespace AppNotification {
inline const QString EndBackground = QStringLiteral("appEndBackground_Notification");
inline const QString ToBackground = QStringLiteral("appToBackground_Notification");
} // namespace AppNotification

namespace DefaultsKey {
inline const QString UserLanguage = QStringLiteral("userLanguage");
inline const QString LastRunVersion = QStringLiteral("last_run_version_of_application");
inline const QString ServerFirmwareInfo = QStringLiteral("pxw_server_firmware_info");
inline const QString LastConnectedSerial = QStringLiteral("last_connected_sn");
// The self-timer's remaining seconds: the countdown writes it, the live view reads it.
inline const QString SelfTimerRemaining = QStringLiteral("time");
// First-use guides of the live view's two layouts.
inline const QString VideoGuideShown = QStringLiteral("video");
inline const QString PhotoGuideShown = QStringLiteral("photo");
// The square's first-use flag and the application version it last showed.
inline const QString SquareGuideShown = QStringLiteral("sns");
inline const QString ShownVersion = QStringLiteral("version");
// Landscape hints sit higher.
inline const QString Landscape = QStringLiteral("Heng");
} // namespace DefaultsKey
