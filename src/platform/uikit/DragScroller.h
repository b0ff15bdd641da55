#pragma once

#include <QAbstractScrollArea>
#include <QObject>
#include <QPointF>
#include <QPointer>

class QMouseEvent;
class QWidget;

// Lists move under the finger. A press anywhere on an enabled list (a row, a
// button in it, its free space) that turns into a drag moves the innermost
// enabled list that can move that way, with the finger; the row or button the
// press started on is let go without a tap. When no list can move that way
// the press goes on as if this were not there. Wheels scroll as before.
class DragScroller : public QObject
{
    Q_OBJECT
public:
    static DragScroller &shared();
    // Makes area drag with the finger; once is enough, it lasts as long as the area.
    static void enable(QAbstractScrollArea *area);
    static bool isEnabled(const QAbstractScrollArea *area);

    // The list a drag is moving now, or nullptr.
    QAbstractScrollArea *draggedArea() const { return m_target; }

Q_SIGNALS:
    // A drag moved area with the finger. overshoot is how far the finger has
    // gone on past the content's ends, where the list could not follow:
    // positive past the end, negative past the start, 0 on either axis within.
    void dragMoved(QAbstractScrollArea *area, const QPoint &overshoot);
    void dragEnded(QAbstractScrollArea *area);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DragScroller() = default;
    bool press(QWidget *widget, const QMouseEvent *mouse);
    bool move(const QMouseEvent *mouse);
    bool release(const QMouseEvent *mouse);
    void follow(const QPointF &globalPos);
    void cancelPress(const QPointF &globalPos);
    void reset();

    bool m_pressed = false;
    QPointF m_pressGlobal;
    // Where the press landed, and the widget that took it (the last one it reached).
    QPointer<QWidget> m_origin;
    QPointer<QWidget> m_taker;
    QPointer<QAbstractScrollArea> m_target;
    QPoint m_startValues;
    bool m_cancelling = false;
    // The press is delivered to each parent in turn: the same event again.
    quint64 m_pressTimestamp = 0;
};
