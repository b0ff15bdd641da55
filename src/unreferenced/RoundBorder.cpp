/*
 * Paints a filled disc and then the picture clipped to a smaller circle with the same centre, so
 * the rim left uncovered becomes the ring. Measures are in points; the canvas alone is allocated
 * in pixels.
 */
#include "RoundBorder.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <cmath>

QImage RoundBorder::circleImageWithNameBorderWidthBorderColor(const QImage &picture, double borderWidth,
                                                              const QColor &color)
{
    const double scale = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1;
    // A negative, infinite or NaN width counts as no ring.
    const double b = std::isfinite(borderWidth) ? qMax(0.0, borderWidth) : 0.0;
    const QSizeF points(picture.width() / picture.devicePixelRatio() + 2 * b,
                        picture.height() / picture.devicePixelRatio() + 2 * b);
    // Rounding up keeps a partial last pixel: 33 points at scale 1.5 make 49.5, hence 50 pixels.
    const QSize pixels(int(std::ceil(points.width() * scale)), int(std::ceil(points.height() * scale)));
    if (pixels.isEmpty())
        return QImage();
    QImage canvas(pixels, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(scale);
    canvas.fill(Qt::transparent);

    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A 100 x 60 picture with a border of 5 gives 110 x 70 points, a disc of radius 35 and a
    // picture circle of radius 30.
    const double radius = qMin(points.width(), points.height()) / 2;
    const QPointF centre(radius, radius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(centre, radius, radius);
    QPainterPath inner;
    inner.addEllipse(centre, radius - b, radius - b);
    painter.setClipPath(inner);
    painter.drawImage(QRectF(b, b, points.width() - 2 * b, points.height() - 2 * b), picture);
    painter.end();
    return canvas;
}
