#pragma once

#include "HVDownTask.h"
#include "HVDownloadTableView.h"
#include "KDBaseViewController.h"

#include <QImage>
#include <QList>
#include <QPointer>

class HVProgressView;
class HVResultObject;
struct Notification;

// The camera side's download list: one row per task of the download manager's
// task list, the phone storage bar at the bottom. A tap stops a running or
// waiting download or queues a stopped or failed one again. Rows follow the
// manager's progress and outcome notifications and take the camera's
// thumbnails; the list's length is fixed when it first loads.
class HVDownloadVideoViewController : public KDBaseViewController, public HVDownloadTableViewDataSource
{
    Q_OBJECT
public:
    static constexpr int kStorageBarTag = 35555;
    static constexpr int kStorageBarHeight = 20;
    static inline const QString kCellIdentifier = QStringLiteral("downloadVideoFileCellIdentifier");

    explicit HVDownloadVideoViewController(QWidget *parent = nullptr);
    ~HVDownloadVideoViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void createDownVideoFilePregressTableView();
    void videoFileDownloading(const Notification &notification);
    void videoFileDownloaded(const Notification &notification);
    void videoFileNotification(const Notification &notification);
    void dismissModal();
    void cancelDownloadVideoFile() { dismissModal(); }

    int numberOfRowsInTableView(HVDownloadTableView *table) override;
    HVFileDownTableViewCell *cellForRow(HVDownloadTableView *table, int row) override;
    void didSelectRow(HVDownloadTableView *table, int row) override;

    HVDownloadTableView *downloadTableView() const { return m_downloadTableView; }
    // The storage bar, found again by its tag.
    HVProgressView *storageBar() const;
    // Before the load a caller's list; from the load on the manager's task list itself.
    const QList<HVDownTask *> &downingObjArr() const { return *m_downingObjArr; }
    void setDowningObjArr(const QList<HVDownTask *> &list);
    QImage videoImgCache() const { return m_videoImgCache; }
    void setVideoImgCache(const QImage &image) { m_videoImgCache = image; }
    bool isMe() const { return m_isMe; }
    void setIsMe(bool value) { m_isMe = value; }

    // free / total space for the storage bar; 0 when the sizes cannot be read.
    static double storageFraction();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutList();
    void refreshRowOfTask(HVDownTask *task);
    void refreshStorageBar();

    QPointer<HVDownloadTableView> m_downloadTableView;
    QList<HVDownTask *> m_callerList;
    const QList<HVDownTask *> *m_downingObjArr = &m_callerList;
    QImage m_videoImgCache;
    bool m_isMe = false;
};
