#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// The first picture of a video file, fitted into box (aspect kept, never
// enlarged): what an album video's page shows under its play button. Any
// thread; a null image when the file has no decodable video.
namespace VideoPoster {
QImage firstFrame(const QString &path, const QSize &box);
} // namespace VideoPoster
