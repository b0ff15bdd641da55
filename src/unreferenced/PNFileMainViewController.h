#pragma once

#include "KDBaseViewController.h"
#include "PNDownLoadViewController.h"
#include "PNPhotoViewController.h"
#include "PNSegmentControl.h"
#include "PNVideoViewController.h"
#include "Photo.h"

#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class QScrollArea;

// The date-grouped camera album: lists the files under the card's DCIM folder
// and its media folders ("100MEDIA/" and the like), sorts them into photos
// and videos and gathers the photos by day once every media folder has been
// read. Three pages side by side (video, album, download), switched by
// swiping or by the segment control in the navigation bar.
//
// Its listing replies come to it as the command link's delegate while it is
// on screen; each photo's camera path is the folder the listing was for plus
// the file name, and its time the listing value's text after "|".
class PNFileMainViewController : public KDBaseViewController
{
    Q_OBJECT
public:
    static constexpr const char *kDcimPath = "/tmp/fuse_d/DCIM/";
    static constexpr int kPagingTop = 49;
    static constexpr int kPageCount = 3;

    explicit PNFileMainViewController(QWidget *parent = nullptr);
    ~PNFileMainViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void socketServeSuccess(KDSocketServe *serve, const QVariantMap &reply) override;

    void fileGetNotification(const QVariant &object);
    void fileLoadingNotification(const QVariant &object);
    void fileLoadedNotification(const QVariant &object);
    // Reads one listing reply (message 1282); other replies change nothing.
    void fileReceiveCommandNotification(const QVariantMap &reply);
    static bool validateUseful(const QString &name);

    void chooseModelChange(PNSegmentControl *control);
    void scrollViewDidEndDecelerating(QScrollArea *scrollView);
    void setCurrentPageIndex(qint64 index);
    void resizeingViewControllerViews();

    PNVideoViewController *videoController() const { return m_videoController; }
    PNPhotoViewController *photoController() const { return m_photoController; }
    PNDownLoadViewController *downLoadController() const { return m_downLoadController; }
    bool lsFlag() const { return m_lsFlag; }
    qint64 currentPageIndex() const { return m_currentPageIndex; }
    QVariantList listFileArray() const { return m_listFileArray; }
    QList<Photo> files() const { return m_files; }
    QScrollArea *pnScrollView() const { return m_pnScrollView; }
    PNSegmentControl *segmentControl() const { return m_segmentControl; }
    QList<Photo> videoArray() const { return m_videoArray; }
    QList<Photo> photoArray() const { return m_photoArray; }
    QVariantList timePhotoArray() const { return m_timePhotoArray; }
    qint64 countTemp() const { return m_countTemp; }
    qint64 validateUseCount() const { return m_validateUseCount; }
    QVariantMap photoDictionary() const { return m_photoDictionary; }
    QStringList lsPathArray() const { return m_lsPathArray; }

    // The day records of photos: one per day, in the order of each day's
    // first photo, photos kept in their order.
    static QVariantList gatherByDay(const QList<Photo> &photos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect pagingFrame() const;
    QRect pageFrame(int index) const;
    void ensurePage(qint64 index);
    void placePage(QWidget *page, int index);
    void scrollToPage(qint64 index);
    // The camera folder a listing reply answers, from the command it answers.
    static QString listedFolder(const QVariantMap &reply);

    QPointer<PNVideoViewController> m_videoController;
    QPointer<PNPhotoViewController> m_photoController;
    QPointer<PNDownLoadViewController> m_downLoadController;
    bool m_lsFlag = false;
    qint64 m_currentPageIndex = 0;
    QVariantList m_listFileArray;
    QList<Photo> m_files;
    QScrollArea *m_pnScrollView = nullptr;
    QWidget *m_pages = nullptr;
    QPointer<PNSegmentControl> m_segmentControl;
    QList<Photo> m_videoArray;
    QList<Photo> m_photoArray;
    QVariantList m_timePhotoArray;
    qint64 m_countTemp = 0;
    qint64 m_validateUseCount = 0;
    QVariantMap m_photoDictionary;
    QStringList m_lsPathArray;

    // A horizontal drag that turns the pages.
    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_pressAt;
    int m_pressScroll = 0;
};
