// The file browser's select mode on the photo grid: selection, the hand-off of
// selected photos to the download manager, the delete run on the camera with
// its panel, the alerts' answers, and the pages' entry steps.
#include "HVFileViewController.h"

#include "AlbumHelper.h"
#include "AlertView.h"
#include "Background.h"
#include "HVFileDownManager.h"
#include "HVFileThumbnails.h"
#include "HVSendCommandHandler.h"
#include "HVSendObject.h"
#include "KDSocketServe.h"
#include "Localization.h"
#include "MainScreen.h"
#include "PhotoLibrary.h"
#include "QXProgressView.h"
#include "ViewControllerHUD.h"

#include <QLabel>
#include <QPointer>
#include <QSet>
#include <algorithm>

// Select mode has no flag of its own: it is on exactly while the selection bar is not hidden.
// isHidden() is tested rather than isVisible(), so the answer does not depend on whether the
// surrounding page is on screen. Before the bar is built the answer is false.
bool HVFileViewController::isSelectMode() const
{
    return m_selectFileView && !m_selectFileView->isHidden();
}

// The cell flips its record's isSelect before it calls this, so the count taken in selectCell
// already takes the pressed photo into account.
void HVFileViewController::longPressPhotoCollectionViewCell(HVPhotoCollectionViewCell *)
{
    selectCell();
}

// Enters select mode and also refreshes it. The bars and the title are worked out afresh from the
// records' isSelect marks, so a further call while selecting just brings the title and the button
// up to date.
void HVFileViewController::selectCell()
{
    const int w = MainScreen::width();
    // Sideways paging stays off for as long as photos are being chosen; leaveSelectMode turns it
    // on again, so each way out has to pass through there.
    m_scrollViews->setScrollEnabled(false);
    m_selectFileView->show();
    m_selectFileView->raise();
    m_multiEditView->show();
    m_multiEditView->raise();
    // The edit bar lies over the grid's last 64 points while selecting.
    m_collectionView->setGeometry(w, 0, w, MainScreen::height() - kTopBarHeight);
    int selected = 0;
    for (const HVFileManagerObject::Ptr &record : std::as_const(m_mutArrPhoto)) {
        if (record->isSelect)
            ++selected;
    }
    // The button offers the opposite of the present state. With 3 of 12 photos marked it reads
    // All_Select and isAll is false; with 12 of 12 it reads No_Select and isAll is true, which the
    // next tap on it relies on.
    if (selected == m_mutArrPhoto.size()) {
        m_selectFileView->setIsAll(true);
        m_selectFileView->buttonSelectAll()->setText(localized("No_Select"));
    } else {
        m_selectFileView->setIsAll(false);
        m_selectFileView->buttonSelectAll()->setText(localized("All_Select"));
    }
    m_selectFileView->labelTitle()->setText(selected == 0 ? localized("camera_file_can_select")
                                                          : localized("camera_file_selected").arg(selected));
}

void HVFileViewController::selectFileViewClickedButtonAtIndex(HVSelectFileView *, int index)
{
    switch (index) {
    case HVSelectFileView::kCancelTag:
        // The marks go before endEdit, because its reload is what makes the cells draw their
        // borders again from isSelect.
        for (const HVFileManagerObject::Ptr &record : std::as_const(m_mutArrPhoto))
            record->isSelect = false;
        endEdit();
        break;
    case HVSelectFileView::kSelectAllTag:
        // isAll, as last set here or in selectCell, decides the direction. If it is false with 12
        // photos in the grid, all 12 are marked whatever was chosen before, and the title takes
        // 12; the next tap clears them all.
        if (m_selectFileView->isAll()) {
            for (const HVFileManagerObject::Ptr &record : std::as_const(m_mutArrPhoto))
                record->isSelect = false;
            m_selectFileView->setIsAll(false);
            m_selectFileView->buttonSelectAll()->setText(localized("All_Select"));
            m_selectFileView->labelTitle()->setText(localized("camera_file_can_select"));
        } else {
            for (const HVFileManagerObject::Ptr &record : std::as_const(m_mutArrPhoto))
                record->isSelect = true;
            m_selectFileView->setIsAll(true);
            m_selectFileView->buttonSelectAll()->setText(localized("No_Select"));
            m_selectFileView->labelTitle()->setText(localized("camera_file_selected_plural").arg(m_mutArrPhoto.size()));
        }
        // Cells read isSelect when the grid hands them their record, so a changed mark shows only
        // after a reload. A cell that gets the same file again keeps its thumbnail.
        m_collectionView->reloadData();
        break;
    default:
        break;
    }
}

