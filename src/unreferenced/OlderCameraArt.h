#pragma once

#include "Fonts.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QSize>
#include <QString>

class QWidget;

// Pictures, fonts and see-through looks of the older camera views and spare
// cells. A bundled image of the name wins (ImageAssets); otherwise a plain
// drawn stand-in of the requested size, so the views read right without
// shipped bitmaps. An unknown name gives a null pixmap.
namespace OlderCameraArt {
QPixmap image(const QString &name, const QSize &size);
// The size a picture is shown at when placed "at its own size".
QSize naturalSize(const QString &name);

// One of the program's faces at a point size; points are pixels here.
QFont font(Fonts::Face face, int pointSize);

// The phone's plain grey for titles and small texts.
inline QColor greyTitle()
{
    return QColor(128, 128, 128);
}

// The phone's view alpha: 0 hides the view and lets touches through.
void setAlpha(QWidget *view, double alpha);
double alpha(const QWidget *view);
} // namespace OlderCameraArt
