// The file browser on and off screen: the notifications it follows while
// visible (thumbnails, downloads, camera events, a lost connection, the
// application coming back), failure replies and the ways out.
#include "HVFileViewController.h"

#include "AppNames.h"
#include "DownloadNames.h"
#include "HUD.h"
#include "HVFileDownManager.h"
#include "HVFileDownTableViewCell.h"
#include "HVFilePageControl.h"
#include "HVFileThumbnails.h"
#include "HVFileUtilPlus.h"
#include "HVManagerCenter.h"
#include "HVSendCommandHandler.h"
#include "HVThumbClient.h"
#include "HVVideoTableViewCell.h"
#include "KDSocketServe.h"
#include "Localization.h"
#include "MainThread.h"
#include "NavigationController.h"
#include "NotificationCenter.h"

#include <QLabel>
#include <QTimer>

namespace {
// Observed as the camera side always has; nothing posts it.
const QString kFileDeletedLoading = QStringLiteral("FILE_DELETED_LOADING_NOTIFICATION");
} // namespace

// Runs on the first showing and again each time a screen on top goes away, so each step must bear
// repeating. `enterFileManager` in particular can run several times before the single
// `exitFileManager` made on leaving or on a lost connection, because `viewWillDisappear` does not
// call it.
void HVFileViewController::viewWillAppear(bool animated)
{
    HVViewController::viewWillAppear(animated);
    // The photo browser and the video preview take the link while on top.
    KDSocketServe::sharedSocketServe()->setDelegate(this);
    HVThumbClient::sharedManager()->enterFileManager();
    // A screen on top may have emptied the thumbnail queue: ask anew.
    HVFileThumbnails::newQueueGeneration();
    StatusBar::setHidden(true, false);
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHiddenAnimated(true, false);
    // Observing starts before the reload, so that answers to thumbnail requests made by the
    // redrawn cells find a listener.
    observeNotifications();

    reloadCurrentPage();
    // While the HUD covers the pager the card is still being listed and an empty video list proves
    // nothing. The notice is left to `showNotices` in that case.
    if (m_type == PageVideos && !HUD::HUDForView(m_scrollViews))
        m_labelVideoTips->setVisible(m_mutArrVideo.isEmpty());
    updateBadge();
    updateStorageBar();
}

// Only the bars and the observers are undone here. The socket delegate and the thumbnail client
// stay as they are, so a listing in progress goes on under a covering screen. Notifications posted
// meanwhile are missed, which is why `viewWillAppear` redraws the page, the badge and the storage
// bar.
void HVFileViewController::viewWillDisappear(bool animated)
{
    HVViewController::viewWillDisappear(animated);
    StatusBar::setHidden(false, false);
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHiddenAnimated(false, false);
    stopObservingNotifications();
}

void HVFileViewController::observeNotifications()
{
    // Clearing first keeps one observer per name even if the screen appears twice without
    // disappearing in between.
    stopObservingNotifications();
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Both kinds of loss lead to the same handler, so `connctFail` may run twice for one broken
    // link and has to tolerate that.
    center.addObserver(this, LinkNotification::ConnectFail, [this](const Notification &) { connctFail(); });
    center.addObserver(this, LinkNotification::DownloadConnectFail, [this](const Notification &) { connctFail(); });
    center.addObserver(this, LinkNotification::Loading, [](const Notification &) {});
    center.addObserver(this, LinkNotification::Loaded, [this](const Notification &n) { fileLoadedNotification(n); });
    center.addObserver(this, LinkNotification::LoadFailed,
                       [this](const Notification &) { fileLoadFailedNotification(); });
    center.addObserver(this, DownloadNotification::Loading, [this](const Notification &n) { downLoading(n); });
    center.addObserver(this, DownloadNotification::Loaded, [this](const Notification &n) { downLoaded(n); });
    center.addObserver(this, kFileDeletedLoading, [](const Notification &) {});
    center.addObserver(this, AppNotification::EndBackground,
                       [this](const Notification &) { appEndBackroundNotification(); });
}

void HVFileViewController::stopObservingNotifications()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // This list must name everything `observeNotifications` registers. A name added only there
    // would keep calling a screen that is covered.
    for (const QString &name :
         {LinkNotification::ConnectFail, LinkNotification::DownloadConnectFail, LinkNotification::Loading,
          LinkNotification::Loaded, LinkNotification::LoadFailed, DownloadNotification::Loading,
          DownloadNotification::Loaded, kFileDeletedLoading, AppNotification::EndBackground})
        center.removeObserver(this, name);
}

// ---- Thumbnails ----

HVPhotoCollectionViewCell *HVFileViewController::visiblePhotoCell(const QString &path) const
{
    for (QWidget *view : m_collectionView->visibleCells()) {
        auto *cell = qobject_cast<HVPhotoCollectionViewCell *>(view);
        if (cell && cell->fmObject() && cell->fmObject()->path == path)
            return cell;
    }
    return nullptr;
}

