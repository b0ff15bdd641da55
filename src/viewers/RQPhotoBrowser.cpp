/*
 * Sets up the full-screen picture pager, supplies its page sources and follows its appearances on
 * the navigation stack. Page sources come from the delegate or, without one, from a fixed list;
 * they are asked for on first use and kept in lists sized by reloadData(), which must therefore
 * run before an index is valid. A picture that is not ready starts loading, and its end comes back
 * through the notification centre. Appearing saves the state of the bars and disappearing puts it
 * back, so the two must stay paired. Everything here runs on the main thread.
 */
#include "RQPhotoBrowser.h"

#include "Clock.h"
#include "KDSocketServe.h"
#include "MainThread.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "RQCaptionView.h"
#include "RQGridViewController.h"
#include "RQScrollView.h"
#include "ViewerNotifications.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

RQPhotoBrowser::RQPhotoBrowser(QWidget *parent) : HVViewController(parent)
{
    initialisation();
}

// Delegates to the plain constructor, as the list constructor does, so the observer is registered
// exactly once.
RQPhotoBrowser::RQPhotoBrowser(RQPhotoBrowserDelegate *delegate, QWidget *parent) : RQPhotoBrowser(parent)
{
    setDelegate(delegate);
}

RQPhotoBrowser::RQPhotoBrowser(const QList<RQPhotoPtr> &photos, QWidget *parent) : RQPhotoBrowser(parent)
{
    // Used only while no delegate is set: the data methods ask the delegate first.
    m_depreciatedPhotoData = photos;
    m_hasDepreciatedPhotoData = true;
}

RQPhotoBrowser::~RQPhotoBrowser()
{
    // The observer's lambda captures this, so it must be gone before the browser is. The release
    // that follows spares no page, not even the current one.
    NotificationCenter::defaultCenter().removeObserver(this);
    releaseAllUnderlyingPhotos(false);
}

void RQPhotoBrowser::initialisation()
{
    setObjectName(QStringLiteral("photoBrowser"));
    setFocusPolicy(Qt::StrongFocus);
    // Marks the count as unknown. Zero can't serve for that, as it is a valid answer.
    m_photoCount = kNotAsked;
    m_previousLayoutBounds = QRect();
    m_currentPageIndex = 0;
    m_previousPageIndex = std::numeric_limits<quint64>::max();
    m_currentGridContentOffset = QPointF(0, std::numeric_limits<double>::max());
    NotificationCenter::defaultCenter().addObserver(
        this, ViewerNotification::LoadingDidEnd,
        [this](const Notification &n) { handleRQPhotoLoadingDidEndNotification(n); });
}

// ---- Data ----

quint64 RQPhotoBrowser::numberOfPhotos()
{
    // Asked once and cached, an answer of 0 included; a data source whose count changes must have
    // reloadData() called.
    if (m_photoCount == kNotAsked) {
        if (RQPhotoBrowserDelegate *source = delegate())
            m_photoCount = source->numberOfPhotosInPhotoBrowser(this);
        else if (m_hasDepreciatedPhotoData)
            m_photoCount = quint64(m_depreciatedPhotoData.size());
        else
            m_photoCount = 0;
    }
    return m_photoCount;
}

RQPhotoPtr RQPhotoBrowser::photoAtIndex(quint64 index)
{
    if (index >= quint64(m_photos.size()))
        return nullptr;
    RQPhotoPtr &slot = m_photos[qsizetype(index)];
    if (slot)
        return slot;
    RQPhotoPtr photo;
    if (RQPhotoBrowserDelegate *source = delegate())
        photo = source->photoBrowserPhotoAtIndex(this, index);
    else if (m_hasDepreciatedPhotoData && index < quint64(m_depreciatedPhotoData.size()))
        photo = m_depreciatedPhotoData.at(qsizetype(index));
    // Only a real page source is kept. After a null answer the slot stays empty, and the next call
    // asks the data source again.
    if (photo)
        slot = photo;
    return photo;
}

RQPhotoPtr RQPhotoBrowser::thumbPhotoAtIndex(quint64 index)
{
    if (index >= quint64(m_thumbPhotos.size()))
        return nullptr;
    RQPhotoPtr &slot = m_thumbPhotos[qsizetype(index)];
    if (slot)
        return slot;
    // Thumbnails come from the delegate alone; a browser made from a fixed list has none.
    RQPhotoBrowserDelegate *source = delegate();
    RQPhotoPtr photo =
        source && source->hasThumbPhotos() ? source->photoBrowserThumbPhotoAtIndex(this, index) : nullptr;
    if (photo)
        slot = photo;
    return photo;
}

