/*
 * Shows the album as a table with one section per day and opens a viewer on the tapped photo.
 * setPhotoDic turns the day records into rows twice over: grouped by day for the table, and as one
 * flat run of rows for numbering. Cells are built on demand, and each thumbnail is drawn from the
 * disk cache or asked for by command. The answer comes back as a Loaded notification, which fills
 * the cache and every built view with the same path. An event filter on the thumbnails turns a
 * press and release into a tap.
 */
#include "PNPhotoViewController.h"

#include "DiskCache.h"
#include "DownloadArt.h"
#include "Endpoints.h"
#include "FullScreenPhotoViewer.h"
#include "HVResultObject.h"
#include "HVSendCommandHandler.h"
#include "HVThumbClient.h"
#include "HVThumbImageView.h"
#include "KDSocketServe.h"
#include "NotificationCenter.h"
#include "PNSmallCell.h"
#include "PhotoViewerSaveToAlbum.h"

#include <QMouseEvent>

namespace {
const QString kThumbType = QStringLiteral("thumb");
// Farthest a release may lie from its press, in pixels across plus down, and still count as a tap.
constexpr int kTapSlop = 10;

// The picture cut to fill the square, as an aspect-fill image view shows it.
QPixmap aspectFill(const QImage &image, const QSize &size)
{
    if (image.isNull() || size.isEmpty())
        return QPixmap();
    // Scaling by expanding makes the shorter side fit and lets the longer one overhang; the crop
    // then takes the middle. A 160x120 picture for a 78x78 square becomes 104x78 and loses 13
    // pixels on the left and right.
    const QImage scaled = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRect crop((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2, size.width(),
                     size.height());
    return QPixmap::fromImage(scaled.copy(crop));
}
} // namespace

PNPhotoViewController::PNPhotoViewController(QWidget *parent) : ViewController(parent)
{
    setObjectName(QStringLiteral("PNPhotoViewController"));
}

PNPhotoViewController::~PNPhotoViewController()
{
    // The observer callbacks capture this, so none may remain registered once the page is gone,
    // even if it is destroyed while on screen.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void PNPhotoViewController::viewDidLoad()
{
    m_tableView = new PNTableView(this);
    m_tableView->setGeometry(rect());
    m_tableView->setDataSource(this);
    m_tableView->setStyleSheet(QStringLiteral("#tableView, #tableContent { background: white; }"));
    m_photoArray.clear();
    m_itemsPhotoArray.clear();
    m_listModelArr.clear();
}

void PNPhotoViewController::viewWillAppear(bool)
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, LinkNotification::Loading,
                       [this](const Notification &n) { fileLoadingNotification(n.object); });
    center.addObserver(this, LinkNotification::Loaded,
                       [this](const Notification &n) { fileLoadedNotification(n.object); });
}

void PNPhotoViewController::viewWillDisappear(bool)
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.removeObserver(this, LinkNotification::Loading);
    center.removeObserver(this, LinkNotification::Loaded);
}

void PNPhotoViewController::resizeEvent(QResizeEvent *)
{
    // A resize can arrive before viewDidLoad has created the table.
    if (m_tableView)
        m_tableView->setGeometry(rect());
}

void PNPhotoViewController::setPhotoDic(const QVariantMap &photoDic)
{
    // The view has to be loaded first: viewDidLoad empties these same lists and would wipe the
    // album if it ran after they were filled.
    loadViewIfNeeded();
    m_photoDic = photoDic;
    m_itemsPhotoArray = photoDic.value(QStringLiteral("items")).toList();
    m_listModelArr.clear();
    m_photoArray.clear();
    m_firstRowOfSection.clear();
    for (const QVariant &day : std::as_const(m_itemsPhotoArray)) {
        const PNPhotoList list(day.toMap());
        m_listModelArr << list;
        // The album's rows in day order: what a tap hands to the viewer.
        m_firstRowOfSection << m_photoArray.size();
        // Appends the day's rows one by one to the flat list, after their starting row was noted.
        // If the first day has 6 photos it takes two rows, so the second day starts at row 2.
        m_photoArray << list.photoLines();
    }
    if (m_tableView)
        m_tableView->setGeometry(rect());
    m_tableView->reloadData();
}

