/*
 * Loads a list of videos page by page and lays it out as cells in a scrolling grid. viewDidLoad()
 * asks for the first page, and firstPageAnswered() then either shows a message or builds the grid
 * and its footer. The footer's handler calls loadMoreData(), which appends to the same list, and
 * reloadData() brings the cells in line with it. A tap is turned into an index and then into the
 * arguments for the player's route.
 */
#include "JNCategoryListViewController.h"

#include "CommunityArt.h"
#include "CommunityGridView.h"
#include "JNLoadingView.h"
#include "JNSecondSquareBJSON.h"
#include "JNSecondSquareBProperties.h"
#include "JNVideoViewCell.h"
#include "Localization.h"
#include "MainScreen.h"
#include "NavigationController.h"
#include "PullUpFooter.h"
#include "Routes.h"

#include <QLabel>
#include <QScrollArea>

namespace {
// Used both between cells and along the grid's edges, so itemWidth() has to allow for three of
// these gaps across a row.
constexpr double kGap = 4.0;
} // namespace

JNCategoryListViewController::JNCategoryListViewController(const QString &itemsKey, QWidget *parent)
    : JNFatherViewController(parent), m_itemsKey(itemsKey)
{
}

JNCategoryListViewController::~JNCategoryListViewController()
{
    if (PullUpFooter *footer = refreshFooter())
        footer->free();
}

JNLoadingView *JNCategoryListViewController::loadingView() const
{
    return qobject_cast<JNLoadingView *>(m_loadingView.data());
}

PullUpFooter *JNCategoryListViewController::refreshFooter() const
{
    // Gives null while no footer is set, for example before the first page has arrived, so callers
    // test the result.
    return qobject_cast<PullUpFooter *>(footer());
}

QString JNCategoryListViewController::pageURLString(int page) const
{
    // The page is joined on with "&", which relies on the request address already having a query
    // part.
    return m_requestURLString + QStringLiteral("&page=") + QString::number(page);
}

double JNCategoryListViewController::itemWidth()
{
    // The 12 is three gaps of kGap: left edge, middle and right edge. A screen 320 wide gives (320
    // - 12) / 2 = 154 per cell.
    return (MainScreen::width() - 12.0) / 2.0;
}

QRectF JNCategoryListViewController::itemFrame(int index)
{
    const double w = itemWidth();
    const double h = JNVideoViewCell::itemHeight(w);
    // Cells run left to right, then down. On a screen 320 wide, index 3 is column 1, row 1: x = 4
    // + (154 + 4) = 162, so the cell ends at 316 and leaves the right gap of 4.
    const int column = index % 2;
    const int row = index / 2;
    return QRectF(kGap + column * (w + kGap), kGap + row * (h + kGap), w, h);
}

QPixmap JNCategoryListViewController::placeholderImage()
{
    return CommunityArt::imageNamed(QStringLiteral("16：1"));
}

void JNCategoryListViewController::viewDidLoad()
{
    JNFatherViewController::viewDidLoad();
    auto *loading = JNLoadingView::loadingViewCreate();
    loading->setParent(contentView());
    // In Qt, setParent() leaves a widget hidden, so show() has to come after it.
    loading->show();
    m_loadingView = loading;

    JNSecondSquareBJSON::loadDataWithURLStringWithBlock(
        m_requestURLString, this, [this](std::shared_ptr<JNSecondSquareBProperties> model, const QString &) {
            // A missing model is a failed load, while a model without a list under m_itemsKey is
            // an answer with nothing to show. The two lead to different messages.
            if (!model) {
                firstPageAnswered(nullptr, true);
                return;
            }
            const std::optional<QVariantList> items = model->items(m_itemsKey);
            // The pointer refers to a local of this callback and is valid only during the call.
            firstPageAnswered(items ? &*items : nullptr, false);
        });
}

void JNCategoryListViewController::firstPageAnswered(const QVariantList *items, bool failed)
{
    if (failed) {
        showInfo(QStringLiteral("sns_network_error"), 120, 2);
    } else if (!items) {
        showInfo(QStringLiteral("sns_nothing_in_server"), 200, 1);
    } else {
        // An empty list is a list: an empty grid, with its footer.
        setAllDataArrayForRefresh(*items);
        buildGrid();
        setupRefreshView();
    }
    // Reached on all three outcomes, so the loading view goes away whether a message or the grid
    // took its place.
    if (JNLoadingView *loading = loadingView())
        loading->removeFromSuperview();
}

