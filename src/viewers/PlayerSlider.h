#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

// The player's position slider, a value from 0 to 1 moved by dragging its
// thumb. It reports the phone's control events: touch down (any press on it),
// value changed (while the thumb is dragged), touch up inside or outside.
class PlayerSlider : public QWidget
{
    Q_OBJECT
public:
    explicit PlayerSlider(QWidget *parent = nullptr);

    float value() const { return m_value; }
    // Kept within 0 to 1; reports nothing.
    void setValue(float value);
    void setThumbImage(const QPixmap &image);
    void setMinimumTrackTintColor(const QColor &colour);
    void setMaximumTrackTintColor(const QColor &colour);
    // Where the thumb's centre is, in the slider's coordinates.
    QPoint thumbCenter() const;
    bool isTracking() const { return m_tracking; }

Q_SIGNALS:
    void touchDown();
    void valueChanged();
    void touchUpInside();
    void touchUpOutside();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    double trackLength() const;

    float m_value = 0;
    QPixmap m_thumb;
    QColor m_minimumTrack = QColor(0, 122, 255);
    QColor m_maximumTrack = QColor(180, 180, 180);
    bool m_tracking = false;
    bool m_pressed = false;
    float m_startValue = 0;
    double m_startX = 0;
};