qint64 PNPhotoViewController::numberOfSectionsInTableView(PNTableView *)
{
    return m_itemsPhotoArray.size();
}

double PNPhotoViewController::tableViewHeightForHeaderInSection(PNTableView *, qint64)
{
    return kHeaderHeight;
}

qint64 PNPhotoViewController::tableViewNumberOfRowsInSection(PNTableView *, qint64 section)
{
    // A section outside the model has no rows instead of reading past the list.
    return section >= 0 && section < m_listModelArr.size() ? m_listModelArr.at(section).photoLines().size() : 0;
}

double PNPhotoViewController::tableViewHeightForRowAtIndexPath(PNTableView *, const PNIndexPath &)
{
    return kRowHeight;
}

PNBaseTableViewCell *PNPhotoViewController::tableViewCellForRowAtIndexPath(PNTableView *table,
                                                                           const PNIndexPath &indexPath)
{
    auto *cell = qobject_cast<PNSmallCell *>(table->dequeueReusableCellWithIdentifier(QStringLiteral("reUse")));
    if (!cell)
        cell = PNBaseTableViewCell::cellFromNib<PNSmallCell>();
    if (!cell)
        return nullptr;
    m_smallCell = cell;
    // A reused row starts empty: its earlier thumbnails belong to another row.
    qDeleteAll(cell->contentView()->findChildren<HVThumbImageView *>(Qt::FindDirectChildrenOnly));

    // value() yields an empty row for a section or row that does not exist, and the cell then
    // stays without thumbnails.
    const QList<Photo> row = m_listModelArr.value(indexPath.section).photoLines().value(indexPath.row);
    const qint64 albumRow = m_firstRowOfSection.value(indexPath.section) + indexPath.row;
    for (qsizetype column = 0; column < row.size(); ++column) {
        auto *view = new HVThumbImageView(cell->contentView());
        view->setObjectName(QStringLiteral("thumbnail"));
        view->setGeometry(int(column) * kThumbSide, 0, kThumbSide, kThumbSide);
        view->setStyleSheet(QStringLiteral("border: 1px solid white;"));
        view->setAlignment(Qt::AlignCenter);
        // The path's row counts through the whole album, so its section is left at 0. With days of
        // 6 and 5 photos the rows hold 4, 2, 4 and 1; the second day's second row is album row 3,
        // and its photo gets 4 + 2 + 4 = 10, tag 10010.
        view->setProperty("tag", qint64(kTagBase + imageIndexForIndexPathColumn({0, albumRow}, quint64(column))));
        view->installEventFilter(this);
        view->show();
        downLoadThumbImageView(row.at(column), view);
    }
    return cell;
}

void PNPhotoViewController::showThumbnail(HVThumbImageView *view, const QImage &image)
{
    // Inside the one-point white border.
    view->setPixmap(aspectFill(image, QSize(kThumbSide - 2, kThumbSide - 2)));
}

void PNPhotoViewController::downLoadThumbImageView(const Photo &photo, HVThumbImageView *imageView)
{
    // Set before anything else, because fileLoadedNotification finds the views to update by this
    // path.
    imageView->setPath(photo.path());
    const QImage cached = DiskCache::shared().imageForKey(HVThumbClient::cacheKeyForText(photo.path()));
    if (!cached.isNull()) {
        showThumbnail(imageView, cached);
        return;
    }
    showThumbnail(imageView, DownloadArt::imageNamed(QStringLiteral("photo_default")).toImage());
    // One request per photo: a failed one is not asked again.
    if (m_requested.contains(photo.path()))
        return;
    // Recorded before the request goes out, so a row rebuilt while the answer is pending does not
    // ask again.
    m_requested.insert(photo.path());
    QVariantMap details;
    details.insert(QStringLiteral("type"), kThumbType);
    details.insert(QStringLiteral("name"), photo.name());
    details.insert(QStringLiteral("path"), photo.path());
    HVSendCommandHandler::getThumbFileParamTypeDic(photo.path(), kThumbType, details);
}

void PNPhotoViewController::fileLoadingNotification(const QVariant &)
{
    // Partial thumbnails are not drawn.
}

