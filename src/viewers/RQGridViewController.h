#pragma once

#include "RQScrollView.h"
#include "ViewController.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QPointer>

class RQGridCell;
class RQPhotoBrowser;

// The browser's thumbnail grid: every page as a square thumbnail in columns;
// a tap opens that page. Cells exist only for the items on screen and are
// reused; a cell that leaves the screen stops its page source's download.
class RQGridViewController : public ViewController
{
    Q_OBJECT
public:
    static inline const QString kCellIdentifier = QStringLiteral("GridCell");

    explicit RQGridViewController(QWidget *parent = nullptr);
    ~RQGridViewController() override;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void viewWillLayoutSubviews();
    void viewDidLayoutSubviews();
    void performLayout();

    double getColumns() const;
    double getMargin() const;
    double getGutter() const;

    // The side of the square items for a width and these numbers.
    static int itemSide(double width, double columns, double gutter, double margin);
    // Where item i sits in the content (before the content inset).
    QRect frameForItem(int index) const;
    int numberOfItems() const;
    void didSelectItem(quint64 index);
    // Moves as little as needed to show item i whole.
    void scrollToItem(int index);

    RQPhotoBrowser *browser() const { return m_browser; }
    void setBrowser(RQPhotoBrowser *browser) { m_browser = browser; }
    bool selectionMode() const { return m_selectionMode; }
    void setSelectionMode(bool mode) { m_selectionMode = mode; }
    QPointF initialContentOffset() const { return m_initialContentOffset; }
    void setInitialContentOffset(const QPointF &offset) { m_initialContentOffset = offset; }
    static bool isNoOffset(const QPointF &offset);

    RQScrollView *collectionView() const { return m_collectionView; }
    QList<RQGridCell *> visibleCells() const;
    RQGridCell *cellForItem(int index) const;
    void reloadData();
    int contentInsetTop() const { return m_insetTop; }

    double margin = 0, gutter = 1, marginL = 0, gutterL = 2, columns = 3, columnsL = 5;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void tileCells();
    RQGridCell *dequeueCell();
    void configureCell(RQGridCell *cell, int index);

    QPointer<RQPhotoBrowser> m_browser;
    bool m_selectionMode = false;
    QPointF m_initialContentOffset;
    RQScrollView *m_collectionView = nullptr;
    QHash<int, RQGridCell *> m_visible;
    QList<RQGridCell *> m_reusable;
    int m_insetTop = 0;
    bool m_didInitialScroll = false;
};
