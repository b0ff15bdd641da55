#pragma once

#include <QPixmap>
#include <QString>

// The download rows' images ("video_default", "photo_default", "down_begin",
// "status_waiting", "down_stop"): a bundled image of that name wins, otherwise
// a plain drawn stand-in so the lists read right without shipped bitmaps.
namespace DownloadArt {
QPixmap imageNamed(const QString &name);
} // namespace DownloadArt