// Only the paging and the two bars are put back. The isSelect marks and the grid's height are left
// to the callers, endEdit and photoToDownloadUI.
void HVFileViewController::leaveSelectMode()
{
    m_scrollViews->setScrollEnabled(true);
    m_selectFileView->hide();
    m_multiEditView->hide();
}

// Leaves select mode and gives the grid back the full height that selectCell had shortened. It
// clears no marks: whoever calls it must have cleared isSelect, or removed the records,
// beforehand, or the borders come back with the reload.
void HVFileViewController::endEdit()
{
    leaveSelectMode();
    m_collectionView->reloadData();
    m_collectionView->setGeometry(MainScreen::width(), 0, MainScreen::width(), m_scrollViews->height());
}

// Ends select mode after a hand-off, much as endEdit does; when added is true the badge and the
// download table are brought up to date too. addSelectionToDownloads has cleared the marks by
// then, so the reload draws no borders.
void HVFileViewController::photoToDownloadUI(bool added)
{
    leaveSelectMode();
    if (added) {
        updateBadge();
        downFiles();
    }
    m_collectionView->reloadData();
    m_collectionView->setGeometry(MainScreen::width(), 0, MainScreen::width(), m_scrollViews->height());
}

void HVFileViewController::editViewClickedButtonAtIndex(HVEditView *, int index)
{
    if (index == HVEditView::kDownloadTag) {
        handOverSelection();
        return;
    }
    if (index != HVEditView::kDeleteTag)
        return;
    // One running or waiting download of whichever file is enough to refuse the delete, even if
    // that file is not among the selected ones.
    for (const HVDownTask *task : HVFileDownManager::sharedFileDownManager()->fileList()) {
        if (task && (task->status() == HVDownTask::Downloading || task->status() == HVDownTask::Waiting)) {
            ViewControllerHUD::showHint(localized("camer_file_loading_not_delete"));
            return;
        }
    }
    // Nothing is deleted yet. The answer comes back through alertViewClickedButtonAtIndex under
    // this tag, and the selection is read again at that point by startDeleteRun.
    showAlert(kDeleteAlertTag, QString(), localized("DeleteConfirm"), localized("Cancel"), {localized("OK")});
}

// ---- Download hand-off ----

void HVFileViewController::handOverSelection()
{
    // Photos already handed over are left out of the sum, since addSelectionToDownloads skips
    // them. With two photos of 3 MB and 5 MB selected and the second already loaded, 3 MB is
    // compared. The free space must be greater than the sum: exactly 3 MB free is refused.
    qint64 total = 0;
    for (const HVFileManagerObject::Ptr &record : std::as_const(m_mutArrPhoto)) {
        if (record->isSelect && !record->isLoaded)
            total += record->size;
    }
    if (!(total < HVFileDownManager::sharedFileDownManager()->bytesTotalFree())) {
        ViewControllerHUD::showHint(localized("camera_file_download_error"));
        return;
    }
    if (m_albumStepRunning)
        return; // the library has not answered the last tap yet
    // Set before the work starts and cleared first thing in the answer, on success and on failure
    // alike, so that a later tap can try again. Both happen on the main thread, so the flag needs
    // no lock.
    m_albumStepRunning = true;
    // The album step talks to the photo library off the main thread; its answer,
    // and everything it changes, comes back to the main thread.
    Background::run(
        this,
        [] {
            // This part runs off the main thread and captures nothing, so it cannot touch the
            // controller's members. It returns an error text, and an empty one counts as success,
            // also when the album was there already.
            AlbumHelper::addZorvikAlbumForIOS8();
            PhotoLibrary &library = PhotoLibrary::shared();
            const QString album = AlbumHelper::zorvikAlbumName();
            return library.albumExists(album) ? QString() : library.createAlbum(album);
        },
        [this](const QString &error) {
            m_albumStepRunning = false;
            if (error.isEmpty())
                addSelectionToDownloads();
            else
                saveFileErrorAlert();
        });
}

