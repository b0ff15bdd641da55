/*
 * Lists an album's pictures and videos and shows them in a four-column grid that keeps widgets
 * just for the cells on screen. Loading runs from viewDidLoad through getImgs to albumListed,
 * which fills the tables and builds the grid if there are items. Each item is known by its URL
 * text, the key to its type word, path, video mark and thumbnail. Scrolling calls
 * layoutVisibleCells, which recycles cells and asks for thumbnails; their answers come back
 * through thumbnailAnswered. A tap is turned into an index and opens the photo browser.
 */
#include "JNMyVideosViewController.h"

#include "AlbumHelper.h"
#include "AlbumThumbnailer.h"
#include "AlertView.h"
#include "Clock.h"
#include "CommunityArt.h"
#include "CommunityGridView.h"
#include "JNLoadingView.h"
#include "JNMyVideoCell.h"
#include "Localization.h"
#include "MainScreen.h"
#include "NavigationController.h"
#include "PhotoLibrary.h"
#include "Routes.h"

#include <QLabel>
#include <QScrollBar>
#include <cmath>

namespace {
constexpr int kGap = 4;
constexpr int kColumns = 4;
} // namespace

JNMyVideosViewController::JNMyVideosViewController(QWidget *parent)
    : JNFatherViewController(parent), m_thumbnailer(new AlbumThumbnailer(this))
{
    setObjectName(QStringLiteral("albumGrid"));
    connect(m_thumbnailer, &AlbumThumbnailer::answered, this, &JNMyVideosViewController::thumbnailAnswered);
}

JNMyVideosViewController::~JNMyVideosViewController() = default;

QString JNMyVideosViewController::typeWordForUrl(const QString &urlText)
{
    const int at = urlText.indexOf(QLatin1String("&ext="));
    // The rest of the text after the marker must be exactly mp4 in lower case: "&ext=MP4" or a
    // further parameter behind it gives notMp4, and then fillCell shows no play icon.
    return at >= 0 && urlText.mid(at + 5) == QLatin1String("mp4") ? QStringLiteral("mp4") : QStringLiteral("notMp4");
}

double JNMyVideosViewController::itemSide()
{
    // The 20 is five gaps of kGap, one on each side of every column, so it has to change along
    // with kGap or kColumns. A width of 320 gives 75, one of 375 gives 88.75.
    return (MainScreen::width() - 20.0) / kColumns;
}

QRect JNMyVideosViewController::itemFrame(int index)
{
    const double side = itemSide();
    // The fraction is kept until the final rounding, so errors do not add up across columns. With
    // a side of 75, index 5 is column 1, row 1 and starts at (83, 83).
    return QRectF(kGap + (index % kColumns) * (side + kGap), kGap + (index / kColumns) * (side + kGap), side, side)
        .toRect();
}

JNLoadingView *JNMyVideosViewController::loadingView() const
{
    return m_loadingView;
}

QScrollArea *JNMyVideosViewController::collectionView() const
{
    return m_collectionView;
}

