/*
 * Shows a large sectioned grid with cell widgets only for the tiles in or near the visible part.
 * layoutItems turns the sections into one flat list of frames ordered from top to bottom, and
 * updateVisibleCells searches that list on each layout request, reusing cells that have scrolled
 * away. The search depends on that order and on the tiles sharing one side length. After the
 * sections change, reloadData must run, because frames and live cells are stored by section and
 * row.
 */
#include "SquareCollectionView.h"

#include "FirstFrame.h"
#include "JNNewCell.h"

#include <QtMath>
#include <algorithm>

namespace {
// Tiles are kept this far beyond the visible part, so a slow scroll meets
// ready ones.
constexpr double kPrefetch = 200;
} // namespace

SquareCollectionView::SquareCollectionView(QWidget *parent) : CommunityScrollView(parent)
{
    setObjectName(QStringLiteral("collectionView"));
    connect(this, &CommunityScrollView::layoutRequested, this, &SquareCollectionView::updateVisibleCells);
}

SquareCollectionView::~SquareCollectionView() = default;

// The header becomes a child of the content view, which then owns it; null just removes the old
// one. deleteLater allows a header to be replaced from within one of its own signals.
void SquareCollectionView::setHeaderView(int section, QWidget *header)
{
    if (QWidget *old = m_headers.value(section); old && old != header)
        old->deleteLater();
    m_headers.insert(section, header);
    if (header) {
        header->setParent(contentView());
        placeHeader(section, header);
    }
}

void SquareCollectionView::placeHeader(int section, QWidget *header)
{
    // Hidden until the sections are laid out, and where its section has none.
    if (section < m_headerFrames.size() && m_headerFrames.at(section).height() > 0) {
        header->setGeometry(m_headerFrames.at(section).toAlignedRect());
        header->show();
    } else {
        header->hide();
    }
}

QWidget *SquareCollectionView::headerView(int section) const
{
    return m_headers.value(section);
}

// Cells are given back before the new layout because the same section and row may now mean a
// different item. With the map empty, each visible tile is configured afresh.
void SquareCollectionView::reloadData()
{
    for (auto it = m_cellsByItem.begin(); it != m_cellsByItem.end(); ++it)
        recycle(*it);
    m_cellsByItem.clear();
    layoutItems();
    updateVisibleCells();
}

void SquareCollectionView::layoutItems()
{
    m_frames.clear();
    m_headerFrames.clear();
    qsizetype items = 0;
    for (const Section &section : std::as_const(m_sections))
        items += qMax(0, section.items);
    // Thousands of hot photos: one allocation, not a copy at each growth.
    m_frames.reserve(items);
    const double w = width();
    double y = m_topInset;
    for (int s = 0; s < m_sections.size(); ++s) {
        const Section &section = m_sections.at(s);
        const QRectF header(0, y, w, section.headerHeight);
        // Sections without a header get an entry of zero height too, so the index in this list is
        // the section number.
        m_headerFrames << header;
        y += section.headerHeight + section.insets.top();
        const int columns = columnCount(w - section.insets.left() - section.insets.right(), m_side, m_spacing);
        for (int row = 0; row < section.items; ++row) {
            const int column = row % columns;
            const int line = row / columns;
            const QRectF frame(section.insets.left() + column * (m_side + m_spacing), y + line * (m_side + m_spacing),
                               m_side, m_side);
            m_frames.push_back({s, row, frame});
        }
        // Division rounded up: 10 items in 4 columns make (10 + 3) / 4 = 3 lines, and an empty
        // section makes 0. There is one gap fewer than there are lines.
        const int lines = (section.items + columns - 1) / columns;
        if (lines > 0)
            y += lines * m_side + (lines - 1) * m_spacing;
        y += section.insets.bottom();
    }
    y += m_bottomInset;
    setContentSize(QSizeF(w, y));
    for (auto it = m_headers.cbegin(); it != m_headers.cend(); ++it) {
        if (QWidget *header = it.value())
            placeHeader(it.key(), header);
    }
}

