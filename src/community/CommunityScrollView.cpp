/*
 * Adds child-started drags, animated offsets and signals to RQScrollView. One event filter on the
 * application follows a left press inside any of these views, hands its movement to RQDragTracker,
 * and withholds from the widgets the events that belong to a drag. The scroll view itself turns
 * the base class's callbacks into signals and stops a running offset animation when a drag begins.
 */
#include "CommunityScrollView.h"

#include "ViewerAnimation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>

namespace {
// Watches the mouse for every community scroll view: a press on any widget
// inside one is tracked, and a move past the drag distance becomes a drag of
// the scroll view that can move that way.
class ChildDragRouter : public QObject
{
public:
    // One router serves all the views, however many are created. It belongs to the application
    // object; if there is none yet, a later call tries again.
    static void install()
    {
        static ChildDragRouter *router = nullptr;
        if (!router && qApp) {
            router = new ChildDragRouter();
            router->setParent(qApp);
            qApp->installEventFilter(router);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
            return false;
        if (!watched->isWidgetType())
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        // An event a child ignored reaches its parents again as a copy: one look per event.
        const QPointF global = mouse->globalPosition();
        // Type, timestamp and position together identify the copy. Without this check a single
        // press or move would reach the tracker once for each parent it passes.
        if (type == m_lastType && mouse->timestamp() == m_lastTimestamp && global == m_lastGlobal)
            return false;
        m_lastType = type;
        m_lastTimestamp = mouse->timestamp();
        m_lastGlobal = global;

        auto *widget = static_cast<QWidget *>(watched);
        // A scroll view's own surface is handled here alone.
        const bool ownSurface =
            qobject_cast<CommunityScrollView *>(widget) ||
            (widget->parentWidget() && qobject_cast<CommunityScrollView *>(widget->parentWidget()) &&
             static_cast<RQScrollView *>(widget->parentWidget())->contentView() == widget);
        switch (type) {
        case QEvent::MouseButtonPress:
            if (mouse->button() != Qt::LeftButton || !insideScrollView(widget)) {
                m_origin = nullptr;
                return false;
            }
            m_origin = widget;
            m_tracker.press(global);
            // A press on a child is passed on so that a button can react; one on the scroll view's
            // own surface is consumed here.
            return ownSurface;
        case QEvent::MouseMove:
            if (!m_origin || !(mouse->buttons() & Qt::LeftButton))
                return false;
            if (m_tracker.move(m_origin, global)) {
                // The control the drag started on gets no tap.
                for (QWidget *w = m_origin; w; w = w->parentWidget()) {
                    if (auto *button = qobject_cast<QAbstractButton *>(w)) {
                        // A button that is no longer down emits no click when the mouse is
                        // released.
                        button->setDown(false);
                        break;
                    }
                }
                return true;
            }
            return ownSurface;
        case QEvent::MouseButtonRelease: {
            if (!m_origin || mouse->button() != Qt::LeftButton)
                return false;
            m_origin = nullptr;
            const bool dragged = m_tracker.release(global);
            // Ending a drag consumes the release; after a plain tap on a child it goes through, so
            // the click still happens.
            return dragged || ownSurface;
        }
        default:
            return false;
        }
    }

private:
    static bool insideScrollView(QWidget *widget)
    {
        for (QWidget *w = widget; w; w = w->parentWidget()) {
            if (qobject_cast<CommunityScrollView *>(w))
                return true;
        }
        return false;
    }

    RQDragTracker m_tracker;
    // Becomes null if the pressed widget is deleted, and moves are then ignored until the next
    // press.
    QPointer<QWidget> m_origin;
    QEvent::Type m_lastType = QEvent::None;
    quint64 m_lastTimestamp = 0;
    QPointF m_lastGlobal;
};
} // namespace

CommunityScrollView::CommunityScrollView(QWidget *parent) : RQScrollView(parent)
{
    ChildDragRouter::install();
}

CommunityScrollView::~CommunityScrollView() = default;

void CommunityScrollView::setContentOffsetAnimated(const QPointF &offset, int durationMs)
{
    if (m_offsetAnimation)
        m_offsetAnimation->stop();
    // Content smaller than the view gives 0, not a negative limit: 300 wide in a 375 view cannot
    // scroll sideways.
    const double maxX = qMax(0.0, contentSize().width() - width());
    const double maxY = qMax(0.0, contentSize().height() - height());
    const QPointF target(qBound(0.0, offset.x(), maxX), qBound(0.0, offset.y(), maxY));
    const QPointF from = contentOffset();
    // Interpolates in a straight line: from 0 to 375, t = 0.4 sets 150. The start is captured
    // once, so steps do not build on each other.
    m_offsetAnimation = ViewerAnimation::run(
        this, durationMs, [this, from, target](double t) { setContentOffset(from + (target - from) * t); });
}

bool CommunityScrollView::isOffsetAnimating() const
{
    return m_offsetAnimation && m_offsetAnimation->isRunning();
}

void CommunityScrollView::scrollViewDidScroll()
{
    Q_EMIT didScroll();
}

void CommunityScrollView::scrollViewWillBeginDragging()
{
    // Otherwise the next animation step would overwrite the offset the finger has just set.
    if (m_offsetAnimation)
        m_offsetAnimation->stop();
    Q_EMIT willBeginDragging();
}

void CommunityScrollView::scrollViewDidEndDecelerating()
{
    Q_EMIT didEndDecelerating();
}

void CommunityScrollView::layoutSubviews()
{
    Q_EMIT layoutRequested();
}
