#pragma once

#include "ActionSheet.h"
#include "ActivityViewController.h"
#include "HUD.h"
#include "HVEditView.h"
#include "HVFileManagerObject.h"
#include "HVViewController.h"
#include "RQGridViewController.h"
#include "RQPhoto.h"
#include "RQPhotoBrowserDelegate.h"
#include "RQZoomingScrollView.h"
#include "ShareService.h"
#include "WeakDelegate.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QVariantMap>
#include <limits>
#include <memory>

class AlertView;
class ClockTimer;
class QGraphicsOpacityEffect;
class QLabel;
class QPushButton;
class RQCaptionView;
class RQScrollView;
struct Notification;

// The full-screen picture pager: one zooming page per page source, side by
// side in a horizontally paging view. Only the pages on screen exist as views
// (plus at most two spare ones); the pictures of the current page and its two
// neighbours stay loaded, the others are released. Over the pages: a red bar
// with the back button, the title "i / n" and a right item, a bottom toolbar
// when it has buttons, and (camera pages) the download-and-delete bar; a tap
// on a page shows or hides them, a drag of the pages hides them. A thumbnail
// grid is offered when the data source gives thumbnails.
//
// Sources by concern: RQPhotoBrowser.cpp (set-up, data, life cycle),
// RQPhotoBrowser_Paging.cpp (tiling, geometry, scrolling, jumps, releasing),
// RQPhotoBrowser_Controls.cpp (bars, title, showing and hiding, grid, Done),
// RQPhotoBrowser_Camera.cpp (camera files: download and delete bar, count
// button, the camera's replies, opening on camera files),
// RQPhotoBrowser_Share.cpp (action button, sharing, the progress HUD, play,
// save, copy and mail), RQPhotoBrowser_Route.cpp (opening from the route
// table with URLs).
class RQPhotoBrowser : public HVViewController, public HVEditViewDelegate, public pxwPlayTheVideoDelegate
{
    Q_OBJECT
public:
    static constexpr quint64 kNotAsked = quint64(std::numeric_limits<qint64>::max());
    static constexpr int kPagePadding = 10;
    static constexpr int kMaxRecycledPages = 2;
    static constexpr int kNavigationBarHeight = 44;
    static constexpr int kStatusBarHeight = 20;
    // The bar's items: a finger's target at least, kept this far from the screen's edges.
    static constexpr int kMinimumTarget = 44;
    static constexpr int kBarSideMargin = 10;
    static constexpr int kControlsAnimationMs = 350;
    static constexpr int kGridAnimationMs = 300;
    // Alerts of the camera pages' delete.
    static constexpr int kDeleteWithEmptyListTag = 444;
    static constexpr int kDeleteConfirmTag = 445;
    static constexpr int kEditViewHeight = 64;
    // The album video's share sheet shows the HUD under it after this long.
    static constexpr int kActivityHudDelayMs = 2000;
    static constexpr int kCompleteHudMs = 1500;
    // The progress HUD, once shown, stays at least this long (no flash).
    static constexpr int kProgressHudMinShowMs = 1000;
    static constexpr int kProgressHudMinSide = 120;

    explicit RQPhotoBrowser(QWidget *parent = nullptr);
    explicit RQPhotoBrowser(RQPhotoBrowserDelegate *delegate, QWidget *parent = nullptr);
    // The second way of giving pages: a fixed list.
    explicit RQPhotoBrowser(const QList<RQPhotoPtr> &photos, QWidget *parent = nullptr);
    ~RQPhotoBrowser() override;

    // A browser over web, file or asset URLs, as the community screens open it
    // through the route table: args "urls" (list of texts), "index",
    // "pxwPlayVideo" and the bool settings by name.
    static RQPhotoBrowser *browserForRoute(const QVariantMap &args);
    // A browser over camera photos, as the camera file browser opens it: one
    // page per record (the camera file over HTTP, the record as its
    // fmobject), records the camera file browser's own list. With no source the
    // browser makes the pages itself.
    static RQPhotoBrowser *browserForCameraFiles(QList<HVFileManagerObject::Ptr> *records, quint64 index,
                                                 RQPhotoBrowserDelegate *source = nullptr);
    // The page source of one camera file.
    static RQPhotoPtr cameraPhotoPage(const HVFileManagerObject::Ptr &record);

