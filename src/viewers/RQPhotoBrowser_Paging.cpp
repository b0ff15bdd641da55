// The browser's pages: tiling with recycled page views, geometry, scrolling,
// jumps, layout, and the keep-loaded window of pictures.
#include "RQPhotoBrowser.h"

#include "NavigationController.h"
#include "NotificationCenter.h"
#include "RQCaptionView.h"
#include "RQScrollView.h"
#include "ViewerArt.h"

#include <QPushButton>
#include <QtMath>

// The paging view tells the browser about its scrolling.
class RQPagingScrollView : public RQScrollView
{
public:
    // The browser is passed twice, as parent and as the target of the three overrides below, which
    // do nothing but forward the scroll events to it.
    RQPagingScrollView(RQPhotoBrowser *browser, QWidget *parent) : RQScrollView(parent), m_browser(browser)
    {
        setObjectName(QStringLiteral("pagingScrollView"));
        setPagingEnabled(true);
        // A plain widget subclass paints a style sheet background only with this attribute set.
        // The selector uses the object name, so pages and captions inside do not turn black too.
        setAttribute(Qt::WA_StyledBackground, true);
        setStyleSheet(QStringLiteral("#pagingScrollView { background: black; }"));
    }

protected:
    void scrollViewDidScroll() override { m_browser->pagingScrollViewDidScroll(); }
    void scrollViewWillBeginDragging() override { m_browser->pagingScrollViewWillBeginDragging(); }
    void scrollViewDidEndDecelerating() override { m_browser->pagingScrollViewDidEndDecelerating(); }

private:
    // Not owned. makePagingScrollView() also makes the browser the parent, so this view is deleted
    // along with it.
    RQPhotoBrowser *m_browser;
};

namespace {
// Page indices run in whole numbers; the phone computes them in single precision.
quint64 clampIndex(float value, quint64 n)
{
    // The value stays signed here because a scroll past the left edge gives a negative one: -0.2
    // floors to -1 and then becomes 0.
    qint64 index = qint64(std::floor(value));
    if (index < 0)
        index = 0;
    // With no photos there is no upper limit, and n - 1 would wrap round. At offset 0 the result
    // is then page 0.
    if (n > 0 && quint64(index) > n - 1)
        index = qint64(n - 1);
    return quint64(index);
}
} // namespace

RQScrollView *RQPhotoBrowser::makePagingScrollView()
{
    return new RQPagingScrollView(this, this);
}

// ---- Geometry ----

QRect RQPhotoBrowser::frameForPagingScrollView() const
{
    // The paging view is wider than the browser by one padding on each side, and the pages are
    // inset by the same amount. A resting page thus fills the browser exactly, and the gap between
    // pages shows only while scrolling.
    return rect().adjusted(-kPagePadding, 0, kPagePadding, 0);
}

QRect RQPhotoBrowser::frameForPageAtIndex(quint64 index) const
{
    // The size is taken at origin 0, not from bounds(), whose origin moves with the scrolling. For
    // a paging width of 340 and a padding of 10, page 2 gets x = 2 * 340 + 10 = 690 and width 320.
    const QRect bounds = m_pagingScrollView ? QRect(QPoint(0, 0), m_pagingScrollView->size()) : QRect();
    return QRect(int(bounds.width() * index) + kPagePadding, bounds.y(), bounds.width() - 2 * kPagePadding,
                 bounds.height());
}

QSize RQPhotoBrowser::contentSizeForPagingScrollView() const
{
    const QSize bounds = m_pagingScrollView ? m_pagingScrollView->size() : QSize();
    // One full paging width for each photo, paddings included, so that page n starts at n times
    // the width. The cast is there because the count comes from a non-const method.
    return QSize(int(bounds.width() * const_cast<RQPhotoBrowser *>(this)->numberOfPhotos()), bounds.height());
}

QPoint RQPhotoBrowser::contentOffsetForPageAtIndex(quint64 index) const
{
    return QPoint(int((m_pagingScrollView ? m_pagingScrollView->width() : 0) * index), 0);
}

QRect RQPhotoBrowser::frameForCaptionViewAtIndex(RQCaptionView *caption, quint64 index) const
{
    const QRect page = frameForPageAtIndex(index);
    const int height = caption ? caption->sizeThatFits(QSize(page.width(), 0)).height() : 0;
    const int toolbar = m_toolbarInView ? m_toolbar->height() : 0;
    // Sits at the bottom of the page, above the toolbar when that is in view. With a page 480
    // high, a caption of 60 and a toolbar of 44, y is 376. No caption gives height 0.
    return QRect(page.x(), page.height() - height - toolbar, page.width(), height);
}

