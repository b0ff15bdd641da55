#pragma once

#include "WeakDelegate.h"

#include <QEvent>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QScrollArea>

class HVTouchScrollView;
#include <QLabel>
#include <functional>

class QGraphicsOpacityEffect;

class HVTouchScrollViewDelegate
{
public:
    virtual ~HVTouchScrollViewDelegate() = default;
    virtual void touchScrollViewValue(HVTouchScrollView *view, int value) = 0;
};

// The full-screen scroll view of the camera-side screens. With tracking on it
// reports a horizontal swipe of more than 30 points once per touch, and only
// when the side changes (value 1 after a swipe to the left, 0 to the right); it
// flashes a blurred snapshot of itself while the screen changes layout.
class HVTouchScrollView : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr double kSwipeThreshold = 30.0;
    static constexpr int kFlashStepMs = 300;

    explicit HVTouchScrollView(QWidget *parent = nullptr);

    bool isOne() const { return m_isOne; }
    void setIsOne(bool v) { m_isOne = v; }
    bool isFuzzy() const { return m_isFuzzy; }
    void setIsFuzzy(bool v) { m_isFuzzy = v; }
    bool isTouch() const { return m_isTouch; }
    void setIsTouch(bool v) { m_isTouch = v; }
    int value() const { return m_value; }
    void setValue(int v) { m_value = v; }
    HVTouchScrollViewDelegate *delegateTouch() const;
    void setDelegateTouch(HVTouchScrollViewDelegate *delegate);
    QLabel *blurViews() const { return m_blurViews; }
    QPointF startPoint() const { return m_startPoint; }
    QPointF endPoint() const { return m_endPoint; }

    void updateBlur();
    // The flash in and out (named apart from QWidget::show/hide, which they would hide).
    void showFuzzy();
    void hideFuzzy();
    void beginFuzzy();
    // Flashes since creation (for tests and diagnostics).
    int flashCount() const { return m_flashes; }

    void touchesBegan(const QPointF &location);
    void touchesMoved(const QPointF &location);
    void touchesEnded(const QPointF &location);
    void touchesCancelled() {}

    // The phone's system version; the flash needs 7.0 or later.
    static double systemVersion();
    static void setSystemVersion(double version);

    // A blurred copy of an image (box blur, radius in pixels).
    static QImage blurred(const QImage &image, int radius);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // The bars and the picture are children of this view and take the mouse
    // themselves: their events are watched here so that a drag over them is
    // a swipe too. A tap still reaches the button under it.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    void initView();
    void watch(QObject *object);
    // One touch step from any widget of this view (global position); false
    // when the same event was already handled on its way up the parents.
    bool touch(QEvent::Type type, const QPointF &globalPosition, quint64 timestamp);
    void judge(double dx);
    void animateBlur(double to, std::function<void()> done);

    bool m_isOne = false;
    bool m_isFuzzy = false;
    bool m_isTouch = true;
    int m_value = 0;
    WeakDelegate<HVTouchScrollViewDelegate> m_delegate;
    QPointer<QLabel> m_blurViews;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    QPointF m_startPoint;
    QPointF m_endPoint;
    int m_flashes = 0;
    // The last mouse event handled (a propagated copy has the same three).
    QEvent::Type m_lastType = QEvent::None;
    QPointF m_lastGlobal;
    quint64 m_lastTimestamp = 0;
    // The current touch became a swipe: the control it started on gets no tap.
    bool m_swiped = false;
    QPointer<QWidget> m_pressedChild;
};
