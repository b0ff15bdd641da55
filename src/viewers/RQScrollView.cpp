/*
 * Moves a content widget inside a view by a floating-point offset, driven by drags, the wheel,
 * pinches and timed animations. Mouse events go through the drag tracker, which picks the scroll
 * view to move and feeds it dragBegin, dragMove and dragEnd in that order. Offset and zoom changes
 * end in placeContent, which sets the widget geometry, and then call the virtual hooks for
 * subclasses. Drags, zoom calls and page turns stop the running animation before they take over
 * the offset.
 */
#include "RQScrollView.h"

#include "ViewerAnimation.h"

#include <QApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <QtMath>

namespace {
constexpr int kPageAnimationMs = 250;
constexpr int kZoomAnimationMs = 300;
// A drag past this share of a page turns it even when let go before the middle.
constexpr double kPageTurnShare = 0.15;
// In pixels of vertical travel; a drag of exactly this length does not count as a swipe yet.
constexpr double kSwipeDistance = 40;
} // namespace

void RQDragTracker::press(const QPointF &globalPos)
{
    m_pressPos = globalPos;
    m_pressed = true;
    m_dragging = false;
    m_target = nullptr;
}

bool RQDragTracker::move(QWidget *origin, const QPointF &globalPos)
{
    if (!m_pressed)
        return false;
    if (!m_dragging) {
        const QPointF delta = globalPos - m_pressPos;
        // Horizontal and vertical travel are added here, so with a start distance of 10 a move of
        // (6, 4) already becomes a drag.
        if (delta.manhattanLength() < QApplication::startDragDistance())
            return false;
        m_dragging = true;
        m_origin = origin;
        // The target is chosen once, from the direction at this moment, and kept until release
        // even if the pointer later turns another way.
        m_target = RQScrollView::dragTargetFor(origin, delta);
        // Starting from the press position, not the current one, lets the next dragMove make up
        // the distance travelled before the drag was recognised.
        if (m_target)
            m_target->dragBegin(m_pressPos);
    }
    if (m_target)
        m_target->dragMove(globalPos);
    return true;
}

bool RQDragTracker::release(const QPointF &globalPos)
{
    // Saved first because the state is reset before returning.
    const bool dragged = m_dragging;
    if (m_dragging && m_target) {
        m_target->dragEnd(globalPos);
    } else if (m_dragging) {
        const QPointF delta = globalPos - m_pressPos;
        // The swipe may go up or down but must be steeper than it is wide: (10, -60) passes, (70,
        // -60) does not.
        if (qAbs(delta.y()) > kSwipeDistance && qAbs(delta.y()) > qAbs(delta.x())) {
            for (QWidget *w = m_origin; w; w = w->parentWidget()) {
                if (w->property("acceptsVerticalSwipe").toBool()) {
                    // Queued, so the slot runs after this mouse event is finished. It is looked up
                    // by name, so the widget must declare swipeDetected as invokable.
                    QMetaObject::invokeMethod(w, "swipeDetected", Qt::QueuedConnection);
                    break;
                }
            }
        }
    }
    m_pressed = false;
    m_dragging = false;
    m_target = nullptr;
    return dragged;
}

void RQDragTracker::cancel()
{
    m_pressed = false;
    m_dragging = false;
    m_target = nullptr;
}

