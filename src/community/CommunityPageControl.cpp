/*
 * Keeps a page count and a current page, and paints one dot per page in a centred row. Each setter
 * schedules a repaint; changing the count also resizes the widget to its new sizeHint().
 */
#include "CommunityPageControl.h"

#include <QPainter>

namespace {
constexpr int kDot = 7;
constexpr int kSpacing = 9;
} // namespace

CommunityPageControl::CommunityPageControl(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pageControl"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CommunityPageControl::setNumberOfPages(int pages)
{
    m_pages = qMax(0, pages);
    resize(sizeHint());
    update();
}

void CommunityPageControl::setCurrentPage(int page)
{
    // With no pages the upper bound stays 0 rather than -1, keeping the range valid.
    m_current = qBound(0, page, qMax(0, m_pages - 1));
    update();
}

void CommunityPageControl::setCurrentPageIndicatorTintColor(const QColor &color)
{
    m_currentColor = color;
    update();
}

void CommunityPageControl::setPageIndicatorTintColor(const QColor &color)
{
    m_otherColor = color;
    update();
}

QSize CommunityPageControl::sizeHint() const
{
    // The row plus 8 points on either side: three pages need 21 + 18 + 16 = 55.
    return QSize(m_pages * kDot + qMax(0, m_pages - 1) * kSpacing + 16, 37);
}

void CommunityPageControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const int total = m_pages * kDot + qMax(0, m_pages - 1) * kSpacing;
    double x = (width() - total) / 2.0;
    for (int i = 0; i < m_pages; ++i) {
        p.setBrush(i == m_current ? m_currentColor : m_otherColor);
        p.drawEllipse(QRectF(x, (height() - kDot) / 2.0, kDot, kDot));
        x += kDot + kSpacing;
    }
}
