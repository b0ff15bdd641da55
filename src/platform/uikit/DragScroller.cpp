#include "DragScroller.h"

#include "MainThread.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>

namespace {
const char *const kEnabledProperty = "dragScrolls";

// Whether a drag by delta moves area: along the drag's main direction it has
// room left on the side the content goes.
bool canMove(const QAbstractScrollArea *area, const QPointF &delta)
{
    const bool horizontal = qAbs(delta.x()) >= qAbs(delta.y());
    const QScrollBar *bar = horizontal ? area->horizontalScrollBar() : area->verticalScrollBar();
    if (!bar || bar->maximum() <= bar->minimum())
        return false;
    const double push = horizontal ? delta.x() : delta.y();
    return push < 0 ? bar->value() < bar->maximum() : bar->value() > bar->minimum();
}

QAbstractScrollArea *listToMove(QWidget *origin, const QPointF &delta)
{
    for (QWidget *w = origin; w; w = w->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(w);
        // A press on the list's content, not on its frame or bars.
        const bool onContent = area && (area->viewport() == origin || area->viewport()->isAncestorOf(origin));
        if (onContent && DragScroller::isEnabled(area) && area->isEnabled() && canMove(area, delta))
            return area;
        if (w->isWindow())
            break;
    }
    return nullptr;
}
} // namespace

DragScroller &DragScroller::shared()
{
    // It filters the application's events: it lives where they are delivered.
    ZORVIK_ASSERT_MAIN_THREAD();
    static QPointer<DragScroller> instance;
    if (!instance) {
        instance = new DragScroller();
        // Every press passes here first, so the list can take a drag from the control it started on.
        if (QCoreApplication *app = QCoreApplication::instance()) {
            instance->setParent(app);
            app->installEventFilter(instance);
        }
    }
    return *instance;
}

void DragScroller::enable(QAbstractScrollArea *area)
{
    if (!area)
        return;
    shared();
    area->setProperty(kEnabledProperty, true);
    // Item views step by whole rows unless told otherwise; the finger moves by points.
    if (auto *items = qobject_cast<QAbstractItemView *>(area)) {
        items->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        items->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    }
}

bool DragScroller::isEnabled(const QAbstractScrollArea *area)
{
    return area && area->property(kEnabledProperty).toBool();
}

bool DragScroller::eventFilter(QObject *watched, QEvent *event)
{
    // The event first: every event of the program passes here, some to objects
    // half destroyed.
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    if (m_cancelling || !watched->isWidgetType())
        return false;
    const auto *mouse = static_cast<const QMouseEvent *>(event);
    switch (type) {
    case QEvent::MouseButtonPress:
        return press(static_cast<QWidget *>(watched), mouse);
    case QEvent::MouseMove:
        return move(mouse);
    default:
        return release(mouse);
    }
}

bool DragScroller::press(QWidget *widget, const QMouseEvent *mouse)
{
    if (m_pressed && !m_target && mouse->timestamp() == m_pressTimestamp && mouse->globalPosition() == m_pressGlobal) {
        m_taker = widget; // the press went on to a parent: the child let it pass
        return false;
    }
    reset();
    if (mouse->button() != Qt::LeftButton)
        return false;
    m_pressed = true;
    m_pressGlobal = mouse->globalPosition();
    m_pressTimestamp = mouse->timestamp();
    m_origin = widget;
    m_taker = widget;
    return false;
}

bool DragScroller::move(const QMouseEvent *mouse)
{
    if (!m_pressed || !(mouse->buttons() & Qt::LeftButton))
        return false;
    if (m_target) {
        follow(mouse->globalPosition());
        return true;
    }
    const QPointF delta = mouse->globalPosition() - m_pressGlobal;
    if (delta.manhattanLength() < QApplication::startDragDistance())
        return false;
    m_target = listToMove(m_origin, delta);
    if (!m_target) {
        // Nothing moves this way: the rest of the press is the controls' own.
        reset();
        return false;
    }
    m_startValues = QPoint(m_target->horizontalScrollBar()->value(), m_target->verticalScrollBar()->value());
    cancelPress(mouse->globalPosition());
    if (m_target)
        follow(mouse->globalPosition());
    return true;
}

bool DragScroller::release(const QMouseEvent *mouse)
{
    if (!m_target) {
        reset();
        return false;
    }
    QPointer<QAbstractScrollArea> area = m_target;
    follow(mouse->globalPosition());
    reset();
    if (area)
        Q_EMIT dragEnded(area);
    return true;
}

void DragScroller::follow(const QPointF &globalPos)
{
    if (!m_target)
        return;
    const QPoint wanted = m_startValues - (globalPos - m_pressGlobal).toPoint();
    const auto followOn = [](QScrollBar *bar, int value) {
        bar->setValue(value);
        return value > bar->maximum() ? value - bar->maximum() : value < bar->minimum() ? value - bar->minimum() : 0;
    };
    const QPoint overshoot(followOn(m_target->horizontalScrollBar(), wanted.x()),
                           followOn(m_target->verticalScrollBar(), wanted.y()));
    Q_EMIT dragMoved(m_target, overshoot);
}

// What took the press (a row, a button) hears it end away from itself, so
// it lets go without a tap; the drag's own moves and release never reach it.
void DragScroller::cancelPress(const QPointF &globalPos)
{
    QWidget *taker = m_taker;
    QWidget *viewport = m_target->viewport();
    if (!taker || (taker != viewport && !viewport->isAncestorOf(taker)))
        return;
    QMouseEvent away(QEvent::MouseButtonRelease, QPointF(-1e5, -1e5), QPointF(-1e5, -1e5), globalPos, Qt::LeftButton,
                     Qt::NoButton, Qt::NoModifier);
    m_cancelling = true;
    QCoreApplication::sendEvent(taker, &away);
    m_cancelling = false;
}

void DragScroller::reset()
{
    m_pressed = false;
    m_target = nullptr;
    m_origin = nullptr;
    m_taker = nullptr;
}
