/*
 * Supplies the pictures for the download rows. The public lookup asks the bundled images first and
 * paints a picture when that comes back null: the two default thumbnail names go to one painter,
 * the three status names to the other. Both paint into a fresh pixmap per call, so nothing is kept
 * between calls. A name outside those five with no bundled image gives a null pixmap.
 */
#include "DownloadArt.h"

#include "ImageAssets.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kAccent(206, 67, 49);

QPixmap placeholder(bool video)
{
    QPixmap pixmap(140, 100);
    pixmap.fill(QColor(40, 40, 40));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 90, 90));
    if (video) {
        QPainterPath play;
        play.moveTo(58, 32);
        play.lineTo(58, 68);
        play.lineTo(88, 50);
        play.closeSubpath();
        p.drawPath(play);
    } else {
        // A mountain and a sun: the usual picture sign.
        QPainterPath hills;
        hills.moveTo(30, 78);
        hills.lineTo(60, 42);
        hills.lineTo(80, 64);
        hills.lineTo(92, 52);
        hills.lineTo(112, 78);
        hills.closeSubpath();
        p.drawPath(hills);
        p.drawEllipse(QPointF(100, 30), 8, 8);
    }
    return pixmap;
}

QPixmap statusIcon(const QString &name)
{
    QPixmap pixmap(80, 80);
    // A new QPixmap starts with undefined pixels, so it is cleared first; transparent lets the row
    // show through around the ring.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(name == QLatin1String("status_waiting") ? QColor(160, 160, 160) : kAccent, 5));
    p.setBrush(Qt::NoBrush);
    // The pen is 5 wide and straddles the outline, so the ring covers 3.5 to 76.5 and is not
    // clipped by the 80-pixel pixmap.
    p.drawEllipse(QRectF(6, 6, 68, 68));
    p.setPen(Qt::NoPen);
    if (name == QLatin1String("down_begin")) {
        // Arrow down: downloading.
        p.setBrush(kAccent);
        p.drawRect(QRectF(35, 20, 10, 24));
        QPainterPath head;
        head.moveTo(24, 42);
        head.lineTo(56, 42);
        head.lineTo(40, 60);
        head.closeSubpath();
        p.drawPath(head);
    } else if (name == QLatin1String("down_stop")) {
        // Two bars: stopped (a tap goes on).
        p.setBrush(kAccent);
        p.drawRect(QRectF(28, 24, 9, 32));
        p.drawRect(QRectF(43, 24, 9, 32));
    } else {
        // Three dots: waiting for its turn.
        p.setBrush(QColor(160, 160, 160));
        // The centres fall at x = 24, 40 and 56, which keeps the group centred in the ring.
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(24 + i * 16, 40), 5, 5);
    }
    return pixmap;
}

} // namespace

namespace DownloadArt {

QPixmap imageNamed(const QString &name)
{
    const QPixmap bundled = ImageAssets::imageNamed(name);
    if (!bundled.isNull())
        return bundled;
    if (name == QLatin1String("video_default") || name == QLatin1String("photo_default"))
        return placeholder(name == QLatin1String("video_default"));
    if (name == QLatin1String("down_begin") || name == QLatin1String("down_stop") ||
        name == QLatin1String("status_waiting"))
        return statusIcon(name);
    return QPixmap();
}

} // namespace DownloadArt
