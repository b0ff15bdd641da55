#pragma once

#include "RQScrollView.h"
#include "WeakDelegate.h"

#include <QPointF>
#include <QWidget>

class QMouseEvent;
class RQTapDetectingView;

// Taps on the plain view behind a page's picture; the point is in the view.
class RQTapDetectingViewDelegate
{
public:
    virtual ~RQTapDetectingViewDelegate() = default;
    virtual void viewSingleTapDetected(RQTapDetectingView *view, const QPointF &point) {}
    virtual void viewDoubleTapDetected(RQTapDetectingView *view, const QPointF &point) {}
    virtual void viewTripleTapDetected(RQTapDetectingView *view, const QPointF &point) {}
};

// Counts taps the way a touch screen does: the first release is tap 1, the
// second press of a double click tap 2, a press right after that tap 3. Double
// and triple taps count only while isTouch is set. A press that moves is a
// drag and goes to the scroll views around.
class RQTapCounter
{
public:
    // Returns the tap count the event completes (0: none).
    int handle(QWidget *view, QMouseEvent *event);

private:
    RQDragTracker m_tracker;
    int m_count = 0;
    quint64 m_lastTapTime = 0;
};

class RQTapDetectingView : public QWidget
{
    Q_OBJECT
public:
    explicit RQTapDetectingView(QWidget *parent = nullptr);

    RQTapDetectingViewDelegate *tapDelegate() const { return m_delegate.get(); }
    void setTapDelegate(RQTapDetectingViewDelegate *delegate) { m_delegate.set(delegate); }
    bool isTouch() const { return m_isTouch; }
    void setIsTouch(bool touch) { m_isTouch = touch; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void dispatch(int count, const QPointF &point);
    WeakDelegate<RQTapDetectingViewDelegate> m_delegate;
    RQTapCounter m_counter;
    bool m_isTouch = false;
};
