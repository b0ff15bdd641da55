// The video preview's download, delete and the camera's answers to the delete.
#include "HVPreviewPhotoViewController.h"

#include "ActionSheet.h"
#include "AlbumHelper.h"
#include "AlertView.h"
#include "CameraMessages.h"
#include "HVDownServe.h"
#include "HVDownTask.h"
#include "HVErrorUtil.h"
#include "HVFileDownManager.h"
#include "HVManagerCenter.h"
#include "HVSendCommandHandler.h"
#include "HVSendObject.h"
#include "HVVideoListOwner.h"
#include "Localization.h"
#include "NavigationController.h"
#include "PhotoLibrary.h"
#include "ViewControllerHUD.h"

#include <QPointer>
#include <QPushButton>
#include <algorithm>

namespace {
// Reads the shared download manager's list at the moment of the call, so the delete checks judge
// the tasks as they stand then.
const HVDownTaskList &shownTasks()
{
    return HVFileDownManager::sharedFileDownManager()->fileList();
}
} // namespace

// Matches a task that loads either version of this video, the copy at path or the main file at
// pathMain. A null task never matches, so callers may read the task's status right after this
// test.
bool HVPreviewPhotoViewController::isTaskOfThisFile(const HVDownTask *task) const
{
    // By camera path: two folders may hold files of the same name.
    return task && (task->path() == m_file->path || task->path() == m_file->pathMain);
}

// Both buttons of the edit bar end up here, told apart by tag. A download is either queued at once
// or waits for the quality sheet; a delete only asks for confirmation here, and the requests go
// out from alertViewClickedButtonAtIndex.
void HVPreviewPhotoViewController::editViewClickedButtonAtIndex(HVEditView *, int index)
{
    if (index == HVEditView::kDownloadTag) {
        AlbumHelper::addZorvikAlbumForIOS8();
        // An empty result counts as success. With any text the download stops before something is
        // queued that has no album to go to.
        if (!PhotoLibrary::shared().createAlbum(AlbumHelper::zorvikAlbumName()).isEmpty()) {
            saveFileErrorAlert();
            return;
        }
        // Equal paths mean the video has no separate copy, so there is no quality to choose.
        if (m_file->path == m_file->pathMain) {
            queueFile(m_file->name, m_file->path, m_file->size);
            return;
        }
        auto *sheet =
            new ActionSheet(localized("camera_file_video_formate"), localized("camera_file_video_cancel"),
                            {localized("camera_file_video_high"), localized("camera_file_video_middle")},
                            [guard = QPointer<HVPreviewPhotoViewController>(this)](ActionSheet *, int buttonIndex) {
                                // The QPointer turns null when the screen is destroyed, so a late
                                // choice on the sheet does nothing.
                                if (guard)
                                    guard->actionSheetClickedButtonAtIndex(buttonIndex);
                            });
        sheet->showFromView(this);
        return;
    }
    if (index == HVEditView::kDeleteTag) {
        // Deleting is refused while either version is being fetched or waits its turn. Stopped and
        // failed tasks do not block it; they are dropped after the confirmation.
        for (const HVDownTask *task : shownTasks()) {
            if (isTaskOfThisFile(task) &&
                (task->status() == HVDownTask::Downloading || task->status() == HVDownTask::Waiting)) {
                ViewControllerHUD::showHint(localized("camer_file_loading_not_delete"));
                return;
            }
        }
        // One delete at a time: the answers to the last one are still due.
        if (!m_pendingDeletes.isEmpty())
            return;
        auto *alert = new AlertView(
            QString(), localized("DeleteConfirm"), localized("Cancel"), {localized("OK")},
            [this](AlertView *a, int buttonIndex) { alertViewClickedButtonAtIndex(a, buttonIndex); }, this);
        alert->setTag(kDeleteAlertTag);
        alert->show();
    }
}

// The index follows the order of the titles given to the sheet: 0 is high and takes the main file,
// 1 is middle and takes the copy. Any other index queues nothing.
void HVPreviewPhotoViewController::actionSheetClickedButtonAtIndex(int buttonIndex)
{
    if (buttonIndex == 0)
        queueFile(m_file->nameMain, m_file->pathMain, m_file->sizeMain);
    else if (buttonIndex == 1)
        queueFile(m_file->name, m_file->path, m_file->size);
}