RQScrollView::RQScrollView(QWidget *parent) : QWidget(parent), m_content(new QWidget(this))
{
    m_content->setObjectName(QStringLiteral("scrollContent"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

RQScrollView::~RQScrollView() = default;

bool RQScrollView::isAnimating() const
{
    return m_animation && m_animation->isRunning();
}

void RQScrollView::stopAnimation()
{
    if (m_animation)
        m_animation->stop();
    m_animation = nullptr;
}

void RQScrollView::placeContent()
{
    // The content widget is never smaller than the view, so children can be placed anywhere in the
    // visible area even when the content is small. Fractions round up so the last partial pixel
    // keeps its room.
    const int w = qMax(qCeil(m_contentSize.width()), width());
    const int h = qMax(qCeil(m_contentSize.height()), height());
    m_content->setGeometry(-qRound(m_offset.x()), -qRound(m_offset.y()), w, h);
}

// Keeps the current offset as it is, without clamping it to the new size.
void RQScrollView::setContentSize(const QSizeF &size)
{
    m_contentSize = size;
    placeContent();
}

void RQScrollView::applyOffset(const QPointF &offset)
{
    // An unchanged offset fires no hooks, which also ends the recursion when a hook sets the same
    // offset again.
    if (offset == m_offset)
        return;
    m_offset = offset;
    placeContent();
    scrollViewDidScroll();
    layoutSubviews();
}

// The offset is used as given; unlike drags and wheel scrolling, this path does not clamp it to
// the content.
void RQScrollView::setContentOffset(const QPointF &offset, bool animated)
{
    stopAnimation();
    if (!animated) {
        applyOffset(offset);
        return;
    }
    const QPointF from = m_offset;
    m_animation = ViewerAnimation::run(this, kPageAnimationMs,
                                       [this, from, offset](double t) { applyOffset(from + (offset - from) * t); });
}

QPointF RQScrollView::clampedOffset(const QPointF &offset) const
{
    // Content smaller than the view gives a range of zero, which pins that axis to 0.
    const double maxX = qMax(0.0, m_contentSize.width() - width());
    const double maxY = qMax(0.0, m_contentSize.height() - height());
    return QPointF(qBound(0.0, offset.x(), maxX), qBound(0.0, offset.y(), maxY));
}

// Sizes the view for the current zoom scale but leaves m_contentSize alone; the next zoom step
// updates it.
void RQScrollView::setZoomView(QWidget *view, const QSizeF &baseSize)
{
    m_zoomView = view;
    m_zoomBase = baseSize;
    if (view)
        view->resize(qCeil(baseSize.width() * m_zoomScale), qCeil(baseSize.height() * m_zoomScale));
}

// Changes the scale while keeping the content point under the anchor in place. With the zoom view
// at 0, offset 100, anchor 50 and scale 1, the base point is 150; at scale 2 it lies at 300, so
// the offset becomes 250. Clamping can shift the point near the edges.
void RQScrollView::applyZoom(double scale, const QPointF &anchorInView)
{
    if (scale <= 0)
        return;
    const double old = m_zoomScale;
    const QPointF origin = m_zoomView ? QPointF(m_zoomView->pos()) : QPointF();
    const QPointF basePoint = (m_offset + anchorInView - origin) / (old > 0 ? old : 1.0);
    m_zoomScale = scale;
    if (m_zoomView) {
        m_zoomView->resize(qCeil(m_zoomBase.width() * scale), qCeil(m_zoomBase.height() * scale));
        m_contentSize = m_zoomBase * scale;
    }
    const QPointF offset = clampedOffset(basePoint * scale + origin - anchorInView);
    // Set directly, because applyOffset returns early on an equal offset and would then skip
    // placing the resized content.
    m_offset = offset;
    placeContent();
    scrollViewDidZoom();
    layoutSubviews();
    scrollViewDidScroll();
}

void RQScrollView::setZoomScale(double scale, bool animated)
{
    if (m_minZoom > 0 && m_maxZoom >= m_minZoom)
        scale = qBound(m_minZoom, scale, m_maxZoom);
    if (scale <= 0)
        return;
    stopAnimation();
    const QPointF centre(width() / 2.0, height() / 2.0);
    if (!animated) {
        applyZoom(scale, centre);
        return;
    }
    const double from = m_zoomScale;
    m_animation = ViewerAnimation::run(this, kZoomAnimationMs, [this, from, scale, centre](double t) {
        applyZoom(from + (scale - from) * t, centre);
    });
}

void RQScrollView::zoomToRect(const QRectF &rect, bool animated)
{
    if (rect.isEmpty() || !m_zoomView)
        return;
    // The smaller ratio fits the whole rectangle: a 100 x 100 one in a 400 x 300 view gives min(4,
    // 3) = 3.
    double scale = qMin(width() / rect.width(), height() / rect.height());
    if (m_minZoom > 0 && m_maxZoom >= m_minZoom)
        scale = qBound(m_minZoom, scale, m_maxZoom);
    stopAnimation();
    const double fromScale = m_zoomScale;
    const QPointF fromOffset = m_offset;
    const QSizeF box(width(), height());
    // Where the rectangle's centre lands in the middle of the view, kept inside
    // the zoomed content.
    auto targetOffset = [this, rect, box](double s) {
        // Uses the size at the scale asked for; clampedOffset would use the content size from
        // before the zoom.
        const QSizeF content = m_zoomBase * s;
        const QPointF wanted = rect.center() * s - QPointF(box.width() / 2, box.height() / 2);
        return QPointF(qBound(0.0, wanted.x(), qMax(0.0, content.width() - box.width())),
                       qBound(0.0, wanted.y(), qMax(0.0, content.height() - box.height())));
    };
    const QPointF toOffset = targetOffset(scale);
    // Scale and offset run together from their starting values to the targets. The unanimated case
    // runs the same step once at t = 1.
    auto step = [this, fromScale, scale, fromOffset, toOffset](double t) {
        const double s = fromScale + (scale - fromScale) * t;
        m_zoomScale = s;
        m_zoomView->resize(qCeil(m_zoomBase.width() * s), qCeil(m_zoomBase.height() * s));
        m_contentSize = m_zoomBase * s;
        m_offset = fromOffset + (toOffset - fromOffset) * t;
        placeContent();
        scrollViewDidZoom();
        layoutSubviews();
        scrollViewDidScroll();
    };
    if (!animated) {
        step(1.0);
        return;
    }
    m_animation = ViewerAnimation::run(this, kZoomAnimationMs, step);
}

void RQScrollView::pinch(double factor, const QPointF &at)
{
    if (!m_zoomView || factor <= 0 || m_maxZoom <= 0)
        return;
    stopAnimation();
    scrollViewWillBeginZooming();
    applyZoom(qBound(m_minZoom, m_zoomScale * factor, m_maxZoom), at);
}

// Walks from the origin up through its parents, so an inner view that can move wins over the pager
// around it. Returns null when none can.
RQScrollView *RQScrollView::dragTargetFor(QWidget *origin, const QPointF &delta)
{
    for (QWidget *w = origin; w; w = w->parentWidget()) {
        auto *view = qobject_cast<RQScrollView *>(w);
        if (view && view->canScroll(delta))
            return view;
    }
    return nullptr;
}

bool RQScrollView::canScroll(const QPointF &delta) const
{
    if (!m_scrollEnabled || !isVisible())
        return false;
    const bool horizontal = qAbs(delta.x()) >= qAbs(delta.y());
    const double room = horizontal ? m_contentSize.width() - width() : m_contentSize.height() - height();
    // Half a pixel of tolerance keeps rounding leftovers from counting as room to scroll.
    if (room <= 0.5)
        return false;
    if (m_paging)
        return true;
    // At its edge a page lets the drag go on to the pager.
    const double position = horizontal ? m_offset.x() : m_offset.y();
    const double push = horizontal ? delta.x() : delta.y();
    // Pushing left or up raises the offset and needs room before the far end; the other way needs
    // an offset above 0.
    return push < 0 ? position < room - 0.5 : position > 0.5;
}

void RQScrollView::dragBegin(const QPointF &globalPos)
{
    stopAnimation();
    m_dragging = true;
    m_dragStartPos = globalPos;
    m_dragStartOffset = m_offset;
    scrollViewWillBeginDragging();
}

void RQScrollView::dragMove(const QPointF &globalPos)
{
    if (!m_dragging)
        return;
    // Worked out from the start of the drag each time, so clamping at an edge leaves no error to
    // build up.
    QPointF offset = m_dragStartOffset - (globalPos - m_dragStartPos);
    if (m_paging)
        offset.setY(m_dragStartOffset.y());
    applyOffset(clampedOffset(offset));
}

void RQScrollView::dragEnd(const QPointF &globalPos)
{
    if (!m_dragging)
        return;
    dragMove(globalPos);
    m_dragging = false;
    if (!m_paging || width() <= 0) {
        scrollViewDidEndDragging(false);
        return;
    }
    const double pageWidth = width();
    const double moved = globalPos.x() - m_dragStartPos.x();
    int page = qRound(m_offset.x() / pageWidth);
    const int startPage = qRound(m_dragStartOffset.x() / pageWidth);
    // With pages 400 wide, dragging left by 80 passes the threshold of 60, so page 0 turns to 1
    // although 80 / 400 rounds to 0. qMax keeps a page further on if the drag already got there.
    if (moved < -pageWidth * kPageTurnShare)
        page = qMax(page, startPage + 1);
    else if (moved > pageWidth * kPageTurnShare)
        page = qMin(page, startPage - 1);
    scrollViewDidEndDragging(true);
    pageTo(page);
}

void RQScrollView::pageTo(int page)
{
    const double pageWidth = width();
    // The small subtraction stops a ratio such as 3.0000001 from counting as a fourth page.
    const int pages = qMax(1, qCeil(m_contentSize.width() / pageWidth - 0.001));
    page = qBound(0, page, pages - 1);
    const QPointF target(page * pageWidth, m_offset.y());
    stopAnimation();
    const QPointF from = m_offset;
    m_animation = ViewerAnimation::run(
        this, kPageAnimationMs, [this, from, target](double t) { applyOffset(from + (target - from) * t); },
        [this] { scrollViewDidEndDecelerating(); });
}

// Requests made before the event loop runs merge into one layout pass. If layoutIfNeeded is called
// directly first, the queued call finds the flag cleared and does nothing.
void RQScrollView::setNeedsLayout()
{
    if (m_layoutPending)
        return;
    m_layoutPending = true;
    QMetaObject::invokeMethod(this, &RQScrollView::layoutIfNeeded, Qt::QueuedConnection);
}

void RQScrollView::layoutIfNeeded()
{
    if (!m_layoutPending)
        return;
    m_layoutPending = false;
    layoutSubviews();
}

void RQScrollView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeContent();
    layoutSubviews();
}

void RQScrollView::mousePressEvent(QMouseEvent *event)
{
    m_tracker.press(event->globalPosition());
    event->accept();
}

void RQScrollView::mouseMoveEvent(QMouseEvent *event)
{
    m_tracker.move(this, event->globalPosition());
    event->accept();
}

void RQScrollView::mouseReleaseEvent(QMouseEvent *event)
{
    m_tracker.release(event->globalPosition());
    event->accept();
}

void RQScrollView::wheelEvent(QWheelEvent *event)
{
    const QPoint angle = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier && m_zoomView && m_maxZoom > m_minZoom) {
        // Exponential, so equal turns up and down cancel out; an angle of 120 zooms by about 1.2.
        pinch(qPow(1.0015, angle.y()), event->position());
        event->accept();
        return;
    }
    if (m_paging && width() > 0) {
        // Small steps from fine wheels and touchpads add up until they reach one full notch: three
        // of 40 turn back one page.
        m_wheelAccumulator += qAbs(angle.x()) > qAbs(angle.y()) ? angle.x() : angle.y();
        if (qAbs(m_wheelAccumulator) >= 120) {
            const int current = qRound(m_offset.x() / width());
            pageTo(current + (m_wheelAccumulator < 0 ? 1 : -1));
            m_wheelAccumulator = 0;
        }
        event->accept();
        return;
    }
    const QPointF delta = event->pixelDelta().isNull() ? QPointF(angle) / 2 : QPointF(event->pixelDelta());
    if (canScroll(delta)) {
        applyOffset(clampedOffset(m_offset - delta));
        event->accept();
        return;
    }
    // Left unaccepted so that a parent widget can handle the wheel.
    event->ignore();
}

bool RQScrollView::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture reports a relative change, so 0.1 means a factor of 1.1.
            pinch(1.0 + gesture->value(), gesture->position());
            return true;
        }
    }
    return QWidget::event(event);
}
