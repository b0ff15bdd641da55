#pragma once

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

class ViewerAnimation;
class RQScrollView;

// Tells a press that stays put (a tap) from a drag, and hands the drag to the
// scroll view that should move. Used by the scroll views and the tap views.
// A vertical swipe that nothing scrolls goes to the nearest widget whose
// property "acceptsVerticalSwipe" is set, through its slot swipeDetected().
class RQDragTracker
{
public:
    void press(const QPointF &globalPos);
    // True once the press has become a drag.
    bool move(QWidget *origin, const QPointF &globalPos);
    // True when the press ended a drag (so it was no tap).
    bool release(const QPointF &globalPos);
    void cancel();
    bool isDragging() const { return m_dragging; }

private:
    QPointF m_pressPos;
    bool m_pressed = false;
    bool m_dragging = false;
    QPointer<RQScrollView> m_target;
    QPointer<QWidget> m_origin;
};

// The scroll view under the photo browser's pager and its zooming pages: a
// content view moved by the content offset, paging, zooming of one view, and
// drags. Views inside it sit in content coordinates. A drag that starts on a
// child (the tap views take the presses) is handed to the innermost scroll
// view that can move that way, so a zoomed page pans and a fitted one lets the
// pager turn.
class RQScrollView : public QWidget
{
    Q_OBJECT
public:
    explicit RQScrollView(QWidget *parent = nullptr);
    ~RQScrollView() override;

    QWidget *contentView() const { return m_content; }

    QPointF contentOffset() const { return m_offset; }
    void setContentOffset(const QPointF &offset, bool animated = false);
    QSizeF contentSize() const { return m_contentSize; }
    void setContentSize(const QSizeF &size);
    // The visible rectangle in content coordinates.
    QRectF bounds() const { return QRectF(m_offset, QSizeF(size())); }

    bool isPagingEnabled() const { return m_paging; }
    void setPagingEnabled(bool paging) { m_paging = paging; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    bool isDragging() const { return m_dragging; }
    bool isAnimating() const;

    // Zooming: the zoom view shows baseSize at scale 1 and baseSize * scale
    // otherwise; the content size follows it.
    void setZoomView(QWidget *view, const QSizeF &baseSize);
    QWidget *zoomView() const { return m_zoomView; }
    double zoomScale() const { return m_zoomScale; }
    void setZoomScale(double scale, bool animated = false);
    double minimumZoomScale() const { return m_minZoom; }
    void setMinimumZoomScale(double scale) { m_minZoom = scale; }
    double maximumZoomScale() const { return m_maxZoom; }
    void setMaximumZoomScale(double scale) { m_maxZoom = scale; }
    // rect in the zoom view's unzoomed coordinates.
    void zoomToRect(const QRectF &rect, bool animated);
    // Zooms by factor around a point in this view's coordinates (pinch).
    void pinch(double factor, const QPointF &at);

    // Drags handed over by children (global positions).
    static RQScrollView *dragTargetFor(QWidget *origin, const QPointF &delta);
    void dragBegin(const QPointF &globalPos);
    void dragMove(const QPointF &globalPos);
    void dragEnd(const QPointF &globalPos);
    bool canScroll(const QPointF &delta) const;

    void setNeedsLayout();
    void layoutIfNeeded();

protected:
    // Hooks in the order the phone's scroll views call them.
    virtual void scrollViewDidScroll() {}
    virtual void scrollViewWillBeginDragging() {}
    virtual void scrollViewDidEndDragging(bool willDecelerate) {}
    virtual void scrollViewDidEndDecelerating() {}
    virtual void scrollViewWillBeginZooming() {}
    virtual void scrollViewDidZoom() {}
    virtual void layoutSubviews() {}

    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;

private:
    QPointF clampedOffset(const QPointF &offset) const;
    void applyOffset(const QPointF &offset);
    void placeContent();
    void applyZoom(double scale, const QPointF &anchorInView);
    void stopAnimation();
    void pageTo(int page);

    QWidget *m_content;
    QPointF m_offset;
    QSizeF m_contentSize;
    bool m_paging = false;
    bool m_scrollEnabled = true;
    bool m_dragging = false;
    QPointF m_dragStartPos;
    QPointF m_dragStartOffset;
    RQDragTracker m_tracker;
    double m_wheelAccumulator = 0;
    QPointer<QWidget> m_zoomView;
    QSizeF m_zoomBase;
    double m_zoomScale = 1.0;
    double m_minZoom = 1.0;
    double m_maxZoom = 1.0;
    QPointer<ViewerAnimation> m_animation;
    bool m_layoutPending = false;
};
