// The file browser's set-up, its three pages and their taps, and page switching.
#include "HVFileViewController.h"

#include "Endpoints.h"
#include "FileBrowserArt.h"
#include "HUD.h"
#include "HVFileDownManager.h"
#include "HVFileDownTableViewCell.h"
#include "HVFilePageControl.h"
#include "HVFileThumbnails.h"
#include "HVFileUtilPlus.h"
#include "HVPreviewPhotoViewController.h"
#include "HVProgressView.h"
#include "HVVideoTableViewCell.h"
#include "KDSocketServe.h"
#include "Localization.h"
#include "MainScreen.h"
#include "MainThread.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "RQPhotoBrowser.h"
#include "ViewerAnimation.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Makes a hidden notice the size of the screen; the caller places it. Mouse events pass through
// it, so the page underneath can still be dragged while the notice shows.
QLabel *noticeLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->resize(MainScreen::width(), MainScreen::height());
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font;
    font.setPixelSize(16);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->hide();
    return label;
}

} // namespace

HVFileViewController::HVFileViewController(QWidget *parent) : HVViewController(parent)
{
    setObjectName(QStringLiteral("HVFileViewController"));
}

HVFileViewController::~HVFileViewController()
{
    // Notifications and delayed calls meant for this screen must not arrive once it is destroyed.
    NotificationCenter::defaultCenter().removeObserver(this);
    Delayed::cancelAll(this);
}

bool HVFileViewController::validateUseful(const QString &name)
{
    return HVFileManagerObject::isMediaFolderName(name);
}

int HVFileViewController::gridItemSide()
{
    // The 20 points are the grid's left and right insets of 4 and the three gaps of 4 between four
    // items. A width of 375 gives a side of 88, and 4 * 88 + 20 = 372 fits. Change this together
    // with the item layout set in initUI().
    return (MainScreen::width() - 20) / 4;
}

void HVFileViewController::viewDidLoad()
{
    HVViewController::viewDidLoad();
    // What the screens before this one queued is still sent (the previous
    // browser's "leave file-access" among it); their replies go to them.
    KDSocketServe::sharedSocketServe()->setDelegate(this);
    if (viewNav())
        viewNav()->hide();

    // Has to come before the rest: the notices, the HUD and the starting page all use the pager
    // and page control made there. The select and edit bars are created afterwards, which also
    // stacks them above the top bar and the pager.
    initUI();

    const int w = MainScreen::width();
    const int h = MainScreen::height();
    // The select bar covers the whole top bar (the page control would peek out
    // under a 44-point bar).
    m_selectFileView = new HVSelectFileView(QRect(0, 0, w, kTopBarHeight), this);
    m_multiEditView = new HVEditView(QRect(0, h - 64, w, 64), this);
    m_multiEditView->setObjectName(QStringLiteral("multiEditView"));
    m_selectFileView->setDelegate(this);
    m_multiEditView->setDelegate(this);
    for (QWidget *bar : {static_cast<QWidget *>(m_selectFileView), static_cast<QWidget *>(m_multiEditView)}) {
        bar->setAttribute(Qt::WA_StyledBackground, true);
        bar->setAutoFillBackground(true);
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Window, QColor(205, 67, 49));
        bar->setPalette(palette);
        bar->hide(); // until select mode
    }

    // The notices are children of the pager's content, so each slides along with its own page.
    QWidget *pages = m_scrollViews->contentView();
    m_labelTips = noticeLabel(pages, "labelTips", localized("camera_file_no_photo"));
    m_labelVideoTips = noticeLabel(pages, "labelVideoTips", localized("camera_file_no_video"));
    const int centreY = (h - kTopBarHeight) / 2;
    // The photo page starts at x = w, hence the extra w here; the video page starts at 0. The
    // height is centred on the area below the top bar, since the pager's content begins there.
    m_labelTips->move(w + w / 2 - m_labelTips->width() / 2, centreY - m_labelTips->height() / 2);
    m_labelVideoTips->move(w / 2 - m_labelVideoTips->width() / 2, centreY - m_labelVideoTips->height() / 2);

    // Loading: the pager waits under a HUD until the whole card is listed.
    m_loading = true;
    HUD::showHUDAddedTo(m_scrollViews, localized("camera_file_get_file"), HUD::Indeterminate);
    m_scrollViews->setScrollEnabled(false);

    // The listing state and all lists are reset before startListing(), so that nothing it adds is
    // wiped afterwards.
    m_isDCIM = true;
    m_countIndex = 0;
    m_mutArrPhoto.clear();
    m_mutArrVideo.clear();
    m_arrFileName.clear();
    m_ownTasks.clear();
    // The download table's callbacks read whichever list this points to and do not test it for
    // null, so it must keep pointing to a live list. Here it is this screen's own, still empty
    // one.
    m_fileLists = &m_ownTasks;
    startListing();

    // Only the video type opens on page 0; the other types, downloads included, open on the photo
    // page. Pager and page control are both set by hand, because setting the control's index emits
    // no signal that would move the pager.
    if (m_type == PageVideos) {
        m_scrollViews->setContentOffset(QPointF(0, 0));
        m_segmentedControl->setSelectedSegmentIndex(0);
    } else {
        m_scrollViews->setContentOffset(QPointF(w, 0));
        m_segmentedControl->setSelectedSegmentIndex(1);
    }
}

