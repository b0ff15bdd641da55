/*
 * Lays out the browser's thumbnails in a scroll view and keeps cells just for the items in sight.
 * A resize runs performLayout, which sets the content size and calls tileCells; scrolling calls
 * tileCells directly. Tiling moves cells between m_visible, keyed by item index, and the
 * m_reusable list, and configureCell fills those that enter. All positions come from frameForItem,
 * shifted down by m_insetTop, so the inset must be up to date before anything is placed or
 * scrolled.
 */
#include "RQGridViewController.h"

#include "MainScreen.h"
#include "RQGridCell.h"
#include "RQPhotoBrowser.h"

#include <QtMath>
#include <limits>

namespace {
// The grid's own scroll view: tiles its cells on every move.
class GridScrollView : public RQScrollView
{
public:
    GridScrollView(RQGridViewController *grid, QWidget *parent) : RQScrollView(parent), m_grid(grid) {}

protected:
    void scrollViewDidScroll() override { m_onScroll(); }

public:
    // The empty default lets a scroll arrive before viewDidLoad sets the hook; calling an unset
    // std::function would throw.
    std::function<void()> m_onScroll = [] {};
    RQGridViewController *m_grid;
};
bool isLandscape(const QWidget *w)
{
    // A square view counts as portrait.
    return w->width() > w->height();
}
} // namespace

RQGridViewController::RQGridViewController(QWidget *parent) : ViewController(parent)
{
    setObjectName(QStringLiteral("gridController"));
    const bool shortPhone = MainScreen::height() == 480;
    margin = 0;
    gutter = 1;
    columns = 3;
    marginL = shortPhone ? 1 : 0;
    gutterL = 2;
    columnsL = shortPhone ? 4 : 5;
    // The largest double in y marks that no offset was given; isNoOffset tests for exactly this
    // value.
    m_initialContentOffset = QPointF(0, std::numeric_limits<double>::max());
}

RQGridViewController::~RQGridViewController() = default;

bool RQGridViewController::isNoOffset(const QPointF &offset)
{
    return offset.y() == std::numeric_limits<double>::max();
}

void RQGridViewController::viewDidLoad()
{
    setStyleSheet(QStringLiteral("RQGridViewController { background: black; }"));
    auto *view = new GridScrollView(this, this);
    view->setObjectName(QStringLiteral("gridCollectionView"));
    view->m_onScroll = [this] { tileCells(); };
    m_collectionView = view;
    m_collectionView->setGeometry(rect());
    m_collectionView->show();
}

double RQGridViewController::getColumns() const
{
    return isLandscape(this) ? columnsL : columns;
}

double RQGridViewController::getMargin() const
{
    return isLandscape(this) ? marginL : margin;
}

double RQGridViewController::getGutter() const
{
    return isLandscape(this) ? gutterL : gutter;
}

int RQGridViewController::itemSide(double width, double columns, double gutter, double margin)
{
    if (columns <= 0)
        return 0;
    // Width 320 with 3 columns, gutter 1 and margin 0 gives (320 - 2) / 3 = 106. Rounding down
    // keeps the row from growing wider than the view.
    return int(qFloor(float((width - (columns - 1) * gutter - margin * 2) / columns)));
}

int RQGridViewController::numberOfItems() const
{
    return m_browser ? int(m_browser->numberOfPhotos()) : 0;
}

QRect RQGridViewController::frameForItem(int index) const
{
    const double cols = getColumns();
    const double gap = getGutter();
    const double edge = getMargin();
    const int side = itemSide(width(), cols, gap, edge);
    const int perRow = qMax(1, int(cols));
    const int row = index / perRow;
    const int col = index % perRow;
    // Spread the row as a flow layout does: the gaps take what the items leave.
    const double free = width() - 2 * edge - perRow * side;
    // At width 375 with 3 columns and gutter 1 the side is 124, leaving 3 pixels for two gaps of
    // 1.5: the items start at 0, 126 and 251, and the last ends at 375. Rows keep the plain
    // gutter.
    const double spacing = perRow > 1 ? qMax(gap, free / (perRow - 1)) : 0;
    return QRect(qRound(edge + col * (side + spacing)), qRound(edge + row * (side + gap)), side, side);
}

void RQGridViewController::performLayout()
{
    // The grid starts under the browser's bar.
    const int barBottom = m_browser ? m_browser->navigationBarBottom() : 0;
    m_insetTop = barBottom + int(getGutter());
    const int items = numberOfItems();
    const int perRow = qMax(1, int(getColumns()));
    // Rounds up, so a part-filled last row counts: 10 items in 3 columns make (10 + 2) / 3 = 4
    // rows.
    const int rows = (items + perRow - 1) / perRow;
    const int side = itemSide(width(), getColumns(), getGutter(), getMargin());
    // The inset is part of the content height, because the cells are shifted down by it. With
    // inset 65, margin 0, 4 rows of 106 and gutter 1 the height is 65 + 424 + 3 = 492.
    const double height = m_insetTop + 2 * getMargin() + rows * side + qMax(0, rows - 1) * getGutter();
    m_collectionView->setGeometry(rect());
    m_collectionView->setContentSize(QSizeF(width(), height));
    // Called directly, as a new size or column count can move cells without any scrolling.
    tileCells();
}

void RQGridViewController::viewWillLayoutSubviews()
{
    performLayout();
}

