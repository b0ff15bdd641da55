#pragma once

#include <QPixmap>
#include <QString>

// The file browser's images ("back_nor", "back_pre", "photo_default",
// "video_default", "icon", "setting_finish_bg", "setting_finish_oc"): a
// bundled image of that name wins, otherwise a plain drawn stand-in.
namespace FileBrowserArt {
QPixmap imageNamed(const QString &name);
} // namespace FileBrowserArt
