#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// The community screens' images (list placeholders "16：1" and "1：1", the
// loading view's pictures, the album's play icon, the FAQ's category pictures
// and logo, the WeChat screens' background, code, buttons and steps): a bundled
// image of that name wins, otherwise a plain drawn stand-in.
namespace CommunityArt {
QPixmap imageNamed(const QString &name);
// picture scaled to cover size, cut to it (aspect fill).
QPixmap aspectFill(const QPixmap &picture, const QSize &size);
} // namespace CommunityArt
