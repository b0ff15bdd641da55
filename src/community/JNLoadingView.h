#pragma once

#include <QPointer>
#include <QWidget>

class ClockTimer;
class QLabel;

// The community screens' loading indicator: a camera picture in a turning ring
// with a caption, 150 x 150, centred a little above the middle of the screen.
// It turns from its creation until removeFromSuperview. All loading views share
// one angle, so each tick of any of them turns every ring.
class JNLoadingView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTickMs = 10;

    static JNLoadingView *loadingViewCreate();
    JNLoadingView();
    ~JNLoadingView() override;

    QLabel *circle() const { return m_circle; }
    QLabel *camera() const { return m_camera; }
    void rotate();
    // Takes the view off its parent and stops it turning (it is then deleted).
    void removeFromSuperview();
    bool isTurning() const;
    // Stops the turning while the view stays (its screen left the screen).
    void stopTurning();

    // The shared angle in degrees.
    static int rotation();
    static void resetRotationForTesting();

protected:
    bool event(QEvent *event) override;

private:
    void placeInParent();

    QPointer<QLabel> m_circle;
    ClockTimer *m_timer;
    QPointer<QLabel> m_camera;
    QPixmap m_ring;
};
