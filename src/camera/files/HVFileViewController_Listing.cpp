// The file browser's listing of the card (message 1282), the media
// information of videos (1026) and the routing of the camera's replies.
#include "HVFileViewController.h"

#include "Background.h"
#include "CameraMessages.h"
#include "DiskCache.h"
#include "HUD.h"
#include "HVErrorUtil.h"
#include "HVFileDownManager.h"
#include "HVFilePageControl.h"
#include "HVFileThumbnails.h"
#include "HVJsonPaser.h"
#include "HVSendCommandHandler.h"
#include "HVSendObject.h"
#include "HVThumbClient.h"
#include "Localization.h"
#include "ViewControllerHUD.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSet>

namespace {

const QString kListingOptions = QStringLiteral(" -D -S");

QString mediaRoot()
{
    return QString::fromLatin1(HVFileManagerObject::kCameraMediaRoot);
}

HVSendObjectPtr sentCommand(const QVariantMap &reply)
{
    return reply.value(QStringLiteral("sending_object")).value<HVSendObjectPtr>();
}

// The "param" of the command a reply answers (its camera path, or the
// listing's folder and options).
QString sentParam(const QVariantMap &reply)
{
    const HVSendObjectPtr sent = sentCommand(reply);
    if (!sent)
        return QString();
    return QJsonDocument::fromJson(sent->cmd().toUtf8()).object().value(QStringLiteral("param")).toString();
}

} // namespace

void HVFileViewController::startListing()
{
    HVSendCommandHandler::takeIdelSendMsg_Id();
    HVSendCommandHandler::lsParam(mediaRoot() + kListingOptions);
}

void HVFileViewController::socketServeSuccess(KDSocketServe *, const QVariantMap &reply)
{
    switch (HVJsonPaser::intValue(reply.value(QStringLiteral("msg_id")), 0)) {
    case CameraMsg::ListFiles:
        // The working directory's listing (asked for after a 1283 reply) is
        // neither the card's root nor one of its media folders: it must not
        // take a folder's turn.
        if (sentParam(reply) == kListingOptions)
            break;
        if (m_isDCIM)
            dcimListed(reply.value(QStringLiteral("listing")).toList());
        else
            folderListed(reply);
        break;
    case CameraMsg::MediaInfo:
        mediaInfoReceived(reply);
        break;
    case CameraMsg::DeleteFile:
        deleteReplied(reply);
        break;
    case CameraMsg::ChangeDirectory:
        // Never asked for by this screen; the camera's new working directory
        // is kept and listed.
        m_filePath = reply.value(QStringLiteral("pwd")).toString();
        HVSendCommandHandler::lsParam(kListingOptions);
        break;
    default:
        break;
    }
}

void HVFileViewController::socketServeFail(KDSocketServe *, const QVariantMap &reply)
{
    // A refused listing would leave the screen loading for good: the camera's
    // reason shows and the card counts as listed without that folder. Other
    // refusals (media information, a delete) change nothing.
    if (HVJsonPaser::intValue(reply.value(QStringLiteral("msg_id")), 0) == CameraMsg::ListFiles)
        listingRefused(reply);
}

void HVFileViewController::dcimListed(const QVariantList &listing)
{
    for (const QVariant &element : listing) {
        const QVariantMap entry = element.toMap();
        if (entry.isEmpty())
            continue;
        const QString name = entry.constBegin().key();
        if (!validateUseful(name))
            continue;
        m_arrFileName.append(element);
        m_isDCIM = false;
        // All folders are asked for at once; the send queue writes them one by
        // one, each after the previous reply.
        HVSendCommandHandler::lsParam(mediaRoot() + name + kListingOptions);
    }
    // An empty card, or one without a media folder: nothing more will come.
    if (m_arrFileName.isEmpty()) {
        m_isDCIM = false;
        m_listed = true;
        leaveLoadingState();
        showNotices();
    }
}