void HVPreviewPhotoViewController::queueFile(const QString &name, const QString &path, qint64 size)
{
    HVFileDownManager *manager = HVFileDownManager::sharedFileDownManager();
    bool listed = false;
    bool downloading = false;
    // The walk does not stop at the first match, because one matching task that is downloading is
    // enough to change the hint.
    for (const HVDownTask *task : manager->fileList()) {
        if (task && task->name() == name) {
            listed = true;
            downloading = downloading || task->status() == HVDownTask::Downloading;
        }
    }
    if (listed) {
        ViewControllerHUD::showHint(localized(downloading ? "camera_file_download_exit" : "camera_file_download"));
        return;
    }
    // A file exactly as large as the free space is refused too: with 500 bytes free, 499 passes
    // and 500 does not.
    if (size >= manager->bytesTotalFree()) {
        ViewControllerHUD::showHint(localized("camera_file_download_error"));
        return;
    }
    HVDownTask *task = HVDownTask::initWithNamePathStatusFileSize(name, path, HVDownTask::Waiting, size);
    if (!task)
        return; // a name that names no file here
    manager->addFileDowningLoad(task);
    ViewControllerHUD::showHint(localized("camera_file_download_add"));
    refreshCount();
}

void HVPreviewPhotoViewController::saveFileErrorAlert()
{
    auto *alert = new AlertView(localized("effect_save_file_error"), localized("effect_save_file_error_message"),
                                localized("effect_save_file_error_cancel"), {}, nullptr, this);
    alert->show();
}

// Index 1 is the confirm button, as the cancel button comes first in an alert; in the action sheet
// the first choice is 0. A null alert or another index changes nothing.
void HVPreviewPhotoViewController::alertViewClickedButtonAtIndex(AlertView *alert, int buttonIndex)
{
    if (!alert || buttonIndex != 1)
        return;
    // When an unfinished task exists, this asks once more under kDeleteAlertTag, so the second yes
    // runs the branch below that also clears the tasks. Otherwise the requests go out at once.
    if (alert->tag() == kDeleteWhileLoadingAlertTag) {
        for (const HVDownTask *task : shownTasks()) {
            if (isTaskOfThisFile(task) &&
                (task->status() == HVDownTask::Downloading || task->status() == HVDownTask::Waiting ||
                 task->status() == HVDownTask::Stopped)) {
                auto *again = new AlertView(
                    QString(), localized("camera_file_video_delete_loading"), localized("camera_file_not_delete"),
                    {localized("camera_file_sure_delete")},
                    [this](AlertView *a, int index) { alertViewClickedButtonAtIndex(a, index); }, this);
                again->setTag(kDeleteAlertTag);
                again->show();
                return;
            }
        }
        sendDeletes();
        return;
    }
    if (alert->tag() != kDeleteAlertTag)
        return;

    HVFileDownManager *manager = HVFileDownManager::sharedFileDownManager();
    // Guarded pointers, because the manager calls may destroy a task; the last loop skips those
    // that have turned null.
    QPointer<HVDownTask> copyTask;
    QPointer<HVDownTask> mainTask;
    for (HVDownTask *task : shownTasks()) {
        if (!isTaskOfThisFile(task))
            continue;
        const qint64 status = task->status();
        if (status == HVDownTask::Downloading || status == HVDownTask::Waiting) {
            // The running download is removed without naming it, a waiting one by its name.
            if (status == HVDownTask::Downloading)
                HVDownServe::sharedDownServe()->removeLoadingFile();
            else
                HVDownServe::sharedDownServe()->removeWaitingQueue(task->name());
            HVManagerCenter *store = HVManagerCenter::sharedValueManager();
            // This is a local copy of the store's list, so it has to be set back for the removal
            // to count. Entries are compared as object pointers.
            QVariantList waiting = store->mutArrDownload();
            waiting.removeAll(QVariant::fromValue<QObject *>(task));
            store->setMutArrDownload(waiting);
            manager->deleteDownTask(task);
            copyTask = task;
            break;
        }
        if (status == HVDownTask::Stopped || status == HVDownTask::Failed) {
            // When path and pathMain are equal, the task lands in copyTask and mainTask stays
            // null.
            if (task->path() == m_file->path)
                copyTask = task;
            else
                mainTask = task;
        }
    }
    // The tasks leave the list right after the requests are sent, without waiting for the camera's
    // answers.
    sendDeletes();
    for (const QPointer<HVDownTask> &task : {copyTask, mainTask}) {
        if (!task)
            continue;
        manager->deleteDownTaskIfNeed(task);
        manager->removeFromFileList(task.data());
    }
}