QRect RQPhotoBrowser::frameForSelectedButtonAtIndex(QPushButton *button, quint64 index) const
{
    const QRect page = frameForPageAtIndex(index);
    const QSize size = button ? button->size() : QSize();
    // The button hangs below whichever bars are showing, so its place depends on the state of the
    // controls at the time of the call and must be worked out again after they change.
    int y = StatusBar::isHidden() ? 0 : kStatusBarHeight;
    if (!areControlsHidden())
        y += navigationBarBottom();
    return QRect(page.x() + page.width() - 20 - size.width(), y, size.width(), size.height());
}

// ---- Tiling ----

bool RQPhotoBrowser::isDisplayingPageForIndex(quint64 index) const
{
    return pageDisplayedAtIndex(index) != nullptr;
}

RQZoomingScrollView *RQPhotoBrowser::pageDisplayedAtIndex(quint64 index) const
{
    for (RQZoomingScrollView *page : m_visiblePages) {
        if (page->index() == index)
            return page;
    }
    return nullptr;
}

RQZoomingScrollView *RQPhotoBrowser::pageDisplayingPhoto(const RQPhotoPtr &photo) const
{
    return pageDisplayingSource(photo.get());
}

// Takes a bare pointer so that a notification's sender can be looked up as well. Null finds no
// page.
RQZoomingScrollView *RQPhotoBrowser::pageDisplayingSource(const RQPhoto *photo) const
{
    if (!photo)
        return nullptr;
    // Visible pages in index order, so the first match is the leftmost.
    QList<RQZoomingScrollView *> pages = m_visiblePages.values();
    std::sort(pages.begin(), pages.end(),
              [](RQZoomingScrollView *a, RQZoomingScrollView *b) { return a->index() < b->index(); });
    if (photo->photoURL().isEmpty()) {
        // A picture given in memory has no URL to match: it is found as itself,
        // else its page would wait for it for ever.
        for (RQZoomingScrollView *page : std::as_const(pages)) {
            if (page->photo().get() == photo)
                return page;
        }
        return nullptr;
    }
    const QString url = photo->photoURL().toString(QUrl::FullyEncoded);
    for (RQZoomingScrollView *page : std::as_const(pages)) {
        // The comparison is by address, not by object, so another RQPhoto with the same URL finds
        // the page too. Pages without a photo, or with an in-memory one, are passed over.
        const RQPhotoPtr shown = page->photo();
        if (shown && !shown->photoURL().isEmpty() && shown->photoURL().toString(QUrl::FullyEncoded) == url)
            return page;
    }
    return nullptr;
}

RQZoomingScrollView *RQPhotoBrowser::dequeueRecycledPage()
{
    if (m_recycledPages.isEmpty())
        return nullptr;
    // Any spare page will do, since configurePageForIndex() sets what depends on the index. It
    // leaves the set here, and tilePages() then puts it among the visible ones; a page must not be
    // in both.
    RQZoomingScrollView *page = *m_recycledPages.begin();
    m_recycledPages.remove(page);
    return page;
}

// New and recycled pages both come through here, so anything on a page that depends on its index
// has to be set here or in tilePages() after it.
void RQPhotoBrowser::configurePageForIndex(RQZoomingScrollView *page, quint64 index)
{
    page->setGeometry(frameForPageAtIndex(index));
    page->setIndex(index);
    page->setPhoto(photoAtIndex(index));
}

