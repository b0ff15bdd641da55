/*
 * Draws a horizontal slider and turns mouse events into touch-style signals. Painting, hit testing
 * and dragging share the geometry of trackLength and thumbCenter, so the drawn thumb and the area
 * that grabs it agree. A press records the starting value and position, moves are measured from
 * that start, and a release clears the state. setValue is silent; valueChanged comes from the move
 * handler.
 */
#include "PlayerSlider.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

PlayerSlider::PlayerSlider(QWidget *parent) : QWidget(parent) {}

void PlayerSlider::setValue(float value)
{
    // NaN is replaced first: it equals nothing, so the unchanged test below could never match it.
    const float bounded = std::isnan(value) ? 0.0f : qBound(0.0f, value, 1.0f);
    if (bounded == m_value)
        return;
    m_value = bounded;
    update();
}

void PlayerSlider::setThumbImage(const QPixmap &image)
{
    m_thumb = image;
    update();
}

void PlayerSlider::setMinimumTrackTintColor(const QColor &colour)
{
    m_minimumTrack = colour;
    update();
}

void PlayerSlider::setMaximumTrackTintColor(const QColor &colour)
{
    m_maximumTrack = colour;
    update();
}

double PlayerSlider::trackLength() const
{
    const int thumb = m_thumb.isNull() ? 20 : m_thumb.width();
    // The floor of 1 keeps the division in mouseMoveEvent from dividing by zero.
    return qMax(1, width() - thumb);
}

QPoint PlayerSlider::thumbCenter() const
{
    const int thumb = m_thumb.isNull() ? 20 : m_thumb.width();
    // With width 220 and no picture the track is 200, so value 0.25 gives 10 + 50 = 60.
    return QPoint(int(std::lround(thumb / 2.0 + m_value * trackLength())), height() / 2);
}

void PlayerSlider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPoint thumb = thumbCenter();
    const double y = height() / 2.0;
    const int half = (m_thumb.isNull() ? 20 : m_thumb.width()) / 2;
    p.setPen(QPen(m_maximumTrack, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(thumb.x(), y), QPointF(width() - half, y));
    p.setPen(QPen(m_minimumTrack, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(half, y), QPointF(thumb.x(), y));
    if (m_thumb.isNull()) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(thumb), 10, 10);
    } else {
        p.drawPixmap(thumb.x() - m_thumb.width() / 2, thumb.y() - m_thumb.height() / 2, m_thumb);
    }
}

void PlayerSlider::mousePressEvent(QMouseEvent *event)
{
    m_pressed = true;
    // Only a press on the thumb drags it; a press beside it is still a touch.
    const QPoint thumb = thumbCenter();
    const int reach = (m_thumb.isNull() ? 20 : m_thumb.width()) / 2 + 12;
    m_tracking = qAbs(event->position().x() - thumb.x()) <= reach;
    m_startValue = m_value;
    m_startX = event->position().x();
    Q_EMIT touchDown();
}

void PlayerSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_tracking)
        return;
    const float before = m_value;
    // Measured from the press, so clamping adds no drift: on a track of 200, 30 pixels right of a
    // start at 0.5 gives 0.65.
    setValue(float(m_startValue + (event->position().x() - m_startX) / trackLength()));
    if (m_value != before)
        Q_EMIT valueChanged();
}

void PlayerSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    m_tracking = false;
    if (rect().contains(event->position().toPoint()))
        Q_EMIT touchUpInside();
    else
        Q_EMIT touchUpOutside();
}
