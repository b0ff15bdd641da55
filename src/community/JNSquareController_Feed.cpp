// The square's feed: where it comes from, the grid and carousel that show it,
// and the error view.
#include "JNSquareController.h"

#include "ADScrollPagingView.h"
#include "Background.h"
#include "CommunityArt.h"
#include "CommunityScrollView.h"
#include "Endpoints.h"
#include "FirstFrame.h"
#include "JNFeedCacheTool.h"
#include "JNFirstSquareJSON.h"
#include "JNFirstSquareProperties.h"
#include "JNLoadingView.h"
#include "JNNewCell.h"
#include "JNNewTitleReusableView.h"
#include "Localization.h"
#include "MainScreen.h"
#include "ReachabilityMonitor.h"
#include "SquareArt.h"
#include "SquareCollectionView.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMarginsF>
#include <QPushButton>
#include <QUrl>

namespace {
// The grid: under the carousel (its height, 9/16 of the width), above the
// bottom 64 points, square tiles 4 points apart.
constexpr double kGridSpacing = 4;
constexpr int kGridBottomMargin = 64;

double gridTopInset(int width)
{
    return width * 9.0 / 16.0;
}

// Screens wider than the smallest phones' 320 points get roomier margins.
bool isWide(int width)
{
    return width > 320;
}

QMarginsF categoryInsets(int width)
{
    return QMarginsF(4, 4, 4, isWide(width) ? 30 : 20);
}
} // namespace

void JNSquareController::getCacheDict(std::function<void(const std::optional<QVariantMap> &)> answer)
{
    JNFeedCacheTool::getCache(this, std::move(answer));
}

void JNSquareController::getCacheModel(std::function<void(std::shared_ptr<JNFirstSquareProperties>)> answer)
{
    // The cache as it is kept: the first picture converts only what it shows.
    JNFeedCacheTool::getCachedFeed(this, [answer = std::move(answer)](const std::optional<QCborMap> &cached) {
        if (!cached || cached->isEmpty())
            return answer(nullptr);
        // An error reply that an earlier version cached is no feed to show.
        std::shared_ptr<JNFirstSquareProperties> model = JNFirstSquareProperties::fromCbor(*cached);
        answer(model->isCompleteFeed() ? std::move(model) : nullptr);
    });
}

void JNSquareController::cacheAnswered(std::shared_ptr<JNFirstSquareProperties> model)
{
    // A feed fetched meanwhile is newer than the cache.
    if (!m_fetchedThisRun) {
        if (model) {
            showFeed(std::move(model));
            readHotPhotosAhead();
        } else {
            refreshNewData();
        }
    }
    m_firstPictureReady = true;
    Q_EMIT firstPictureReady();
}

// The cached feed's hot photos are read off the main thread once the first
// picture is on screen, so the first scroll down to them does not wait for it.
void JNSquareController::readHotPhotosAhead()
{
    std::function<QVariantList()> reader = m_object ? m_object->picInfoReader() : nullptr;
    if (!reader)
        return;
    // The model stays on the main thread; the job holds only what it reads.
    std::weak_ptr<JNFirstSquareProperties> model = m_object;
    FirstFrame::run(this, [this, model, reader = std::move(reader)] {
        Background::run(this, reader, [this, model](const QVariantList &items) {
            // Unless the square read them meanwhile, or shows another feed.
            const std::shared_ptr<JNFirstSquareProperties> shown = model.lock();
            if (shown && m_object == shown && shown->picInfoReader())
                shown->setPicInfoData(items);
        });
    });
}

void JNSquareController::listenForNetwork()
{
    // Reports come only while the application's monitor runs (from the first
    // activation on); a listener added then hears the current status soon.
    QPointer<JNSquareController> self(this);
    ReachabilityMonitor::sharedManager().addListener(this, [self](int status) {
        if (self)
            self->reachabilityChanged(status);
    });
}

void JNSquareController::reachabilityChanged(int status)
{
    if (status != ReachabilityMonitor::ReachableViaWiFi && status != ReachabilityMonitor::ReachableViaWWAN)
        return;
    if (m_fetchedThisRun || m_requestInFlight)
        return;
    refreshNewData();
}

JNLoadingView *JNSquareController::loadingView() const
{
    return qobject_cast<JNLoadingView *>(m_loadingView.data());
}

void JNSquareController::refreshNewData()
{
    if (m_requestInFlight)
        return;
    m_requestInFlight = true;
    // A refresh behind a feed on screen goes unseen; otherwise the ring turns.
    if (!m_collectionView && m_discoverAndMineView && !m_loadingView) {
        JNLoadingView *loading = JNLoadingView::loadingViewCreate();
        loading->setParent(m_discoverAndMineView);
        loading->show();
        loading->raise();
        m_loadingView = loading;
    }
    // The network's libraries are loaded for the request: not before the
    // first picture, which shows the ring.
    FirstFrame::run(this, [this] {
        QPointer<JNSquareController> self(this);
        JNFirstSquareJSON::loadDataWithBlock(
            this, [self](std::shared_ptr<JNFirstSquareProperties> model, const QString &error) {
                if (self)
                    self->feedArrived(std::move(model), error);
            });
    });
}

void JNSquareController::feedArrived(std::shared_ptr<JNFirstSquareProperties> model, const QString &error)
{
    m_requestInFlight = false;
    // Only a reply that says it went well and carries the lists is shown and
    // kept; an error reply would otherwise replace a good feed for good.
    if (model && error.isEmpty() && model->isCompleteFeed()) {
        m_fetchedThisRun = true;
        showFeed(model);
        JNFeedCacheTool::addTotalInfo(model->toDictionary());
    } else if (!m_collectionView && !m_labelA) {
        setupErrorView();
        setupFootView();
    }
    if (JNLoadingView *loading = loadingView())
        loading->removeFromSuperview();
    m_loadingView = nullptr;
}

