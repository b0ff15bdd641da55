#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// The application's named images. A file under the ":/images/" resources wins;
// the few images the core needs are otherwise drawn here, so the application
// looks right without shipping bitmaps.
namespace ImageAssets {
QPixmap imageNamed(const QString &name);
// The same at size (in pixels): a bundled file scaled to it, a drawn one drawn
// at it where it can be.
QPixmap imageNamed(const QString &name, const QSize &size);
} // namespace ImageAssets