void JNMyVideosViewController::viewDidLoad()
{
    JNFatherViewController::viewDidLoad();
    // The loading view without its ring: the camera picture and its caption.
    JNLoadingView *loading = JNLoadingView::loadingViewCreate();
    // Hiding the ring alone would leave the timer running and redrawing it.
    loading->stopTurning();
    if (QLabel *ring = loading->circle())
        ring->hide();
    m_loadingView = loading;

    auto *label = new QLabel(localized("sns_video_dwonload_file_iOS8"), contentView());
    label->setObjectName(QStringLiteral("info_label"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 15px; background: transparent;"));
    label->setGeometry(MainScreen::width() / 2 - 90, MainScreen::height() / 2 - 50 - 80, 180, 160);
    label->hide();
    m_infoLabel = label;

    setTitle(localized("sns_content_personal"));
    getImgs();
}

void JNMyVideosViewController::getImgs()
{
    if (m_loadingView) {
        m_loadingView->setParent(contentView());
        // Changing the parent hides a widget, so it has to be shown again; the change is also what
        // makes the loading view centre itself.
        m_loadingView->show();
    }
    AlbumHelper::addZorvikAlbumForIOS8();
    PhotoLibrary::shared().createAlbum(AlbumHelper::zorvikAlbumName());
    PhotoLibrary::shared().enumerateAlbum(
        AlbumHelper::zorvikAlbumName(), this,
        [this](const QList<PhotoAsset> &assets, const QString &error) { albumListed(assets, error); });
}

void JNMyVideosViewController::albumListed(const QList<PhotoAsset> &assets, const QString &error)
{
    // Comes before the checks so that the error and the empty album drop the loading view too.
    removeLoadingView();
    if (!error.isEmpty()) {
        showAlert(error);
        return;
    }
    // The library lists oldest first; the grid shows the newest first. Files
    // that are neither a picture nor a video are not the album's items.
    m_dataArray.clear();
    for (auto it = assets.crbegin(); it != assets.crend(); ++it) {
        const QString name = it->filePath;
        if (!it->isVideo && !PhotoLibrary::isImageFileName(name))
            continue;
        const QString url = PhotoLibrary::representationUrlText(*it);
        m_dataArray << url;
        m_typeDict.insert(url, typeWordForUrl(url));
        m_paths.insert(url, it->filePath);
        if (it->isVideo)
            m_videos.insert(url);
    }
    if (m_dataArray.isEmpty()) {
        // An empty album gets the text alone; no grid is built for it.
        m_infoLabel->show();
        return;
    }
    m_infoLabel->hide();
    setupCollectionView();
}

void JNMyVideosViewController::showAlert(const QString &error)
{
    // A refused access is recognised by the error's wording and gets one text; other errors get a
    // second, explaining one.
    const bool denied = error.contains(QLatin1String("Global denied access"));
    auto *alert = new AlertView(denied ? localized("camera_error_unknow") : localized("save_cannot_get"),
                                denied ? QString() : localized("effect_save_file_error_message"),
                                localized("sns_confirm"), {}, nullptr, this);
    alert->show();
}

void JNMyVideosViewController::removeLoadingView()
{
    if (m_loadingView)
        m_loadingView->removeFromSuperview();
}

void JNMyVideosViewController::setupCollectionView()
{
    if (m_collectionView)
        return;
    auto *grid = new CommunityGridView(contentView());
    grid->setGeometry(0, 0, MainScreen::width(), MainScreen::height() - 64);
    // Rounds up so that a part-filled last row counts: 9 items give (9 + 3) / 4 = 3 rows, and with
    // a side of 75 a content height of 4 + 3 * 79 = 241.
    const int rows = (int(m_dataArray.size()) + kColumns - 1) / kColumns;
    grid->content()->resize(MainScreen::width(), int(kGap + rows * (itemSide() + kGap) + 0.5));
    // Thumbnails are made in device pixels and rounded up so they are not smaller than the cell:
    // 88.75 at a ratio of 2 gives 178.
    m_thumbnailer->setSide(int(std::ceil(itemSide() * devicePixelRatioF())));
    connect(grid, &CommunityGridView::tapped, this, [this](const QPoint &at) {
        const int index = indexAt(at);
        // A tap between cells has index -1, for which there is no cell, so it is ignored.
        JNMyVideoCell *cell = cellForIndex(index);
        // A cell takes no second tap within the pause after the first.
        if (cell && cell->isEnabled())
            didSelectItemAtIndex(index);
    });
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { layoutVisibleCells(); });
    grid->show();
    // Set before the first layout, which does nothing without a grid.
    m_collectionView = grid;
    layoutVisibleCells();
}

int JNMyVideosViewController::indexAt(const QPoint &at) const
{
    const double step = itemSide() + kGap;
    // floor keeps a tap left of the first column negative: at x = 2, -2 / 79 becomes -1, where a
    // plain cast would give column 0.
    const int column = int(std::floor((at.x() - kGap) / step));
    const int row = int(std::floor((at.y() - kGap) / step));
    if (column < 0 || column >= kColumns || row < 0)
        return -1;
    const int index = row * kColumns + column;
    // The division counts a gap as part of the cell before it, so the frame has to confirm the
    // hit. With a side of 75, x = 80 falls in column 0, but that cell ends at 78 and the answer is
    // -1.
    return index < m_dataArray.size() && itemFrame(index).contains(at) ? index : -1;
}

QList<int> JNMyVideosViewController::visibleIndexes() const
{
    QList<int> indexes;
    if (!m_collectionView)
        return indexes;
    const int top = m_collectionView->verticalScrollBar()->value();
    const int bottom = top + m_collectionView->viewport()->height();
    const double step = itemSide() + kGap;
    const int firstRow = qMax(0, int((top - kGap) / step));
    const int lastRow = int((bottom - kGap) / step);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const int index = row * kColumns + column;
            // Indexes rise from here on, so the first one past the end finishes the search.
            if (index >= m_dataArray.size())
                return indexes;
            const QRect frame = itemFrame(index);
            // Leaves out a row of which just the gap below is in view: scrolled to 80 with a side
            // of 75, row 0 is computed but ends at 78.
            if (frame.bottom() >= top && frame.top() < bottom)
                indexes << index;
        }
    }
    return indexes;
}