void JNCategoryListViewController::showInfo(const QString &key, int width, int lines)
{
    auto *label = new QLabel(localized(key), contentView());
    label->setObjectName(QStringLiteral("info_label"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(lines > 1);
    label->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 15px; background: transparent;"));
    label->resize(width, 100);
    // Half the label's height of 100 is one 50, and the other lifts it above the middle. On a
    // screen 568 high the top is 284 - 100 = 184, which puts the label's centre at 234.
    label->move(MainScreen::width() / 2 - width / 2, MainScreen::height() / 2 - 50 - 50);
    label->show();
    m_infoLabel = label;
}

void JNCategoryListViewController::buildGrid()
{
    auto *grid = new CommunityGridView(contentView());
    grid->setGeometry(0, 0, MainScreen::width(), MainScreen::height() - 64);
    connect(grid, &CommunityGridView::tapped, this, [this](const QPoint &at) {
        const int index = CommunityGridView::indexOfCellAt(m_cells, at);
        // A negative index means the tap hit no cell, such as in a gap.
        if (index >= 0)
            didSelectItemAtIndex(index);
    });
    grid->show();
    // Must be set before reloadData(), which returns at once without a grid.
    m_collectionView = grid;
    reloadData();
}

void JNCategoryListViewController::reloadData()
{
    if (!m_collectionView)
        return;
    QWidget *content = m_collectionView->widget();
    const int count = numberOfItems();
    const QPixmap placeholder = count > 0 ? placeholderImage() : QPixmap();
    // Surplus cells are taken from the end, so the cells that stay keep matching the items at
    // their index. A cell that is already gone reads as null and is just dropped from the list.
    while (m_cells.size() > count) {
        if (JNVideoViewCell *cell = m_cells.takeLast())
            cell->deleteLater();
    }
    for (int i = 0; i < count; ++i) {
        if (i >= m_cells.size()) {
            auto *cell = new JNVideoViewCell(content);
            cell->setProperty("index", i);
            m_cells << cell;
        }
        JNVideoViewCell *cell = m_cells[i];
        cell->setGeometry(itemFrame(i).toRect());
        // Only new or changed items are filled again.
        const QVariantMap item = listItems().at(i).toMap();
        if (cell->property("item").toMap() != item) {
            cell->setProperty("item", item);
            cell->fill(item, placeholder);
        }
        cell->show();
    }
    // Rounds up so that an odd last item gets its own row: 5 items give (5 + 1) / 2 = 3 rows. With
    // no items the content is only the one gap of 4 high.
    const int rows = (count + 1) / 2;
    const double height = kGap + rows * (JNVideoViewCell::itemHeight(itemWidth()) + kGap);
    content->resize(MainScreen::width(), int(height + 0.5));
}

JNVideoViewCell *JNCategoryListViewController::cellAt(int index) const
{
    return index >= 0 && index < m_cells.size() ? m_cells[index].data() : nullptr;
}

void JNCategoryListViewController::setupRefreshView()
{
    if (!m_collectionView)
        return;
    auto *footer = new PullUpFooter(m_collectionView);
    footer->setRefreshHandler([this] { loadMoreData(); });
    setFooter(footer);
}

void JNCategoryListViewController::loadMoreData()
{
    const int page = nextPageNumber();
    JNSecondSquareBJSON::loadDataWithURLStringWithBlock(
        pageURLString(page), this, [this, page](std::shared_ptr<JNSecondSquareBProperties> model, const QString &) {
            // A page that arrived counts, with or without its list.
            if (model)
                m_pageNumber = page;
            const std::optional<QVariantList> items = model ? model->items(m_itemsKey) : std::nullopt;
            if (items) {
                // Further pages go onto the end, so the indexes of existing cells stay valid and
                // reloadData() mainly has to add new ones.
                listItems().append(*items);
            }
            // Done on failure as well; otherwise the footer would not be told that this load is
            // over.
            if (PullUpFooter *footer = refreshFooter())
                footer->endRefreshing();
            if (items)
                reloadData();
        });
}

void JNCategoryListViewController::didSelectItemAtIndex(int index)
{
    // Checked against the list, not the cells, since this method is public and can be called
    // without a tap.
    if (index < 0 || index >= numberOfItems())
        return;
    const QVariantMap item = listItems().at(index).toMap();
    QVariantMap args;
    args.insert(QStringLiteral("url"), item.value(QStringLiteral("videoUrl")).toString());
    args.insert(QStringLiteral("title"), item.value(QStringLiteral("videoName")).toString());
    args.insert(QStringLiteral("shareUrl"), item.value(QStringLiteral("shareUrl")).toString());
    args.insert(QStringLiteral("image"), item.value(QStringLiteral("thumbnailUrl")).toString());
    NavigationController *nav = navigationController();
    if (!nav)
        return;
    if (ViewController *player = Routes::create(Route::MediaPlayer, args))
        nav->pushViewController(player, true);
}

void JNCategoryListViewController::viewDidDisappear(bool animated)
{
    JNFatherViewController::viewDidDisappear(animated);
    // The loading view is still there if the user leaves before the first page has answered; after
    // its removal the pointer may be null.
    if (JNLoadingView *loading = loadingView())
        loading->stopTurning();
}