// n tiles need n sides and n - 1 gaps, so adding one gap to the width allows a plain division: 320
// usable, side 77 and spacing 4 give 324 / 81 = 4. The small addend keeps a quotient just under a
// whole number from losing a column, and the minimum of 1 protects the divisions in layoutItems.
int SquareCollectionView::columnCount(double usable, double side, double spacing)
{
    return qMax(1, int((usable + spacing) / (side + spacing) + 1e-6));
}

QRectF SquareCollectionView::itemFrame(int section, int row) const
{
    for (const ItemFrame &item : m_frames) {
        if (item.section == section && item.row == row)
            return item.frame;
    }
    return QRectF();
}

QRectF SquareCollectionView::headerFrame(int section) const
{
    return section >= 0 && section < m_headerFrames.size() ? m_headerFrames.at(section) : QRectF();
}

JNNewCell *SquareCollectionView::cellForItem(int section, int row) const
{
    return m_cellsByItem.value(key(section, row));
}

void SquareCollectionView::scrollToItem(int section, int row)
{
    const QRectF frame = itemFrame(section, row);
    if (frame.isNull())
        return;
    const double maxY = qMax(0.0, contentSize().height() - height());
    // Centres the tile and keeps the offset within the content: top 1000, side 80 and a view 500
    // high give 1000 - 250 + 40 = 790.
    setContentOffset(QPointF(0, qBound(0.0, frame.top() - height() / 2.0 + frame.height() / 2.0, maxY)));
}

// Hides the cell and keeps it for reuse; the name is reset so that one given for its former item
// does not linger.
void SquareCollectionView::recycle(JNNewCell *cell)
{
    if (!cell)
        return;
    cell->hide();
    cell->setObjectName(QStringLiteral("newCell"));
    m_reusable << cell;
}

JNNewCell *SquareCollectionView::dequeueCell()
{
    while (!m_reusable.isEmpty()) {
        JNNewCell *cell = m_reusable.takeLast();
        if (cell)
            return cell;
    }
    auto *cell = new JNNewCell(contentView());
    return cell;
}

void SquareCollectionView::updateVisibleCells()
{
    // While the application's first picture is awaited, only the tiles in it
    // are made; those kept ahead come once it is on screen.
    const double ahead = FirstFrame::isHeld() ? 0 : kPrefetch;
    // The flag lets one callback wait at a time, however often scrolling or layout comes through
    // here meanwhile.
    if (FirstFrame::isHeld() && !m_fillAheadWaiting) {
        m_fillAheadWaiting = true;
        FirstFrame::run(this, [this] {
            m_fillAheadWaiting = false;
            updateVisibleCells();
        });
    }
    const QRectF visible = bounds().adjusted(0, -ahead, 0, ahead);
    // The first item whose bottom reaches the visible part; frames grow downwards.
    auto first =
        std::lower_bound(m_frames.cbegin(), m_frames.cend(), visible.top(),
                         [this](const ItemFrame &item, double top) { return item.frame.top() + m_side < top; });
    QHash<qint64, QPointer<JNNewCell>> keep;
    for (auto it = first; it != m_frames.cend() && it->frame.top() <= visible.bottom(); ++it) {
        const qint64 k = key(it->section, it->row);
        // Taking the cell out of the map means that what remains after the loop has left the
        // visible range.
        JNNewCell *cell = m_cellsByItem.take(k);
        if (!cell) {
            cell = dequeueCell();
            // A reused cell is still connected for its former item; without this a tap would also
            // report that one.
            cell->disconnect(this);
            const int section = it->section;
            const int row = it->row;
            connect(cell, &JNNewCell::tapped, this, [this, section, row] { Q_EMIT didSelectItem(section, row); });
            cell->setGeometry(it->frame.toAlignedRect());
            if (m_configure)
                m_configure(cell, section, row);
        } else {
            // A cell that stays visible keeps its content and is only moved, so m_configure does
            // not run for it again.
            cell->setGeometry(it->frame.toAlignedRect());
        }
        cell->show();
        keep.insert(k, cell);
    }
    // The leftovers join the pool after the loop, so they can be reused from the next pass on.
    for (auto it = m_cellsByItem.begin(); it != m_cellsByItem.end(); ++it)
        recycle(*it);
    m_cellsByItem = keep;
}
