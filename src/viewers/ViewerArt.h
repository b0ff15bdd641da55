#pragma once

#include <QPixmap>
#include <QString>

// The photo browser's images ("RQPhotoBrowser.bundle/images/ImageError.png",
// the selection marks, "pxw_play_nor", "downicon_nor", "delcon_nor", the grid
// and arrow bar icons, ...): a bundled image of that name wins, otherwise a
// plain drawn stand-in.
namespace ViewerArt {
QPixmap imageNamed(const QString &name);
} // namespace ViewerArt
