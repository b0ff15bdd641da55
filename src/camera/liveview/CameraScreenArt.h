#pragma once

#include <QFont>
#include <QPixmap>
#include <QString>

class QPushButton;
class QWidget;

// Pictures, button backgrounds and fonts of the connect and failure screens.
// The pictures are drawn here, so the screens need no image files.
namespace CameraScreenArt {
int screenWidth();
int screenHeight();

// "loading_circle" (the spinner) and "fail_link" (the broken link).
QPixmap image(const QString &name);

// A button with white bold 15-point text over the background pair
// "<base>_nor" / "<base>_pre" ("fanhui", "wrongLef", "wrongRif").
QPushButton *imageButton(const QString &title, const QString &base, QWidget *parent);

// "Helvetica-Bold" / "Helvetica" / the system font at a point size.
QFont boldFont(int pointSize);
QFont plainFont(int pointSize);
QFont systemFont(int pointSize);
} // namespace CameraScreenArt