    // Settings.
    RQPhotoBrowserDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(RQPhotoBrowserDelegate *delegate) { m_delegate.set(delegate); }
    bool displayActionButton() const { return m_displayActionButton; }
    void setDisplayActionButton(bool v) { m_displayActionButton = v; }
    bool displayNavArrows() const { return m_displayNavArrows; }
    void setDisplayNavArrows(bool v) { m_displayNavArrows = v; }
    bool displaySelectionButtons() const { return m_displaySelectionButtons; }
    void setDisplaySelectionButtons(bool v) { m_displaySelectionButtons = v; }
    bool zoomPhotosToFill() const { return m_zoomPhotosToFill; }
    void setZoomPhotosToFill(bool v) { m_zoomPhotosToFill = v; }
    bool alwaysShowControls() const { return m_alwaysShowControls; }
    void setAlwaysShowControls(bool v) { m_alwaysShowControls = v; }
    bool enableGrid() const { return m_enableGrid; }
    void setEnableGrid(bool v) { m_enableGrid = v; }
    bool enableSwipeToDismiss() const { return m_enableSwipeToDismiss; }
    void setEnableSwipeToDismiss(bool v) { m_enableSwipeToDismiss = v; }
    bool startOnGrid() const { return m_startOnGrid; }
    void setStartOnGrid(bool v) { m_startOnGrid = v; }
    quint64 delayToHideElements() const { return m_delayToHideElements; }
    void setDelayToHideElements(quint64 seconds) { m_delayToHideElements = seconds; }
    bool hvFileFlag() const { return m_hvFileFlag; }
    void setHvFileFlag(bool v) { m_hvFileFlag = v; }
    // The camera file browser's own record list (the same list, not a copy).
    QList<HVFileManagerObject::Ptr> *mutPhotos() const { return m_mutPhotos; }
    void setMutPhotos(QList<HVFileManagerObject::Ptr> *records) { m_mutPhotos = records; }
    bool pxwPlayVideo() const { return m_pxwPlayVideo; }
    void setPxwPlayVideo(bool v) { m_pxwPlayVideo = v; }
    bool wantsFullScreenLayout() const { return m_wantsFullScreenLayout; }
    void setWantsFullScreenLayout(bool v) { m_wantsFullScreenLayout = v; }

    // Data.
    quint64 numberOfPhotos();
    RQPhotoPtr photoAtIndex(quint64 index);
    RQPhotoPtr thumbPhotoAtIndex(quint64 index);
    RQCaptionView *captionViewForPhotoAtIndex(quint64 index);
    quint64 currentIndex() const { return m_currentPageIndex; }
    bool photoIsSelectedAtIndex(quint64 index);
    void setPhotoSelectedAtIndex(bool selected, quint64 index);
    void reloadData();
    // The picture of a page source, or a null image after starting its loading.
    QImage imageForPhoto(const RQPhotoPtr &photo);

    // Moving between pages.
    void setCurrentPhotoIndex(quint64 index);
    void setInitialPageIndex(quint64 index) { setCurrentPhotoIndex(index); }
    void jumpToPageAtIndexAnimated(quint64 index, bool animated);
    void showNextPhotoAnimated(bool animated);
    void showPreviousPhotoAnimated(bool animated);
    void gotoNextPage() { showNextPhotoAnimated(false); }
    void gotoPreviousPage() { showPreviousPhotoAnimated(false); }

