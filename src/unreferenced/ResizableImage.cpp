/*
 * Draws a pixmap at any size in nine parts, with the corners fixed and the rest tiled or
 * stretched. Caps are kept in device-independent units and converted to pixels just for reading
 * the source.
 */
#include "ResizableImage.h"

#include <QPainter>
#include <qdrawutil.h>

ResizableImage::ResizableImage(const QPixmap &image, const QMargins &capInsets, Mode mode)
    : m_image(image), m_capInsets(capInsets), m_mode(mode)
{
}

ResizableImage ResizableImage::stretchable(const QPixmap &image, int leftCapWidth, int topCapHeight)
{
    const QSize size = image.deviceIndependentSize().toSize();
    const int left = qBound(0, leftCapWidth, qMax(0, size.width() - 1));
    const int top = qBound(0, topCapHeight, qMax(0, size.height() - 1));
    // A picture 40 wide with a left cap of 15 gets a right cap of 40 - 15 - 1 = 24, leaving one
    // column to stretch. A cap of 0 clears both sides, so that whole direction stretches.
    const QMargins caps(left, top, leftCapWidth > 0 ? qMax(0, size.width() - left - 1) : 0,
                        topCapHeight > 0 ? qMax(0, size.height() - top - 1) : 0);
    return ResizableImage(image, caps, Mode::Stretch);
}

void ResizableImage::draw(QPainter *painter, const QRect &target) const
{
    if (isNull() || target.isEmpty())
        return;
    const QSize size = m_image.size();
    // Caps that meet would leave no middle to repeat: keep one pixel of it.
    QMargins source = m_capInsets * m_image.devicePixelRatio();
    if (source.left() + source.right() >= size.width())
        source.setRight(qMax(0, size.width() - source.left() - 1));
    if (source.top() + source.bottom() >= size.height())
        source.setBottom(qMax(0, size.height() - source.top() - 1));
    // The target margins stay unconverted: at a pixel ratio of 2, a cap of 15 reads 30 source
    // pixels and covers 15 units.
    const QMargins shown = m_capInsets;
    const Qt::TileRule rule = m_mode == Mode::Tile ? Qt::RepeatTile : Qt::StretchTile;
    qDrawBorderPixmap(painter, target, shown, m_image, m_image.rect(), source, QTileRules(rule, rule));
}

QPixmap ResizableImage::toPixmap(const QSize &size) const
{
    QPixmap out(size);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    draw(&painter, QRect(QPoint(0, 0), size));
    return out;
}