void JNSquareController::showFeed(std::shared_ptr<JNFirstSquareProperties> model)
{
    m_object = std::move(model);
    // The feed replaces the error view of an earlier failure.
    for (QLabel *part : {m_imageViewWifi.data(), m_labelA.data(), m_labelB.data()}) {
        if (part)
            part->deleteLater();
    }
    setupNewDiscover();
    setupFootView();
}

void JNSquareController::setupNewDiscover()
{
    setupCollectionView();
    setupNewIndexCarousel();
}

void JNSquareController::setupCollectionView()
{
    const int w = MainScreen::width();
    const int h = MainScreen::height();
    if (m_collectionView)
        m_collectionView->deleteLater();
    auto *grid = new SquareCollectionView(m_discoverAndMineView->contentView());
    grid->setGeometry(0, 0, w, h - kGridBottomMargin);
    grid->setTopInset(gridTopInset(w));
    grid->setBottomInset(49);
    grid->setItemSide(JNNewCell::side());
    grid->setSpacing(kGridSpacing);
    SquareCollectionView::Section categories;
    categories.items = m_object ? int(m_object->typeInfoData().size()) : 0;
    categories.insets = categoryInsets(w);
    SquareCollectionView::Section hotPhotos;
    hotPhotos.items = m_object ? int(m_object->picInfoCount()) : 0;
    hotPhotos.insets = isWide(w) ? QMarginsF(4, 10, 4, 4) : QMarginsF(4, 4, 4, 4);
    hotPhotos.headerHeight = 44;
    grid->setSections({categories, hotPhotos});
    grid->setCellConfigurator([this](JNNewCell *cell, int section, int row) { configureCell(cell, section, row); });
    connect(grid, &SquareCollectionView::didSelectItem, this, &JNSquareController::collectionViewDidSelectItem);
    grid->show();
    grid->raise();
    m_collectionView = grid;
    grid->reloadData();

    // The hot photos' header lies below the categories: out of sight at
    // launch unless they are few, it comes once the first picture is shown.
    const auto addHeader = [this, grid] {
        auto *header = new JNNewTitleReusableView();
        connect(header->moreButton(), &QPushButton::clicked, this, &JNSquareController::newMoreButtonClicked);
        grid->setHeaderView(1, header);
        m_header = header;
    };
    if (grid->bounds().intersects(grid->headerFrame(1)))
        addHeader();
    else
        FirstFrame::run(grid, addHeader);
}

void JNSquareController::configureCell(JNNewCell *cell, int section, int row)
{
    if (!m_object)
        return;
    const QVariantList &items = section == 0 ? m_object->typeInfoData() : m_object->picInfoData();
    if (row < 0 || row >= items.size())
        return;
    const QString key = section == 0 ? QStringLiteral("typePic") : QStringLiteral("thumbnailUrl");
    cell->setObjectName(QStringLiteral("newCell_%1_%2").arg(section).arg(row));
    CommunityArt::setImageAfterFirstFrame(cell->imageView(), QUrl(items.at(row).toMap().value(key).toString()),
                                          CommunityArt::imageNamed(QStringLiteral("1：1"), cell->size()));
}

QSize JNSquareController::carouselSize()
{
    const int w = MainScreen::width();
    return QSize(w, qRound(gridTopInset(w)));
}

void JNSquareController::setupNewIndexCarousel()
{
    if (!m_collectionView)
        return;
    auto *carousel = new ADScrollPagingView(m_collectionView->contentView());
    carousel->setGeometry(QRect(QPoint(0, 0), carouselSize()));
    carousel->setCarousel(m_object ? m_object->indexCarouselData() : QVariantList());
    carousel->setDelegateInADScrollPagingView(this);
    carousel->show();
    m_scrollViewTop = carousel;
}

void JNSquareController::setupErrorView()
{
    if (!m_discoverView)
        return;
    QWidget *page = m_discoverView->contentView();
    const int w = MainScreen::width();
    auto *wifi = new QLabel(page);
    wifi->setObjectName(QStringLiteral("errorWifiImage"));
    wifi->setPixmap(SquareArt::imageNamed(QStringLiteral("pxw_WIFI")));
    wifi->setGeometry(w / 2 - 32, 195 - 25, 64, 50);
    wifi->show();
    m_imageViewWifi = wifi;

    // Centred labels; wider than their stated boxes when the text needs it.
    auto label = [page, w](const QString &name, const QString &key, int width, int height, int centreY) {
        auto *text = new QLabel(localized(key), page);
        text->setObjectName(name);
        text->setAlignment(Qt::AlignCenter);
        QFont font = text->font();
        font.setPixelSize(12);
        font.setBold(true);
        text->setFont(font);
        text->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        const int fitted = qMin(w, qMax(width, QFontMetrics(font).horizontalAdvance(text->text()) + 8));
        text->setGeometry(w / 2 - fitted / 2, centreY - height / 2, fitted, height);
        text->show();
        return text;
    };
    m_labelA = label(QStringLiteral("errorLabelA"), QStringLiteral("sns_network_can_not_used"), 93, 12, 237);
    m_labelB = label(QStringLiteral("errorLabelB"), QStringLiteral("sns_link_network_try_again"), 102, 21, 252);
}