// Builds the top bar and a pager three screens wide, whose pages lie side by side in its content
// view: videos at x = 0, photos at w, downloads at 2 * w. The same order is assumed by the segment
// titles and by showPage(), so a page cannot be moved in one place alone.
void HVFileViewController::initUI()
{
    const int w = MainScreen::width();
    const int h = MainScreen::height();

    m_topBar = new QWidget(this);
    m_topBar->setObjectName(QStringLiteral("topBar"));
    m_topBar->setGeometry(0, 0, w, kTopBarHeight);
    m_topBar->setAutoFillBackground(true);
    QPalette barPalette = m_topBar->palette();
    barPalette.setColor(QPalette::Window, QColor(206, 67, 49));
    m_topBar->setPalette(barPalette);

    m_backButton = new QPushButton(m_topBar);
    m_backButton->setObjectName(QStringLiteral("backButton"));
    // The button shows its picture at (-5, 9, 60, 40); its touch area reaches
    // 4 points lower, to the platform's 44-point target.
    m_backButton->setGeometry(-5, 9, 60, 40 + kBackTouchExtra);
    m_backButton->setFocusPolicy(Qt::NoFocus);
    m_backButton->setIcon(FileBrowserArt::imageNamed(QStringLiteral("back_nor")));
    m_backButton->setIconSize(QSize(60, 40));
    // The bottom padding takes the extra touch height away from the icon's area, so the picture
    // stays centred in the upper 40 points.
    m_backButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; "
                                               "padding: 0px 0px %1px 0px; }")
                                    .arg(kBackTouchExtra));
    connect(m_backButton, &QPushButton::pressed, m_backButton,
            [this] { m_backButton->setIcon(FileBrowserArt::imageNamed(QStringLiteral("back_pre"))); });
    connect(m_backButton, &QPushButton::released, m_backButton,
            [this] { m_backButton->setIcon(FileBrowserArt::imageNamed(QStringLiteral("back_nor"))); });
    connect(m_backButton, &QPushButton::clicked, this, [this] { actionBack(); });

    if (!m_segmentedControl) {
        m_segmentedControl =
            new HVFilePageControl({localized("tvVideo"), localized("tvPhoto"), localized("tvDownLoad")}, m_topBar);
        m_segmentedControl->setObjectName(QStringLiteral("segmentedControl"));
        // At least the phone's 160 points; wider when the titles need it.
        const int controlWidth = qMax(160, m_segmentedControl->sizeHint().width());
        // Centred, unless that would lay it over the back button's target.
        const int left = qMax(w / 2 - controlWidth / 2, m_backButton->geometry().right() + 1);
        // The back button ends at x = 54, so the control starts at 55 or further right. On a width
        // of 320, a control of 200 is centred at 60; one of 240 would start at 40 and is moved to
        // 55. The width is cut to what is left of the screen.
        m_segmentedControl->setGeometry(left, 9, qMin(controlWidth, w - left), 44);
        m_segmentedControl->setSelectedSegmentIndex(0);
        // Taps are ignored from the start, while the card is still to be listed. Setting the index
        // from code still works, as viewDidLoad() needs for its starting page.
        m_segmentedControl->setUserInteractionEnabled(false);
        connect(m_segmentedControl, &HVFilePageControl::valueChanged, this,
                [this](int index) { segmentAction(index); });
    }
    if (!m_labelNumber) {
        // At (135, -10, 40, 30) on the page control as the phone places it, at
        // (W/2 - 80, 9): over the download title, wherever the control's wider
        // titles put its left edge here. The top bar holds it, so that the
        // part above the control is not clipped away.
        m_labelNumber = new QLabel(QStringLiteral("0"), m_topBar);
        m_labelNumber->setObjectName(QStringLiteral("labelNumber"));
        // Comes to (W/2 + 55, -1) in the top bar.
        m_labelNumber->setGeometry(QRect(QPoint(w / 2 - 80, 9) + QPoint(135, -10), QSize(40, 30)));
        m_labelNumber->setAlignment(Qt::AlignCenter);
        QFont font;
        font.setPixelSize(10);
        m_labelNumber->setFont(font);
        m_labelNumber->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        // The number may lie over a segment, and a tap there has to reach the segment.
        m_labelNumber->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_labelNumber->hide();
    }

    const int pagerHeight = h - kTopBarHeight;
    if (!m_scrollViews) {
        m_scrollViews = new HVFileCollectionView(this);
        m_scrollViews->setObjectName(QStringLiteral("scrollViews"));
        m_scrollViews->setProperty("tag", kPagerTag);
        m_scrollViews->setGeometry(0, kTopBarHeight, w, pagerHeight);
        // The content is exactly as high as the pager, so it has room to scroll sideways only.
        m_scrollViews->setContentSize(QSizeF(3 * w, pagerHeight));
        m_scrollViews->setPagingEnabled(true);
        m_scrollViews->setAutoFillBackground(true);
        QPalette palette = m_scrollViews->palette();
        palette.setColor(QPalette::Window, QColor(3, 3, 3));
        m_scrollViews->setPalette(palette);
        // This reports a pager that came to rest after a drag; a tapped segment goes through
        // segmentAction() instead.
        connect(m_scrollViews, &HVFileCollectionView::didEndDecelerating, this,
                [this] { scrollViewDidEndDecelerating(); });
    }
    QWidget *pages = m_scrollViews->contentView();
    if (!m_tableViewVideo) {
        m_tableViewVideo = new HVFileCollectionView(pages);
        m_tableViewVideo->setObjectName(QStringLiteral("tableViewVideo"));
        m_tableViewVideo->setGeometry(0, 0, w, pagerHeight);
        // An item as wide as the page makes this grid a list of one column.
        m_tableViewVideo->setItemLayout(QSize(w, HVVideoTableViewCell::rowHeight()), 0, 0, QMargins());
        m_tableViewVideo->setDataSource(this);
    }
    if (!m_collectionView) {
        m_collectionView = new HVFileCollectionView(pages);
        m_collectionView->setObjectName(QStringLiteral("collectionView"));
        m_collectionView->setGeometry(w, 0, w, pagerHeight);
        // Insets and spacing of 4 are the figures gridItemSide() reckons with to fit four items in
        // a row.
        m_collectionView->setItemLayout(QSize(gridItemSide(), gridItemSide()), 4, 4, QMargins(4, 4, 4, 4));
        m_collectionView->setDataSource(this);
    }
    if (!m_tableViewDownload) {
        m_tableViewDownload = new HVDownloadTableView(pages);
        m_tableViewDownload->setObjectName(QStringLiteral("tableViewDownload"));
        // Ends 20 points short of the page's bottom, which leaves room for the storage bar below
        // it.
        m_tableViewDownload->setGeometry(2 * w, 0, w, pagerHeight - 20);
        m_tableViewDownload->setRowHeight(HVFileDownTableViewCell::kRowHeight);
        // A palette rather than a style sheet: a sheet would cascade into the rows' bars.
        for (QWidget *view : {static_cast<QWidget *>(m_tableViewDownload), m_tableViewDownload->viewport(),
                              m_tableViewDownload->widget()}) {
            QPalette palette = view->palette();
            palette.setColor(QPalette::Window, QColor(3, 3, 3));
            view->setPalette(palette);
            view->setAutoFillBackground(true);
        }
        m_tableViewDownload->setDataSource(this);
    }
    auto *bar = new HVProgressView(QRect(2 * w, pagerHeight - 20, w, 20), HVFileUtilPlus::totalDiskSpace(),
                                   HVFileUtilPlus::freeDiskSpace(), 0.0, pages);
    bar->setObjectName(QStringLiteral("storageBar"));
    // storageBar() finds the bar by this tag, so it must be set before updateStorageBar() is
    // called.
    bar->setProperty("tag", kStorageBarTag);
    updateStorageBar();
    m_once = 1;
}

