#pragma once

#include "RQScrollView.h"

#include <QHash>
#include <QList>
#include <QMargins>
#include <QPointF>
#include <QSize>

class HVFileCollectionView;

// What a collection asks of its owner: the item count, a cell for an item and
// a tap on an item.
class HVFileCollectionViewDataSource
{
public:
    virtual ~HVFileCollectionViewDataSource() = default;
    virtual int numberOfItemsInCollectionView(HVFileCollectionView *view) = 0;
    virtual QWidget *cellForItemAtIndex(HVFileCollectionView *view, int index) = 0;
    virtual void didSelectItemAtIndex(HVFileCollectionView *view, int index) = 0;
};

// A vertically scrolling grid of equal items (a list is a grid of one column)
// over the photo browser's scroll view. Only the items on screen have cells:
// cells scrolled away wait for reuse, so a card of thousands of files costs a
// screenful of cells and thumbnail requests. A press that stays put is a tap
// on the item under it; a drag scrolls, or turns the pager around it. Without
// a data source it is a plain scroll view (the file browser's pager).
class HVFileCollectionView : public RQScrollView
{
    Q_OBJECT
public:
    explicit HVFileCollectionView(QWidget *parent = nullptr);

    void setDataSource(HVFileCollectionViewDataSource *dataSource) { m_dataSource = dataSource; }
    // Item size, spacing between items of a row, between rows, and the insets.
    void setItemLayout(const QSize &itemSize, int interItemSpacing, int lineSpacing, const QMargins &insets);
    QSize itemSize() const { return m_itemSize; }
    int columns() const;

    // Asks for the count again and gives every visible item its cell anew.
    void reloadData();
    int numberOfItems() const { return m_items; }
    // A cell let go by scrolling or by a reload; the one that showed index if
    // there is one, so a reload keeps cells in place.
    QWidget *dequeueReusableCell(int index);
    // The cell on screen for an index, or nullptr when it is not visible.
    QWidget *cellForItem(int index) const { return m_visible.value(index, nullptr); }
    QList<int> indexesForVisibleItems() const;
    QList<QWidget *> visibleCells() const { return m_visible.values(); }
    QRect frameForItem(int index) const;
    int indexAt(const QPoint &contentPoint) const;
    void scrollToItem(int index);
    // Taps an item as a finger would (keyboard use).
    void selectItem(int index);

Q_SIGNALS:
    void didEndDecelerating();

protected:
    void scrollViewDidEndDecelerating() override;
    void layoutSubviews() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void updateContentSize();
    void layoutCells();

    HVFileCollectionViewDataSource *m_dataSource = nullptr;
    QSize m_itemSize{100, 100};
    int m_interItemSpacing = 0;
    int m_lineSpacing = 0;
    QMargins m_insets;
    int m_items = 0;
    bool m_loaded = false;
    bool m_laying = false;
    QHash<int, QWidget *> m_visible;
    // Cells off screen, with the item each showed last.
    QList<QPair<int, QWidget *>> m_reusable;
    QPointF m_pressAt;
    bool m_pressed = false;
};
