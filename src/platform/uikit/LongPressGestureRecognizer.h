#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>

class ClockTimer;
class QMouseEvent;

// A press held still on a view, as the phone recognises it: it begins after the
// minimum duration, reports moves while held and ends at the release. A press
// released earlier, or moved further than the allowable movement, fails it.
//
// With delaysTouchesBegan the view does not see the press while the gesture
// may still begin; when the gesture fails the held press is handed on to the
// view (followed by the move or release that failed it), and a recognised
// press never reaches the view. Runs on the clock tests control.
class LongPressGestureRecognizer : public QObject
{
    Q_OBJECT
public:
    enum State { Possible, Began, Changed, Ended, Failed };
    using Action = std::function<void(LongPressGestureRecognizer *recognizer)>;

    // Watches view's mouse events; the recogniser belongs to view.
    explicit LongPressGestureRecognizer(QWidget *view, Action action = nullptr);
    ~LongPressGestureRecognizer() override;

    QWidget *view() const { return m_view; }
    State state() const { return m_state; }
    // Where the press is, in the view's coordinates.
    QPoint locationInView() const { return m_location; }

    void setAction(Action action) { m_action = std::move(action); }
    void setMinimumPressDuration(int ms);
    int minimumPressDuration() const { return m_minimumMs; }
    void setAllowableMovement(int points) { m_allowable = points; }
    int allowableMovement() const { return m_allowable; }
    void setDelaysTouchesBegan(bool delays) { m_delays = delays; }
    bool delaysTouchesBegan() const { return m_delays; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void begin();
    void report(State state);
    // Gives up on the press; with delayed touches the view gets the press now.
    void fail();
    void reset();

    QPointer<QWidget> m_view;
    Action m_action;
    ClockTimer *m_timer;
    int m_minimumMs = 500;
    int m_allowable = 10;
    bool m_delays = false;
    State m_state = Possible;
    bool m_tracking = false;
    bool m_replaying = false;
    QPoint m_location;
    QPoint m_pressAt;
    QPointF m_pressGlobal;
    Qt::KeyboardModifiers m_pressModifiers;
};
