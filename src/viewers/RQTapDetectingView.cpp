/*
 * Turns mouse events into tap counts and hands them to a delegate. Press, double click and release
 * run through the counter and pass its result to dispatch, which does nothing for 0. Moves feed
 * the counter too, since its state carries over from one event to the next.
 */
#include "RQTapDetectingView.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

int RQTapCounter::handle(QWidget *view, QMouseEvent *event)
{
    const QPointF global = event->globalPosition();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        // The interval runs from the second press, as the release of a double tap leaves
        // m_lastTapTime alone: with 400 ms and a double click at 1000, a press up to 1400 makes 3.
        const quint64 interval = quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        // A third press soon after a double tap makes a triple tap.
        m_count = (m_count == 2 && event->timestamp() - m_lastTapTime <= interval) ? 3 : 1;
        m_tracker.press(global);
        return 0;
    }
    case QEvent::MouseButtonDblClick:
        m_tracker.press(global);
        m_count = 2;
        m_lastTapTime = event->timestamp();
        return 2;
    case QEvent::MouseMove:
        // A drag clears the count, so the press after it cannot complete a triple tap.
        if (m_tracker.move(view, global))
            m_count = 0;
        return 0;
    case QEvent::MouseButtonRelease: {
        const bool dragged = m_tracker.release(global);
        // Tap 2 was reported on its press; counting its release as well would send it twice.
        if (dragged || m_count == 2)
            return 0;
        m_lastTapTime = event->timestamp();
        return m_count;
    }
    default:
        return 0;
    }
}

RQTapDetectingView::RQTapDetectingView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tapView"));
    setAttribute(Qt::WA_StyledBackground, true);
}

void RQTapDetectingView::dispatch(int count, const QPointF &point)
{
    RQTapDetectingViewDelegate *delegate = tapDelegate();
    if (!delegate)
        return;
    if (count == 1)
        delegate->viewSingleTapDetected(this, point);
    else if (count == 2 && m_isTouch)
        delegate->viewDoubleTapDetected(this, point);
    else if (count == 3 && m_isTouch)
        delegate->viewTripleTapDetected(this, point);
}

void RQTapDetectingView::mousePressEvent(QMouseEvent *event)
{
    dispatch(m_counter.handle(this, event), event->position());
    event->accept();
}

void RQTapDetectingView::mouseDoubleClickEvent(QMouseEvent *event)
{
    dispatch(m_counter.handle(this, event), event->position());
    event->accept();
}

void RQTapDetectingView::mouseMoveEvent(QMouseEvent *event)
{
    m_counter.handle(this, event);
    event->accept();
}

void RQTapDetectingView::mouseReleaseEvent(QMouseEvent *event)
{
    dispatch(m_counter.handle(this, event), event->position());
    event->accept();
}
