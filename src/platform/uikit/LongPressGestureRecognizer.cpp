/*
 * Turns left-button events on a watched widget into a long press. A press starts a single-shot
 * timer, its timeout reports Began, later moves report Changed and the release reports Ended. A
 * move too far or a release before the timeout gives up without calling the action. m_tracking
 * says whether a press is being followed and m_state how far it has come. With m_delays set the
 * filter swallows the events, and fail() resends the press from the saved position and modifiers.
 */
#include "LongPressGestureRecognizer.h"

#include "Clock.h"

#include <QCoreApplication>
#include <QMouseEvent>

LongPressGestureRecognizer::LongPressGestureRecognizer(QWidget *view, Action action)
    : QObject(view), m_view(view), m_action(std::move(action)), m_timer(new ClockTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(m_minimumMs);
    connect(m_timer, &ClockTimer::timeout, this, [this] { begin(); });
    if (view)
        view->installEventFilter(this);
}

LongPressGestureRecognizer::~LongPressGestureRecognizer() = default;

void LongPressGestureRecognizer::setMinimumPressDuration(int ms)
{
    m_minimumMs = ms < 0 ? 0 : ms;
    m_timer->setInterval(m_minimumMs);
}

void LongPressGestureRecognizer::begin()
{
    // A timeout counts only while a press is being followed and has not begun yet.
    if (!m_tracking || m_state != Possible)
        return;
    report(Began);
}

void LongPressGestureRecognizer::report(State state)
{
    m_state = state;
    // The action may close the view; keep this object alive through the call.
    QPointer<LongPressGestureRecognizer> self(this);
    if (m_action)
        m_action(this);
    // The reset comes after the action, so the action can still read Ended from state(). Began and
    // Changed keep the press going.
    if (self && (state == Ended || state == Failed))
        reset();
}

void LongPressGestureRecognizer::fail()
{
    m_timer->stop();
    m_state = Failed;
    if (m_delays && m_view) {
        // sendEvent() runs this object's own filter before it returns. The flag lets the press
        // through; without it the press would be taken for a new one and swallowed again.
        m_replaying = true;
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(m_pressAt), m_pressGlobal, Qt::LeftButton, Qt::LeftButton,
                          m_pressModifiers);
        QCoreApplication::sendEvent(m_view, &press);
        m_replaying = false;
    }
}

void LongPressGestureRecognizer::reset()
{
    m_timer->stop();
    m_tracking = false;
    m_state = Possible;
}

bool LongPressGestureRecognizer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view || m_replaying)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        reset();
        m_tracking = true;
        m_pressAt = mouse->position().toPoint();
        m_location = m_pressAt;
        m_pressGlobal = mouse->globalPosition();
        m_pressModifiers = mouse->modifiers();
        m_timer->start();
        if (m_delays)
            return true;
        break;
    }
    case QEvent::MouseMove: {
        if (!m_tracking)
            break;
        auto *mouse = static_cast<QMouseEvent *>(event);
        m_location = mouse->position().toPoint();
        if (m_state == Possible) {
            // The distance is the sum of both axes: with 10 allowed, a move by (6, 4) is still a
            // candidate and one by (6, 5) fails.
            if ((m_location - m_pressAt).manhattanLength() <= m_allowable)
                return m_delays; // still a candidate: the view waits
            fail();
            m_tracking = false;
            m_state = Possible;
            break; // the view gets the move after the press it now has
        }
        if (m_state == Began || m_state == Changed) {
            report(Changed);
            return m_delays;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_tracking || mouse->button() != Qt::LeftButton)
            break;
        m_location = mouse->position().toPoint();
        if (m_state == Possible) {
            // fail() delivers the held press first and the break then lets the release through, so
            // the view gets them in the right order.
            fail();
            reset();
            break; // released early: the view sees a plain tap
        }
        if (m_state == Began || m_state == Changed) {
            report(Ended);
            return m_delays;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
