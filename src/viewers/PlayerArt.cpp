/*
 * Supplies the player's pictures by name, taking a bundled image first and otherwise painting one
 * with QPainter. The name picks a drawing function, each of which paints white or blue marks on a
 * fresh transparent canvas of fixed size. Nothing drawn is kept, so each request for a missing
 * image paints it again. A name that is neither bundled nor known gives a null pixmap, which
 * callers must be ready for.
 */
#include "PlayerArt.h"

#include "ImageAssets.h"

#include <QPainter>
#include <QPainterPath>

namespace {
QPixmap canvas(int w, int h)
{
    QPixmap pixmap(w, h);
    // A new QPixmap holds undefined pixels, so it must be cleared before anything is painted on
    // it.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void triangle(QPainter &p, QPointF centre, double size)
{
    QPainterPath path;
    // The base lies 0.35 of the size left of the centre and the tip 0.55 right of it. The shift to
    // the right makes up for the triangle's weight being near its base, so it looks centred in a
    // ring.
    path.moveTo(centre.x() - size * 0.35, centre.y() - size * 0.5);
    path.lineTo(centre.x() + size * 0.55, centre.y());
    path.lineTo(centre.x() - size * 0.35, centre.y() + size * 0.5);
    path.closeSubpath();
    p.fillPath(path, Qt::white);
}

void bars(QPainter &p, QPointF centre, double size)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The bars span -0.4 to -0.12 and 0.12 to 0.4 of the size, which leaves an even gap around the
    // centre.
    p.drawRoundedRect(QRectF(centre.x() - size * 0.4, centre.y() - size * 0.5, size * 0.28, size), 2, 2);
    p.drawRoundedRect(QRectF(centre.x() + size * 0.12, centre.y() - size * 0.5, size * 0.28, size), 2, 2);
}

// A play or stop button: white mark, in a ring when ringed.
QPixmap playStop(int side, bool stop, bool ringed)
{
    QPixmap pixmap = canvas(side, side);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(side / 2.0, side / 2.0);
    if (ringed) {
        // The ring's radius stays far enough from the edge for its pen. With side 80 the radius is
        // 36 and the pen about 3 wide, so the outer edge is near 37.5 of the 40 available.
        p.setPen(QPen(Qt::white, side / 26.0));
        p.setBrush(QColor(0, 0, 0, 60));
        p.drawEllipse(centre, side / 2.0 - side / 20.0, side / 2.0 - side / 20.0);
    }
    if (stop)
        bars(p, centre, side * 0.34);
    else
        triangle(p, centre, side * 0.36);
    return pixmap;
}

QPixmap thumb()
{
    QPixmap pixmap = canvas(22, 22);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(4, 165, 223), 2));
    p.setBrush(Qt::white);
    // Radius 9 plus half of the 2 pixel pen reaches 10, inside the 11 pixels from centre to edge.
    p.drawEllipse(QPointF(11, 11), 9, 9);
    return pixmap;
}

QPixmap fullScreen(bool pressed)
{
    QPixmap pixmap = canvas(50, 50);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(pressed ? QColor(4, 165, 223) : QColor(Qt::white), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Four corners pointing outwards.
    const double a = 13, b = 37, l = 8;
    // Each corner is one line of three points with arms of length l, here (13, 21), (13, 13), (21,
    // 13), so the round join falls on the corner itself.
    p.drawPolyline(QPolygonF() << QPointF(a, a + l) << QPointF(a, a) << QPointF(a + l, a));
    p.drawPolyline(QPolygonF() << QPointF(b - l, a) << QPointF(b, a) << QPointF(b, a + l));
    p.drawPolyline(QPolygonF() << QPointF(a, b - l) << QPointF(a, b) << QPointF(a + l, b));
    p.drawPolyline(QPolygonF() << QPointF(b - l, b) << QPointF(b, b) << QPointF(b, b - l));
    return pixmap;
}

QPixmap seekBadge()
{
    QPixmap pixmap = canvas(200, 86);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 150));
    p.drawRoundedRect(pixmap.rect(), 10, 10);
    // Rewind and forward marks above the time text.
    QPainterPath left, right;
    // The two marks mirror each other around x = 100, the middle of the badge: 74 pairs with 126
    // and 60 with 140. They end at y = 34, which leaves the lower part free for the text.
    left.moveTo(74, 14);
    left.lineTo(60, 24);
    left.lineTo(74, 34);
    right.moveTo(126, 14);
    right.lineTo(140, 24);
    right.lineTo(126, 34);
    p.fillPath(left, QColor(255, 255, 255, 200));
    p.fillPath(right, QColor(255, 255, 255, 200));
    return pixmap;
}

QPixmap share()
{
    QPixmap pixmap = canvas(22, 22);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The box is left open at the top between x 7 and 15, so the arrow drawn next can rise through
    // the gap.
    p.drawPolyline(QPolygonF() << QPointF(7, 9) << QPointF(4, 9) << QPointF(4, 20) << QPointF(18, 20) << QPointF(18, 9)
                               << QPointF(15, 9));
    p.drawLine(QPointF(11, 2), QPointF(11, 14));
    p.drawPolyline(QPolygonF() << QPointF(7, 6) << QPointF(11, 2) << QPointF(15, 6));
    return pixmap;
}

QPixmap drawn(const QString &name)
{
    if (name == QLatin1String("jindutiao_nor"))
        return thumb();
    // Each pair of names shares a branch, and the beginning of the name decides between the play
    // triangle and the stop bars.
    if (name == QLatin1String("btn_play_nor@3x") || name == QLatin1String("btn_stop_nor@3x"))
        return playStop(50, name.startsWith(QLatin1String("btn_stop")), false);
    if (name == QLatin1String("btn_content_play_nor@3x") || name == QLatin1String("btn_content_stop_nor@3x"))
        return playStop(80, name.startsWith(QLatin1String("btn_content_stop")), true);
    if (name == QLatin1String("btn_content_quanpin_nor@3x") || name == QLatin1String("btn_content_quanpin_pre@3x"))
        return fullScreen(name.contains(QLatin1String("_pre")));
    if (name == QLatin1String("forward_backward"))
        return seekBadge();
    if (name == QLatin1String("share_nor"))
        return share();
    if (name == QLatin1String("bofang_bg"))
        return playStop(44, false, true);
    // Null tells the caller there is no picture; PlayerButton then paints nothing.
    return QPixmap();
}
} // namespace

namespace PlayerArt {

QPixmap imageNamed(const QString &name)
{
    const QPixmap bundled = ImageAssets::imageNamed(name);
    if (!bundled.isNull())
        return bundled;
    return drawn(name);
}

} // namespace PlayerArt
