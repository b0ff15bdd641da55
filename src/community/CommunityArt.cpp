#include "CommunityArt.h"

#include "ImageAssets.h"

#include <QPainter>
#include <QPainterPath>

namespace CommunityArt {

namespace {
QPixmap placeholder(int w, int h)
{
    QPixmap pixmap(w, h);
    pixmap.fill(QColor(58, 58, 58));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A faint picture mark in the middle: a frame with a hill and a sun.
    const int side = qMin(w, h) / 3;
    const QRectF frame((w - side * 1.3) / 2, (h - side) / 2.0, side * 1.3, side);
    p.setPen(QPen(QColor(95, 95, 95), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame, 3, 3);
    QPainterPath hill;
    hill.moveTo(frame.left() + 2, frame.bottom() - 2);
    hill.lineTo(frame.left() + frame.width() * 0.4, frame.top() + frame.height() * 0.45);
    hill.lineTo(frame.right() - 2, frame.bottom() - 2);
    p.setBrush(QColor(95, 95, 95));
    p.drawPath(hill);
    p.drawEllipse(QPointF(frame.right() - frame.width() * 0.25, frame.top() + frame.height() * 0.3), side / 10.0,
                  side / 10.0);
    return pixmap;
}

QPixmap drawn(const QString &name)
{
    if (name == QStringLiteral("16：1"))
        return placeholder(320, 180);
    if (name == QStringLiteral("1：1"))
        return placeholder(200, 200);
    if (name == QLatin1String("pxw_cameraload_circle")) {
        QPixmap pixmap(58, 58);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // A ring open on one side, so that its turning shows.
        p.setPen(QPen(QColor(206, 67, 49), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(3, 3, 52, 52), 90 * 16, 280 * 16);
        return pixmap;
    }
    if (name == QLatin1String("pxw_cameraload")) {
        QPixmap pixmap(26, 20);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(1, 4, 24, 15), 3, 3);
        p.drawRect(QRectF(8, 1, 10, 4));
        p.setBrush(QColor(206, 67, 49));
        p.drawEllipse(QPointF(13, 11.5), 4.5, 4.5);
        return pixmap;
    }
    return QPixmap();
}
} // namespace

QPixmap imageNamed(const QString &name)
{
    const QPixmap bundled = ImageAssets::imageNamed(name);
    return bundled.isNull() ? drawn(name) : bundled;
}

} // namespace CommunityArt
