#include "SpareCommunityArt.h"

#include "CommunityArt.h"

#include <QPainter>

namespace SpareCommunityArt {

namespace {
QPixmap drawn(const QString &name)
{
    if (name == QLatin1String("pxw_btn_nor") || name == QLatin1String("pxw_btn_pre")) {
        // The community's red button, darker while pressed.
        QPixmap pixmap(305, 45);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(name.endsWith(QLatin1String("pre")) ? QColor(160, 50, 36) : QColor(206, 67, 49));
        p.drawRoundedRect(QRectF(0, 0, 305, 45), 5, 5);
        return pixmap;
    }
    if (name == QLatin1String("pxw_content_more")) {
        // A chevron that the title bar draws unscaled from the top left of its
        // frame: right of the "more" text, level with it.
        QPixmap pixmap(46, 24);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(38, 6), QPointF(43, 12));
        p.drawLine(QPointF(43, 12), QPointF(38, 18));
        return pixmap;
    }
    return QPixmap();
}
} // namespace

QPixmap imageNamed(const QString &name)
{
    const QPixmap community = CommunityArt::imageNamed(name);
    return community.isNull() ? drawn(name) : community;
}

} // namespace SpareCommunityArt
