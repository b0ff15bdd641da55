/*
 * Fetches a list of pictures page by page and shows it as a scrolling grid. viewDidLoad asks for
 * the first page; its answer builds the grid and then the pull-up footer, whose handler is
 * loadMoreData. Each page with a list is appended to m_allDataArray, and reloadData then adds the
 * cells that are lacking. Item, cell and browser page share one index, which is what lets a tap on
 * the grid open the right picture.
 */
#include "JNPicBrowerVC.h"

#include "CommunityArt.h"
#include "CommunityGridView.h"
#include "Endpoints.h"
#include "JNHotPhotosJSON.h"
#include "JNHotPhotosProperties.h"
#include "JNLoadingView.h"
#include "JNPicBrowserCell.h"
#include "Localization.h"
#include "MainScreen.h"
#include "NavigationController.h"
#include "PullUpFooter.h"
#include "Routes.h"
#include "WebAddress.h"

#include <QLabel>

namespace {
// Used around the outer edge as well as between cells, so three columns need four gaps: the 16
// taken off in itemSide(). Change the two together.
constexpr int kGap = 4;
} // namespace

JNPicBrowerVC::JNPicBrowerVC(QWidget *parent) : JNFatherViewController(parent)
{
    setObjectName(QStringLiteral("hotPhotos"));
}

JNPicBrowerVC::~JNPicBrowerVC()
{
    // The footer is made only after a first page has arrived, so there may be none to free here.
    if (PullUpFooter *footer = refreshFooter())
        footer->free();
}

QString JNPicBrowerVC::firstPageURLString()
{
    return Endpoints::communityApiBase() + QStringLiteral("/pic/levelPage");
}

QString JNPicBrowerVC::pageURLString(int page)
{
    return firstPageURLString() + QStringLiteral("?page=") + QString::number(page);
}

JNLoadingView *JNPicBrowerVC::loadingView() const
{
    return qobject_cast<JNLoadingView *>(m_loadingView.data());
}

QScrollArea *JNPicBrowerVC::collectionView() const
{
    return m_collectionView;
}

PullUpFooter *JNPicBrowerVC::refreshFooter() const
{
    return qobject_cast<PullUpFooter *>(footer());
}

double JNPicBrowerVC::itemSide()
{
    // Kept as a fraction: a width of 320 gives (320 - 16) / 3 = 101.33.
    return (MainScreen::width() - 16.0) / 3.0;
}

QRect JNPicBrowerVC::itemFrame(int index)
{
    const double side = itemSide();
    const int column = index % 3;
    const int row = index / 3;
    // Rounding happens once, on the finished frame, so fractions do not add up across columns. At
    // a width of 320, index 5 is column 2, row 1, and its x is 4 + 2 * 105.33 = 214.67, rounded to
    // 215.
    return QRectF(kGap + column * (side + kGap), kGap + row * (side + kGap), side, side).toRect();
}

void JNPicBrowerVC::viewDidLoad()
{
    JNFatherViewController::viewDidLoad();
    auto *loading = JNLoadingView::loadingViewCreate();
    loading->setParent(contentView());
    loading->show();
    m_loadingView = loading;
    setTitle(localized("sns_hot_photo"));

    JNHotPhotosJSON::loadDataWithURLStringBlock(firstPageURLString(), this,
                                                [this](std::shared_ptr<JNHotPhotosProperties> model, const QString &) {
                                                    if (m_infoLabel)
                                                        m_infoLabel->deleteLater();
                                                    if (!model) {
                                                        showInfo(QStringLiteral("sns_network_error"));
                                                    } else {
                                                        m_object = model;
                                                        const std::optional<QVariantList> items = model->picInfoData();
                                                        if (items)
                                                            m_allDataArray.append(*items);
                                                        else
                                                            showInfo(QStringLiteral("sns_network_error"));
                                                        // A page without its list still gets the grid and the footer.
                                                        setupCollectionView();
                                                        // Must follow setupCollectionView(), because the
                                                        // footer is attached to the grid and is skipped
                                                        // while there is none.
                                                        setupRefreshView();
                                                    }
                                                    if (JNLoadingView *view = loadingView())
                                                        view->removeFromSuperview();
                                                });
}