HVProgressView *HVFileViewController::storageBar() const
{
    if (!m_scrollViews)
        return nullptr;
    // findChildren() searches the whole subtree, so the tag is what tells the storage bar from
    // another HVProgressView inside the pages. The result is nullptr until initUI() has made the
    // bar.
    for (HVProgressView *view : m_scrollViews->contentView()->findChildren<HVProgressView *>()) {
        if (view->property("tag").toInt() == kStorageBarTag)
            return view;
    }
    return nullptr;
}

// ---- Pages ----

int HVFileViewController::numberOfItemsInCollectionView(HVFileCollectionView *view)
{
    // The video list and the photo grid share this data source and are told apart by pointer.
    // Another view, or one asking before its member is assigned, gets no items.
    if (view == m_collectionView)
        return int(m_mutArrPhoto.size());
    if (view == m_tableViewVideo)
        return int(m_mutArrVideo.size());
    return 0;
}

QWidget *HVFileViewController::cellForItemAtIndex(HVFileCollectionView *view, int index)
{
    if (view == m_collectionView) {
        // The view keeps the count from its last reload, while the list can shrink in between, for
        // example when the photo browser deletes photos. Such an index gets no cell.
        if (index < 0 || index >= m_mutArrPhoto.size())
            return nullptr;
        auto *cell = qobject_cast<HVPhotoCollectionViewCell *>(view->dequeueReusableCell(index));
        if (!cell)
            cell = new HVPhotoCollectionViewCell();
        // A reused cell may still show another photo, so the record is set on every call, not just
        // for new cells.
        cell->setFmObject(m_mutArrPhoto.at(index));
        cell->setDelegate(this);
        return cell;
    }
    if (view == m_tableViewVideo) {
        if (index < 0 || index >= m_mutArrVideo.size())
            return nullptr;
        auto *cell = qobject_cast<HVVideoTableViewCell *>(view->dequeueReusableCell(index));
        if (!cell)
            cell = new HVVideoTableViewCell(kRowIdentifier);
        // Index 0 of 12 videos reads "1/12". The total is part of every row, so a change in the
        // list's length makes all visible rows out of date, not only those after the change.
        cell->countNumAtIndex()->setText(QStringLiteral("%1/%2").arg(index + 1).arg(m_mutArrVideo.size()));
        cell->setFmObject(m_mutArrVideo.at(index));
        return cell;
    }
    return nullptr;
}

