#include "HVFileDownManager.h"
#include "DownloadNames.h"

#include "Endpoints.h"
#include "HVFileUtilPlus.h"
#include "HVHttpTransfer.h"
#include "JNSettingProperties.h"
#include "Localization.h"
#include "Logging.h"
#include "MainThread.h"
#include "NetworkAccess.h"
#include "NotificationCenter.h"
#include "UserDefaults.h"
#include "WebAddress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <mutex>

namespace {
const QString &kLoading = DownloadNotification::Loading;
const QString &kLoaded = DownloadNotification::Loaded;

void post(const QString &name, HVDownTask *task)
{
    NotificationCenter::defaultCenter().postNotificationName(name, notificationObject(task));
}

QString downloadFolder()
{
    return HVFileUtilPlus::getFilePath(HVFileUtilPlus::kDownFolder);
}

QString firmwareFolder()
{
    return HVFileUtilPlus::getFilePath(HVFileUtilPlus::kFirmwareFolder);
}

// True when path lies inside folder (after resolving "." and "..").
bool isInside(const QString &path, const QString &folder)
{
    const QString cleanFolder = QDir::cleanPath(QDir(folder).absolutePath());
    const QString cleanPath = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return cleanPath.startsWith(cleanFolder + QLatin1Char('/')) && cleanPath.size() > cleanFolder.size() + 1;
}
} // namespace

HVFileDownManager *HVFileDownManager::sharedFileDownManager()
{
    static HVFileDownManager *instance = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        // The manager's state lives on the main thread whoever asks first.
        instance = livingOnMainThread(new HVFileDownManager);
    });
    return instance;
}

HVFileDownManager::HVFileDownManager(QObject *parent) : QObject(parent), m_poll(this), m_speedTick(this)
{
    m_freeSpace = [] { return HVFileUtilPlus::freeDiskSpaceNotString(); };
    m_albumMove = &HVFileDownManager::removeTaskToAublm;
    m_bytesTotalFree = baseBudget();
    // Retries the start while the first waiting tasks cannot start yet (their file
    // is still being saved to the album).
    m_poll.setInterval(100);
    connect(&m_poll, &ClockTimer::timeout, this, &HVFileDownManager::startStep);
    m_speedTick.setInterval(1000);
    connect(&m_speedTick, &ClockTimer::timeout, this, &HVFileDownManager::onSpeedTick);
}

void HVFileDownManager::setFreeSpaceProvider(std::function<qint64()> provider)
{
    m_freeSpace = provider ? std::move(provider) : [] { return HVFileUtilPlus::freeDiskSpaceNotString(); };
}

void HVFileDownManager::setAlbumMove(std::function<void(HVDownTask *)> move)
{
    m_albumMove = move ? std::move(move) : &HVFileDownManager::removeTaskToAublm;
}

void HVFileDownManager::removeTaskToAublm(HVDownTask *task)
{
    if (!task)
        return;
    // Only files of the download folder go to the album: a firmware image stays
    // where its readers look for it.
    if (!task->savePath().isEmpty() && !isInside(task->savePath(), downloadFolder()))
        return;
    // The download's own file: its local name tells camera folders apart.
    const QString fileName = task->savePath().isEmpty() ? task->name() : QFileInfo(task->savePath()).fileName();
    QPointer<HVDownTask> guard(task);
    // The album shows the camera's own name; the tag stays with the local file.
    HVFileUtilPlus::moveToAlbum(
        fileName, task,
        [guard](bool saved) {
            if (!guard)
                return;
            guard->setStatus(saved ? HVDownTask::InAlbum : HVDownTask::Failed);
            NotificationCenter::defaultCenter().postNotificationName(kLoaded,
                                                                     QVariant::fromValue<QObject *>(guard.data()));
        },
        HVDownTask::albumFileNameFor(task->name()));
}

qint64 HVFileDownManager::baseBudget() const
{
    return qMax<qint64>(0, m_freeSpace ? m_freeSpace() : 0) - kReserveBytes;
}

void HVFileDownManager::removalStep(const HVDownTask *task)
{
    m_bytesTotalFree = baseBudget() + task->totalSize();
}

void HVFileDownManager::addDownTaskToQueue(HVDownTask *task)
{
    if (!task)
        return;
    ZORVIK_ASSERT_MAIN_THREAD();
    if (task->thread() == thread() && !task->parent())
        task->setParent(this);
    m_downingList.append(task);
    m_bytesTotalFree = baseBudget() - task->totalSize();
    scheduleStart();
}

void HVFileDownManager::addFileDowningLoad(HVDownTask *task)
{
    if (task)
        m_fileList.append(task);
}

void HVFileDownManager::removeFromFileList(HVDownTask *task)
{
    m_fileList.removeAll(task);
}

