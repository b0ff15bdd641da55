#pragma once

#include <QPixmap>
#include <QString>

// The images of the spare community screens ("pxw_btn_nor", "pxw_btn_pre",
// "pxw_content_more"; the community placeholders come from CommunityArt): a
// bundled image of that name wins, otherwise a plain drawn stand-in.
namespace SpareCommunityArt {
QPixmap imageNamed(const QString &name);
} // namespace SpareCommunityArt