void PNPhotoViewController::fileLoadedNotification(const QVariant &object)
{
    if (!object.canConvert<HVResultObject>())
        return;
    const HVResultObject result = object.value<HVResultObject>();
    // Loaded also reports other kinds of files; only results of the type requested here, with a
    // path to match, are used.
    if (result.type() != kThumbType || result.path().isEmpty())
        return;
    const QImage picture = QImage::fromData(result.loadedData());
    if (picture.isNull())
        return;
    // Stored under the key downLoadThumbImageView looks up, so rows built later find the picture
    // without a request.
    DiskCache::shared().setImageForKey(picture, HVThumbClient::cacheKeyForText(result.path()), kThumbCacheSeconds);
    if (!m_tableView)
        return;
    // Matching by current path keeps a late picture off a row that has since been reused for other
    // photos. No view matches when the photo's row is not built.
    for (HVThumbImageView *view : m_tableView->findChildren<HVThumbImageView *>()) {
        if (view->path() == result.path())
            showThumbnail(view, picture);
    }
}

quint64 PNPhotoViewController::imageIndexForIndexPathColumn(const PNIndexPath &indexPath, quint64 column) const
{
    // Adds up real row lengths, since each day may end in a short row: after rows of 4 and 2, row
    // 2 column 1 is photo 7, where four per row would give 9.
    quint64 index = 0;
    for (qint64 r = 0; r < indexPath.row && r < m_photoArray.size(); ++r)
        index += quint64(m_photoArray.at(r).size());
    return index + column;
}

HVThumbImageView *PNPhotoViewController::thumbnailWithTag(qint64 tag) const
{
    if (!m_tableView)
        return nullptr;
    for (HVThumbImageView *view : m_tableView->findChildren<HVThumbImageView *>()) {
        if (view->property("tag").toLongLong() == tag)
            return view;
    }
    return nullptr;
}

void PNPhotoViewController::photoTapImage(QWidget *tappedView)
{
    // Walks the rows in the order the tags were numbered, so the item at position i belongs to tag
    // kTagBase + i. Photos whose rows are not built get a null srcImageView.
    QList<FullScreenPhoto> items;
    for (qsizetype r = 0; r < m_photoArray.size(); ++r) {
        const QList<Photo> &row = m_photoArray.at(r);
        for (qsizetype c = 0; c < row.size(); ++c) {
            FullScreenPhoto item;
            item.srcImageView = thumbnailWithTag(kTagBase + qint64(imageIndexForIndexPathColumn({0, r}, quint64(c))));
            item.url = QUrl(Endpoints::cameraFileUrl(row.at(c).path()));
            item.name = row.at(c).name();
            items << item;
        }
    }
    if (items.isEmpty())
        return;
    // A view without a tag would open at -10000: the index stays in the album.
    const qint64 tag = tappedView ? tappedView->property("tag").toLongLong() : 0;
    const int start = int(qBound<qint64>(0, tag - kTagBase, items.size() - 1));

    PhotoViewerSaveToAlbum::install();
    auto *viewer = new FullScreenPhotoViewer();
    viewer->setPhotos(items);
    viewer->showOver(this);
    viewer->setCurrentPhotoIndex(start);
    // A QPointer, so it turns null by itself when the viewer is destroyed.
    m_viewer = viewer;
}

bool PNPhotoViewController::eventFilter(QObject *watched, QEvent *event)
{
    auto *view = qobject_cast<HVThumbImageView *>(watched);
    if (!view)
        return ViewController::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_pressed = view;
            // Kept in global coordinates, so the distance stays true even if the table scrolls the
            // view under the pointer.
            m_pressAt = mouse->globalPosition().toPoint();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A tap needs the left button, the same view as the press, little travel and a release
        // still inside the view.
        const bool tap = m_pressed == view && mouse->button() == Qt::LeftButton &&
                         (mouse->globalPosition().toPoint() - m_pressAt).manhattanLength() <= kTapSlop &&
                         view->rect().contains(mouse->position().toPoint());
        // Cleared whatever the outcome, so each tap needs a press of its own.
        m_pressed = nullptr;
        if (tap)
            photoTapImage(view);
        return tap;
    }
    default:
        break;
    }
    return ViewController::eventFilter(watched, event);
}