void HVFileViewController::addSelectionToDownloads()
{
    HVFileDownManager *manager = HVFileDownManager::sharedFileDownManager();
    // Paths of the tasks already in the list, collected once so that each selected photo can be
    // checked without walking the list again.
    QSet<QString> taskPaths;
    for (const HVDownTask *task : manager->fileList()) {
        if (task)
            taskPaths.insert(task->path());
    }
    bool skipped = false;
    for (const HVFileManagerObject::Ptr &record : std::as_const(m_mutArrPhoto)) {
        if (!record->isSelect)
            continue;
        // The mark is cleared before the checks, so photos that are skipped below lose their
        // selection as well.
        record->isSelect = false;
        if (record->isLoaded) {
            skipped = true;
            continue;
        }
        // isLoaded means handed to the download manager, not finished. It is set even when a task
        // for the path exists already, so the record agrees with the list from then on.
        record->isLoaded = true;
        if (taskPaths.contains(record->path)) {
            skipped = true;
            continue;
        }
        // Queued by its making; one transfer at a time, in grid order.
        HVDownTask *task =
            HVDownTask::initWithNamePathStatusFileSize(record->name, record->path, HVDownTask::Waiting, record->size);
        if (!task) {
            record->isLoaded = false; // a name that names no file here is not downloaded
            skipped = true;
            continue;
        }
        manager->addFileDowningLoad(task);
        // Keeps the set in step with the list during the pass: if two selected records carry the
        // same path, the first makes a task and the second is skipped.
        taskPaths.insert(record->path);
    }
    photoToDownloadUI(!skipped);
    ViewControllerHUD::showHint(localized(skipped ? "camera_file_have_download_photo" : "camera_file_download_add"));
}

void HVFileViewController::saveFileErrorAlert()
{
    auto *alert = new AlertView(localized("effect_save_file_error"), localized("effect_save_file_error_message"),
                                localized("effect_save_file_error_cancel"), {}, nullptr, window());
    alert->show();
}

void HVFileViewController::finishedTableViewCellClickedButtonAtIndex(HVFinishedTableViewCell *, qint64)
{
    ViewControllerHUD::showHint(localized("camera_file_not_support_effect"));
}

// ---- Delete run ----

void HVFileViewController::startDeleteRun()
{
    // The records stay in the grid's array while the commands are out. Each is taken away by
    // deleteReplied once its answer arrives, so this loop must not remove any itself.
    HVFileThumbnails::clearQueue();
    int count = 0;
    for (const HVFileManagerObject::Ptr &record : std::as_const(m_mutArrPhoto)) {
        if (!record->isSelect)
            continue;
        QVariantMap dic;
        dic.insert(QStringLiteral("name"), record->name);
        dic.insert(QStringLiteral("path"), record->path);
        HVSendCommandHandler::deleteFileDic(record->path, dic);
        ++count;
    }
    // m_indexDelete counts down the answers still to come, while m_indexDeleteAll keeps the size
    // of the run for the progress shown. After 1 answer out of 4 they hold 3 and 4.
    m_indexDelete = count;
    m_indexDeleteAll = count;
    creatDeleteViewUI(count);
}

// Any earlier panel is removed first, so there is one at most. The new one covers the whole screen
// of the controller and starts at nothing done; deleteReplied moves it on.
void HVFileViewController::creatDeleteViewUI(int count)
{
    removeDeleteView();
    m_deleteView = new HVDeleteView(QRect(0, 0, width(), height()), this);
    m_deleteView->setDelegate(this);
    m_deleteView->labelPercentage()->setText(QStringLiteral("0%"));
    m_deleteView->setProgressValue(0);
    m_deleteView->labelNumber()->setText(QStringLiteral("0/%1").arg(count));
    m_deleteView->show();
    m_deleteView->raise();
}