RQCaptionView *RQPhotoBrowser::captionViewForPhotoAtIndex(quint64 index)
{
    RQCaptionView *caption = nullptr;
    if (RQPhotoBrowserDelegate *source = delegate())
        caption = source->photoBrowserCaptionViewForPhotoAtIndex(this, index);
    // The data source's own caption view wins. Otherwise one is made only for a non-null text, so
    // an empty but non-null caption still gets a view.
    if (!caption) {
        RQPhotoPtr photo = photoAtIndex(index);
        if (photo && !photo->caption().isNull())
            caption = new RQCaptionView(photo);
    }
    // A page can be built while the controls are hidden; its caption must start out matching them.
    if (caption)
        setControlAlpha(caption, areControlsHidden() ? 0 : 1);
    return caption;
}

bool RQPhotoBrowser::photoIsSelectedAtIndex(quint64 index)
{
    if (!m_displaySelectionButtons)
        return false;
    RQPhotoBrowserDelegate *source = delegate();
    // The delegate may give no answer, which counts as not selected.
    return source ? source->photoBrowserIsPhotoSelectedAtIndex(this, index).value_or(false) : false;
}

void RQPhotoBrowser::setPhotoSelectedAtIndex(bool selected, quint64 index)
{
    if (!m_displaySelectionButtons)
        return;
    if (RQPhotoBrowserDelegate *source = delegate())
        source->photoBrowserPhotoAtIndexSelectedChanged(this, index, selected);
}

QImage RQPhotoBrowser::imageForPhoto(const RQPhotoPtr &photo)
{
    if (!photo)
        return QImage();
    if (!photo->underlyingImage().isNull())
        return photo->underlyingImage();
    // The null image tells the caller to wait: LoadingDidEnd is posted when the loading ends, even
    // for a picture already there.
    photo->loadUnderlyingImageAndNotify();
    return QImage();
}

void RQPhotoBrowser::reloadData()
{
    m_photoCount = kNotAsked;
    const quint64 n = numberOfPhotos();
    // Must come before the lists are replaced, as afterwards the browser no longer holds the old
    // page sources.
    releaseAllUnderlyingPhotos(true);
    m_photos = QList<RQPhotoPtr>(qsizetype(n));
    m_thumbPhotos = QList<RQPhotoPtr>(qsizetype(n));
    // Keeps the index inside the new list: index 7 with 5 pages left becomes 4. With no pages, n -
    // 1 would wrap round to a huge unsigned number, hence the separate 0.
    m_currentPageIndex = n > 0 ? qMin(m_currentPageIndex, n - 1) : 0;
    if (isViewLoaded() && m_pagingScrollView) {
        // Pages (spare ones too), captions and selection buttons all go.
        const QList<QWidget *> others =
            m_pagingScrollView->contentView()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (QWidget *child : others) {
            // Hidden at once but deleted only from the event loop, so a call that came from one of
            // these widgets can still return into it.
            child->hide();
            child->deleteLater();
        }
        performLayout();
        setNeedsLayout();
    }
}

// ---- Life cycle ----

void RQPhotoBrowser::viewDidLoad()
{
    KDSocketServe::sharedSocketServe()->setDelegate(this);
    // The order of these three steps matters: starting on the grid switches the grid on, missing
    // thumbnails switch it off again, and without a grid the browser can't start on it.
    if (m_startOnGrid)
        m_enableGrid = true;
    if (m_enableGrid)
        m_enableGrid = delegate() && delegate()->hasThumbPhotos();
    if (!m_enableGrid)
        m_startOnGrid = false;

    setAttribute(Qt::WA_StyledBackground, true);
    createBars();
    reloadData();
    if (m_enableSwipeToDismiss)
        installSwipeToDismiss();
    HVViewController::viewDidLoad();
    // The base's grey stays under the black pager; its own bar is not used here.
    setStyleSheet(QStringLiteral("RQPhotoBrowser { background: black; }"));
    viewNav()->hide();
    if (m_hvFileFlag)
        setUpCameraAdditions();
    // Raised after the other views are in place, so that none of them covers the bar.
    m_navigationBar->raise();
    layoutBars();
}

