/*
 * Finds a picture by name in stages: a bundled image first, then DownloadArt for the two default
 * thumbnails, then a picture painted here at a fixed pixel size. The painted ones are made anew on
 * each call, and an unknown name gives a null pixmap.
 */
#include "FileBrowserArt.h"

#include "DownloadArt.h"
#include "ImageAssets.h"

#include <QPainter>

namespace {

QPixmap backArrow(const QColor &colour)
{
    // A chevron in the left part of the 60 x 40 button, as the bar's own.
    QPixmap pixmap(60, 40);
    // A new QPixmap starts with undefined content, so it is cleared before anything is painted.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(24, 11), QPointF(15, 20));
    p.drawLine(QPointF(15, 20), QPointF(24, 29));
    return pixmap;
}

QPixmap buttonBackground(const QColor &colour)
{
    QPixmap pixmap(40, 44);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(197, 197, 197), 1));
    p.setBrush(colour);
    // The 1-pixel pen is centred on the path, so the half-pixel inset puts the border exactly on
    // the outermost pixels: 0.5 + 39 = 39.5 of 40 across, 0.5 + 43 = 43.5 of 44 down.
    p.drawRoundedRect(QRectF(0.5, 0.5, 39, 43), 6, 6);
    return pixmap;
}

QPixmap appIcon()
{
    QPixmap pixmap(60, 60);
    pixmap.fill(QColor(206, 67, 49));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(14, 20, 32, 22), 4, 4);
    // Painted last and in the background colour, so the circle looks like a hole in the middle of
    // the white shape.
    p.setBrush(QColor(206, 67, 49));
    p.drawEllipse(QPointF(30, 31), 7, 7);
    return pixmap;
}

} // namespace

namespace FileBrowserArt {

QPixmap imageNamed(const QString &name)
{
    const QPixmap bundled = ImageAssets::imageNamed(name);
    if (!bundled.isNull())
        return bundled;
    if (name == QLatin1String("photo_default") || name == QLatin1String("video_default"))
        return DownloadArt::imageNamed(name);
    if (name == QLatin1String("back_nor"))
        return backArrow(Qt::white);
    if (name == QLatin1String("back_pre"))
        return backArrow(QColor(240, 190, 180));
    if (name == QLatin1String("setting_finish_bg"))
        return buttonBackground(QColor(245, 245, 245));
    if (name == QLatin1String("setting_finish_oc"))
        return buttonBackground(QColor(220, 220, 220));
    if (name == QLatin1String("icon"))
        return appIcon();
    return QPixmap();
}

} // namespace FileBrowserArt