void HVFileViewController::didSelectItemAtIndex(HVFileCollectionView *view, int index)
{
    if (view == m_tableViewVideo) {
        openVideoPreview(index);
        return;
    }
    if (view != m_collectionView || index < 0 || index >= m_mutArrPhoto.size())
        return;
    if (isSelectMode()) {
        // With a cell on screen the change goes through the cell; without one, the record's flag
        // is flipped directly. selectCell() follows in both cases.
        if (auto *cell = qobject_cast<HVPhotoCollectionViewCell *>(view->cellForItem(index)))
            cell->longPressToChangeStatus();
        else
            m_mutArrPhoto.at(index)->isSelect = !m_mutArrPhoto.at(index)->isSelect;
        selectCell();
        return;
    }
    openPhotoBrowser(index);
}

int HVFileViewController::numberOfRowsInTableView(HVDownloadTableView *table)
{
    return table == m_tableViewDownload ? int(m_fileLists->size()) : 0;
}

HVFileDownTableViewCell *HVFileViewController::cellForRow(HVDownloadTableView *table, int row)
{
    auto *cell = table->dequeueReusableCellWithIdentifier(kRowIdentifier);
    if (!cell)
        cell = new HVFileDownTableViewCell(kRowIdentifier);
    // A row past the end of a list that shrank shows no task.
    if (row >= 0 && row < m_fileLists->size())
        cell->setTask(m_fileLists->at(row));
    return cell;
}

