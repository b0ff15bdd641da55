#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// The first picture of a video file, fitted into box (aspect kept, never
// enlarged): what an album video's page shows under its play button. With
// Qt::KeepAspectRatioByExpanding it covers box instead (a thumbnail cut from
// it). Any thread; a null image when the file has no decodable video.
namespace VideoPoster {
QImage firstFrame(const QString &path, const QSize &box, Qt::AspectRatioMode mode = Qt::KeepAspectRatio);
// Opens the decoding libraries ahead of the first poster (any thread; at once
// when they are open). False when they cannot be opened.
bool prepare();
bool isPrepared();
} // namespace VideoPoster