void HVFileDownManager::removeFromFileListIf(const std::function<bool(const HVDownTask *)> &which)
{
    m_fileList.removeIf([&which](const HVDownTask *task) { return which(task); });
}

void HVFileDownManager::clearFileList()
{
    m_fileList.clear();
}

void HVFileDownManager::startDownTask(HVDownTask *task)
{
    if (!task)
        return;
    m_downingList.append(task);
    scheduleStart();
}

void HVFileDownManager::pauseDownTask(HVDownTask *task)
{
    if (!task)
        return;
    m_downingList.removeAll(task);
    // The running task is stopped whatever its status shows: it may not have
    // reported progress yet.
    if (task == m_runningTask) {
        stopRunningTransfer();
        setContinuance(1);
    }
}

void HVFileDownManager::deleteDownTask(HVDownTask *task)
{
    if (!task)
        return;
    m_downingList.removeAll(task);
    removalStep(task);
    if (task == m_runningTask) {
        stopRunningTransfer();
        setContinuance(1);
    }
}

void HVFileDownManager::deleteDownTaskIfNeed(HVDownTask *task)
{
    if (!task)
        return;
    task->setError(localized("file_deleted_loading"));
    task->setStatus(HVDownTask::Failed);
    removalStep(task);
    // A failed task neither waits nor keeps downloading a file that is gone.
    m_downingList.removeAll(task);
    if (task == m_runningTask) {
        stopRunningTransfer();
        setContinuance(1);
    }
}

void HVFileDownManager::removeDownTask()
{
    // The cache clean-up runs this step on the main thread before it deletes
    // the download folder: the transfer lets go of its file here.
    ZORVIK_ASSERT_MAIN_THREAD();
    if (HVDownTask *task = m_runningTask) {
        stopRunningTransfer();
        task->setStatus(HVDownTask::Waiting);
        m_continuance = 1;
        removalStep(task);
    }
    m_downingList.clear();
    m_poll.stop();
    // The camera session ends: no connection to it stays open.
    if (m_network)
        m_network->clearConnectionCache();
}

int HVFileDownManager::downingCount() const
{
    int count = 0;
    for (const HVDownTask *task : m_fileList) {
        if (task && task->status() != HVDownTask::InAlbum && task->status() != HVDownTask::Failed)
            ++count;
    }
    return count;
}

void HVFileDownManager::pauseAllDownTask()
{
    if (HVDownTask *task = m_runningTask) {
        stopRunningTransfer();
        task->setStatus(HVDownTask::Waiting);
        setContinuance(1);
    }
}

void HVFileDownManager::restartTheTask(HVDownTask *task)
{
    if (!task)
        return;
    pauseDownTask(task);
    // Through the queue's front, so that one transfer at a time still holds.
    m_downingList.prepend(task);
    scheduleStart();
}

void HVFileDownManager::setDowningList(const HVDownTaskList &list)
{
    m_downingList = list;
    scheduleStart();
}

void HVFileDownManager::setContinuance(int value)
{
    m_continuance = value;
    if (value == 1)
        scheduleStart();
}

quint64 HVFileDownManager::fileSizeForPath(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile() ? quint64(info.size()) : 0;
}

void HVFileDownManager::scheduleStart()
{
    if (m_downingList.isEmpty() || m_continuance != 1)
        return;
    if (!m_poll.isActive())
        m_poll.start();
    if (m_startScheduled)
        return;
    m_startScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_startScheduled = false;
            startStep();
        },
        Qt::QueuedConnection);
}

bool HVFileDownManager::isBeingSaved(const HVDownTask *task) const
{
    if (HVFileUtilPlus::namesBeingSaved().contains(QFileInfo(task->savePath()).fileName()))
        return true;
    const auto tasks = findChildren<HVDownTask *>(QString(), Qt::FindDirectChildrenOnly);
    for (const HVDownTask *other : tasks) {
        if (other->status() == HVDownTask::Downloaded && other->savePath() == task->savePath())
            return true;
    }
    return task->status() == HVDownTask::Downloaded;
}

void HVFileDownManager::startStep()
{
    if (m_downingList.isEmpty()) {
        m_poll.stop();
        return;
    }
    if (m_continuance != 1)
        return;
    HVDownTask *task = nullptr;
    for (HVDownTask *candidate : std::as_const(m_downingList)) {
        // Never append to a file that the album move is still reading.
        if (candidate && !isBeingSaved(candidate)) {
            task = candidate;
            break;
        }
    }
    if (!task)
        return;
    m_continuance = 0;
    m_downingList.removeAll(task);
    startDownload(task);
    if (m_downingList.isEmpty())
        m_poll.stop();
}