void HVFileViewController::didSelectRow(HVDownloadTableView *table, int row)
{
    // The list may have shrunk since the rows were made, and an entry may be null; a tap on such a
    // row does nothing.
    if (row < 0 || row >= m_fileLists->size() || !m_fileLists->at(row))
        return;
    HVDownTask *task = m_fileLists->at(row);
    task->toggleByTap();
    // The row is given its task again to show the state after the tap. The badge follows, because
    // the tap can change how many downloads are running.
    if (HVFileDownTableViewCell *cell = table->cellForRowAtIndex(row))
        cell->setTask(task);
    updateBadge();
}

void HVFileViewController::openPhotoBrowser(int index)
{
    KDSocketServe::sharedSocketServe()->removeQueue();
    // The cache is keyed by record address and starts empty for each browser, so photo objects
    // made for an earlier one are not handed out again.
    m_photos.clear();
    auto *browser = new RQPhotoBrowser(static_cast<RQPhotoBrowserDelegate *>(this));
    browser->setDisplayActionButton(false);
    browser->setDisplayNavArrows(false);
    browser->setDisplaySelectionButtons(false);
    browser->setZoomPhotosToFill(true);
    browser->setAlwaysShowControls(false);
    browser->setEnableGrid(false);
    browser->setStartOnGrid(false);
    browser->setWantsFullScreenLayout(true);
    // The index counts in m_mutArrPhoto, the same list that photoBrowserPhotoAtIndex() reads, so
    // it needs no conversion.
    browser->setCurrentPhotoIndex(quint64(index));
    browser->setHvFileFlag(true);
    // The list itself: photos deleted in the browser leave this screen's list.
    browser->setMutPhotos(&m_mutArrPhoto);
    m_browser = browser;
    NavigationController *nav = navigationController();
    // The browser was made without a parent widget and would have no owner if it were not pushed,
    // so it is deleted here.
    if (!nav) {
        delete browser;
        return;
    }
    nav->pushViewController(browser, true);
    StatusBar::setLightContent(true);
}

void HVFileViewController::openVideoPreview(int index)
{
    if (index < 0 || index >= m_mutArrVideo.size())
        return;
    KDSocketServe::sharedSocketServe()->removeQueue();
    // Held by value, so the record stays alive here even if the list changes while the preview is
    // being opened.
    const HVFileManagerObject::Ptr record = m_mutArrVideo.at(index);
    record->descriptionNSLog();
    if (NavigationController *nav = navigationController())
        nav->pushViewController(new HVPreviewPhotoViewController(record), true);
}

quint64 HVFileViewController::numberOfPhotosInPhotoBrowser(RQPhotoBrowser *)
{
    return quint64(m_mutArrPhoto.size());
}

RQPhotoPtr HVFileViewController::photoBrowserPhotoAtIndex(RQPhotoBrowser *, quint64 index)
{
    if (index >= quint64(m_mutArrPhoto.size()))
        return nullptr;
    const HVFileManagerObject::Ptr &record = m_mutArrPhoto.at(qsizetype(index));
    // The lookup adds an empty entry for a new record, and the reference lets the code below fill
    // it in place. Keying by record and not by index keeps the pairs right after a deletion: when
    // photo 2 goes, the record that was 3 moves to 2 and still finds its own photo.
    RQPhotoPtr &photo = m_photos[record.get()];
    if (!photo) {
        // The camera serves its card over HTTP; every segment of the path is encoded.
        photo = RQPhoto::photoWithURL(QUrl(Endpoints::cameraFileUrl(record->path)));
        photo->setFmobject(record);
    }
    return photo;
}