HVVideoTableViewCell *HVFileViewController::visibleVideoCell(const QString &path) const
{
    for (QWidget *view : m_tableViewVideo->visibleCells()) {
        auto *cell = qobject_cast<HVVideoTableViewCell *>(view);
        // A video record has two camera paths, and a result may carry either one, so both are
        // compared. The photo grid needs only `path`.
        if (cell && cell->fmObject() && (cell->fmObject()->path == path || cell->fmObject()->pathMain == path))
            return cell;
    }
    return nullptr;
}

// Unlike the two lookups above, this one searches the tasks and uses the index as the row number,
// so the table must show the tasks in list order. With `orMain` false only `path` counts; with it
// true a task also matches by `pathMain`. Callers check the result for null.
HVFileDownTableViewCell *HVFileViewController::visibleDownloadRow(const QString &path, bool orMain) const
{
    // Until `completeListing` points `m_fileLists` at the download manager's list, this reads the
    // screen's own `m_ownTasks`.
    const QList<HVDownTask *> &tasks = *m_fileLists;
    for (int i = 0; i < tasks.size(); ++i) {
        const HVDownTask *task = tasks.at(i);
        if (task && (task->path() == path || (orMain && task->pathMain() == path)))
            return m_tableViewDownload->cellForRowAtIndex(i);
    }
    return nullptr;
}

// Routes a finished picture by its kind and the page in use. A "thumb" goes to the grid on the
// photo page and to a download row on either other page. An "idr" goes to the video list or, on
// the download page, to a row matched by either path; on the photo page it is dropped.
void HVFileViewController::fileLoadedNotification(const Notification &notification)
{
    if (notification.object.canConvert<HVResultObject>()) {
        const HVResultObject result = notification.object.value<HVResultObject>();
        // Only a cell on screen takes the picture; one scrolled away asks again
        // when it is shown.
        if (result.type() == QLatin1String("thumb")) {
            if (m_type == PagePhotos) {
                if (HVPhotoCollectionViewCell *cell = visiblePhotoCell(result.path()))
                    cell->setRObject(result);
            } else if (HVFileDownTableViewCell *row = visibleDownloadRow(result.path(), false)) {
                row->setRObject(result);
            }
        } else if (result.type() == QLatin1String("idr")) {
            if (m_type == PageVideos) {
                if (HVVideoTableViewCell *cell = visibleVideoCell(result.path()))
                    cell->setRObject(result);
            } else if (m_type == PageDownloads) {
                if (HVFileDownTableViewCell *row = visibleDownloadRow(result.path(), true))
                    row->setRObject(result);
            }
        }
    }
    // Stands outside the checks above, because the transfer has ended even when its result was of
    // another kind or matched no cell.
    settleThumbnailRequests();
}

void HVFileViewController::fileLoadFailedNotification()
{
    settleThumbnailRequests();
}

void HVFileViewController::settleThumbnailRequests()
{
    // One transfer at a time: when one ends, every request the queue has let go
    // of was answered or dropped, so a cell showing its file again asks anew.
    for (QWidget *view : m_collectionView->visibleCells()) {
        if (auto *cell = qobject_cast<HVPhotoCollectionViewCell *>(view))
            cell->settleRequest();
    }
    for (QWidget *view : m_tableViewVideo->visibleCells()) {
        if (auto *cell = qobject_cast<HVVideoTableViewCell *>(view))
            cell->settleRequest();
    }
}

// ---- Downloads ----

void HVFileViewController::downLoading(const Notification &notification)
{
    // Progress redraws after the posting call has returned; the task may be gone by then.
    QPointer<HVDownTask> task = notification.objectAs<HVDownTask>();
    // With `this` as context the call is dropped if the screen is destroyed first. The task list
    // is read when the call runs, not when the notification came, so the row matches the list as
    // it is then.
    QTimer::singleShot(0, this, [this, task] {
        if (task && m_tableViewDownload)
            m_tableViewDownload->refreshRowOfTask(*m_fileLists, task.data());
    });
}

void HVFileViewController::downLoaded(const Notification &notification)
{
    // A notification without a task still refreshes the badge and the storage bar.
    if (HVDownTask *task = notification.objectAs<HVDownTask>())
        m_tableViewDownload->refreshRowOfTask(*m_fileLists, task);
    updateBadge();
    updateStorageBar();
}

void HVFileViewController::appEndBackroundNotification()
{
    HVFileDownManager *manager = HVFileDownManager::sharedFileDownManager();
    manager->setBytesTotalFree(manager->baseBudget());
}

// ---- Camera events ----

void HVFileViewController::fatherVCNotification(const QVariantMap &event)
{
    HVViewController::fatherVCNotification(event);
    fileGetNotification(event);
}

