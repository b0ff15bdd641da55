#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// The square's and the network guide's images ("pxw_pot", "pxw_nav_more_nor",
// "mine_background.jpg", "pxw_WIFI", "pxw_content_more", "lead_image_sns",
// "pxw_camera", "pxw_guide_wifi", the phone pictures, "pxw_next_nor", ...): a
// bundled image of that name wins, otherwise a drawn stand-in. size is used by
// the pictures that fill a screen or a page.
namespace SquareArt {
QPixmap imageNamed(const QString &name, const QSize &size = QSize());
} // namespace SquareArt