// Sends the copy's request first and the main file's last. Each path is noted before its request
// goes out, so an answer always finds its entry, and the order of m_pendingDeletes matches the
// order of sending.
void HVPreviewPhotoViewController::sendDeletes()
{
    // A video without a copy is one file: one request.
    if (m_file->path != m_file->pathMain) {
        m_pendingDeletes << m_file->path;
        HVSendCommandHandler::deleteFileDic(
            m_file->path, {{QStringLiteral("name"), m_file->name}, {QStringLiteral("path"), m_file->path}});
    }
    m_pendingDeletes << m_file->pathMain;
    HVSendCommandHandler::deleteFileDic(
        m_file->pathMain, {{QStringLiteral("name"), m_file->nameMain}, {QStringLiteral("path"), m_file->pathMain}});
}

void HVPreviewPhotoViewController::socketServeSuccess(KDSocketServe *, const QVariantMap &reply)
{
    if (reply.value(QStringLiteral("msg_id")).toInt() != CameraMsg::DeleteFile || m_pendingDeletes.isEmpty())
        return;
    // The camera answers in sending order; the request itself says which file it was.
    QString path = m_pendingDeletes.first();
    // The path from the request is used only if it is still pending; otherwise the oldest entry is
    // taken.
    if (const auto sent = reply.value(QStringLiteral("sending_object")).value<HVSendObjectPtr>();
        sent && m_pendingDeletes.contains(sent->path()))
        path = sent->path();
    m_pendingDeletes.removeOne(path);
    // The screen closes once the main file is gone, not on the copy's answer.
    if (path == m_file->pathMain)
        mainFileDeleted();
}

// A failure is an answer too and takes an entry off the list. If it stayed, the list would never
// empty and the delete button would remain blocked.
void HVPreviewPhotoViewController::socketServeFail(KDSocketServe *, const QVariantMap &reply)
{
    if (reply.value(QStringLiteral("msg_id")).toInt() != CameraMsg::DeleteFile || m_pendingDeletes.isEmpty())
        return;
    m_pendingDeletes.removeFirst();
    QString text = HVErrorUtil::showErrorWithCommend(reply.value(QStringLiteral("rval")).toInt());
    if (text.isEmpty() || text == QLatin1String("0"))
        text = localized("camera_file_delete_failed");
    ViewControllerHUD::showHint(text);
}

void HVPreviewPhotoViewController::mainFileDeleted()
{
    NavigationController *nav = navigationController();
    if (!nav)
        return;
    const QList<ViewController *> stack = nav->viewControllers();
    // The index is -1 when this screen is not on the stack and 0 when it is the bottom one;
    // neither has a screen below. With the browser at 0 and this screen at 1, the owner is read
    // from 0.
    const qsizetype at = stack.indexOf(this);
    if (at > 0) {
        if (auto *owner = dynamic_cast<HVVideoListOwner *>(stack.at(at - 1))) {
            // A reference, so the removal changes the owner's own list. The loop ends after it,
            // before the shifted indexes could matter.
            QList<HVFileManagerObject::Ptr> &videos = owner->mutArrVideo();
            for (qsizetype i = 0; i < videos.size(); ++i) {
                const HVFileManagerObject::Ptr record = videos.at(i);
                if (record && record->pathMain == m_file->pathMain) {
                    videos.removeAt(i);
                    break;
                }
            }
        }
    }
    // Tasks already in the album stay listed.
    HVFileDownManager::sharedFileDownManager()->removeFromFileListIf(
        [this](const HVDownTask *task) { return isTaskOfThisFile(task) && task->status() != HVDownTask::InAlbum; });
    // The pop comes last because it may end this screen's life, and the steps above still read
    // m_file.
    nav->popViewControllerAnimated(true);
}
