// The browser over the camera's photos: the download-and-delete bar, the
// round count of unfinished downloads, the delete questions and the camera's
// reply to a delete, and opening the browser on camera files.
#include "RQPhotoBrowser.h"

#include "AlbumHelper.h"
#include "AlertView.h"
#include "CameraMessages.h"
#include "DiskCache.h"
#include "DownloadNames.h"
#include "Endpoints.h"
#include "Fonts.h"
#include "HVDownServe.h"
#include "HVDownTask.h"
#include "HVDownloadVideoViewController.h"
#include "HVFileDownManager.h"
#include "HVFileUtilPlus.h"
#include "HVManagerCenter.h"
#include "HVResultObject.h"
#include "HVSendCommandHandler.h"
#include "HVSendObject.h"
#include "HVThumbClient.h"
#include "KDSocketServe.h"
#include "Localization.h"
#include "Logging.h"
#include "MainScreen.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "PhotoLibrary.h"
#include "ViewControllerHUD.h"

#include <QPushButton>
#include <QTimer>

namespace {
// Thumbnails stored by fileLoadedNotification are kept for a day, counted in seconds.
constexpr qint64 kThumbCacheSeconds = 86400;
// Width in pixels of a page's thumbnail; the height follows the picture's shape, so 1920 by 1080
// becomes 640 by 360.
constexpr int kThumbWidth = 640;

HVFileDownManager *manager()
{
    return HVFileDownManager::sharedFileDownManager();
}

// The tasks listed for download; a task is one camera file, known by its
// camera path (names repeat across the card's folders).
HVDownTask *firstTask(const std::function<bool(const HVDownTask *)> &matches)
{
    // Null entries are skipped before matches is called, so the conditions passed in may use the
    // task without a check of their own. The first match in list order wins.
    for (HVDownTask *task : std::as_const(manager()->fileList())) {
        if (task && matches(task))
            return task;
    }
    return nullptr;
}

// Entries that hold no HVDownTask are dropped, so the result can be shorter than the list given
// and its indexes need not agree with it.
QList<HVDownTask *> tasksOf(const QVariantList &list)
{
    QList<HVDownTask *> tasks;
    for (const QVariant &item : list) {
        if (auto *task = qobject_cast<HVDownTask *>(item.value<QObject *>()))
            tasks << task;
    }
    return tasks;
}

// Works on a copy of the center's list and hands it back with the setter; without that the task
// would stay listed. The match is by pointer, not by path, and the task itself is not deleted
// here.
void removeFromDownloadArray(HVDownTask *task)
{
    HVManagerCenter *center = HVManagerCenter::sharedValueManager();
    QVariantList list = center->mutArrDownload();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).value<QObject *>() == task) {
            list.removeAt(i);
            center->setMutArrDownload(list);
            return;
        }
    }
}

// A null image has width 0 and comes back unchanged. Pictures narrower than kThumbWidth are
// enlarged to it.
QImage scaledForPage(const QImage &image)
{
    return image.width() > 0 ? image.scaledToWidth(kThumbWidth, Qt::SmoothTransformation) : image;
}

// The pages of a browser opened on camera files without a data source of the
// opener's own; owned by the browser.
class RQCameraFileSource : public QObject, public RQPhotoBrowserDelegate
{
public:
    // The pages are made once, from the records as they are at opening; records removed from the
    // caller's list later do not change them. A null record still takes a place, as a null page,
    // so page and record indexes agree at the start.
    RQCameraFileSource(const QList<HVFileManagerObject::Ptr> &records, QObject *parent) : QObject(parent)
    {
        for (const HVFileManagerObject::Ptr &record : records)
            m_pages << RQPhotoBrowser::cameraPhotoPage(record);
    }
    quint64 numberOfPhotosInPhotoBrowser(RQPhotoBrowser *) override { return quint64(m_pages.size()); }
    RQPhotoPtr photoBrowserPhotoAtIndex(RQPhotoBrowser *, quint64 index) override
    {
        // The comparison is unsigned and comes before the cast, so an index too large for the list
        // gives no page instead of a read past its end.
        return index < quint64(m_pages.size()) ? m_pages.at(qsizetype(index)) : nullptr;
    }

private:
    QList<RQPhotoPtr> m_pages;
};
} // namespace

