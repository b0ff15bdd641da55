#pragma once

#include "PlayerTimer.h"
#include "WeakDelegate.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QWidget>

class ControllerView;
class PlayerButton;
class PlayerSlider;
class QLabel;
class QPushButton;

// Receives the overlay's controls once the overlay is first drawn, to wire them.
// The right button and the download button are always none.
class ControllViewDelegate
{
public:
    virtual ~ControllViewDelegate() = default;
    virtual void
    controllerViewWithLeftButtonRightButtonSliderViewStartDownloadDidPlayTimeLabelWillPlayTimeLabelTitleLabel(
        ControllerView *view, QPushButton *leftButton, QPushButton *rightButton, PlayerSlider *sliderView,
        PlayerButton *start, QPushButton *download, QLabel *didPlayTimeLabel, QLabel *willPlayTimeLabel,
        QLabel *titleLabel) = 0;
};

// The control overlay laid over the movie, laid out for the full-screen
// landscape mode: back button, position slider, play/stop button, elapsed and
// remaining time, title, and a seek badge. A horizontal drag anywhere on it
// seeks, a vertical one sets the movie player's volume, a tap shows or hides
// the controls. Its controls are its first six children; the badge (label and
// picture) is never faded.
class ControllerView : public QWidget
{
    Q_OBJECT
public:
    // Drag kinds.
    enum Direction { DirectionNone = 0, DirectionSeek = 1, DirectionVolume = 3 };
    // Points of drag that cross the whole slider or volume range.
    static constexpr double kDragRange = 500.0;

    explicit ControllerView(const QRect &frame, QWidget *parent = nullptr);

    ControllViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(ControllViewDelegate *delegate);

    // Every control to alpha 0 when the back button is above 0.2, else to 1.
    void hideOrShow();
    void justShow();
    // The six controls, in order.
    QList<QWidget *> controls() const;
    static double alphaOf(const QWidget *control);
    static void setAlpha(QWidget *control, double alpha);
    void setControlsAlpha(double alpha);
    // Shows (visible, alpha 1) or hides (not visible) every control.
    void setControlsHidden(bool hidden);
    // Puts the badge on the overlay's centre.
    void centreBadge();

    // "mm:ss/mm:ss" of a position within a duration, both in whole seconds;
    // minutes are not folded into hours.
    static QString badgeText(qint64 position, qint64 duration);

    int direction() const { return m_direction; }
    QPushButton *leftButton() const { return m_leftButton; }
    QPushButton *rightButton() const { return nullptr; }
    PlayerSlider *sliderView() const { return m_sliderView; }
    PlayerButton *start() const { return m_start; }
    QPushButton *download() const { return nullptr; }
    QLabel *didPlayTimeLabel() const { return m_didPlayTimeLabel; }
    QLabel *willPlayTimeLabel() const { return m_willPlayTimeLabel; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *forward_backward() const { return m_forwardBackward; }
    QLabel *forward_backward_backgroundImageView() const { return m_forwardBackwardImage; }
    PlayerTimer *time() const { return m_time; }
    void setTime(PlayerTimer *timer) { m_time = timer; }
    QPointF firstPoint() const { return m_firstPoint; }
    QPointF secondPoint() const { return m_secondPoint; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setBadgeVisible(bool visible);

    int m_direction = DirectionNone;
    WeakDelegate<ControllViewDelegate> m_delegate;
    bool m_delegateTold = false;
    QPushButton *m_leftButton;
    PlayerSlider *m_sliderView;
    PlayerButton *m_start;
    QLabel *m_didPlayTimeLabel;
    QLabel *m_willPlayTimeLabel;
    QLabel *m_titleLabel;
    QLabel *m_forwardBackward;
    QLabel *m_forwardBackwardImage;
    QPointer<PlayerTimer> m_time;
    QPointF m_firstPoint;
    QPointF m_secondPoint;
};