void HVFileDownManager::stopRunningTransfer()
{
    if (m_operation) {
        m_operation->pause();
        m_operation->deleteLater();
        m_operation = nullptr;
    }
    m_runningTask = nullptr;
}

void HVFileDownManager::startDownload(HVDownTask *task)
{
    task->setDate(Clock::nowMs());
    task->setTotal(0);
    const QString folder = downloadFolder();
    const QUrl url(task->url(), QUrl::TolerantMode);
    m_runningTask = task;
    if (!isInside(task->savePath(), folder)) {
        qCWarning(lcDownloads).noquote() << "download of" << task->name() << "refused: its file" << task->savePath()
                                         << "would lie outside" << folder;
        failedTheTaskWithError(task, localized("download_bad_name"));
        return;
    }
    if (!WebAddress::isWeb(url)) {
        qCWarning(lcDownloads).noquote() << "download of" << task->name() << "refused: its address"
                                         << WebAddress::forLog(url) << "is not http(s)";
        failedTheTaskWithError(task, localized("download_bad_address"));
        return;
    }
    const qint64 n = qint64(fileSizeForPath(task->savePath()));
    task->setLoadedBytes(n);

    if (!m_network)
        m_network = new NetworkAccess(this);
    if (m_operation)
        m_operation->deleteLater();
    auto *transfer = new HVHttpTransfer(m_network, url, task->savePath(), n, this);
    transfer->setTimeoutMs(m_transferTimeoutMs);
    if (Endpoints::isCameraUrl(url)) {
        // A camera file comes from the camera and nowhere else; its listed size
        // is the whole file when the camera announces none.
        transfer->setRedirects(HVHttpTransfer::Redirects::SameHost);
        if (task->totalSize() > 0)
            transfer->setExpectedTotal(task->totalSize());
    } else {
        transfer->setRedirects(HVHttpTransfer::Redirects::HttpsOnly);
    }
    QPointer<HVDownTask> guard(task);
    transfer->onProgress = [this, guard](qint64 chunk, qint64 read, qint64 announced) {
        if (guard)
            onProgress(guard, chunk, read, announced);
    };
    transfer->onRestartFromZero = [guard] {
        if (guard)
            guard->setLoadedBytes(0);
    };
    transfer->onSuccess = [this, guard, transfer] {
        if (m_operation == transfer)
            m_operation = nullptr;
        transfer->deleteLater();
        if (guard)
            onSuccess(guard);
    };
    transfer->onFailure = [this, guard, transfer](const QString &error) {
        if (m_operation == transfer)
            m_operation = nullptr;
        transfer->deleteLater();
        if (guard)
            failedTheTaskWithError(guard, error, transfer->failureKeepsFile());
        else
            setContinuance(1);
    };
    m_operation = transfer;
    transfer->start();
    m_speedTick.start();
}

bool HVFileDownManager::onProgress(HVDownTask *task, qint64 chunk, qint64 readInTransfer, qint64 announced)
{
    task->setStatus(HVDownTask::Downloading);
    task->setTotal(task->total() + chunk);
    // A reply without a length keeps the last known total.
    if (announced >= 0)
        task->setTotalSize(task->loadedBytes() + announced);
    const qint64 done = task->loadedBytes() + readInTransfer;
    task->setBytesProgress(HVDownTask::formatByteCount(done) + QLatin1Char('/') +
                           HVDownTask::formatByteCount(task->totalSize()));
    const double fraction = task->totalSize() > 0 ? double(done) / double(task->totalSize()) : 0.0;
    task->setProgress(qBound(0.0, fraction, 1.0));
    return postSpeedIfDue(task);
}

bool HVFileDownManager::postSpeedIfDue(HVDownTask *task)
{
    const qint64 now = Clock::nowMs();
    const double elapsed = double(now - task->date()) / 1000.0;
    if (elapsed < 1.0)
        return false;
    task->setSpeed(HVDownTask::formatByteCount(qint64(double(task->total()) / elapsed)));
    task->setTotal(0);
    task->setDate(now);
    post(kLoading, task);
    return true;
}

void HVFileDownManager::onSpeedTick()
{
    // Bytes that stop coming must show as a speed that falls, not the last one.
    HVDownTask *task = m_runningTask;
    if (!task || !m_operation || !m_operation->isRunning()) {
        m_speedTick.stop();
        return;
    }
    if (task->status() == HVDownTask::Downloading)
        postSpeedIfDue(task);
}

void HVFileDownManager::onSuccess(HVDownTask *task)
{
    if (task == m_runningTask)
        m_runningTask = nullptr;
    task->setStatus(HVDownTask::Downloaded);
    post(kLoaded, task);
    removeDownTaskAndSaveDataFromQueue(task);
}

