#pragma once

#include <QColor>
#include <QWidget>

// The carousel's page dots: one per page, the current one in its own colour.
// It takes no touches.
class ADPageControl : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDotPitch = 16;
    static constexpr int kDotSize = 7;

    explicit ADPageControl(QWidget *parent = nullptr);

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
    QColor m_otherColor = QColor(150, 150, 150);
};
