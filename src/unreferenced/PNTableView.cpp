/*
 * Stacks cells supplied by a data source in one column inside a scroll area. reloadData asks the
 * source for counts, heights and cells and stores them by section; layoutRows turns the stored
 * heights into geometry, and a resize repeats just that last step. Cells of the previous load pass
 * through a pool that holds something only while a reload runs, so the source has to dequeue from
 * within its callbacks. Cells are held by QPointer: one deleted elsewhere reads as null while its
 * row keeps its height.
 */
#include "PNTableView.h"

#include "DragScroller.h"
#include "PNBaseTableViewCell.h"

#include <QScrollBar>
#include <cmath>

PNTableView::PNTableView(QWidget *parent) : QScrollArea(parent), m_content(new QWidget())
{
    setObjectName(QStringLiteral("tableView"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // layoutRows sizes the content itself; a resizable widget would be fitted to the viewport
    // instead.
    setWidgetResizable(false);
    m_content->setObjectName(QStringLiteral("tableContent"));
    setWidget(m_content);
    DragScroller::enable(this);
}

qint64 PNTableView::numberOfRowsInSection(qint64 section) const
{
    return section >= 0 && section < m_sections.size() ? m_sections.at(section).cells.size() : 0;
}

PNBaseTableViewCell *PNTableView::cellForRowAtIndexPath(const PNIndexPath &p) const
{
    if (p.section < 0 || p.section >= m_sections.size() || p.row < 0 || p.row >= m_sections.at(p.section).cells.size())
        return nullptr;
    return m_sections.at(p.section).cells.at(p.row);
}

QList<PNBaseTableViewCell *> PNTableView::visibleCells() const
{
    // The scroll position plays no part: rows scrolled out of sight are listed too, in table
    // order.
    QList<PNBaseTableViewCell *> out;
    for (const Section &section : m_sections) {
        for (const QPointer<PNBaseTableViewCell> &cell : section.cells) {
            if (cell)
                out << cell.data();
        }
    }
    return out;
}

PNBaseTableViewCell *PNTableView::dequeueReusableCellWithIdentifier(const QString &identifier)
{
    for (qsizetype i = 0; i < m_reusable.size(); ++i) {
        PNBaseTableViewCell *cell = m_reusable.at(i);
        if (cell && cell->reuseIdentifier() == identifier) {
            // Leaving the pool saves the cell from deletion at the end of the reload and from
            // being handed out twice.
            m_reusable.removeAt(i);
            return cell;
        }
    }
    return nullptr;
}

void PNTableView::reloadData()
{
    // The cells of the last load wait to be reused; those not taken go.
    for (Section &section : m_sections) {
        for (const QPointer<PNBaseTableViewCell> &cell : section.cells) {
            if (cell) {
                cell->hide();
                m_reusable << cell;
            }
        }
    }
    m_sections.clear();
    if (m_dataSource) {
        const qint64 sections = qMax<qint64>(0, m_dataSource->numberOfSectionsInTableView(this));
        for (qint64 s = 0; s < sections; ++s) {
            Section section;
            section.headerHeight = int(std::lround(m_dataSource->tableViewHeightForHeaderInSection(this, s)));
            const qint64 rows = qMax<qint64>(0, m_dataSource->tableViewNumberOfRowsInSection(this, s));
            for (qint64 r = 0; r < rows; ++r) {
                const PNIndexPath path{s, r};
                // Each height is rounded by itself, so positions are sums of whole numbers: three
                // rows of 26.6 take 3 * 27 = 81, not 80.
                section.rowHeights << int(std::lround(m_dataSource->tableViewHeightForRowAtIndexPath(this, path)));
                PNBaseTableViewCell *cell = m_dataSource->tableViewCellForRowAtIndexPath(this, path);
                if (cell) {
                    cell->setParent(m_content);
                    cell->show();
                }
                // A null cell is stored as well, which keeps cells and rowHeights the same length;
                // layoutRows uses one index for both.
                section.cells << cell;
            }
            m_sections << section;
        }
    }
    // What is still pooled was not taken by the source. The pool is emptied afterwards, so
    // dequeuing between reloads finds nothing.
    for (const QPointer<PNBaseTableViewCell> &cell : std::as_const(m_reusable)) {
        if (cell)
            cell->deleteLater();
    }
    m_reusable.clear();
    layoutRows();
}

QRect PNTableView::rectForRowAtIndexPath(const PNIndexPath &p) const
{
    // Must add up heights just as layoutRows does. With a header of 20 and rows of 80, row 1 of
    // the first section starts at 20 + 80 = 100.
    int y = 0;
    for (qsizetype s = 0; s < m_sections.size(); ++s) {
        const Section &section = m_sections.at(s);
        y += section.headerHeight;
        for (qsizetype r = 0; r < section.rowHeights.size(); ++r) {
            if (s == p.section && r == p.row)
                return QRect(0, y, viewport()->width(), section.rowHeights.at(r));
            y += section.rowHeights.at(r);
        }
    }
    return QRect();
}

void PNTableView::layoutRows()
{
    const int width = viewport()->width();
    int y = 0;
    for (const Section &section : std::as_const(m_sections)) {
        y += section.headerHeight;
        for (qsizetype r = 0; r < section.cells.size(); ++r) {
            if (PNBaseTableViewCell *cell = section.cells.at(r))
                cell->setGeometry(0, y, width, section.rowHeights.at(r));
            y += section.rowHeights.at(r);
        }
    }
    m_content->resize(width, y);
}

void PNTableView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    layoutRows();
}