// Handles one answer of the delete run: finds the photo by the object that was sent, drops its
// unfinished downloads, takes it out of the grid's array and moves the panel on. An answer without
// a sent object, or for a path no longer in the array, returns early and does not count towards
// the run.
void HVFileViewController::deleteReplied(const QVariantMap &reply)
{
    const HVSendObjectPtr sent = reply.value(QStringLiteral("sending_object")).value<HVSendObjectPtr>();
    if (!sent)
        return;
    // By camera path: two folders may hold photos of the same name.
    const QString path = sent->path();
    qsizetype found = -1;
    for (qsizetype i = 0; i < m_mutArrPhoto.size(); ++i) {
        if (m_mutArrPhoto.at(i)->path == path) {
            found = i;
            break;
        }
    }
    if (found < 0)
        return;

    // The file's downloads that have not reached the album leave the list: the
    // first one is marked failed, the others go with it.
    HVFileDownManager *manager = HVFileDownManager::sharedFileDownManager();
    const auto unfinishedOfFile = [&path](const HVDownTask *task) {
        return task && task->path() == path && task->status() != HVDownTask::InAlbum;
    };
    const auto &tasks = manager->fileList();
    const auto first = std::find_if(tasks.cbegin(), tasks.cend(), unfinishedOfFile);
    if (first != tasks.cend()) {
        // The pointer is read out of the iterator before the list is changed; after the removal
        // the iterator may no longer be used.
        HVDownTask *task = *first;
        manager->deleteDownTaskIfNeed(task);
        manager->removeFromFileList(task);
        updateBadge();
    }
    m_mutArrPhoto.removeAt(found);
    manager->removeFromFileListIf(unfinishedOfFile);

    --m_indexDelete;
    // After the panel's button has been pressed there is no panel, and an answer still arriving
    // only updates the lists and the count. With 4 deletes and one answered, done is 1, progress
    // 0.25, and the labels read 25% and 1/4. The percentage is cut, not rounded: 2 of 3 gives 66%.
    if (m_deleteView && m_indexDeleteAll > 0) {
        const int done = m_indexDeleteAll - m_indexDelete;
        const float progress = float(done) / float(m_indexDeleteAll);
        m_deleteView->setProgressValue(progress);
        m_deleteView->labelPercentage()->setText(QStringLiteral("%1%").arg(int(progress * 100)));
        m_deleteView->labelNumber()->setText(QStringLiteral("%1/%2").arg(done).arg(m_indexDeleteAll));
    }
    // Only the last answer closes the panel and reloads the grid, so the cells are not rebuilt
    // after every single photo.
    if (m_indexDelete == 0) {
        removeDeleteView();
        endEdit();
    }
    if (m_mutArrPhoto.isEmpty())
        m_labelTips->show();
}

void HVFileViewController::removeDeleteView()
{
    // Later: the panel's own button may be what is being answered.
    if (m_deleteView) {
        m_deleteView->hide();
        m_deleteView->deleteLater();
    }
    // Cleared at once, although the widget lives until the event loop deletes it, so that answers
    // arriving in between find no panel to update.
    m_deleteView = nullptr;
}

// Stops the run early. Photos whose deletes were dropped stay in the grid and lose their marks;
// those already answered are gone from the array.
void HVFileViewController::deleteViewClickedButtonAtIndex(HVDeleteView *, int)
{
    removeDeleteView();
    // The deletes not yet written are dropped; the one in flight is still answered.
    KDSocketServe::sharedSocketServe()->removeQueue();
    HVFileThumbnails::clearQueue();
    for (const HVFileManagerObject::Ptr &record : std::as_const(m_mutArrPhoto))
        record->isSelect = false;
    endEdit();
}

// ---- Alerts ----

void HVFileViewController::showAlert(int tag, const QString &title, const QString &message, const QString &cancel,
                                     const QStringList &others)
{
    // The alert belongs to the window, not to this controller, and may outlive it. The guarded
    // pointer turns an answer that comes too late into nothing.
    QPointer<HVFileViewController> guard(this);
    auto *alert = new AlertView(
        title, message, cancel, others,
        [guard](AlertView *shown, int index) {
            if (guard)
                guard->alertViewClickedButtonAtIndex(shown->tag(), index);
        },
        window());
    alert->setTag(tag);
    alert->show();
}

// Sorts the answers by the tag given to showAlert. For the delete and leave questions only button
// 1 acts, which for the delete is OK, the first of the other buttons; the card-removed alert
// leaves the browser whichever button is pressed.
void HVFileViewController::alertViewClickedButtonAtIndex(int tag, int buttonIndex)
{
    switch (tag) {
    case kDeleteAlertTag:
        if (buttonIndex == 1)
            startDeleteRun();
        break;
    case kCardRemovedAlertTag:
        backNeedCleanCaches(true);
        break;
    case kLeaveAlertTag:
        if (buttonIndex == 1)
            backNeedCleanCaches(false);
        break;
    default:
        break;
    }
}

// ---- Pages shown ----

void HVFileViewController::downPhoto()
{
    m_type = PagePhotos;
    // The queue is emptied before the reload, since the reloaded cells may queue requests of their
    // own, which a later clearing would throw away.
    HVFileThumbnails::clearQueue();
    m_collectionView->reloadData();
}

void HVFileViewController::downVideo()
{
    m_type = PageVideos;
    HVFileThumbnails::clearQueue();
    m_tableViewVideo->reloadData();
}

void HVFileViewController::downFiles()
{
    // m_type is left as it is: photoToDownloadUI also comes here just to refresh the download
    // table after a hand-off.
    HVFileThumbnails::clearQueue();
    m_tableViewDownload->reloadData();
}
