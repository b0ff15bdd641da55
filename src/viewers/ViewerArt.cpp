/*
 * Supplies the viewer's pictures by name. imageNamed prefers a bundled resource and otherwise lets
 * drawn choose a painting function from the bare file name. These functions put fixed shapes on a
 * transparent pixmap; just the selection mark scales with a given side. No state is held here
 * between calls, so a drawn picture is painted anew each time.
 */
#include "ViewerArt.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>

namespace {
QPixmap canvas(int w, int h)
{
    QPixmap pixmap(w, h);
    // A new pixmap's contents are undefined until filled, and the icons need a clear background.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap errorImage()
{
    // A broken picture: a frame with a mountain and a slash through it.
    QPixmap pixmap = canvas(50, 50);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 200, 200), 3));
    p.drawRoundedRect(QRectF(5, 9, 40, 32), 4, 4);
    QPainterPath hill;
    hill.moveTo(9, 37);
    hill.lineTo(20, 24);
    hill.lineTo(28, 32);
    hill.lineTo(33, 27);
    hill.lineTo(41, 37);
    p.drawPath(hill);
    p.setPen(QPen(QColor(206, 67, 49), 4, Qt::SolidLine, Qt::RoundCap));
    // Painted last so that the slash crosses both frame and hill.
    p.drawLine(QPointF(8, 44), QPointF(42, 6));
    return pixmap;
}

QPixmap selectionMark(int side, bool on)
{
    QPixmap pixmap = canvas(side, side);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 3 leaves room for the outline, half of which falls outside the circle: side 26
    // gives a circle 20 wide.
    const QRectF circle(3, 3, side - 6, side - 6);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(on ? QColor(0, 122, 255) : QColor(0, 0, 0, 60));
    p.drawEllipse(circle);
    if (on) {
        QPainterPath tick;
        // The tick is given in fractions of the side, so the 44 and 26 pixel marks keep the same
        // shape, though the pen width stays the same.
        tick.moveTo(side * 0.3, side * 0.52);
        tick.lineTo(side * 0.45, side * 0.66);
        tick.lineTo(side * 0.72, side * 0.36);
        p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // drawPath fills open paths as well, so the circle's brush has to go for the tick to be a
        // plain stroke.
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    }
    return pixmap;
}

QPixmap playButton(bool pressed)
{
    QPixmap pixmap = canvas(58, 58);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(pressed ? QColor(255, 255, 255, 110) : QColor(0, 0, 0, 90));
    p.drawEllipse(QRectF(2, 2, 54, 54));
    QPainterPath triangle;
    // The corners average to about (29.3, 29), which puts the triangle's weight at the centre of
    // the 58 pixel circle.
    triangle.moveTo(23, 17);
    triangle.lineTo(42, 29);
    triangle.lineTo(23, 41);
    triangle.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(triangle);
    return pixmap;
}

QPixmap downloadIcon(bool pressed)
{
    QPixmap pixmap = canvas(30, 30);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(pressed ? QColor(230, 180, 170) : QColor(Qt::white), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Shaft and both barbs end at (15, 19), so the round caps merge into one arrow tip above the
    // base line.
    p.drawLine(QPointF(15, 4), QPointF(15, 19));
    p.drawLine(QPointF(8, 12), QPointF(15, 19));
    p.drawLine(QPointF(22, 12), QPointF(15, 19));
    p.drawLine(QPointF(5, 26), QPointF(25, 26));
    return pixmap;
}

QPixmap deleteIcon(bool pressed)
{
    QPixmap pixmap = canvas(30, 30);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(
        QPen(pressed ? QColor(230, 180, 170) : QColor(Qt::white), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // From top to bottom: the lid, its handle, the can and two ribs.
    p.drawLine(QPointF(5, 7), QPointF(25, 7));
    p.drawLine(QPointF(12, 7), QPointF(12, 4));
    p.drawLine(QPointF(12, 4), QPointF(18, 4));
    p.drawLine(QPointF(18, 4), QPointF(18, 7));
    p.drawRoundedRect(QRectF(8, 9, 14, 18), 2, 2);
    p.drawLine(QPointF(13, 13), QPointF(13, 23));
    p.drawLine(QPointF(17, 13), QPointF(17, 23));
    return pixmap;
}

QPixmap gridIcon()
{
    QPixmap pixmap = canvas(22, 22);
    QPainter p(&pixmap);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Squares of 5 at a pitch of 7 start at 1, 8 and 15, leaving gaps of 2. Their edges lie on
    // whole pixels, so they stay sharp without antialiasing.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            p.drawRect(QRectF(1 + c * 7, 1 + r * 7, 5, 5));
    }
    return pixmap;
}

QPixmap arrowIcon(bool left)
{
    QPixmap pixmap = canvas(22, 22);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The two arrows mirror each other around x = 11, the middle of the 22 pixel canvas.
    if (left) {
        p.drawLine(QPointF(15, 3), QPointF(7, 11));
        p.drawLine(QPointF(7, 11), QPointF(15, 19));
    } else {
        p.drawLine(QPointF(7, 3), QPointF(15, 11));
        p.drawLine(QPointF(15, 11), QPointF(7, 19));
    }
    return pixmap;
}

QPixmap checkmark()
{
    QPixmap pixmap = canvas(37, 37);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    path.moveTo(7, 19);
    path.lineTo(15, 27);
    path.lineTo(30, 10);
    p.drawPath(path);
    return pixmap;
}

QPixmap drawn(const QString &name)
{
    // Drops folders and everything from the first dot of the file name:
    // "RQPhotoBrowser.bundle/images/ImageError.png" becomes "ImageError". Taking the last folder
    // part first matters, as the folder name has a dot too.
    const QString base = name.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0);
    if (base == QLatin1String("ImageError"))
        return errorImage();
    // The end of the name picks the state, here and for the "pre" icons below.
    if (base == QLatin1String("ImageSelectedOff") || base == QLatin1String("ImageSelectedOn"))
        return selectionMark(44, base.endsWith(QLatin1String("On")));
    if (base == QLatin1String("ImageSelectedSmallOff") || base == QLatin1String("ImageSelectedSmallOn"))
        return selectionMark(26, base.endsWith(QLatin1String("On")));
    if (base == QLatin1String("pxw_play_nor") || base == QLatin1String("pxw_play_pre"))
        return playButton(base.endsWith(QLatin1String("pre")));
    if (base == QLatin1String("downicon_nor") || base == QLatin1String("downicon_pre"))
        return downloadIcon(base.endsWith(QLatin1String("pre")));
    if (base == QLatin1String("delcon_nor") || base == QLatin1String("delcon_pre"))
        return deleteIcon(base.endsWith(QLatin1String("pre")));
    // Prefix tests let longer names with the same start share one icon. For arrows, an ending
    // other than "Left" gives the right arrow.
    if (base.startsWith(QLatin1String("UIBarButtonItemGrid")))
        return gridIcon();
    if (base.startsWith(QLatin1String("UIBarButtonItemArrow")))
        return arrowIcon(base.endsWith(QLatin1String("Left")));
    if (base == QLatin1String("Checkmark"))
        return checkmark();
    return QPixmap();
}
} // namespace

namespace ViewerArt {

QPixmap imageNamed(const QString &name)
{
    // The full name, folders and extension included, must match a resource; only the drawn
    // fallback goes by the base name. A name known to neither yields a null pixmap.
    const QString resource = QStringLiteral(":/images/") + name;
    if (QFile::exists(resource))
        return QPixmap(resource);
    return drawn(name);
}

} // namespace ViewerArt