// ---- Opening on camera files ----

RQPhotoPtr RQPhotoBrowser::cameraPhotoPage(const HVFileManagerObject::Ptr &record)
{
    if (!record)
        return nullptr;
    RQPhotoPtr page = RQPhoto::photoWithURL(QUrl(Endpoints::cameraFileUrl(record->path)));
    // This link is what currentRecord, getThumb and fileLoadedNotification read back; a page
    // without it is passed over by the download, delete and thumbnail code.
    page->setFmobject(record);
    return page;
}

// Builds the browser and sets every option before anyone shows it. A source given by the caller
// wins; otherwise the pages come from records. With neither, the browser has a null delegate.
RQPhotoBrowser *RQPhotoBrowser::browserForCameraFiles(QList<HVFileManagerObject::Ptr> *records, quint64 index,
                                                      RQPhotoBrowserDelegate *source)
{
    auto *browser = new RQPhotoBrowser();
    // The browser is the parent, so this source is destroyed with it and needs no other owner.
    if (!source && records)
        source = new RQCameraFileSource(*records, browser);
    browser->setDelegate(source);
    browser->setDisplayActionButton(false);
    browser->setDisplayNavArrows(false);
    browser->setDisplaySelectionButtons(false);
    browser->setZoomPhotosToFill(true);
    browser->setAlwaysShowControls(false);
    browser->setEnableGrid(false);
    browser->setStartOnGrid(false);
    browser->setWantsFullScreenLayout(true);
    browser->setCurrentPhotoIndex(index);
    // Without this flag socketServeSuccess ignores the camera's replies to a delete.
    browser->setHvFileFlag(true);
    // Passed on as a pointer to the caller's own list, not copied here: a confirmed delete takes
    // the record out of the list the browser holds.
    browser->setMutPhotos(records);
    return browser;
}

// ---- Set-up, appearing, disappearing ----

void RQPhotoBrowser::setUpCameraAdditions()
{
    // Only a first position from the screen's size; layoutBars later puts the bar along the bottom
    // of the browser's own area.
    auto *bar =
        new HVEditView(QRect(0, MainScreen::height() - kEditViewHeight, MainScreen::width(), kEditViewHeight), this);
    bar->setDelegate(this);
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(QStringLiteral("#editView { background: rgb(205, 67, 49); }"));
    bar->show();
    m_editView = bar;

    auto *count = new QPushButton(QString::number(m_loadNumber), this);
    count->setObjectName(QStringLiteral("downloadCountButton"));
    count->setFocusPolicy(Qt::NoFocus);
    // Radius 20 on a 40 by 40 button draws a circle. The position is replaced as soon as
    // layoutBars runs, but the size stays.
    count->setGeometry(270, 22, 40, 40);
    count->setFont(Fonts::face(Fonts::Face::HelveticaBold, 13));
    count->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; border: 1px solid white; "
                                        "border-radius: 20px; padding: 0; }"));
    connect(count, &QPushButton::clicked, this, [this] { actionLoad(); });
    // Must be set before setRightBarItem: layoutBars compares the right item with m_buttonLoad to
    // leave its size alone, and would otherwise stretch the circle to the usual button size.
    m_buttonLoad = count;
    setRightBarItem(count);
}

void RQPhotoBrowser::cameraAdditionsWillAppear()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Once, however often the browser comes back on screen.
    center.removeObserver(this, DownloadNotification::Loaded);
    center.addObserver(this, DownloadNotification::Loaded, [this](const Notification &n) { htttpPreviewLoaded(n); });
    // Downloads may have finished while the browser was off screen and not observing, so the
    // number is read afresh.
    refreshLoadCount();
}

void RQPhotoBrowser::cameraAdditionsWillDisappear()
{
    // Undoes the registration made on appearing, so a browser covered by another screen does not
    // react to finished downloads.
    NotificationCenter::defaultCenter().removeObserver(this, DownloadNotification::Loaded);
}

void RQPhotoBrowser::refreshLoadCount()
{
    if (m_buttonLoad)
        m_buttonLoad->setText(QString::number(manager()->downingCount()));
}