    // Paging and layout.
    void tilePages();
    void updateVisiblePageStates();
    bool isDisplayingPageForIndex(quint64 index) const;
    RQZoomingScrollView *pageDisplayedAtIndex(quint64 index) const;
    RQZoomingScrollView *pageDisplayingPhoto(const RQPhotoPtr &photo) const;
    void configurePageForIndex(RQZoomingScrollView *page, quint64 index);
    RQZoomingScrollView *dequeueRecycledPage();
    void didStartViewingPageAtIndex(quint64 index);
    void loadAdjacentPhotosIfNecessary(const RQPhotoPtr &photo);
    void handleRQPhotoLoadingDidEndNotification(const Notification &notification);
    void releaseAllUnderlyingPhotos(bool preserveCurrent);
    void selectedButtonTapped(QPushButton *button);
    void performLayout();
    void viewWillLayoutSubviews();
    void layoutVisiblePages();
    QRect frameForPagingScrollView() const;
    QRect frameForPageAtIndex(quint64 index) const;
    QSize contentSizeForPagingScrollView() const;
    QPoint contentOffsetForPageAtIndex(quint64 index) const;
    QRect frameForCaptionViewAtIndex(RQCaptionView *caption, quint64 index) const;
    QRect frameForSelectedButtonAtIndex(QPushButton *button, quint64 index) const;
    void didReceiveMemoryWarning();

    // Bars and controls.
    QRect frameForToolbar() const;
    void updateNavigation();
    void setNavBarAppearance(bool animated);
    void storePreviousNavBarAppearance();
    void restorePreviousNavBarAppearance(bool animated);
    bool prefersStatusBarHidden() const;
    void setControlsHiddenAnimatedPermanent(bool hidden, bool animated, bool permanent);
    bool areControlsHidden() const;
    void hideControls();
    void toggleControls();
    void cancelControlHiding();
    void hideControlsAfterDelay();
    void showGridAnimated() { showGrid(true); }
    void showGrid(bool animated);
    void hideGrid();
    void doneButtonPressed();
    // A vertical swipe on the pages (when enableSwipeToDismiss is set).
    Q_INVOKABLE void swipeDetected();
    static QImage createImageWithColor(const QColor &color);
    // The bottom of the red bar in the browser's view (the grid starts under it).
    int navigationBarBottom() const;

    // Screen life cycle.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Camera pages (hvFileFlag): the download and delete bar, the count
    // button, the delete alerts and the camera's replies.
    void editViewClickedButtonAtIndex(HVEditView *view, int index) override;
    void alertViewClickedButtonAtIndex(AlertView *alert, int buttonIndex);
    void socketServeSuccess(KDSocketServe *serve, const QVariantMap &reply) override;
    void socketServeFail(KDSocketServe *serve, const QVariantMap &reply) override;
    void actionLoad();
    void htttpPreviewLoaded(const Notification &notification);
    void saveFileErrorAlert();
    // Thumbnails of camera pages from the camera (nothing calls these yet).
    void getThumb(const RQPhotoPtr &photo);
    void fileLoadingNotification(const Notification &notification);
    void fileLoadedNotification(const Notification &notification);

    // Sharing and playing (web pictures and the album's items).
    virtual void actionButtonPressed();
    void shareImageWithRQPhoto(const RQPhotoPtr &photo);
    // The picture of a photo-library asset at its full size, turned upright
    // (any thread); null when the asset is gone or unreadable.
    static QImage fullResolutionImageFromALAsset(const QString &assetUrl);
    void setupShareWithShareImage(const ShareService::ShareImage &image);
    // The share content of a picture.
    static ShareService::Content shareContentWithImage(const ShareService::ShareImage &image);
    void playTheVideoWithURL(const QUrl &url) override;
    ActivityViewController *activityViewController() const { return m_activityViewController; }
    void setActivityViewController(ActivityViewController *controller);
    // The kind of the last action-button press: a web picture, an album photo
    // (neither: an album video).
    bool internetImage() const { return m_internetImage; }
    bool whetherImage() const { return m_whetherImage; }

    // The browser's own HUD over its view.
    HUD *progressHUD();
    void showProgressHUDWithMessage(const QString &message);
    void hideProgressHUD(bool animated);
    void showProgressHUDCompleteMessage(const QString &message);

