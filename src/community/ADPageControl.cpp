/*
 * Paints a centred row of dots from a page count and a current page. The setters clamp what they
 * are given, so the current page stays within the count, or at 0 when there are no pages, and then
 * ask for a repaint.
 */
#include "ADPageControl.h"

#include <QPainter>

ADPageControl::ADPageControl(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pageControl"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void ADPageControl::setNumberOfPages(int pages)
{
    m_pages = qMax(0, pages);
    // Going from five pages to three while on page 4 moves the current page to 2. The inner qMax
    // keeps the upper bound at 0 for an empty row.
    m_current = qBound(0, m_current, qMax(0, m_pages - 1));
    resize(sizeHint());
    update();
}

void ADPageControl::setCurrentPage(int page)
{
    page = qBound(0, page, qMax(0, m_pages - 1));
    if (page == m_current)
        return;
    m_current = page;
    update();
}

void ADPageControl::setCurrentPageIndicatorTintColor(const QColor &color)
{
    m_currentColor = color;
    update();
}

void ADPageControl::setPageIndicatorTintColor(const QColor &color)
{
    m_otherColor = color;
    update();
}

QSize ADPageControl::sizeHint() const
{
    return QSize(m_pages * kDotPitch, 20);
}

void ADPageControl::paintEvent(QPaintEvent *)
{
    if (m_pages <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Each dot is centred in its own 16-wide cell: four pages in a 64-wide widget start at 4.5,
    // 20.5, 36.5 and 52.5.
    const double left = (width() - m_pages * kDotPitch) / 2.0 + (kDotPitch - kDotSize) / 2.0;
    const double top = (height() - kDotSize) / 2.0;
    for (int i = 0; i < m_pages; ++i) {
        p.setBrush(i == m_current ? m_currentColor : m_otherColor);
        p.drawEllipse(QRectF(left + i * kDotPitch, top, kDotSize, kDotSize));
    }
}
