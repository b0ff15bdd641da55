/*
 * Declares a display-only widget whose page count determines its size. Set the number of pages
 * before the current page, because the current page is limited to the count known at that moment;
 * pages are counted from 0.
 */
#pragma once

#include <QColor>
#include <QWidget>

// A row of page dots; the current page's dot in its own colour.
class CommunityPageControl : public QWidget
{
    Q_OBJECT
public:
    explicit CommunityPageControl(QWidget *parent = nullptr);

    int numberOfPages() const { return m_pages; }
    void setNumberOfPages(int pages);
    int currentPage() const { return m_current; }
    void setCurrentPage(int page);
    void setCurrentPageIndicatorTintColor(const QColor &color);
    void setPageIndicatorTintColor(const QColor &color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_pages = 0;
    int m_current = 0;
    QColor m_currentColor = Qt::white;
    QColor m_otherColor = QColor(255, 255, 255, 90);
};