// The record behind the page showing now, or null when there is no page or the page is not a
// camera file. Callers that must outlast a page change keep the result instead of asking again.
HVFileManagerObject::Ptr RQPhotoBrowser::currentRecord()
{
    const RQPhotoPtr photo = currentPhoto();
    return photo ? photo->fmobject() : nullptr;
}

// ---- Download outcomes and the count button ----

void RQPhotoBrowser::htttpPreviewLoaded(const Notification &notification)
{
    // The older download list (nothing fills it today): a finished file of it
    // goes to the album.
    if (auto *task = notification.objectAs<HVDownTask>()) {
        // This is a separate list, so removeFromDownloadArray can change the center's list while
        // the loop runs.
        const QList<HVDownTask *> listed = tasksOf(HVManagerCenter::sharedValueManager()->mutArrDownload());
        for (HVDownTask *item : listed) {
            // The task in the notification may be another object than the listed one, so they are
            // compared by camera path; the listed object is the one removed.
            if (item->path() != task->path())
                continue;
            removeFromDownloadArray(item);
            if (m_buttonLoad)
                m_buttonLoad->setText(QString::number(HVManagerCenter::sharedValueManager()->mutArrDownload().size()));
            HVFileUtilPlus::removeFileToAublm(task->name());
            break;
        }
    }
    // Runs for each such notification, with or without a task in it, since the manager's count can
    // have changed either way.
    refreshLoadCount();
}

void RQPhotoBrowser::actionLoad()
{
    // Checked before the list screen is created, so that no ownerless screen is left behind when
    // there is no stack to push it on.
    NavigationController *nav = navigationController();
    if (!nav)
        return;
    auto *list = new HVDownloadVideoViewController();
    list->setIsMe(false);
    list->setDowningObjArr(tasksOf(HVManagerCenter::sharedValueManager()->mutArrDownload()));
    // The list screen gets the current page's cached thumbnail, under the same key getThumb uses.
    // When the current page has no record, no picture is set.
    if (const HVFileManagerObject::Ptr record = currentRecord())
        list->setVideoImgCache(DiskCache::shared().imageForKey(HVThumbClient::cacheKeyForText(record->path)));
    nav->pushViewController(list, true);
}

// ---- The bar ----

void RQPhotoBrowser::editViewClickedButtonAtIndex(HVEditView *, int index)
{
    const HVFileManagerObject::Ptr record = currentRecord();
    if (!record)
        return;
    if (index == HVEditView::kDownloadTag) {
        // The album first: without it nothing is queued.
        AlbumHelper::addZorvikAlbumForIOS8();
        PhotoLibrary &library = PhotoLibrary::shared();
        const QString album = AlbumHelper::zorvikAlbumName();
        // An album that exists is not created again. An empty text from createAlbum counts as
        // success.
        const bool albumReady = library.albumExists(album) || library.createAlbum(album).isEmpty();
        // The library answers later, on the main thread.
        QTimer::singleShot(0, this, [this, record, albumReady] {
            // The record was captured when the button was tapped, so a page change before this
            // runs does not change which file is queued. With the browser as the timer's context,
            // the call is dropped if the browser is destroyed first.
            if (albumReady)
                downloadRecord(record);
            else
                saveFileErrorAlert();
        });
    } else if (index == HVEditView::kDeleteTag) {
        // The answer to the question comes later, perhaps after a page change, so the file it
        // concerns is kept here for alertViewClickedButtonAtIndex.
        m_deleteRecord = record;
        // With nothing listed there is no download to stop. The separate tag makes the answer look
        // at the list again, because it may have filled in the meantime.
        if (manager()->fileList().isEmpty()) {
            showDeleteAlert(kDeleteWithEmptyListTag, localized("DeleteConfirm"), localized("Cancel"), localized("OK"));
            return;
        }
        // Only a task of this same file that is running or waiting blocks the delete; a stopped or
        // finished one lets the question appear.
        if (firstTask([&](const HVDownTask *t) {
                return t->path() == record->path &&
                       (t->status() == HVDownTask::Downloading || t->status() == HVDownTask::Waiting);
            })) {
            ViewControllerHUD::showHint(localized("camer_file_loading_not_delete"));
            return;
        }
        showDeleteAlert(kDeleteConfirmTag, localized("DeleteConfirm"), localized("Cancel"), localized("OK"));
    }
}