void HVFileViewController::folderListed(const QVariantMap &reply)
{
    if (m_listed || m_countIndex >= m_arrFileName.size())
        return; // a late reply after every folder had its turn
    const QString param = sentParam(reply);
    // Replies come in the order asked; a reply that names no folder of ours is
    // still that folder's turn.
    const QString folderParam = param.startsWith(mediaRoot()) ? param : QString();
    // Photos already handed to the download manager are marked, by camera path.
    QSet<QString> taskPaths;
    for (const HVDownTask *task : HVFileDownManager::sharedFileDownManager()->fileList()) {
        if (task)
            taskPaths.insert(task->path());
    }
    // The listing stays as the link read it until the step turns it into
    // records: a card of 100,000 files costs the main thread nothing.
    const QVariant listing = reply.value(QStringLiteral("listing"));
    ++m_countIndex;
    queueListingStep(
        [listing, folderParam, taskPaths](ListingRecords &records) {
            if (folderParam.isEmpty())
                return;
            const qsizetype photosBefore = records.photos.size();
            // Names that would put a record outside the folder, or that were
            // not read exactly, are left out there, and each camera path gets
            // one record.
            HVFileManagerObject::appendFolderListing(listing.toList(), folderParam, records.photos, records.videos);
            for (qsizetype i = photosBefore; i < records.photos.size() && !taskPaths.isEmpty(); ++i) {
                if (taskPaths.contains(records.photos.at(i)->path))
                    records.photos.at(i)->isLoaded = true;
            }
        },
        m_countIndex == m_arrFileName.size());
}

void HVFileViewController::queueListingStep(std::function<void(ListingRecords &)> step, bool last)
{
    m_listingSteps.emplace_back(std::move(step), last);
    runNextListingStep();
}

void HVFileViewController::runNextListingStep()
{
    if (m_listingStepRunning || m_listingSteps.empty())
        return;
    auto [step, last] = std::move(m_listingSteps.front());
    m_listingSteps.pop_front();
    m_listingStepRunning = true;
    // Nothing else changes the records while the card is being listed.
    Background::run(
        this,
        [step = std::move(step), last = last, records = ListingRecords{m_mutArrPhoto, m_mutArrVideo}]() mutable {
            step(records);
            if (last) {
                HVFileManagerObject::sortByTimeThenName(records.photos);
                HVFileManagerObject::sortByTimeThenName(records.videos);
            }
            return std::move(records);
        },
        [this, last = last](ListingRecords records) {
            m_listingStepRunning = false;
            m_mutArrPhoto = std::move(records.photos);
            m_mutArrVideo = std::move(records.videos);
            if (last)
                completeListing();
            else
                runNextListingStep();
        });
}

void HVFileViewController::listingRefused(const QVariantMap &reply)
{
    if (m_listed || (!m_isDCIM && m_countIndex >= m_arrFileName.size()))
        return;
    const QString text = HVErrorUtil::showErrorWithCommend(HVJsonPaser::intValue(reply.value(QStringLiteral("rval"))));
    ViewControllerHUD::showHint(text == QLatin1String("0") ? localized("camera_file_list_error") : text);
    if (m_isDCIM) {
        // The card's root could not be read: show it empty.
        m_isDCIM = false;
        m_listed = true;
        leaveLoadingState();
        showNotices();
        return;
    }
    ++m_countIndex;
    queueListingStep([](ListingRecords &) {}, m_countIndex == m_arrFileName.size());
}

void HVFileViewController::completeListing()
{
    m_listed = true;
    HVFileDownManager *manager = HVFileDownManager::sharedFileDownManager();
    // Tasks that waited while the browser was closed start again.
    const QList<HVDownTask *> tasks = manager->fileList();
    for (HVDownTask *task : tasks) {
        if (task && task->status() == HVDownTask::Waiting)
            manager->addDownTaskToQueue(task);
    }
    m_fileLists = &manager->fileList();
    updateBadge();
    leaveLoadingState();
    showNotices();
    if (m_type != PagePhotos)
        m_tableViewVideo->reloadData();
    else
        m_collectionView->reloadData();
}

void HVFileViewController::leaveLoadingState()
{
    m_loading = false;
    m_scrollViews->setScrollEnabled(true);
    m_segmentedControl->setUserInteractionEnabled(true);
    HUD::hideHUDForView(m_scrollViews);
}

void HVFileViewController::showNotices()
{
    m_labelVideoTips->setVisible(m_mutArrVideo.isEmpty());
    m_labelTips->setVisible(m_mutArrPhoto.isEmpty());
}

void HVFileViewController::mediaInfoReceived(const QVariantMap &reply)
{
    // The video is found by its main file's camera path, the command's
    // parameter (two folders may hold files of the same name).
    const QString pathMain = sentParam(reply);
    if (pathMain.isEmpty())
        return;
    for (const HVFileManagerObject::Ptr &record : std::as_const(m_mutArrVideo)) {
        if (record->pathMain != pathMain)
            continue;
        const QVariant value = reply.value(QStringLiteral("duration"));
        QString duration = value.toString();
        if (HVJsonPaser::intValue(value, 0) <= 0)
            duration = QStringLiteral("1"); // 0, below, or not a number
        record->duration = duration;
        DiskCache::shared().setStringForKey(duration, HVThumbClient::durationCacheKey(record->pathMain),
                                            HVFileThumbnails::kCacheSeconds);
        return;
    }
}
