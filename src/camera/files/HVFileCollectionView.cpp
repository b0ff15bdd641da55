/*
 * Shows a scrolling grid whose cells come from a data source, keeping widgets only for the rows in
 * view. reloadData() reads the item count and must run before anything is laid out. layoutCells()
 * then works out the visible index range from the scroll offset, moves cells outside it from
 * m_visible to m_reusable, and asks the data source for the missing ones, which can take spares
 * back through dequeueReusableCell(). Layout, hit testing and scrolling to an item share the
 * geometry of columns() and frameForItem().
 */
#include "HVFileCollectionView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QtMath>

HVFileCollectionView::HVFileCollectionView(QWidget *parent) : RQScrollView(parent) {}

void HVFileCollectionView::setItemLayout(const QSize &itemSize, int interItemSpacing, int lineSpacing,
                                         const QMargins &insets)
{
    // Sizes of at least 1 and spacings of at least 0 keep the divisors in columns(), indexAt() and
    // layoutCells() above zero.
    m_itemSize = QSize(qMax(1, itemSize.width()), qMax(1, itemSize.height()));
    m_interItemSpacing = qMax(0, interItemSpacing);
    m_lineSpacing = qMax(0, lineSpacing);
    m_insets = insets;
    if (m_loaded)
        reloadData();
}

int HVFileCollectionView::columns() const
{
    const int room = width() - m_insets.left() - m_insets.right();
    // A row of n items has only n - 1 gaps, so one gap is added to the room before dividing. With
    // 320 of room, items 100 wide and gaps of 10, 330 / 110 gives 3 columns. A view narrower than
    // one item still gets one column.
    return qMax(1, (room + m_interItemSpacing) / (m_itemSize.width() + m_interItemSpacing));
}

QRect HVFileCollectionView::frameForItem(int index) const
{
    const int perRow = columns();
    const int row = index / perRow;
    const int column = index % perRow;
    return QRect(m_insets.left() + column * (m_itemSize.width() + m_interItemSpacing),
                 m_insets.top() + row * (m_itemSize.height() + m_lineSpacing), m_itemSize.width(), m_itemSize.height());
}

int HVFileCollectionView::indexAt(const QPoint &contentPoint) const
{
    const int perRow = columns();
    const int x = contentPoint.x() - m_insets.left();
    const int y = contentPoint.y() - m_insets.top();
    // Checked before dividing, because integer division rounds towards zero and would put a point
    // just inside the inset into column or row 0.
    if (x < 0 || y < 0)
        return -1;
    const int column = x / (m_itemSize.width() + m_interItemSpacing);
    const int row = y / (m_itemSize.height() + m_lineSpacing);
    if (column >= perRow)
        return -1;
    const int index = row * perRow + column;
    if (index >= m_items || !frameForItem(index).contains(contentPoint))
        return -1; // on the spacing between items
    return index;
}

void HVFileCollectionView::updateContentSize()
{
    const int perRow = columns();
    // Rounds up so that a partly filled last row counts: 10 items in 3 columns give (10 + 2) / 3 =
    // 4 rows.
    const int rows = (m_items + perRow - 1) / perRow;
    const int height =
        rows == 0 ? 0 : m_insets.top() + rows * m_itemSize.height() + (rows - 1) * m_lineSpacing + m_insets.bottom();
    setContentSize(QSizeF(width(), height));
}

void HVFileCollectionView::reloadData()
{
    m_loaded = true;
    m_items = m_dataSource ? qMax(0, m_dataSource->numberOfItemsInCollectionView(this)) : 0;
    // Cells go to the spares together with their old index, so the layout below asks the data
    // source for every visible item again.
    for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it)
        m_reusable.append({it.key(), it.value()});
    m_visible.clear();
    updateContentSize();
    // A shorter list may leave the view scrolled past its end.
    const double maxY = qMax(0.0, contentSize().height() - height());
    if (contentOffset().y() > maxY)
        setContentOffset(QPointF(contentOffset().x(), maxY));
    layoutCells();
}

QWidget *HVFileCollectionView::dequeueReusableCell(int index)
{
    if (m_reusable.isEmpty())
        return nullptr;
    // Prefers the spare that last showed this index, otherwise takes the newest one. Either way
    // the cell leaves the spares and may still hold another item's content.
    for (qsizetype i = 0; i < m_reusable.size(); ++i) {
        if (m_reusable.at(i).first == index)
            return m_reusable.takeAt(i).second;
    }
    return m_reusable.takeLast().second;
}

