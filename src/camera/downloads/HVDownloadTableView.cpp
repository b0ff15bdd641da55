/*
 * Shows a long list with few row widgets by keeping cells just for the rows in view. Scrolling,
 * resizing, a reload or a new inset leads to layoutRows(), which moves cells that left the view
 * into a reuse pool and asks the data source for the missing ones. The data source normally takes
 * a pooled cell back through the dequeue call. Nothing is laid out until reloadData() has run once
 * with a data source set. Taps arrive through an event filter on the content widget and are turned
 * into row numbers.
 */
#include "HVDownloadTableView.h"

#include "DragScroller.h"
#include "HVFileDownTableViewCell.h"

#include <QMouseEvent>
#include <QScrollBar>

HVDownloadTableView::HVDownloadTableView(QWidget *parent) : QScrollArea(parent)
{
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("tableContent"));
    m_content->installEventFilter(this);
    setWidget(m_content);
    // The content's height stands for all rows and is set by sizeContent(), so the scroll area
    // must not resize it to the viewport.
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DragScroller::enable(this);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { layoutRows(); });
}

void HVDownloadTableView::reloadData()
{
    m_loaded = true;
    m_rows = m_dataSource ? qMax(0, m_dataSource->numberOfRowsInTableView(this)) : 0;
    // Emptying m_visible makes layoutRows() ask for every row in view again; a cell left in it
    // would merely be repositioned and keep its old contents.
    for (HVFileDownTableViewCell *cell : std::as_const(m_visible)) {
        cell->hide();
        m_reusable.append(cell);
    }
    m_visible.clear();
    sizeContent();
    layoutRows();
}

void HVDownloadTableView::setBottomInset(int inset)
{
    m_bottomInset = qMax(0, inset);
    sizeContent();
    layoutRows();
}

void HVDownloadTableView::sizeContent()
{
    m_content->resize(viewport()->width(), m_rows * m_rowHeight + (m_rows > 0 ? m_bottomInset : 0));
}

HVFileDownTableViewCell *HVDownloadTableView::dequeueReusableCellWithIdentifier(const QString &identifier)
{
    for (int i = 0; i < m_reusable.size(); ++i) {
        if (m_reusable.at(i)->reuseIdentifier() == identifier)
            return m_reusable.takeAt(i);
    }
    return nullptr;
}

HVFileDownTableViewCell *HVDownloadTableView::cellForRowAtIndex(int row) const
{
    return m_visible.value(row, nullptr);
}

QList<int> HVDownloadTableView::indexesForVisibleRows() const
{
    QList<int> rows = m_visible.keys();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void HVDownloadTableView::scrollToRow(int row)
{
    // Aims at the row's middle with half a row as margin: row 3 at height 80 gives y = 280 and a
    // margin of 40, which covers 240 to 320.
    ensureVisible(0, row * m_rowHeight + m_rowHeight / 2, 0, m_rowHeight / 2);
    layoutRows();
}

void HVDownloadTableView::selectRow(int row)
{
    if (m_dataSource && row >= 0 && row < m_rows)
        m_dataSource->didSelectRow(this, row);
}

void HVDownloadTableView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    sizeContent();
    layoutRows();
}

bool HVDownloadTableView::eventFilter(QObject *watched, QEvent *event)
{
    // Rows and their labels leave mouse presses to the content, so a tap
    // anywhere on a row (its status image included) selects it.
    if (watched == m_content) {
        if (event->type() == QEvent::MouseButtonPress)
            return true;
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const int y = int(mouse->position().y());
            // A tap in the bottom inset gives a row number past the end, which selectRow()
            // ignores.
            if (y >= 0 && m_rowHeight > 0)
                selectRow(y / m_rowHeight);
            return true;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

void HVDownloadTableView::layoutRows()
{
    if (!m_loaded || !m_dataSource)
        return;
    const int top = verticalScrollBar()->value();
    const int height = viewport()->height();
    const int first = m_rows == 0 ? 0 : qBound(0, top / m_rowHeight, m_rows - 1);
    // The -1 leaves out a row that begins exactly at the lower edge: with rows of 80, top 80 and
    // height 240, 319 / 80 gives row 3, not 4. An empty list gives 0 to -1, so all cells are
    // released and none built.
    const int last = m_rows == 0 ? -1 : qBound(0, (top + qMax(height, 1) - 1) / m_rowHeight, m_rows - 1);

    // Release comes before building, so the cells freed here can serve the rows built below.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (it.key() < first || it.key() > last) {
            it.value()->hide();
            m_reusable.append(it.value());
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    for (int row = first; row <= last; ++row) {
        if (HVFileDownTableViewCell *shown = m_visible.value(row, nullptr)) {
            // The list may have been narrower when the row was placed.
            shown->setGeometry(0, row * m_rowHeight, m_content->width(), m_rowHeight);
            continue;
        }
        // A row coming into view is built from its task's state now.
        HVFileDownTableViewCell *cell = m_dataSource->cellForRow(this, row);
        // A refused row stays blank and, not being recorded, is asked for again at the next
        // layout.
        if (!cell)
            continue;
        // A cell now on screen must not stay in the pool, or it could be handed out for a second
        // row.
        m_reusable.removeAll(cell);
        cell->setParent(m_content);
        cell->setGeometry(0, row * m_rowHeight, m_content->width(), m_rowHeight);
        cell->show();
        m_visible.insert(row, cell);
    }
}

void HVDownloadTableView::refreshRowOfTask(const QList<HVDownTask *> &tasks, HVDownTask *task)
{
    if (!task)
        return;
    const int index = int(tasks.indexOf(task));
    if (index < 0)
        return;
    if (HVFileDownTableViewCell *cell = cellForRowAtIndex(index))
        cell->setTask(task);
}
