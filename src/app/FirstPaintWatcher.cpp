/*
 * Waits for the first paint event it is shown, then runs the stored function from a zero timer,
 * which is dropped if the watcher is destroyed first.
 */
#include "FirstPaintWatcher.h"

#include <QEvent>
#include <QTimer>

FirstPaintWatcher::FirstPaintWatcher(std::function<void()> afterFirstPaint, QObject *parent)
    : QObject(parent), m_afterFirstPaint(std::move(afterFirstPaint))
{
}

bool FirstPaintWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && !m_seen) {
        m_seen = true;
        watched->removeEventFilter(this);
        // After the paint has finished: the picture is on screen.
        QTimer::singleShot(0, this, [this] {
            if (m_afterFirstPaint)
                m_afterFirstPaint();
        });
    }
    // The filter sees the event before the widget does, so it must be passed on for the paint to
    // happen.
    return QObject::eventFilter(watched, event);
}
