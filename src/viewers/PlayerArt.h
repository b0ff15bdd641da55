#pragma once

#include <QPixmap>
#include <QString>

// The video player's and the video preview's images ("jindutiao_nor",
// "btn_play_nor@3x", "btn_stop_nor@3x", "btn_content_play_nor@3x",
// "btn_content_stop_nor@3x", "btn_content_quanpin_nor@3x",
// "btn_content_quanpin_pre@3x", "forward_backward", "share_nor", "bofang_bg",
// "btn_back_normal", "btn_back_pressed"): a bundled image wins, otherwise a
// plain drawn stand-in.
namespace PlayerArt {
QPixmap imageNamed(const QString &name);
} // namespace PlayerArt
