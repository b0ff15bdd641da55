#pragma once

#include <QString>

// Notifications of the download queue (object: the task) and of the second
// downloader (object: an HVResultObject).
namespace DownloadNotification {
inline const QString Loading = QStringLiteral("kHTTP_LOADING_NOTIFICATION");
inline const QString Loaded = QStringLiteral("kHTTP_LOADED_NOTIFICATION");
inline const QString ServeLoading = QStringLiteral("HTTP_LOADING_NOTIFICATION");
inline const QString ServeLoaded = QStringLiteral("HTTP_LOADED_NOTIFICATION");
} // namespace DownloadNotification
