/*
 * Paints one image across the whole widget and turns mouse events into tap reports for a delegate.
 * Presses, double clicks, moves and releases all feed one counter, and the count it returns for
 * all but moves goes to dispatch, which picks the delegate call.
 */
#include "RQTapDetectingImageView.h"

#include <QMouseEvent>
#include <QPainter>

RQTapDetectingImageView::RQTapDetectingImageView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("photoImageView"));
}

RQTapDetectingImageView::RQTapDetectingImageView(const QImage &image, QWidget *parent) : RQTapDetectingImageView(parent)
{
    setImage(image);
}

void RQTapDetectingImageView::setImage(const QImage &image)
{
    m_image = image;
    // Converted once here so that repaints draw a ready pixmap; a null image clears it and leaves
    // plain black.
    m_pixmap = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
    update();
}

void RQTapDetectingImageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (m_pixmap.isNull())
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Stretched to the widget without keeping proportions, so whoever sizes the widget must match
    // the image's shape.
    p.drawPixmap(rect(), m_pixmap);
}

void RQTapDetectingImageView::dispatch(int count, const QPointF &point)
{
    RQTapDetectingImageViewDelegate *delegate = tapDelegate();
    if (!delegate)
        return;
    // Single taps are reported for any input, double and triple ones only while m_isTouch is set;
    // other counts are dropped.
    if (count == 1)
        delegate->imageViewSingleTapDetected(this, point);
    else if (count == 2 && m_isTouch)
        delegate->imageViewDoubleTapDetected(this, point);
    else if (count == 3 && m_isTouch)
        delegate->imageViewTripleTapDetected(this, point);
}

void RQTapDetectingImageView::mousePressEvent(QMouseEvent *event)
{
    dispatch(m_counter.handle(this, event), event->position());
    event->accept();
}

void RQTapDetectingImageView::mouseDoubleClickEvent(QMouseEvent *event)
{
    dispatch(m_counter.handle(this, event), event->position());
    event->accept();
}

void RQTapDetectingImageView::mouseMoveEvent(QMouseEvent *event)
{
    m_counter.handle(this, event);
    event->accept();
}

void RQTapDetectingImageView::mouseReleaseEvent(QMouseEvent *event)
{
    dispatch(m_counter.handle(this, event), event->position());
    event->accept();
}