void RQPhotoBrowser::downloadRecord(const HVFileManagerObject::Ptr &record)
{
    HVFileDownManager *m = manager();
    // Any status counts, so a stopped or finished file is refused too for as long as its task is
    // listed.
    if (firstTask([&](const HVDownTask *t) { return t->path() == record->path; })) {
        ViewControllerHUD::showHint(localized("camera_file_download_exit"));
        return;
    }
    // Strictly less: a file of 4000 bytes is refused with 4000 bytes free and accepted with 4001.
    if (record->size < m->bytesTotalFree()) {
        HVDownTask *task =
            HVDownTask::initWithNamePathStatusFileSize(record->name, record->path, HVDownTask::Waiting, record->size);
        if (!task)
            return; // a name that names no file here
        m->addFileDowningLoad(task);
        ViewControllerHUD::showHint(localized("camera_file_download_add"));
        refreshLoadCount();
    } else {
        ViewControllerHUD::showHint(localized("camera_file_download_error"));
    }
}

void RQPhotoBrowser::saveFileErrorAlert()
{
    // There is no callback and no second button: the alert informs and nothing waits for its
    // answer.
    auto *alert = new AlertView(localized("effect_save_file_error"), localized("effect_save_file_error_message"),
                                localized("effect_save_file_error_cancel"), {}, nullptr, this);
    alert->show();
}

// ---- Delete ----

void RQPhotoBrowser::showDeleteAlert(int tag, const QString &message, const QString &cancel, const QString &other)
{
    // The callback holds a guarded pointer, so an answer that arrives after the browser is gone
    // does nothing.
    QPointer<RQPhotoBrowser> self(this);
    auto *alert = new AlertView(
        QString(), message, cancel, {other},
        [self](AlertView *a, int buttonIndex) {
            if (self)
                self->alertViewClickedButtonAtIndex(a, buttonIndex);
        },
        this);
    // Set before the alert shows, because the answer is handled by tag: it tells which of the two
    // delete questions was put.
    alert->setTag(tag);
    alert->show();
}

void RQPhotoBrowser::alertViewClickedButtonAtIndex(AlertView *alert, int buttonIndex)
{
    const HVFileManagerObject::Ptr record = m_deleteRecord;
    // Button 1 is the single other button, the one that confirms; cancelling leaves the file and
    // the tasks untouched.
    if (!alert || buttonIndex != 1 || !record)
        return;
    HVFileDownManager *m = manager();
    // Tasks already in the album are left out, so a finished download stays listed after the
    // camera's own copy is deleted.
    auto firstUnfinishedOfRecord = [&] {
        return firstTask(
            [&](const HVDownTask *t) { return t->path() == record->path && t->status() != HVDownTask::InAlbum; });
    };
    if (alert->tag() == kDeleteWithEmptyListTag) {
        // A download started while the question was open: ask again.
        if (firstTask([](const HVDownTask *t) {
                // Unlike the check in the bar, this looks at tasks of all files. If another file
                // began to wait while the question was open, a second question appears and nothing
                // is deleted until that one is confirmed.
                return t->status() == HVDownTask::Downloading || t->status() == HVDownTask::Waiting ||
                       t->status() == HVDownTask::Stopped;
            })) {
            showDeleteAlert(kDeleteConfirmTag, localized("camera_file_select_is_download"),
                            localized("camera_file_not_delete"), localized("camera_file_sure_delete"));
            return;
        }
        sendDeleteCommand(record);
        if (HVDownTask *task = firstUnfinishedOfRecord())
            m->removeFromFileList(task);
    } else if (alert->tag() == kDeleteConfirmTag) {
        // The bar refused a file that was loading, but its download can have started while the
        // question was open. It is stopped before the camera is told to delete the file.
        if (HVDownTask *task = firstTask([&](const HVDownTask *t) {
                return t->path() == record->path &&
                       (t->status() == HVDownTask::Downloading || t->status() == HVDownTask::Waiting);
            })) {
            if (task->status() == HVDownTask::Downloading)
                HVDownServe::sharedDownServe()->removeLoadingFile();
            else
                HVDownServe::sharedDownServe()->removeWaitingQueue(task->name());
            // deleteDownTask comes last of these steps because the ones before it still use the
            // task.
            removeFromDownloadArray(task);
            m->deleteDownTask(task);
        }
        sendDeleteCommand(record);
        // Searched for again instead of reusing the pointer above, which has been through
        // deleteDownTask. This also catches a stopped task of the file, which the first search
        // passes over.
        if (HVDownTask *task = firstUnfinishedOfRecord()) {
            m->deleteDownTaskIfNeed(task);
            m->removeFromFileList(task);
        }
    }
}

