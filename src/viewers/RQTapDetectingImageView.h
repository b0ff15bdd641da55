#pragma once

#include "RQTapDetectingView.h"

#include <QImage>
#include <QPixmap>

class RQTapDetectingImageView;

// Taps on a page's picture; the point is in the picture view.
class RQTapDetectingImageViewDelegate
{
public:
    virtual ~RQTapDetectingImageViewDelegate() = default;
    virtual void imageViewSingleTapDetected(RQTapDetectingImageView *view, const QPointF &point) {}
    virtual void imageViewDoubleTapDetected(RQTapDetectingImageView *view, const QPointF &point) {}
    virtual void imageViewTripleTapDetected(RQTapDetectingImageView *view, const QPointF &point) {}
};

// The picture of a page: drawn over its whole frame, which the zooming page
// sizes to the picture times the zoom.
class RQTapDetectingImageView : public QWidget
{
    Q_OBJECT
public:
    explicit RQTapDetectingImageView(QWidget *parent = nullptr);
    explicit RQTapDetectingImageView(const QImage &image, QWidget *parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage &image);

    RQTapDetectingImageViewDelegate *tapDelegate() const { return m_delegate.get(); }
    void setTapDelegate(RQTapDetectingImageViewDelegate *delegate) { m_delegate.set(delegate); }
    bool isTouch() const { return m_isTouch; }
    void setIsTouch(bool touch) { m_isTouch = touch; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void dispatch(int count, const QPointF &point);
    QImage m_image;
    QPixmap m_pixmap;
    WeakDelegate<RQTapDetectingImageViewDelegate> m_delegate;
    RQTapCounter m_counter;
    bool m_isTouch = false;
};
