/*
 * Stacks setting cells in one scrolled content widget, while a data source decides the number of
 * rows, their heights and the cell for each. A reload offers the cells of the last layout for
 * reuse, gathers the new cells with their heights, and then places them from top to bottom. A tap
 * on a cell goes back to the data source as an index. The data source has to be set before the
 * reload, or the list comes out empty.
 */
#include "HVSettingsTableView.h"

#include "DragScroller.h"
#include "HVSettingTableViewCell.h"

HVSettingsTableView::HVSettingsTableView(QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("tableViewSetting"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Phone style: no bar; a drag, the wheel or a touchpad scrolls.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    m_content = new QWidget();
    m_content->setObjectName(QStringLiteral("tableContent"));
    setWidget(m_content);
    DragScroller::enable(this);
}

void HVSettingsTableView::reloadData()
{
    m_reusable = m_cells;
    m_cells.clear();
    m_heights.clear();
    const int rows = m_dataSource ? qMax(0, m_dataSource->numberOfRowsInTableView(this)) : 0;
    for (int row = 0; row < rows; ++row) {
        HVSettingTableViewCell *cell = m_dataSource->cellForRow(this, row);
        if (!cell)
            continue;
        // For a data source that returns an old cell without dequeuing it: left in the list, the
        // cell could be handed out again for a later row.
        m_reusable.removeAll(cell);
        // Connected only when first adopted, so a reused cell does not report one tap twice. The
        // index is looked up at tap time because a reload can move the cell.
        if (cell->parentWidget() != m_content) {
            cell->setParent(m_content);
            connect(cell, &HVSettingTableViewCell::tapped, this, [this](HVSettingTableViewCell *tappedCell) {
                const int index = indexForCell(tappedCell);
                if (index >= 0 && m_dataSource)
                    m_dataSource->didSelectRow(this, index);
            });
        }
        m_cells.append(cell);
        m_heights.append(qMax(0, m_dataSource->heightForRow(this, row)));
    }
    // Cells no row took stay for a later reload, out of sight.
    for (HVSettingTableViewCell *cell : std::as_const(m_reusable))
        cell->hide();
    layoutRows();
}

HVSettingTableViewCell *HVSettingsTableView::dequeueReusableCellWithIdentifier(const QString &identifier)
{
    // Taking the cell out of the list keeps two rows of one reload from sharing it.
    for (int i = 0; i < m_reusable.size(); ++i) {
        if (m_reusable.at(i)->reuseIdentifier() == identifier)
            return m_reusable.takeAt(i);
    }
    return nullptr;
}

HVSettingTableViewCell *HVSettingsTableView::cellForRowAtIndex(int row) const
{
    return row >= 0 && row < m_cells.size() ? m_cells.at(row) : nullptr;
}

int HVSettingsTableView::indexForCell(const HVSettingTableViewCell *cell) const
{
    for (int i = 0; i < m_cells.size(); ++i) {
        if (m_cells.at(i) == cell)
            return i;
    }
    return -1;
}

void HVSettingsTableView::scrollToRow(int row)
{
    if (HVSettingTableViewCell *cell = cellForRowAtIndex(row))
        ensureWidgetVisible(cell, 0, 0);
}

void HVSettingsTableView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    layoutRows();
}

void HVSettingsTableView::layoutRows()
{
    const int width = viewport()->width();
    int y = 0;
    // Heights of 44, 44 and 60 put the rows at 0, 44 and 88 and make the content 148 high.
    for (int i = 0; i < m_cells.size(); ++i) {
        m_cells.at(i)->setGeometry(0, y, width, m_heights.at(i));
        m_cells.at(i)->show();
        y += m_heights.at(i);
    }
    m_content->resize(width, qMax(y, 1));
}
