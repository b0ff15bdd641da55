#pragma once

#include <QString>

// Notifications of the photo browser and its pages; they stay inside the viewers.
namespace ViewerNotification {
// Object: the RQPhoto whose loading ended, with or without a picture.
inline const QString LoadingDidEnd = QStringLiteral("RQPHOTO_LOADING_DID_END_NOTIFICATION");
// Object: a map with "progress" (float 0 ... 1) and "photo" (the RQPhoto).
inline const QString Progress = QStringLiteral("RQPHOTO_PROGRESS_NOTIFICATION");
// Object: the RQPhoto that was given a thumbnail picture.
inline const QString DisplayImage = QStringLiteral("displayImage");
} // namespace ViewerNotification