void RQPhotoBrowser::tilePages()
{
    if (!m_pagingScrollView)
        return;
    // These bounds carry the scroll offset as their origin, so left() is how far the content has
    // moved.
    const QRectF bounds = m_pagingScrollView->bounds();
    const quint64 n = numberOfPhotos();
    const float width = float(bounds.width());
    if (width <= 0)
        return;
    // The paddings are left out at both ends, so a page counts only once its picture area is in
    // sight. With width 340 and padding 10, offset 20 gives last = 339 / 340, page 0, and offset
    // 21 gives 340 / 340, page 1.
    const quint64 first = clampIndex((float(bounds.left()) + 2 * kPagePadding) / width, n);
    const quint64 last = clampIndex((float(bounds.left() + bounds.width()) - 2 * kPagePadding - 1) / width, n);

    // Pages out of range are only collected in this loop. They leave the visible set after it,
    // because removing them here would change the set being walked.
    for (RQZoomingScrollView *page : std::as_const(m_visiblePages)) {
        if (page->index() < first || page->index() > last) {
            m_recycledPages.insert(page);
            // Caption and button are children of the content view, not of the page, so hiding the
            // page would leave them on screen. They are made afresh for the next page.
            if (page->captionView())
                page->captionView()->deleteLater();
            if (page->selectedButton())
                page->selectedButton()->deleteLater();
            page->prepareForReuse();
            page->hide();
        }
    }
    m_visiblePages.subtract(m_recycledPages);
    // Pages beyond the limit are really deleted. Deletion is deferred, since tiling can run inside
    // a scroll event.
    while (m_recycledPages.size() > kMaxRecycledPages) {
        RQZoomingScrollView *spare = *m_recycledPages.begin();
        m_recycledPages.remove(spare);
        spare->deleteLater();
    }

    for (quint64 index = first; index <= last; ++index) {
        if (isDisplayingPageForIndex(index))
            continue;
        RQZoomingScrollView *page = dequeueRecycledPage();
        if (!page)
            page = new RQZoomingScrollView(this, m_pagingScrollView->contentView());
        page->setDelegatePxwPlayTheVideo(this);
        m_visiblePages.insert(page);
        configurePageForIndex(page, index);
        page->show();

        // Page and caption are siblings in the content view, so the caption must be raised or the
        // page could cover it.
        if (RQCaptionView *caption = captionViewForPhotoAtIndex(index)) {
            caption->setParent(m_pagingScrollView->contentView());
            caption->setGeometry(frameForCaptionViewAtIndex(caption, index));
            caption->show();
            caption->raise();
            page->setCaptionView(caption);
        }
        if (m_displaySelectionButtons) {
            auto *button = new QPushButton(m_pagingScrollView->contentView());
            button->setObjectName(QStringLiteral("selectedButton"));
            button->setFocusPolicy(Qt::NoFocus);
            button->setCheckable(true);
            QIcon icon;
            icon.addPixmap(ViewerArt::imageNamed(QStringLiteral("RQPhotoBrowser.bundle/images/ImageSelectedOff.png")),
                           QIcon::Normal, QIcon::Off);
            icon.addPixmap(ViewerArt::imageNamed(QStringLiteral("RQPhotoBrowser.bundle/images/ImageSelectedOn.png")),
                           QIcon::Normal, QIcon::On);
            button->setIcon(icon);
            button->setIconSize(QSize(44, 44));
            button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
            button->resize(44, 44);
            button->setChecked(photoIsSelectedAtIndex(index));
            // The button is captured rather than the index; selectedButtonTapped() finds the page
            // that holds it and reads the index there.
            connect(button, &QPushButton::clicked, this, [this, button] { selectedButtonTapped(button); });
            button->setGeometry(frameForSelectedButtonAtIndex(button, index));
            // A page can be tiled while the controls are hidden, as happens during a drag, and its
            // button must then start out invisible like the others.
            setControlAlpha(button, areControlsHidden() ? 0 : 1);
            button->show();
            button->raise();
            page->setSelectedButton(button);
        }
    }
}

void RQPhotoBrowser::updateVisiblePageStates()
{
    for (RQZoomingScrollView *page : std::as_const(m_visiblePages)) {
        // setChecked() does not emit clicked, so this refresh cannot come back through
        // selectedButtonTapped() and write the selection again.
        if (QPushButton *button = page->selectedButton())
            button->setChecked(photoIsSelectedAtIndex(page->index()));
    }
}

void RQPhotoBrowser::selectedButtonTapped(QPushButton *button)
{
    // The checkable button has flipped already; its state is the new one.
    const bool selected = button->isChecked();
    for (RQZoomingScrollView *page : std::as_const(m_visiblePages)) {
        if (page->selectedButton() == button) {
            setPhotoSelectedAtIndex(selected, page->index());
            return;
        }
    }
}

// ---- The keep-loaded window ----

