#pragma once

#include "HVDeleteView.h"
#include "HVDownTask.h"
#include "HVDownloadTableView.h"
#include "HVEditView.h"
#include "HVFileCollectionView.h"
#include "HVFileManagerObject.h"
#include "HVFinishedTableViewCellDelegate.h"
#include "HVPhotoCollectionViewCell.h"
#include "HVResultObject.h"
#include "HVSelectFileView.h"
#include "HVVideoListOwner.h"
#include "HVViewController.h"
#include "RQPhoto.h"
#include "RQPhotoBrowser.h"
#include "RQPhotoBrowserDelegate.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <deque>
#include <functional>
#include <utility>

class AlertView;
class HVFilePageControl;
class HVProgressView;
class HVVideoTableViewCell;
class QLabel;
class QPushButton;
struct Notification;

// The camera file browser: the photos and videos of the camera's card on three
// pages side by side in one pager (video list, photo grid, download page with
// the phone's storage bar), with a select mode on the grid that hands photos
// to the download manager or deletes them on the camera. The live view pushes
// it with type 0 (photos) or 1 (videos). It puts the camera in its
// file-access state while it is open.
//
// Sources by concern: HVFileViewController.cpp (set-up, pages, taps, page
// switching), _Listing.cpp (the card's listing, media information, reply
// routing), _Selection.cpp (select mode, download hand-off, the delete run,
// alerts), _Events.cpp (appearing, notifications, camera events, a lost
// connection, leaving).
class HVFileViewController : public HVViewController,
                             public HVFileCollectionViewDataSource,
                             public HVDownloadTableViewDataSource,
                             public RQPhotoBrowserDelegate,
                             public HVEditViewDelegate,
                             public HVSelectFileViewDelegate,
                             public HVDeleteViewDelegate,
                             public HVPhotoCollectionViewCellDelegate,
                             public HVFinishedTableViewCellDelegate,
                             public HVVideoListOwner
{
    Q_OBJECT
public:
    // type: the page in use.
    enum Page : unsigned { PagePhotos = 0, PageVideos = 1, PageDownloads = 2 };
    // Alert tags.
    static constexpr int kDeleteAlertTag = 333;
    static constexpr int kCardRemovedAlertTag = 336;
    static constexpr int kLeaveAlertTag = 337;
    static constexpr int kPagerTag = 8;
    static constexpr int kStorageBarTag = 3555;
    static constexpr int kTopBarHeight = 64;
    // The back button's touch area reaches this far below its picture.
    static constexpr int kBackTouchExtra = 4;
    static constexpr const char *kFailKey = "7878";
    static constexpr int kFailDelayMs = 1000;
    static constexpr int kPageAnimationMs = 500;
    static inline const QString kGridCellIdentifier = QStringLiteral("cellIdentifier");
    static inline const QString kRowIdentifier = QStringLiteral("Cell");

    explicit HVFileViewController(QWidget *parent = nullptr);
    ~HVFileViewController() override;

    // Set-up and pages.
    void viewDidLoad() override;
    void initUI();
    unsigned type() const { return m_type; }
    void setType(unsigned type) { m_type = type; }
    static bool validateUseful(const QString &name);
    void segmentAction(int index);
    void scrollViewDidEndDecelerating();
    void downPhoto();
    void downVideo();
    void downFiles();

    // Photo grid and video list.
    int numberOfItemsInCollectionView(HVFileCollectionView *view) override;
    QWidget *cellForItemAtIndex(HVFileCollectionView *view, int index) override;
    void didSelectItemAtIndex(HVFileCollectionView *view, int index) override;
    // Download list.
    int numberOfRowsInTableView(HVDownloadTableView *table) override;
    HVFileDownTableViewCell *cellForRow(HVDownloadTableView *table, int row) override;
    void didSelectRow(HVDownloadTableView *table, int row) override;
    static int gridItemSide();

    // The photo browser's data source: one page per photo of the card, read
    // from the photo list itself, so deletes made in the browser show here.
    quint64 numberOfPhotosInPhotoBrowser(RQPhotoBrowser *browser) override;
    RQPhotoPtr photoBrowserPhotoAtIndex(RQPhotoBrowser *browser, quint64 index) override;
    bool hasThumbPhotos() const override { return true; }
    RQPhotoPtr photoBrowserThumbPhotoAtIndex(RQPhotoBrowser *browser, quint64 index) override;

    // Camera replies.
    void socketServeSuccess(KDSocketServe *serve, const QVariantMap &reply) override;
    void socketServeFail(KDSocketServe *serve, const QVariantMap &reply) override;

    // Selection, download and delete.
    void longPressPhotoCollectionViewCell(HVPhotoCollectionViewCell *cell) override;
    void selectCell();
    void selectFileViewClickedButtonAtIndex(HVSelectFileView *view, int index) override;
    void editViewClickedButtonAtIndex(HVEditView *view, int index) override;
    void photoToDownloadUI(bool added);
    void endEdit();
    void creatDeleteViewUI(int count);
    void deleteViewClickedButtonAtIndex(HVDeleteView *view, int index) override;
    void alertViewClickedButtonAtIndex(int tag, int buttonIndex);
    void saveFileErrorAlert();
    // The finished-download row's edit button: its effects are not offered.
    void finishedTableViewCellClickedButtonAtIndex(HVFinishedTableViewCell *cell, qint64 tag) override;
    bool isSelectMode() const;

    // Appearing, events and leaving.
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // Camera events: the base screen's banner, then fileGetNotification.
    void fatherVCNotification(const QVariantMap &event) override;
    void fileGetNotification(const QVariantMap &event);
    void fileLoadedNotification(const Notification &notification);
    void fileLoadFailedNotification();
    void downLoading(const Notification &notification);
    void downLoaded(const Notification &notification);
    void appEndBackroundNotification();
    void cameraFinishOperation();
    void connctFail();
    void actionBack() override;
    void backNeedCleanCaches(bool clean);

    // Fields.
    QList<HVFileManagerObject::Ptr> &mutArrPhoto() { return m_mutArrPhoto; }
    QList<HVFileManagerObject::Ptr> &mutArrVideo() override { return m_mutArrVideo; }
    const QVariantList &arrFileName() const { return m_arrFileName; }
    bool isDCIM() const { return m_isDCIM; }
    int countIndex() const { return m_countIndex; }
    // The download page's tasks: after the listing, the download manager's own list.
    const QList<HVDownTask *> &fileLists() const { return *m_fileLists; }
    bool isLoading() const { return m_loading; }
    RQPhotoBrowser *browser() const { return m_browser; }
    HVFilePageControl *segmentedControl() const { return m_segmentedControl; }
    QLabel *labelNumber() const { return m_labelNumber; }
    HVFileCollectionView *scrollViews() const { return m_scrollViews; }
    HVFileCollectionView *tableViewVideo() const { return m_tableViewVideo; }
    HVFileCollectionView *collectionView() const { return m_collectionView; }
    HVDownloadTableView *tableViewDownload() const { return m_tableViewDownload; }
    QLabel *labelTips() const { return m_labelTips; }
    QLabel *labelVideoTips() const { return m_labelVideoTips; }
    HVSelectFileView *selectFileView() const { return m_selectFileView; }
    HVEditView *multiEditView() const { return m_multiEditView; }
    HVDeleteView *deleteView() const { return m_deleteView; }
    QPushButton *backButton() const { return m_backButton; }
    HVProgressView *storageBar() const;
    int indexDelete() const { return m_indexDelete; }
    int indexDeleteAll() const { return m_indexDeleteAll; }
    QString filePath() const { return m_filePath; }
    int once() const { return m_once; }

private:
    // Listing.
    void startListing();
    void dcimListed(const QVariantList &listing);
    void folderListed(const QVariantMap &reply);
    void listingRefused(const QVariantMap &reply);
    // The records of a folder are made off the main thread, a folder at a
    // time in the order its reply came: a step gets the records so far and
    // adds its folder's (the last one also sorts them all).
    struct ListingRecords
    {
        QList<HVFileManagerObject::Ptr> photos;
        QList<HVFileManagerObject::Ptr> videos;
    };
    void queueListingStep(std::function<void(ListingRecords &)> step, bool last);
    void runNextListingStep();
    void completeListing();
    void leaveLoadingState();
    void mediaInfoReceived(const QVariantMap &reply);
    void deleteReplied(const QVariantMap &reply);
    void showNotices();
    // Views.
    void updateBadge();
    void updateStorageBar();
    void reloadCurrentPage();
    void showPage(int pagerPage);
    HVPhotoCollectionViewCell *visiblePhotoCell(const QString &path) const;
    HVVideoTableViewCell *visibleVideoCell(const QString &path) const;
    HVFileDownTableViewCell *visibleDownloadRow(const QString &path, bool orMain) const;
    void settleThumbnailRequests();
    void openPhotoBrowser(int index);
    void openVideoPreview(int index);
    void observeNotifications();
    void stopObservingNotifications();
    void showAlert(int tag, const QString &title, const QString &message, const QString &cancel,
                   const QStringList &others);
    void startDeleteRun();
    void removeDeleteView();
    void handOverSelection();
    void addSelectionToDownloads();
    void leaveSelectMode();

    unsigned m_type = PagePhotos;
    QList<HVFileManagerObject::Ptr> m_mutArrPhoto;
    QList<HVFileManagerObject::Ptr> m_mutArrVideo;
    QVariantList m_arrFileName;
    bool m_isDCIM = true;
    int m_countIndex = 0;
    bool m_loading = false;
    bool m_listed = false;
    std::deque<std::pair<std::function<void(ListingRecords &)>, bool>> m_listingSteps;
    bool m_listingStepRunning = false;
    QList<HVDownTask *> m_ownTasks;
    const QList<HVDownTask *> *m_fileLists = &m_ownTasks;
    // Page sources for the photo browser, made when it first asks for a photo.
    QHash<const HVFileManagerObject *, RQPhotoPtr> m_photos;
    RQPhotoPtr m_thumb;
    QPointer<RQPhotoBrowser> m_browser;
    QWidget *m_topBar = nullptr;
    QPushButton *m_backButton = nullptr;
    HVFilePageControl *m_segmentedControl = nullptr;
    QPointer<QLabel> m_labelNumber;
    QPointer<HVFileCollectionView> m_scrollViews;
    QPointer<HVFileCollectionView> m_tableViewVideo;
    QPointer<HVFileCollectionView> m_collectionView;
    QPointer<HVDownloadTableView> m_tableViewDownload;
    QLabel *m_labelTips = nullptr;
    QLabel *m_labelVideoTips = nullptr;
    HVSelectFileView *m_selectFileView = nullptr;
    HVEditView *m_multiEditView = nullptr;
    QPointer<HVDeleteView> m_deleteView;
    int m_indexDelete = 0;
    int m_indexDeleteAll = 0;
    QString m_filePath;
    int m_once = 1;
    bool m_albumStepRunning = false;
};
