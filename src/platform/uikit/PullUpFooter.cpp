/*
 * Tracks how far a scroll area is pulled past its end and turns a long enough pull into one call
 * of the refresh handler. Mouse and wheel events come through eventFilter(), list drags through
 * DragScroller's signals; they lead to setPull() or beginRefreshing(), and setState() then sets
 * text and position. Refreshing lasts until endRefreshing(), and further pulls do not change it
 * meanwhile. Without a live area the footer ignores input.
 */
#include "PullUpFooter.h"

#include "DragScroller.h"
#include "Localization.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

PullUpFooter::PullUpFooter(QAbstractScrollArea *area)
    : QWidget(area ? area->viewport() : nullptr), m_area(area), m_areaGuard(area),
      m_viewport(area ? area->viewport() : nullptr), m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("pullUpFooter"));
    m_label->setObjectName(QStringLiteral("pullUpFooterLabel"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setStyleSheet(QStringLiteral("color: rgb(170, 170, 170); font-size: 13px; background: transparent;"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    // Lets presses on the footer reach the content beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    if (m_area) {
        m_area->viewport()->installEventFilter(this);
        m_area->installEventFilter(this);
        // A drag that moves the list reaches neither the list nor us as mouse events.
        DragScroller &scroller = DragScroller::shared();
        // The scroller is shared, so drags of other areas arrive here too and are told apart by
        // their area.
        connect(&scroller, &DragScroller::dragMoved, this, [this](QAbstractScrollArea *dragged, QPoint overshoot) {
            if (dragged == this->area()) {
                m_dragging = true;
                setPull(overshoot.y());
            }
        });
        connect(&scroller, &DragScroller::dragEnded, this, [this](QAbstractScrollArea *dragged) {
            if (dragged == this->area())
                fingerLifted();
        });
    }
}

// A destroyed filter leaves the area's filter lists by itself; the footer
// usually goes while its area is being destroyed, so it touches nothing.
PullUpFooter::~PullUpFooter() = default;

// Clearing the guard makes area() null, which also silences the drag signals that stay connected.
void PullUpFooter::free()
{
    if (QAbstractScrollArea *a = area()) {
        a->viewport()->removeEventFilter(this);
        a->removeEventFilter(this);
    }
    m_areaGuard = nullptr;
    m_handler = nullptr;
}

QString PullUpFooter::text() const
{
    return m_label->text();
}

bool PullUpFooter::atEnd() const
{
    if (!area())
        return false;
    const QScrollBar *bar = m_area->verticalScrollBar();
    // Content that fits the viewport has nothing to scroll, so it counts as being at its end.
    return !bar || bar->value() >= bar->maximum();
}

void PullUpFooter::place()
{
    if (!area())
        return;
    const QWidget *viewport = m_area->viewport();
    // A pull of 30 in a viewport 400 high puts the top at 370, with 30 of the 50 points in view;
    // refreshing puts it at 350.
    const int shown = m_state == Refreshing ? kHeight : qMin(m_pull, kHeight);
    setGeometry(0, viewport->height() - shown, viewport->width(), kHeight);
    setVisible(m_state != Idle);
    raise();
}

void PullUpFooter::setState(State state)
{
    m_state = state;
    switch (state) {
    case Idle:
        m_label->clear();
        break;
    case Pulling:
        m_label->setText(localized("refresh_FooterPullToRefresh"));
        break;
    case WillRefresh:
        m_label->setText(localized("refresh_FooterReleaseToRefresh"));
        break;
    case Refreshing:
        m_label->setText(localized("refresh_FooterRefreshing"));
        break;
    }
    place();
}

// Calls setState() even when the state stays the same, since that is what moves the footer along
// with the finger. A distance of 54 is Pulling, 55 is WillRefresh, and a negative one counts as 0.
void PullUpFooter::setPull(int distance)
{
    m_pull = qMax(0, distance);
    if (m_state == Refreshing)
        return;
    if (m_pull == 0)
        setState(Idle);
    else
        setState(m_pull >= kTriggerDistance ? WillRefresh : Pulling);
}

void PullUpFooter::beginRefreshing()
{
    if (m_state == Refreshing)
        return;
    m_pull = 0;
    m_wheelPull = 0;
    // Set before the handler runs, so that a handler calling endRefreshing() at once really ends
    // it. Nothing after the handler uses the footer.
    setState(Refreshing);
    if (m_handler) {
        auto handler = m_handler; // the handler may free the footer
        handler();
    }
}

void PullUpFooter::endRefreshing()
{
    if (m_state != Refreshing)
        return;
    m_pull = 0;
    setState(Idle);
}

// A release may be reported by more than one source; m_dragging lets the first through and stops
// the rest.
void PullUpFooter::fingerLifted()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    if (m_state == WillRefresh)
        beginRefreshing();
    else
        setPull(0);
}

// Returns false throughout, so the list still gets its events.
bool PullUpFooter::eventFilter(QObject *watched, QEvent *event)
{
    if (!area())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_dragging = true;
            // Global, because the area and its viewport have different origins.
            m_pressPos = mouse->globalPosition().toPoint();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Measured from the press, not from where the end was reached: pressed at 500 and now at
        // 445 is a pull of 55.
        if (m_dragging && (mouse->buttons() & Qt::LeftButton) && atEnd())
            setPull(m_pressPos.y() - mouse->globalPosition().toPoint().y());
        break;
    }
    case QEvent::MouseButtonRelease:
        fingerLifted();
        break;
    case QEvent::Wheel: {
        // A wheel has no release: past the end far enough, it loads at once.
        auto *wheel = static_cast<QWheelEvent *>(event);
        // A usual notch of 120 becomes 60, enough to load by itself; pixel steps of 20 load on the
        // third.
        const int dy = wheel->pixelDelta().isNull() ? wheel->angleDelta().y() / 2 : wheel->pixelDelta().y();
        if (dy < 0 && atEnd() && m_state != Refreshing) {
            m_wheelPull -= dy;
            if (m_wheelPull >= kTriggerDistance)
                beginRefreshing();
        } else if (dy > 0) {
            m_wheelPull = 0;
        }
        break;
    }
    case QEvent::Resize:
        if (watched == m_viewport.data())
            place();
        break;
    default:
        break;
    }
    return false;
}
