/*
 * Paints a progress ring in two strokes, the full track first and the filled arc over it. Each
 * setter stores its value and asks for a repaint, so painting works from the stored fields alone.
 */
#include "CircularProgressView.h"

#include <QPainter>
#include <QPainterPath>

CircularProgressView::CircularProgressView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void CircularProgressView::setProgress(double progress)
{
    progress = qBound(0.0, progress, 1.0);
    // qFuzzyCompare is no use against 0, so both sides move up by 1; a value that has not changed
    // costs no repaint.
    if (qFuzzyCompare(progress + 1.0, m_progress + 1.0))
        return;
    m_progress = progress;
    update();
}

void CircularProgressView::setThicknessRatio(double ratio)
{
    m_thickness = qBound(0.0, ratio, 1.0);
    update();
}

void CircularProgressView::setRoundedCorners(bool rounded)
{
    m_rounded = rounded;
    update();
}

void CircularProgressView::setTrackTintColor(const QColor &color)
{
    m_track = color;
    update();
}

void CircularProgressView::setProgressTintColor(const QColor &color)
{
    m_fill = color;
    update();
}

void CircularProgressView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = qMin(width(), height());
    const double radius = side / 2.0;
    const double thickness = qMax(1.0, radius * m_thickness);
    // The pen straddles its path, hence the inset of half a thickness: 100 by 60 at ratio 0.1
    // gives side 60, thickness 3 and a ring 57 wide at (21.5, 1.5).
    const QRectF ring(QPointF((width() - side) / 2 + thickness / 2, (height() - side) / 2 + thickness / 2),
                      QSizeF(side - thickness, side - thickness));
    p.setPen(QPen(m_track, thickness));
    p.drawEllipse(ring);
    if (m_progress <= 0)
        return;
    p.setPen(QPen(m_fill, thickness, Qt::SolidLine, m_rounded ? Qt::RoundCap : Qt::FlatCap));
    // Qt counts in sixteenths of a degree, anticlockwise from three o'clock.
    p.drawArc(ring, 90 * 16, -int(m_progress * 360 * 16));
}