QList<int> HVFileCollectionView::indexesForVisibleItems() const
{
    QList<int> indexes = m_visible.keys();
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

void HVFileCollectionView::scrollToItem(int index)
{
    if (index < 0 || index >= m_items)
        return;
    const QRect frame = frameForItem(index);
    double y = contentOffset().y();
    if (frame.top() < y)
        y = frame.top();
    else if (frame.bottom() + 1 > y + height())
        y = frame.bottom() + 1 - height();
    setContentOffset(QPointF(contentOffset().x(), qMax(0.0, y)));
    layoutCells();
}

void HVFileCollectionView::selectItem(int index)
{
    if (m_dataSource && index >= 0 && index < m_items)
        m_dataSource->didSelectItemAtIndex(this, index);
}

void HVFileCollectionView::scrollViewDidEndDecelerating()
{
    Q_EMIT didEndDecelerating();
}

void HVFileCollectionView::layoutSubviews()
{
    if (!m_loaded)
        return;
    // The width may have changed: the columns and the content follow it.
    updateContentSize();
    layoutCells();
}

void HVFileCollectionView::layoutCells()
{
    if (!m_loaded || !m_dataSource || m_laying)
        return;
    // A cell's set-up may scroll or reload; one pass at a time.
    m_laying = true;
    const int perRow = columns();
    const int rowHeight = m_itemSize.height() + m_lineSpacing;
    const int top = qRound(contentOffset().y()) - m_insets.top();
    const int visibleHeight = qMax(height(), 1);
    int first = 0;
    // With no items the range stays 0 to -1, so every shown cell is recycled and no new one is
    // requested.
    int last = -1;
    if (m_items > 0) {
        const int firstRow = qMax(0, top / rowHeight);
        // Whole rows are taken, including partly visible ones. With no top inset, offset 0, a
        // height of 440 and rows of 110, the last row is 439 / 110 = 3; with 3 columns that gives
        // indexes 0 to 11, capped at the last item.
        const int lastRow = qMax(0, (top + visibleHeight - 1) / rowHeight);
        first = qMin(m_items - 1, firstRow * perRow);
        last = qMin(m_items - 1, (lastRow + 1) * perRow - 1);
    }
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (it.key() < first || it.key() > last) {
            it.value()->hide();
            m_reusable.append({it.key(), it.value()});
            // erase() returns the next entry, so the iterator is advanced by hand only in the
            // other branch.
            it = m_visible.erase(it);
        } else {
            it.value()->setGeometry(frameForItem(it.key()));
            ++it;
        }
    }
    for (int index = first; index <= last; ++index) {
        if (m_visible.contains(index))
            continue;
        QWidget *cell = m_dataSource->cellForItemAtIndex(this, index);
        if (!cell)
            continue;
        // The data source may return a cell that is still among the spares. It has to leave them,
        // or the loop at the end would hide it again.
        for (qsizetype i = 0; i < m_reusable.size(); ++i) {
            if (m_reusable.at(i).second == cell) {
                m_reusable.removeAt(i);
                break;
            }
        }
        if (cell->parentWidget() != contentView())
            cell->setParent(contentView());
        cell->setGeometry(frameForItem(index));
        // Needed even for a cell that was visible before, since setParent() and recycling both
        // hide the widget.
        cell->show();
        m_visible.insert(index, cell);
    }
    // Cells nobody took back stay hidden until a later item needs one.
    for (const auto &spare : std::as_const(m_reusable))
        spare.second->hide();
    m_laying = false;
}

void HVFileCollectionView::mousePressEvent(QMouseEvent *event)
{
    m_pressAt = event->globalPosition();
    m_pressed = true;
    RQScrollView::mousePressEvent(event);
}

void HVFileCollectionView::mouseReleaseEvent(QMouseEvent *event)
{
    RQScrollView::mouseReleaseEvent(event);
    // A tap is a release that follows a press on this view and lies less than the platform's drag
    // distance from it; anything longer counts as a scroll.
    const bool tap =
        m_pressed && (event->globalPosition() - m_pressAt).manhattanLength() < QApplication::startDragDistance();
    m_pressed = false;
    if (!tap || !m_dataSource)
        return;
    // The event position is relative to the view, while item frames are in content coordinates, so
    // the scroll offset is added.
    const QPoint inContent = (event->position() + contentOffset()).toPoint();
    const int index = indexAt(inContent);
    if (index >= 0)
        selectItem(index);
}