void RQGridViewController::viewDidLayoutSubviews()
{
    if (!isNoOffset(m_initialContentOffset))
        m_collectionView->setContentOffset(m_initialContentOffset);
    const QPointF o1 = m_collectionView->contentOffset();
    // Runs after a given offset is restored, so that offset stays unless the current page would be
    // out of sight.
    if (m_browser && m_browser->numberOfPhotos() > 0)
        scrollToItem(int(m_browser->currentIndex()));
    const QPointF o2 = m_collectionView->contentOffset();
    m_collectionView->setContentOffset(o2 != o1 ? o2 : o1);
}

void RQGridViewController::scrollToItem(int index)
{
    const QRect item = frameForItem(index).translated(0, m_insetTop);
    const double top = m_collectionView->contentOffset().y();
    // The strip under the browser's bar counts as hidden, so an item there is moved down to just
    // below the inset.
    const double visibleTop = top + m_insetTop;
    const double bottom = top + m_collectionView->height();
    double y = top;
    if (item.top() < visibleTop)
        y = item.top() - m_insetTop;
    else if (item.bottom() + 1 > bottom)
        y = item.bottom() + 1 - m_collectionView->height();
    const double maxY = qMax(0.0, m_collectionView->contentSize().height() - m_collectionView->height());
    m_collectionView->setContentOffset(QPointF(0, qBound(0.0, y, maxY)));
}

void RQGridViewController::resizeEvent(QResizeEvent *)
{
    // A resize can come before viewDidLoad has made the scroll view.
    if (!m_collectionView)
        return;
    viewWillLayoutSubviews();
    // Done once, at the first real width; later resizes do not pull the user back to the current
    // page.
    if (!m_didInitialScroll && width() > 0) {
        m_didInitialScroll = true;
        viewDidLayoutSubviews();
    }
}

RQGridCell *RQGridViewController::dequeueCell()
{
    if (!m_reusable.isEmpty()) {
        RQGridCell *cell = m_reusable.takeLast();
        cell->prepareForReuse();
        return cell;
    }
    auto *cell = new RQGridCell(m_collectionView->contentView());
    return cell;
}

// The order matters: displayImage reads the photo and selection mode, so both are set before it,
// and the geometry comes earlier so that the picture is scaled to its final size. Without a ready
// picture the photo starts loading and the cell learns the result from its notification.
void RQGridViewController::configureCell(RQGridCell *cell, int index)
{
    RQPhotoPtr photo = m_browser ? m_browser->thumbPhotoAtIndex(quint64(index)) : nullptr;
    cell->setGridController(this);
    cell->setSelectionMode(m_selectionMode);
    cell->setIsSelected(m_browser && m_browser->photoIsSelectedAtIndex(quint64(index)));
    cell->setIndex(quint64(index));
    cell->setGeometry(frameForItem(index).translated(0, m_insetTop));
    cell->setPhoto(photo);
    if (m_browser && !m_browser->imageForPhoto(photo).isNull())
        cell->displayImage();
    else if (photo)
        photo->loadUnderlyingImageAndNotify();
    cell->show();
}

void RQGridViewController::tileCells()
{
    if (!m_collectionView || width() <= 0)
        return;
    const QRectF visible = m_collectionView->bounds();
    const int items = numberOfItems();
    QList<int> wanted;
    for (int i = 0; i < items; ++i) {
        const QRect frame = frameForItem(i).translated(0, m_insetTop);
        if (frame.bottom() >= visible.top() && frame.top() <= visible.bottom())
            wanted.push_back(i);
        else if (frame.top() > visible.bottom())
            break;
    }
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (!wanted.contains(it.key())) {
            RQGridCell *cell = it.value();
            // Off screen: its download stops; it loads again when shown again.
            if (cell->photo())
                cell->photo()->cancelAnyLoading();
            cell->hide();
            m_reusable.push_back(cell);
            // erase returns the next entry; advancing the old iterator after it would be invalid.
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    for (int i : std::as_const(wanted)) {
        if (RQGridCell *cell = m_visible.value(i)) {
            // A cell still in sight is just moved, so its picture and any running load are kept.
            cell->setGeometry(frameForItem(i).translated(0, m_insetTop));
            continue;
        }
        RQGridCell *cell = dequeueCell();
        // Entered before it is configured, so a nested tiling would find the item already taken.
        m_visible.insert(i, cell);
        configureCell(cell, i);
    }
}

void RQGridViewController::reloadData()
{
    // Every cell goes back for reuse, so performLayout configures the visible ones afresh, even
    // where the index is unchanged.
    for (RQGridCell *cell : std::as_const(m_visible)) {
        cell->hide();
        m_reusable.push_back(cell);
    }
    m_visible.clear();
    performLayout();
}

QList<RQGridCell *> RQGridViewController::visibleCells() const
{
    return m_visible.values();
}

RQGridCell *RQGridViewController::cellForItem(int index) const
{
    return m_visible.value(index);
}

void RQGridViewController::didSelectItem(quint64 index)
{
    if (!m_browser)
        return;
    // A local weak pointer, because changing the page may run code that destroys the browser or
    // this grid; it is tested again before the second call.
    QPointer<RQPhotoBrowser> browser = m_browser;
    browser->setCurrentPhotoIndex(index);
    if (browser)
        browser->hideGrid();
}

void RQGridViewController::viewWillDisappear(bool)
{
    for (RQGridCell *cell : std::as_const(m_visible)) {
        if (cell->photo())
            cell->photo()->cancelAnyLoading();
    }
}