void RQPhotoBrowser::viewWillAppear(bool animated)
{
    // The flag is set when the browser leaves its stack; a screen pushed above and popped again
    // doesn't set it.
    if (m_hasBelongedToViewController)
        qFatal("RQPhotoBrowser instances cannot be reused.");
    // Repeated at each appearance, since a screen shown in between may have made itself the
    // delegate.
    KDSocketServe::sharedSocketServe()->setDelegate(this);
    HVViewController::viewWillAppear(animated);
    if (m_hvFileFlag)
        cameraAdditionsWillAppear();

    // The status bar shows light content over the pictures.
    m_leaveStatusBarAlone = StatusBar::isHidden();
    if (!m_leaveStatusBarAlone) {
        m_previousStatusBarLight = StatusBar::isLightContent();
        StatusBar::setHidden(false, true);
        StatusBar::setLightContent(true);
    }
    // The browser stays active under a pushed screen, so on return the appearance saved first is
    // not overwritten with its own.
    if (!m_viewIsActive && !isFirstScreenOfStack())
        storePreviousNavBarAppearance();
    updateBackButton();
    setNavBarAppearance(animated);
    hideControlsAfterDelay();
    if (!m_viewHasAppearedInitially) {
        // Only the first appearance opens the grid; coming back from a pushed screen leaves the
        // view as it was.
        if (m_startOnGrid)
            showGrid(false);
        m_viewHasAppearedInitially = true;
    }
    setFocus();
}

void RQPhotoBrowser::viewDidAppear(bool animated)
{
    HVViewController::viewDidAppear(animated);
    // Active once the opener's own calls (the index, the two jumps) are done
    // and the layout has put the pager on the current page again.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The browser may have left the screen before this queued call runs, and must not
            // become active then.
            if (!isOnScreen())
                return;
            layoutVisiblePages();
            m_viewIsActive = true;
        },
        Qt::QueuedConnection);
}

void RQPhotoBrowser::viewWillDisappear(bool animated)
{
    if (m_hvFileFlag)
        cameraAdditionsWillDisappear();
    const bool leaving = isLeavingNavigationStack();
    if (leaving) {
        m_viewIsActive = false;
        m_hasBelongedToViewController = true;
        restorePreviousNavBarAppearance(animated);
    } else if (NavigationController *nav = navigationController()) {
        // A screen pushed above has the stack's own bar as before.
        nav->setNavigationBarHiddenAnimated(m_previousNavBarHidden, false);
    }
    // Pending delayed calls go first, so that none acts on the browser after the controls are
    // shown again.
    Delayed::cancelAll(this);
    setControlsHiddenAnimatedPermanent(false, false, true);
    if (!m_leaveStatusBarAlone)
        StatusBar::setLightContent(m_previousStatusBarLight);
    HVViewController::viewWillDisappear(animated);
}

bool RQPhotoBrowser::isFirstScreenOfStack() const
{
    NavigationController *nav = navigationController();
    // While the stack adopts its first screen, that screen is not listed yet.
    return !nav || nav->viewControllers().isEmpty() || nav->viewControllers().constFirst() == this;
}

bool RQPhotoBrowser::isLeavingNavigationStack() const
{
    NavigationController *nav = navigationController();
    // Leaving means the stack no longer lists this screen; under a pushed one it is still listed.
    // Without a stack the answer is false, so such a browser may appear again.
    return nav && !nav->viewControllers().contains(const_cast<RQPhotoBrowser *>(this));
}

void RQPhotoBrowser::didReceiveMemoryWarning()
{
    releaseAllUnderlyingPhotos(true);
    for (RQZoomingScrollView *page : std::as_const(m_recycledPages))
        page->deleteLater();
    // Emptied at once, or a page waiting for deletion could be handed out again.
    m_recycledPages.clear();
}

void RQPhotoBrowser::resizeEvent(QResizeEvent *event)
{
    HVViewController::resizeEvent(event);
    if (isViewLoaded() && m_pagingScrollView)
        viewWillLayoutSubviews();
}

void RQPhotoBrowser::setNeedsLayout()
{
    // Several requests in one turn of the event loop end in a single layout.
    if (m_layoutPending)
        return;
    m_layoutPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the layout runs, so a request made during it queues another pass.
            m_layoutPending = false;
            viewWillLayoutSubviews();
        },
        Qt::QueuedConnection);
}

void RQPhotoBrowser::keyPressEvent(QKeyEvent *event)
{
    // The desktop's stand-in for swiping: the arrow keys turn the pages.
    if (event->key() == Qt::Key_Right) {
        showNextPhotoAnimated(true);
        return;
    }
    if (event->key() == Qt::Key_Left) {
        showPreviousPhotoAnimated(true);
        return;
    }
    HVViewController::keyPressEvent(event);
}