void RQPhotoBrowser::didStartViewingPageAtIndex(quint64 index)
{
    const quint64 n = numberOfPhotos();
    // With nothing to view the controls are brought back, and the index arithmetic below is never
    // reached with n - 1 wrapped round.
    if (n == 0) {
        setControlsHiddenAnimatedPermanent(false, true, true);
        return;
    }
    // Only the current page and its two neighbours keep their pictures.
    for (quint64 i = 0; i < quint64(m_photos.size()); ++i) {
        // The indices are unsigned, so the index > 0 test keeps index - 1 from wrapping at page 0
        // and marking everything as far. With index 5 of 10, photos 0 to 3 and 7 to 9 are dropped
        // while 4, 5 and 6 stay.
        const bool far = (index > 0 && i < index - 1) || (index < n - 1 && i > index + 1);
        if (far && m_photos.at(qsizetype(i))) {
            // Resetting the slot drops only this list's reference. The explicit unload lets go of
            // the picture even when something else still holds the photo.
            m_photos.at(qsizetype(i))->unloadUnderlyingImage();
            m_photos[qsizetype(i)].reset();
        }
    }
    RQPhotoPtr current = photoAtIndex(index);
    // If the picture is already here the neighbours can start now. Otherwise
    // handleRQPhotoLoadingDidEndNotification() starts them when it arrives, so the current page
    // loads first.
    if (current && !current->underlyingImage().isNull())
        loadAdjacentPhotosIfNecessary(current);
    // layoutVisiblePages() calls this on each layout with the same page, so the delegate is told
    // only when the index has changed.
    if (index != m_previousPageIndex) {
        if (RQPhotoBrowserDelegate *source = delegate())
            source->photoBrowserDidDisplayPhotoAtIndex(this, index);
        m_previousPageIndex = index;
    }
    updateNavigation();
}

void RQPhotoBrowser::loadAdjacentPhotosIfNecessary(const RQPhotoPtr &photo)
{
    RQZoomingScrollView *page = pageDisplayingPhoto(photo);
    // Only the current page pulls in its neighbours. Without this test a neighbour that finished
    // loading while visible would load its own neighbour, and so on past the keep-loaded window.
    if (!page || page->index() != m_currentPageIndex)
        return;
    const quint64 n = numberOfPhotos();
    const quint64 index = page->index();
    if (index > 0) {
        RQPhotoPtr previous = photoAtIndex(index - 1);
        if (previous && previous->underlyingImage().isNull())
            previous->loadUnderlyingImageAndNotify();
    }
    if (index + 1 < n) {
        RQPhotoPtr next = photoAtIndex(index + 1);
        if (next && next->underlyingImage().isNull())
            next->loadUnderlyingImageAndNotify();
    }
}

void RQPhotoBrowser::handleRQPhotoLoadingDidEndNotification(const Notification &notification)
{
    const auto *source = notification.objectAs<RQPhoto>();
    // A null sender yields no page, so the return below also protects the uses of source that
    // follow.
    RQZoomingScrollView *page = pageDisplayingSource(source);
    if (!page)
        return;
    if (!source->underlyingImage().isNull()) {
        page->displayImage();
        // The page's own photo is passed on, which may be a different object from the sender with
        // the same address.
        loadAdjacentPhotosIfNecessary(page->photo());
    } else {
        page->displayImageFailure();
    }
    updateNavigation();
}

void RQPhotoBrowser::releaseAllUnderlyingPhotos(bool preserveCurrent)
{
    // The loop runs over a copy, so the list may change underneath it. The photos stay in m_photos
    // and lose only their pictures, unlike in didStartViewingPageAtIndex(), which empties the
    // slots.
    const QList<RQPhotoPtr> copy = m_photos;
    RQPhotoPtr current;
    if (preserveCurrent)
        current = photoAtIndex(currentIndex());
    for (const RQPhotoPtr &photo : copy) {
        if (photo && photo != current)
            photo->unloadUnderlyingImage();
    }
    for (const RQPhotoPtr &thumb : std::as_const(m_thumbPhotos)) {
        if (thumb)
            thumb->unloadUnderlyingImage();
    }
}

// ---- Scrolling and jumps ----

void RQPhotoBrowser::pagingScrollViewDidScroll()
{
    // Layout moves the offset itself, and acting on that would take a half-finished position for a
    // change of page.
    if (!m_viewIsActive || m_performingLayout)
        return;
    tilePages();
    const QRectF bounds = m_pagingScrollView->bounds();
    if (bounds.width() <= 0)
        return;
    // The page under the centre is the current one. With width 340, offset 169 has its centre at
    // 339, still page 0, and offset 170 reaches 340, page 1.
    const quint64 index = clampIndex(float(bounds.center().x()) / float(bounds.width()), numberOfPhotos());
    if (index != m_currentPageIndex) {
        // Must be set before the call below, because loadAdjacentPhotosIfNecessary() compares the
        // page with it.
        m_currentPageIndex = index;
        didStartViewingPageAtIndex(index);
    }
}

void RQPhotoBrowser::pagingScrollViewWillBeginDragging()
{
    setControlsHiddenAnimatedPermanent(true, true, false);
}

void RQPhotoBrowser::pagingScrollViewDidEndDecelerating()
{
    updateNavigation();
}

