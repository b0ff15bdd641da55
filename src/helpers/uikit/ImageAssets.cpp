/*
 * Turns an image name into a pixmap, from the resources if a file of that name exists and
 * otherwise by painting it. Both imageNamed overloads ask bundled first and fall back to drawn,
 * which tests the name case by case. The sized overload stretches the result to the size, except
 * for the pictures that drawn can paint straight at that size.
 */
#include "ImageAssets.h"

#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <optional>

namespace {
// Paints the picture for a known name and returns a null pixmap for any other. The size matters
// only to the pxw_toolbar_icon names; the other pictures have fixed sizes.
QPixmap drawn(const QString &name, const QSize &size = QSize())
{
    if (name == QLatin1String("shade")) {
        QPixmap pixmap(320, 60);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        QLinearGradient g(0, 0, 0, 60);
        g.setColorAt(0, QColor(0, 0, 0, 0));
        g.setColorAt(1, QColor(0, 0, 0, 150));
        p.fillRect(pixmap.rect(), g);
        return pixmap;
    }
    if (name.startsWith(QLatin1String("pxw_toolbar_icon"))) {
        // Drawn on a 147-pixel grid, at the size asked for.
        const QSize side = size.isEmpty() ? QSize(147, 147) : size;
        QPixmap pixmap(side);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // Everything below stays in grid units: at 60 x 60 the factor is about 0.41, so the
        // 139-unit circle comes out near 57 pixels wide. A size that is not square stretches the
        // picture.
        p.scale(side.width() / 147.0, side.height() / 147.0);
        p.setBrush(QColor(206, 67, 49));
        p.setPen(QPen(Qt::white, 6));
        // The pen is 6 wide and centred on the edge, so the ring covers 1 to 146 and stays inside
        // the 147 grid.
        p.drawEllipse(QRectF(4, 4, 139, 139));
        // A small camera body with its lens.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(38, 52, 71, 48), 8, 8);
        p.drawRect(QRectF(58, 44, 30, 10));
        p.setBrush(QColor(206, 67, 49));
        // The lens shares the body's centre: 38 + 71 / 2 = 73.5 across and 52 + 48 / 2 = 76 down.
        p.drawEllipse(QPointF(73.5, 76), 15, 15);
        return pixmap;
    }
    if (name == QLatin1String("success.png") || name == QLatin1String("error.png")) {
        QPixmap pixmap(37, 37);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (name == QLatin1String("success.png")) {
            QPainterPath path;
            path.moveTo(7, 19);
            path.lineTo(15, 27);
            path.lineTo(30, 10);
            p.drawPath(path);
        } else {
            p.drawLine(9, 9, 28, 28);
            p.drawLine(28, 9, 9, 28);
        }
        return pixmap;
    }
    if (name.startsWith(QLatin1String("btn_back"))) {
        QPixmap pixmap(13, 22);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // Only the ending of the name picks the colour; every other btn_back name gets the white
        // arrow.
        const QColor colour = name.endsWith(QLatin1String("pressed")) ? QColor(200, 200, 200) : QColor(Qt::white);
        p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(11, 2, 2, 11);
        p.drawLine(2, 11, 11, 20);
        return pixmap;
    }
    if (name == QLatin1String("captureBgImage")) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::black);
        return pixmap;
    }
    return QPixmap();
}
} // namespace

namespace ImageAssets {

namespace {
// The bundled file of that name, when there is one.
std::optional<QPixmap> bundled(const QString &name)
{
    const QString resource = QStringLiteral(":/images/") + name;
    if (!QFile::exists(resource))
        return std::nullopt;
    // The file's existence alone decides: once it is there, its pixmap is returned and nothing is
    // drawn.
    return QPixmap(resource);
}
} // namespace

QPixmap imageNamed(const QString &name)
{
    if (std::optional<QPixmap> file = bundled(name))
        return *file;
    return drawn(name);
}

QPixmap imageNamed(const QString &name, const QSize &size)
{
    if (const std::optional<QPixmap> file = bundled(name))
        return file->scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The camera button's picture is drawn at the size it is shown at.
    if (name.startsWith(QLatin1String("pxw_toolbar_icon")))
        return drawn(name, size);
    // These are painted at their fixed size and then stretched; an unknown name stays a null
    // pixmap.
    return drawn(name).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace ImageAssets