RQPhotoPtr HVFileViewController::photoBrowserThumbPhotoAtIndex(RQPhotoBrowser *, quint64 index)
{
    if (index >= quint64(m_mutArrPhoto.size()))
        return nullptr;
    // One placeholder picture, made on first use, serves every index.
    if (!m_thumb)
        m_thumb = RQPhoto::photoWithImage(FileBrowserArt::imageNamed(QStringLiteral("icon")).toImage());
    return m_thumb;
}

// ---- Page switching ----

void HVFileViewController::showPage(int pagerPage)
{
    // Segment taps and the pager coming to rest both end here, so work needed on entering a page
    // belongs here. Numbers count pages from the left; others are ignored.
    switch (pagerPage) {
    case 0:
        downVideo();
        break;
    case 1:
        downPhoto();
        break;
    case 2:
        setType(PageDownloads);
        downFiles();
        break;
    default:
        break;
    }
}

void HVFileViewController::segmentAction(int index)
{
    const int w = MainScreen::width();
    // The pages slide over; the page in use changes at once.
    QPointer<HVFileCollectionView> pager = m_scrollViews;
    const QPointF from = pager->contentOffset();
    const QPointF to(double(w) * index, 0);
    // The slide starts from wherever the pager is now, even between two pages. From x = 0 to page
    // 2 on a width of 375, t = 0.5 puts it at 375. The guarded pointer makes a step that comes
    // after the pager is gone do nothing.
    ViewerAnimation::run(pager, kPageAnimationMs, [pager, from, to](double t) {
        if (pager)
            pager->setContentOffset(from + (to - from) * t);
    });
    showPage(index);
}

void HVFileViewController::scrollViewDidEndDecelerating()
{
    const int w = MainScreen::width();
    const double x = m_scrollViews->contentOffset().x();
    // A zero width would make the division below meaningless.
    if (w <= 0)
        return;
    const int page = int(x / w);
    // Setting the index emits no valueChanged, so this does not start segmentAction() and a second
    // slide. With a width of 375, an offset of 750 marks page 2 and switches to it; an offset of
    // 600 marks page 1, but lies 225 points off it and leaves the page in use alone.
    m_segmentedControl->setSelectedSegmentIndex(page);
    // Only a pager at rest on a page changes the page in use.
    if (qAbs(x - double(page) * w) < 0.5)
        showPage(page);
}

void HVFileViewController::reloadCurrentPage()
{
    // Only the page in use is reloaded. The other two keep the cells they have, so a change to
    // their lists shows there after a reload of their own.
    switch (m_type) {
    case PagePhotos:
        m_collectionView->reloadData();
        break;
    case PageVideos:
        m_tableViewVideo->reloadData();
        break;
    case PageDownloads:
        m_tableViewDownload->reloadData();
        break;
    default:
        break;
    }
}

void HVFileViewController::updateBadge()
{
    // The count comes from the shared download manager and not from the list on show, so the badge
    // does not depend on which list m_fileLists points to.
    const int count = HVFileDownManager::sharedFileDownManager()->downingCount();
    // The label does not exist before initUI() has run.
    if (!m_labelNumber)
        return;
    if (count > 0) {
        m_labelNumber->setText(QString::number(count));
        m_labelNumber->show();
    } else {
        m_labelNumber->hide();
    }
}

void HVFileViewController::updateStorageBar()
{
    HVProgressView *bar = storageBar();
    if (!bar)
        return;
    const qint64 total = HVFileUtilPlus::totalDiskSpaceNotString();
    const qint64 free = HVFileUtilPlus::freeDiskSpaceNotString();
    // Unreadable sizes read as 0; never divide by a zero total.
    const double fraction = total > 0 && free > 0 ? qBound(0.0, double(float(free) / float(total)), 1.0) : 0.0;
    bar->setProgressDestatileTotalDestatileFree(fraction, HVFileUtilPlus::totalDiskSpace(),
                                                HVFileUtilPlus::freeDiskSpace());
}