// Moves the view only; m_currentPageIndex is not set here but follows in
// pagingScrollViewDidScroll(). An index out of range moves nothing, yet the delay for hiding the
// controls is still started.
void RQPhotoBrowser::jumpToPageAtIndexAnimated(quint64 index, bool animated)
{
    if (index < numberOfPhotos() && m_pagingScrollView) {
        const QRect frame = frameForPageAtIndex(index);
        // Before the browser is on screen nothing is there to watch.
        m_pagingScrollView->setContentOffset(QPointF(frame.x() - kPagePadding, 0), animated && m_viewIsActive);
        updateNavigation();
    }
    hideControlsAfterDelay();
}

void RQPhotoBrowser::showNextPhotoAnimated(bool animated)
{
    // On the last page this equals the count and fails the range check of the jump.
    jumpToPageAtIndexAnimated(m_currentPageIndex + 1, animated);
}

void RQPhotoBrowser::showPreviousPhotoAnimated(bool animated)
{
    // From page 0 this is the largest index, which moves nothing.
    jumpToPageAtIndexAnimated(m_currentPageIndex - 1, animated);
}

void RQPhotoBrowser::setCurrentPhotoIndex(quint64 index)
{
    // An index past the end becomes the last one: 12 of 10 photos gives 9.
    const quint64 n = numberOfPhotos();
    if (n == 0)
        index = 0;
    else if (index >= n)
        index = n - 1;
    m_currentPageIndex = index;
    // Before the view is loaded the index is just kept, and performLayout() scrolls to it later.
    // When loaded but not yet active, scroll events are ignored, so the pages have to be tiled by
    // hand.
    if (isViewLoaded()) {
        jumpToPageAtIndexAnimated(index, false);
        if (!m_viewIsActive)
            tilePages();
    }
}

// ---- Layout ----

void RQPhotoBrowser::performLayout()
{
    m_performingLayout = true;
    numberOfPhotos();
    m_visiblePages.clear();
    m_recycledPages.clear();
    setUpBarItems();
    updateNavigation();
    // Size before offset, since the offset is a position within that content.
    m_pagingScrollView->setContentSize(QSizeF(contentSizeForPagingScrollView()));
    m_pagingScrollView->setContentOffset(QPointF(contentOffsetForPageAtIndex(m_currentPageIndex)));
    tilePages();
    m_performingLayout = false;
}

void RQPhotoBrowser::viewWillLayoutSubviews()
{
    layoutVisiblePages();
}

void RQPhotoBrowser::layoutVisiblePages()
{
    if (!m_pagingScrollView)
        return;
    m_performingLayout = true;
    // A new width moves every page, so the position is restored from the index and not from the
    // old offset. Page 2 goes from offset 680 at width 340 to 1000 at width 500.
    const quint64 remembered = m_currentPageIndex;
    if (m_gridController)
        m_gridController->resize(size());
    // The flag skips one positioning only and is cleared right after.
    if (!m_skipNextPagingScrollViewPositioning)
        m_pagingScrollView->setGeometry(frameForPagingScrollView());
    m_skipNextPagingScrollViewPositioning = false;
    layoutBars();
    m_pagingScrollView->setContentSize(QSizeF(contentSizeForPagingScrollView()));
    // Zoom limits depend on the page size, so they are recomputed only when the browser's
    // rectangle differs. A layout for another reason leaves them alone.
    const bool boundsChanged = rect() != m_previousLayoutBounds;
    for (RQZoomingScrollView *page : std::as_const(m_visiblePages)) {
        const quint64 index = page->index();
        page->setGeometry(frameForPageAtIndex(index));
        if (RQCaptionView *caption = page->captionView())
            caption->setGeometry(frameForCaptionViewAtIndex(caption, index));
        if (QPushButton *button = page->selectedButton())
            button->setGeometry(frameForSelectedButtonAtIndex(button, index));
        if (boundsChanged)
            page->setMaxMinZoomScalesForCurrentBounds();
    }
    m_previousLayoutBounds = rect();
    m_pagingScrollView->setContentOffset(QPointF(contentOffsetForPageAtIndex(remembered)));
    // A first layout at the real size may show pages the set-up could not.
    tilePages();
    // Scroll events are muted during layout, so the viewing of the page is started here
    // explicitly.
    didStartViewingPageAtIndex(m_currentPageIndex);
    // The delegate may have been called just above; the page remembered at the start stays the
    // current one regardless.
    m_currentPageIndex = remembered;
    m_performingLayout = false;
}
