#pragma once

#include <QPixmap>
#include <QString>

// The community lists' images ("16：1" and "1：1" placeholders, the loading
// view's "pxw_cameraload_circle" and "pxw_cameraload"): a bundled image of that
// name wins, otherwise a plain drawn stand-in.
namespace CommunityArt {
QPixmap imageNamed(const QString &name);
} // namespace CommunityArt