    // Save, copy and mail of the shown picture: an action sheet's answers.
    // The browser shows no action sheet, so no user reaches them.
    void actionSheetClickedButtonAtIndex(ActionSheet *sheet, int buttonIndex);
    void actionSheetDidDismissWithButtonIndex(ActionSheet *sheet, int buttonIndex);
    void savePhoto();
    void actuallySavePhoto(const RQPhotoPtr &photo);
    void imageDidFinishSavingWithError(const QImage &image, const QString &error);
    void copyPhoto();
    void actuallyCopyPhoto(const RQPhotoPtr &photo);
    void emailPhoto();
    void actuallyEmailPhoto(const RQPhotoPtr &photo);
    // result 3: failed.
    void mailComposeControllerDidFinishWithResult(int result, const QString &error);

    // Views (tests and the camera side).
    RQScrollView *pagingScrollView() const { return m_pagingScrollView; }
    QList<RQZoomingScrollView *> visiblePages() const { return m_visiblePages.values(); }
    int recycledPageCount() const { return int(m_recycledPages.size()); }
    QWidget *navigationBarView() const { return m_navigationBar; }
    QPushButton *backButton() const { return m_backButton; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QWidget *toolbar() const { return m_toolbar; }
    QStringList toolbarItemNames() const { return m_toolbarItemNames; }
    QPushButton *previousButton() const { return m_previousButton; }
    QPushButton *nextButton() const { return m_nextButton; }
    QPushButton *actionButton() const { return m_actionButton; }
    QPushButton *doneButton() const { return m_doneButton; }
    QPushButton *gridButton() const { return m_gridButton; }
    // The item on the right of the red bar (the action or count button), or none.
    QWidget *rightBarItem() const { return m_rightBarItem; }
    void setRightBarItem(QWidget *item);
    RQGridViewController *gridController() const { return m_gridController; }
    HVEditView *editView() const { return m_editView; }
    void setEditView(HVEditView *view) { m_editView = view; }
    QPushButton *buttonLoad() const { return m_buttonLoad; }
    void setButtonLoad(QPushButton *button) { m_buttonLoad = button; }
    qint64 loadNumber() const { return m_loadNumber; }
    void setLoadNumber(qint64 number) { m_loadNumber = number; }
    bool isViewActive() const { return m_viewIsActive; }
    ClockTimer *controlVisibilityTimer() const { return m_controlVisibilityTimer; }
    // The page source of the current page (the camera side's "record" is its fmobject).
    RQPhotoPtr currentPhoto() { return photoAtIndex(m_currentPageIndex); }

Q_SIGNALS:
    // Done on a browser that is the first screen of its stack, when the data
    // source does not close it: whoever presented it closes it.
    void dismissRequested();

protected:
    // Called at the points the camera side extends: the end of the set-up
    // (with hvFileFlag), each appearance and disappearance.
    virtual void setUpCameraAdditions();
    virtual void cameraAdditionsWillAppear();
    virtual void cameraAdditionsWillDisappear();

    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class RQPagingScrollView;
    void initialisation();
    void setUpBarItems();
    void updateBackButton();
    RQScrollView *makePagingScrollView();
    RQZoomingScrollView *pageDisplayingSource(const RQPhoto *photo) const;
    void createBars();
    void pagingScrollViewDidScroll();
    void pagingScrollViewWillBeginDragging();
    void pagingScrollViewDidEndDecelerating();
    void setControlAlpha(QWidget *control, double alpha);
    double controlAlpha(QWidget *control) const;
    void layoutBars();
    void setNeedsLayout();
    bool isLeavingNavigationStack() const;
    bool isFirstScreenOfStack() const;
    void installSwipeToDismiss();
    HVFileManagerObject::Ptr currentRecord();
    void refreshLoadCount();
    void downloadRecord(const HVFileManagerObject::Ptr &record);
    void sendDeleteCommand(const HVFileManagerObject::Ptr &record);
    void removeAllHUDs();
    void showDeleteAlert(int tag, const QString &message, const QString &cancel, const QString &other);
    void shareAlbumVideo(const RQPhotoPtr &photo);
    void setNavigationBarTakesTouches(bool takes);
    void showProgressHUDNow();

    WeakDelegate<RQPhotoBrowserDelegate> m_delegate;
    bool m_displayActionButton = true;
    bool m_displayNavArrows = false;
    bool m_displaySelectionButtons = false;
    bool m_zoomPhotosToFill = true;
    bool m_alwaysShowControls = false;
    bool m_enableGrid = true;
    bool m_enableSwipeToDismiss = true;
    bool m_startOnGrid = false;
    quint64 m_delayToHideElements = 100000;
    bool m_hvFileFlag = false;
    QList<HVFileManagerObject::Ptr> *m_mutPhotos = nullptr;
    bool m_pxwPlayVideo = false;
    bool m_wantsFullScreenLayout = false;

    quint64 m_photoCount = kNotAsked;
    // A null pointer is the placeholder: not asked yet, or released.
    QList<RQPhotoPtr> m_photos;
    QList<RQPhotoPtr> m_thumbPhotos;
    QList<RQPhotoPtr> m_depreciatedPhotoData;
    bool m_hasDepreciatedPhotoData = false;
    RQScrollView *m_pagingScrollView = nullptr;
    QSet<RQZoomingScrollView *> m_visiblePages;
    QSet<RQZoomingScrollView *> m_recycledPages;
    quint64 m_currentPageIndex = 0;
    quint64 m_previousPageIndex = std::numeric_limits<quint64>::max();
    QRect m_previousLayoutBounds;

    QWidget *m_navigationBar = nullptr;
    QPushButton *m_backButton = nullptr;
    // The screen below's title, which the back item shows when it fits.
    QString m_backTitle;
    QLabel *m_titleLabel = nullptr;
    QPointer<QWidget> m_rightBarItem;
    QWidget *m_toolbar = nullptr;
    bool m_toolbarInView = false;
    double m_toolbarAlpha = 1.0;
    QStringList m_toolbarItemNames;
    ClockTimer *m_controlVisibilityTimer = nullptr;
    QPushButton *m_previousButton = nullptr;
    QPushButton *m_nextButton = nullptr;
    QPushButton *m_actionButton = nullptr;
    QPushButton *m_doneButton = nullptr;
    QPushButton *m_gridButton = nullptr;

    QPointer<RQGridViewController> m_gridController;
    QPointer<QWidget> m_gridPreviousRightNavItem;
    QPointF m_currentGridContentOffset;

    bool m_previousNavBarHidden = false;
    bool m_previousStatusBarLight = false;
    bool m_hasBelongedToViewController = false;
    bool m_statusBarShouldBeHidden = false;
    bool m_leaveStatusBarAlone = false;
    bool m_performingLayout = false;
    bool m_viewIsActive = false;
    bool m_didSavePreviousStateOfNavBar = false;
    bool m_skipNextPagingScrollViewPositioning = false;
    bool m_viewHasAppearedInitially = false;
    bool m_layoutPending = false;

    QPointer<HVEditView> m_editView;
    QPointer<QPushButton> m_buttonLoad;
    qint64 m_loadNumber = 0;
    // The file the delete question is about, fixed when delete was tapped.
    HVFileManagerObject::Ptr m_deleteRecord;

    QPointer<ActivityViewController> m_activityViewController;
    QPointer<HUD> m_progressHUD;
    qint64 m_progressHudShownAtMs = 0;
    // Tells a pending hide of the HUD that it was shown again meanwhile.
    quint64 m_progressHudShowing = 0;
    QPointer<ActionSheet> m_actionsSheet;
    QPointer<ActionSheet> m_theActionSheet;
    QPointer<ActionSheet> m_shareAndSaveActionSheet;
    bool m_internetImage = false;
    bool m_whetherImage = false;
};