void JNMyVideosViewController::layoutVisibleCells()
{
    if (!m_collectionView)
        return;
    const QList<int> visible = visibleIndexes();
    const QSet<int> wanted(visible.cbegin(), visible.cend());
    // Cells that left the screen are set aside first, so the loop below can reuse them for the
    // rows coming in and new widgets are made just when no spare is left.
    for (auto it = m_visibleCells.begin(); it != m_visibleCells.end();) {
        if (!wanted.contains(it.key())) {
            it.value()->hide();
            m_spareCells << it.value();
            it = m_visibleCells.erase(it);
        } else {
            ++it;
        }
    }
    QList<AlbumThumbnailer::Item> asks;
    for (int index : visible) {
        JNMyVideoCell *cell = m_visibleCells.value(index);
        if (!cell) {
            cell = m_spareCells.isEmpty() ? new JNMyVideoCell(m_collectionView->content()) : m_spareCells.takeLast();
            m_visibleCells.insert(index, cell);
            cell->setGeometry(itemFrame(index));
            fillCell(cell, index);
            cell->show();
        }
        const QString key = m_dataArray.at(index);
        // Cells already in place are included while unanswered, so the list covers the whole
        // screenful and not just the cells added by this scroll.
        if (!m_thumbnailer->isAnswered(key))
            asks << AlbumThumbnailer::Item{key, m_paths.value(key), m_videos.contains(key)};
    }
    m_thumbnailer->want(asks);
}

void JNMyVideosViewController::fillCell(JNMyVideoCell *cell, int index)
{
    const QString key = m_dataArray.at(index);
    cell->setProperty("index", index);
    cell->setShowsPlay(m_typeDict.value(key) == QLatin1String("mp4"));
    const QImage thumbnail = m_thumbnailer->thumbnail(key);
    if (!thumbnail.isNull()) {
        cell->setImage(QPixmap::fromImage(thumbnail));
    } else if (m_thumbnailer->hasFailed(key)) {
        if (m_failedImage.isNull())
            m_failedImage = CommunityArt::imageNamed(QStringLiteral("1：1"));
        cell->setImage(m_failedImage);
    } else {
        // A reused cell still holds its former item's picture, so it must be cleared until the
        // answer arrives.
        cell->setImage(QPixmap());
    }
}

void JNMyVideosViewController::thumbnailAnswered(const QString &key)
{
    // An answer for an item scrolled away finds no cell here; fillCell picks the thumbnail up when
    // the item returns.
    for (auto it = m_visibleCells.cbegin(); it != m_visibleCells.cend(); ++it) {
        if (m_dataArray.value(it.key()) == key)
            fillCell(it.value(), it.key());
    }
}

JNMyVideoCell *JNMyVideosViewController::cellForIndex(int index) const
{
    return m_visibleCells.value(index);
}

bool JNMyVideosViewController::isScreenfulAnswered() const
{
    // Without a grid, as for an empty album, the answer is false.
    if (!m_collectionView)
        return false;
    for (int index : visibleIndexes()) {
        if (!m_thumbnailer->isAnswered(m_dataArray.at(index)))
            return false;
    }
    return true;
}

void JNMyVideosViewController::didSelectItemAtIndex(int index)
{
    if (index < 0 || index >= m_dataArray.size())
        return;
    // Every cell on screen pauses, so a double tap opens one browser.
    for (JNMyVideoCell *cell : std::as_const(m_visibleCells)) {
        // Cells let mouse events through, so disabling one blocks nothing by itself; the grid's
        // tap handler checks the flag.
        cell->setEnabled(false);
        QPointer<JNMyVideoCell> guard(cell);
        Clock::singleShot(kTapPauseMs, cell, [guard] {
            if (guard)
                guard->setEnabled(true);
        });
    }
    // The index counts in m_dataArray, so the list given to the browser must have the same order.
    if (m_photos.isEmpty())
        m_photos = m_dataArray;
    NavigationController *nav = navigationController();
    if (!nav)
        return;
    QVariantMap args;
    args.insert(QStringLiteral("urls"), m_photos);
    args.insert(QStringLiteral("index"), index);
    if (ViewController *browser = Routes::create(Route::PhotoBrowser, args))
        nav->pushViewController(browser, true);
}