void JNPicBrowerVC::showInfo(const QString &key)
{
    auto *label = new QLabel(localized(key), contentView());
    label->setObjectName(QStringLiteral("info_label"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 15px; background: transparent;"));
    // A box of 120 by 100 whose centre lies 50 above the middle of the screen height: on 320 by
    // 568 it starts at (100, 184).
    label->setGeometry(MainScreen::width() / 2 - 60, MainScreen::height() / 2 - 50 - 50, 120, 100);
    label->show();
    m_infoLabel = label;
}

void JNPicBrowerVC::setupCollectionView()
{
    auto *grid = new CommunityGridView(contentView());
    grid->setGeometry(0, 0, MainScreen::width(), MainScreen::height() - 64);
    // The cells let mouse events through, so the grid reports the tap and the cell is looked up by
    // position. A tap in a gap gives a negative index and is ignored.
    connect(grid, &CommunityGridView::tapped, this, [this](const QPoint &at) {
        const int index = CommunityGridView::indexOfCellAt(m_cells, at);
        if (index >= 0)
            didSelectItemAtIndex(index);
    });
    grid->show();
    m_collectionView = grid;
    // The first page is already in m_allDataArray at this point, so this call fills the new grid.
    reloadData();
}

void JNPicBrowerVC::reloadData()
{
    if (!m_collectionView)
        return;
    QWidget *content = m_collectionView->content();
    const int count = int(m_allDataArray.size());
    // Loaded once, when there is something to show, and then shared by the cells.
    if (count > 0 && m_placeholder.isNull())
        m_placeholder = CommunityArt::imageNamed(QStringLiteral("1：1"));
    // Only the missing cells are created. Existing ones keep their place, so m_cells[i] stays the
    // cell of item i.
    for (int i = int(m_cells.size()); i < count; ++i) {
        auto *cell = new JNPicBrowserCell(content);
        cell->setGeometry(itemFrame(i));
        m_cells << cell;
    }
    // Older cells are visited too. One that has its picture returns at once from setPicture, while
    // one whose load failed gets another try.
    for (int i = 0; i < count; ++i) {
        if (JNPicBrowserCell *cell = m_cells[i]) {
            cell->setPicture(m_allDataArray.at(i).toMap().value(QStringLiteral("thumbnailUrl")).toString(),
                             m_placeholder);
            cell->show();
        }
    }
    // Rounds up to whole rows: 7 items give (7 + 2) / 3 = 3 rows. With no items the content is
    // just one gap high.
    const int rows = (count + 2) / 3;
    content->resize(MainScreen::width(), int(kGap + rows * (itemSide() + kGap) + 0.5));
}

JNPicBrowserCell *JNPicBrowerVC::cellAt(int index) const
{
    return index >= 0 && index < m_cells.size() ? m_cells[index].data() : nullptr;
}

void JNPicBrowerVC::setupRefreshView()
{
    if (!m_collectionView)
        return;
    auto *footer = new PullUpFooter(m_collectionView);
    footer->setRefreshHandler([this] { loadMoreData(); });
    setFooter(footer);
}

void JNPicBrowerVC::loadMoreData()
{
    // Captured by the answer below, so m_pageNumber becomes the page that was asked for. The first
    // pull asks for page 2.
    const int page = nextPageNumber();
    JNHotPhotosJSON::loadDataWithURLStringBlock(
        pageURLString(page), this, [this, page](std::shared_ptr<JNHotPhotosProperties> model, const QString &) {
            // A page that arrived counts, with or without its list.
            if (model)
                m_pageNumber = page;
            const std::optional<QVariantList> items = model ? model->picInfoData() : std::nullopt;
            if (items) {
                m_allDataArray.append(*items);
                reloadData();
            }
            // Runs after failure as well as success, so that the footer can leave its refreshing
            // state and accept another pull.
            if (PullUpFooter *footer = refreshFooter())
                footer->endRefreshing();
        });
}

void JNPicBrowerVC::didSelectItemAtIndex(int index)
{
    if (index < 0 || index >= m_allDataArray.size())
        return;
    // Rebuilt from the whole list on each tap, so pages loaded since the last tap are included.
    m_photos.clear();
    for (const QVariant &item : std::as_const(m_allDataArray)) {
        // Only web pictures: a server's address never opens (and offers to
        // share) a file or an album photo of this phone.
        const QString address = item.toMap().value(QStringLiteral("picUrl")).toString();
        // A refused address leaves an empty entry instead of being dropped. Dropping it would
        // shift the later pictures, and index would point at the wrong one.
        m_photos << (WebAddress::isWeb(address) ? address : QString());
    }
    NavigationController *nav = navigationController();
    if (!nav)
        return;
    QVariantMap args;
    args.insert(QStringLiteral("urls"), m_photos);
    args.insert(QStringLiteral("index"), index);
    if (ViewController *browser = Routes::create(Route::PhotoBrowser, args))
        nav->pushViewController(browser, true);
}

void JNPicBrowerVC::viewDidDisappear(bool animated)
{
    JNFatherViewController::viewDidDisappear(animated);
    // Covers leaving while the first page is still loading; the request itself is not cancelled
    // here.
    if (JNLoadingView *view = loadingView())
        view->stopTurning();
}
