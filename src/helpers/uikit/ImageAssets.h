#pragma once

#include <QPixmap>
#include <QString>

// The application's named images. A file under the ":/images/" resources wins;
// the few images the core needs are otherwise drawn here, so the application
// looks right without shipping bitmaps.
namespace ImageAssets {
QPixmap imageNamed(const QString &name);
} // namespace ImageAssets
