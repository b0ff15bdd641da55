/*
 * Draws a spinner of twelve spokes, 30 degrees apart. Each timer tick moves m_step to the next
 * spoke and asks for a repaint, and paintEvent() works out the fading from m_step alone. Stopping
 * keeps m_step, so the spinner goes on from the same position.
 */
#include "ActivityIndicatorView.h"

#include "Clock.h"

#include <QPainter>

ActivityIndicatorView::ActivityIndicatorView(QWidget *parent) : QWidget(parent), m_timer(new ClockTimer(this))
{
    setObjectName(QStringLiteral("activityIndicator"));
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    resize(kSide, kSide);
    m_timer->setInterval(80);
    connect(m_timer, &ClockTimer::timeout, this, [this] {
        m_step = (m_step + 1) % 12;
        update();
    });
}

void ActivityIndicatorView::startAnimating()
{
    if (!m_timer->isActive())
        m_timer->start();
}

void ActivityIndicatorView::stopAnimating()
{
    m_timer->stop();
}

bool ActivityIndicatorView::isAnimating() const
{
    return m_timer->isActive();
}

void ActivityIndicatorView::setCenter(const QPoint &center)
{
    move(center.x() - width() / 2, center.y() - height() / 2);
}

void ActivityIndicatorView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    const double r = qMin(width(), height()) / 2.0;
    for (int i = 0; i < 12; ++i) {
        // The spoke just passed is brightest; the others fade behind it.
        const int age = (m_step - i + 12) % 12;
        QColor colour(Qt::white);
        // With m_step 0, spoke 0 has age 0 and is opaque, spoke 11 has age 1 and alpha 0.93, and
        // spoke 1 has age 11 and alpha 0.21, so none vanishes.
        colour.setAlphaF(1.0 - age / 14.0);
        p.setPen(QPen(colour, r / 5.5, Qt::SolidLine, Qt::RoundCap));
        p.save();
        p.rotate(i * 30.0);
        p.drawLine(QPointF(0, -r * 0.45), QPointF(0, -r * 0.9));
        p.restore();
    }
}