void HVFileViewController::fileGetNotification(const QVariantMap &event)
{
    const QString type = event.value(QStringLiteral("type")).toString();
    // A capture holds thumbnail loading back from its start event until one of the completion
    // events below resumes it through `cameraFinishOperation`.
    if (type == QLatin1String("start_video_record") || type == QLatin1String("start_photo_capture")) {
        HVThumbClient::sharedManager()->setPause(true);
    } else if (type == QLatin1String("video_record_complete") || type == QLatin1String("photo_taken") ||
               type == QLatin1String("precise_cont_complete") || type == QLatin1String("burst_complete")) {
        cameraFinishOperation();
    } else if (type == QLatin1String("sd_card_status")) {
        const QString param = event.value(QStringLiteral("param")).toString();
        if (param == QLatin1String("remove")) {
            // A listing cut off by the removal may never reach `leaveLoadingState`, so the HUD and
            // the pager lock are lifted here.
            HUD::hideHUDForView(m_scrollViews);
            m_scrollViews->setScrollEnabled(true);
            HVManagerCenter::setValueForKey(param, QStringLiteral("sd_card_status"));
            // `m_once` starts at 1 and drops to 0 at the first removal; an "insert" does not set
            // it back. Remove, insert, remove therefore shows one alert, while the card status is
            // stored all three times.
            if (m_once == 1) {
                showAlert(kCardRemovedAlertTag, QString(), localized("camera_file_SDCard_remove"), QString(),
                          {localized("OK")});
            }
            m_once = 0;
        } else if (param == QLatin1String("insert")) {
            HVManagerCenter::setValueForKey(param, QStringLiteral("sd_card_status"));
        }
    }
}

void HVFileViewController::cameraFinishOperation()
{
    // Resumed before the reload, since the redrawn cells may ask for thumbnails.
    HVThumbClient::sharedManager()->setPause(false);
    reloadCurrentPage();
}

// ---- Lost connection ----

void HVFileViewController::connctFail()
{
    HVThumbClient::sharedManager()->exitFileManager();
    HVFileThumbnails::newQueueGeneration();
    KDSocketServe::sharedSocketServe()->removeQueue();
    HVSendCommandHandler::quitIdelSendMsg_Id();
    if (m_segmentedControl)
        m_segmentedControl->hide();
    StatusBar::setHidden(true, true);
    HVFileDownManager *manager = HVFileDownManager::sharedFileDownManager();
    // Downloads stop before the cache directory is cleaned, so that no running task writes into
    // it, and the list is emptied last.
    manager->removeDownTask();
    HVFileUtilPlus::cleanCachesDirIfNeed();
    manager->clearFileList();
    // Both sockets report their loss: one failure screen, a second after the last.
    Delayed::perform(this, QString::fromLatin1(kFailKey), kFailDelayMs, [this] { actionFail(); });
}

// ---- Leaving ----

void HVFileViewController::actionBack()
{
    // One unfinished task is enough to ask first. Three finished tasks and one stopped one bring
    // up the alert; finished tasks alone, or an empty list, let the screen close at once.
    for (const HVDownTask *task : HVFileDownManager::sharedFileDownManager()->fileList()) {
        if (task && (task->status() == HVDownTask::Downloading || task->status() == HVDownTask::Waiting ||
                     task->status() == HVDownTask::Stopped)) {
            showAlert(kLeaveAlertTag, localized("camera_main_prompt"), localized("camer_file_downloading_exit_or_not"),
                      localized("camera_main_disconnect_no"), {localized("camera_main_disconnect_yes")});
            return;
        }
    }
    // Passing false keeps the tasks and their cached files. At the next listing `folderListed`
    // marks their photos as loaded from that list, and `completeListing` queues the waiting ones
    // again.
    backNeedCleanCaches(false);
}

void HVFileViewController::backNeedCleanCaches(bool clean)
{
    HVThumbClient::sharedManager()->exitFileManager();
    HVFileThumbnails::newQueueGeneration();
    // The queue is emptied before the quit command is issued; the other way round, the command
    // could be thrown out with the rest.
    KDSocketServe::sharedSocketServe()->removeQueue();
    // The camera leaves the file-access state it entered when the screen opened.
    HVSendCommandHandler::quitIdelSendMsg_Id();
    HVFileDownManager *manager = HVFileDownManager::sharedFileDownManager();
    manager->removeDownTask();
    // Popping while another screen is on top would remove that one instead. The code below still
    // uses members, so the pop must not destroy this screen at once.
    if (NavigationController *nav = navigationController(); nav && nav->topViewController() == this)
        nav->popViewControllerAnimated(true);
    if (m_segmentedControl)
        m_segmentedControl->hide();
    // Comes after the pop because `viewWillDisappear` shows the status bar again.
    StatusBar::setHidden(true, true);
    if (clean) {
        manager->removeDownTask();
        HVFileUtilPlus::cleanCachesDirIfNeed();
        manager->clearFileList();
    }
}
