/*
 * Watches the viewport's mouse events and turns a left press and nearby release into tapped(). The
 * point is mapped from the viewport to the content widget, so it already includes the scroll
 * position and can go straight to indexOfCellAt().
 */
#include "CommunityGridView.h"

#include "DragScroller.h"

#include <QMouseEvent>

CommunityGridView::CommunityGridView(QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("collectionView"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content keeps the size the screen gives it instead of being fitted to the viewport.
    setWidgetResizable(false);
    setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *content = new QWidget();
    content->setObjectName(QStringLiteral("collectionContent"));
    setWidget(content);
    viewport()->installEventFilter(this);
    DragScroller::enable(this);
}

bool CommunityGridView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            m_pressPos = mouse->position().toPoint();
            // A press of another button clears the flag, so the release that follows is not a tap.
            m_pressed = mouse->button() == Qt::LeftButton;
        } else if (event->type() == QEvent::MouseButtonRelease && m_pressed) {
            m_pressed = false;
            auto *mouse = static_cast<QMouseEvent *>(event);
            const QPoint at = mouse->position().toPoint();
            // A tap, not the end of a drag or a pull.
            if ((at - m_pressPos).manhattanLength() <= kTapSlop)
                Q_EMIT tapped(widget()->mapFrom(viewport(), at));
        }
    }
    // Taps are only observed: the event still goes on to its usual handling.
    return QScrollArea::eventFilter(watched, event);
}
