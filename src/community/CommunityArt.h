#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>
#include <QUrl>

// The community screens' images (list placeholders "16：1" and "1：1", the
// loading view's pictures, the album's play icon, the FAQ's category pictures
// and logo, the WeChat screens' background, code, buttons and steps): a bundled
// image of that name wins, otherwise a plain drawn stand-in.
class QLabel;

namespace CommunityArt {
QPixmap imageNamed(const QString &name);
// The same at size: a placeholder is drawn at it, anything else scaled to it.
QPixmap imageNamed(const QString &name, const QSize &size);
// picture scaled to cover size, cut to it (aspect fill).
QPixmap aspectFill(const QPixmap &picture, const QSize &size);
// Shows placeholder in label now and loads the picture at url into it once
// the application's first picture is on screen (at once after that): the
// square's first picture does not wait for its pictures' look-ups.
void setImageAfterFirstFrame(QLabel *label, const QUrl &url, const QPixmap &placeholder);
} // namespace CommunityArt