void HVFileDownManager::removeDownTaskAndSaveDataFromQueue(HVDownTask *task)
{
    if (m_albumMove)
        m_albumMove(task);
    m_downingList.removeAll(task);
    removalStep(task);
    releaseStartSlot();
}

void HVFileDownManager::failedTheTaskWithError(HVDownTask *task, const QString &error, bool keepFile)
{
    if (task == m_runningTask)
        m_runningTask = nullptr;
    task->setError(error);
    task->setStatus(HVDownTask::Failed);
    post(kLoaded, task);
    removeDownTaskFromQueue(task, keepFile);
}

void HVFileDownManager::removeDownTaskFromQueue(HVDownTask *task, bool keepFile)
{
    // Bytes that arrived before a stall or an early end stay for a resume (the
    // range and length checks keep the resumed file exact); after a refusal
    // the task starts again from byte 0. Only our own folder is touched.
    if (!keepFile && isInside(task->savePath(), downloadFolder()) && !isBeingSaved(task))
        QFile::remove(task->savePath());
    m_downingList.removeAll(task);
    removalStep(task);
    releaseStartSlot();
}

void HVFileDownManager::releaseStartSlot()
{
    // A firmware transfer runs beside the queue and never takes its slot: its
    // end must not let a second transfer start beside a running one.
    if (!m_operation || !m_operation->isRunning())
        setContinuance(1);
}

void HVFileDownManager::startDownloadFirmWare(HVDownTask *task)
{
    if (!task)
        return;
    const QUrl url(task->url(), QUrl::TolerantMode);
    if (m_requestOperation && m_requestOperation->url() == url)
        return;
    if (!isInside(task->savePath(), firmwareFolder()) || !url.isValid()) {
        qCWarning(lcFirmware).noquote() << "firmware download of" << WebAddress::forLog(url) << "into"
                                        << task->savePath() << "refused: not a valid address or not in"
                                        << firmwareFolder();
        return;
    }
    qint64 n = 0;
    if (QFileInfo::exists(task->savePath())) {
        n = qint64(fileSizeForPath(task->savePath()));
        if (n >= UserDefaults::standard().integerForKey(kExpectedBytesKey)) {
            restartFirmwareFile(task);
            n = 0;
        }
    }
    task->setLoadedBytes(n);
    task->setDate(Clock::nowMs());
    task->setTotal(0);
    if (!m_network)
        m_network = new NetworkAccess(this);
    if (m_requestOperation) {
        m_requestOperation->pause();
        m_requestOperation->deleteLater();
    }
    auto *transfer = new HVHttpTransfer(m_network, url, task->savePath(), n, this);
    transfer->setTimeoutMs(m_transferTimeoutMs);
    transfer->setRedirects(HVHttpTransfer::Redirects::HttpsOnly);
    QPointer<HVDownTask> guard(task);
    transfer->onProgress = [this, guard](qint64 chunk, qint64 read, qint64 announced) {
        if (guard && onProgress(guard, chunk, read, announced) && announced >= 0)
            UserDefaults::standard().setObjectForKey(announced, kExpectedBytesKey);
    };
    transfer->onRestartFromZero = [guard] {
        if (guard)
            guard->setLoadedBytes(0);
    };
    transfer->onSuccess = [this, guard, transfer] {
        if (m_requestOperation == transfer)
            m_requestOperation = nullptr;
        transfer->deleteLater();
        if (!guard)
            return;
        guard->setStatus(HVDownTask::InAlbum);
        post(kLoaded, guard);
        removeDownTaskAndSaveDataFromQueue(guard);
    };
    transfer->onFailure = [this, guard, transfer](const QString &error) {
        if (m_requestOperation == transfer)
            m_requestOperation = nullptr;
        transfer->deleteLater();
        if (guard)
            failedTheTaskWithError(guard, error, transfer->failureKeepsFile());
    };
    m_requestOperation = transfer;
    transfer->start();
}

void HVFileDownManager::restartFirmwareFile(HVDownTask *task)
{
    // The transfer from byte 0 appends: a whole image left in the file would
    // end up in front of the new one.
    QFile::remove(task->savePath());
    const std::optional<JNSettingProperties> record = JNSettingProperties::stored();
    if (!record)
        return;
    // The stored version's image under its older name goes, unless the stored
    // record names it as its verified file, which the upload still needs.
    const QString oldName =
        QStringLiteral("%1_%2_%3").arg(QStringLiteral("voFirmware"), QStringLiteral("v22"), record->firmwareCode);
    const QString oldPath = HVFileUtilPlus::safeChildPath(firmwareFolder(), oldName);
    if (!oldPath.isEmpty() && record->downloadedFileName != oldName)
        QFile::remove(oldPath);
    record->store();
}