void RQPhotoBrowser::sendDeleteCommand(const HVFileManagerObject::Ptr &record)
{
    // The path rides along so the reply names the file it answers.
    HVSendCommandHandler::deleteFileDic(
        record->path, {{QStringLiteral("name"), record->name}, {QStringLiteral("path"), record->path}});
}

// ---- The camera's replies ----

void RQPhotoBrowser::socketServeSuccess(KDSocketServe *, const QVariantMap &reply)
{
    // Other replies of the camera arrive here as well; only those to a delete, in a browser opened
    // on camera files, go further.
    if (!m_hvFileFlag || reply.value(QStringLiteral("msg_id")).toInt() != CameraMsg::DeleteFile)
        return;
    // The deleted file is the one the command named, whatever page shows now.
    const HVSendObjectPtr sent = reply.value(QStringLiteral("sending_object")).value<HVSendObjectPtr>();
    if (!sent || sent->path().isEmpty() || !m_mutPhotos)
        return;
    for (qsizetype i = 0; i < m_mutPhotos->size(); ++i) {
        const HVFileManagerObject::Ptr &record = m_mutPhotos->at(i);
        if (record && record->path == sent->path()) {
            // The removal shifts the later entries and leaves record referring to a place no
            // longer its own, so neither is used again and the method returns from inside the
            // loop.
            m_mutPhotos->removeAt(i);
            NavigationController *nav = navigationController();
            // When another screen lies over the browser, such as the download list, only the
            // record goes and the stack is left alone.
            if (nav && nav->topViewController() == this)
                nav->popViewControllerAnimated(true);
            return;
        }
    }
}

void RQPhotoBrowser::socketServeFail(KDSocketServe *, const QVariantMap &)
{
    // A refused delete leaves the file, its record and the browser as they are.
}

// ---- Thumbnails of camera pages ----

void RQPhotoBrowser::getThumb(const RQPhotoPtr &photo)
{
    const HVFileManagerObject::Ptr record = photo ? photo->fmobject() : nullptr;
    if (!record)
        return;
    const QImage cached = DiskCache::shared().imageForKey(HVThumbClient::cacheKeyForText(record->path));
    if (!cached.isNull()) {
        photo->thumbUnderLyingImage(scaledForPage(cached));
        return;
    }
    // Not in the cache, so the camera is asked. fileLoadedNotification takes the picture by the
    // same type and path.
    HVSendCommandHandler::getThumbFileParamTypeDic(
        record->path, QStringLiteral("thumb"),
        {{QStringLiteral("type"), QStringLiteral("thumb")}, {QStringLiteral("name"), record->name}});
}

void RQPhotoBrowser::fileLoadingNotification(const Notification &) {}

void RQPhotoBrowser::fileLoadedNotification(const Notification &notification)
{
    const HVResultObject result = notification.object.value<HVResultObject>();
    const RQPhotoPtr photo = currentPhoto();
    const HVFileManagerObject::Ptr record = photo ? photo->fmobject() : nullptr;
    // Only a thumbnail for the page showing now is taken. One that arrives after a page change is
    // dropped before the cache is written, so getThumb has to ask for it again.
    if (!record || result.type() != QLatin1String("thumb") || result.path() != record->path)
        return;
    const QImage picture = QImage::fromData(result.loadedData());
    if (picture.isNull()) {
        qCWarning(lcMedia).noquote() << "preview of" << record->path << "cannot be decoded from"
                                     << result.loadedData().size() << "bytes";
        return;
    }
    const QImage scaled = scaledForPage(picture);
    // The scaled picture is stored, not the camera's data, so the next getThumb for this path
    // finds it without asking the camera.
    DiskCache::shared().setImageForKey(scaled, HVThumbClient::cacheKeyForText(record->path), kThumbCacheSeconds);
    photo->thumbUnderLyingImage(scaled);
}
