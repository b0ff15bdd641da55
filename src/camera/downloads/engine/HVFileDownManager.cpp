#include "HVFileDownManager.h"
#include "DownloadNames.h"

#include "Endpoints.h"
#include "HVFileUtilPlus.h"
#include "HVHttpTransfer.h"
#include "Localization.h"
#include "NotificationCenter.h"
#include "UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QThread>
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

bool onThreadOf(const QObject *object)
{
    return QThread::currentThread() == object->thread();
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
        instance = new HVFileDownManager;
        // The manager's state lives on the main thread whoever asks first.
        if (QCoreApplication::instance() && instance->thread() != QCoreApplication::instance()->thread())
            instance->moveToThread(QCoreApplication::instance()->thread());
    });
    return instance;
}

HVFileDownManager::HVFileDownManager(QObject *parent) : QObject(parent), m_poll(this)
{
    m_freeSpace = [] { return HVFileUtilPlus::freeDiskSpaceNotString(); };
    m_albumMove = &HVFileDownManager::removeTaskToAublm;
    m_bytesTotalFree = baseBudget();
    // Retries the start while the first waiting tasks cannot start yet (their file
    // is still being saved to the album).
    m_poll.setInterval(100);
    connect(&m_poll, &ClockTimer::timeout, this, &HVFileDownManager::startStep);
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
    // The download's own file: its local name tells camera folders apart.
    const QString fileName = task->savePath().isEmpty() ? task->name() : QFileInfo(task->savePath()).fileName();
    QPointer<HVDownTask> guard(task);
    HVFileUtilPlus::moveToAlbum(fileName, task, [guard](bool saved) {
        if (!guard)
            return;
        guard->setStatus(saved ? HVDownTask::InAlbum : HVDownTask::Failed);
        NotificationCenter::defaultCenter().postNotificationName(kLoaded, QVariant::fromValue<QObject *>(guard.data()));
    });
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
    if (!onThreadOf(this)) {
        // A screen may create tasks inside a photo-library callback.
        QMetaObject::invokeMethod(
            this, [this, task] { addDownTaskToQueue(task); }, Qt::BlockingQueuedConnection);
        return;
    }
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
    if (!onThreadOf(this)) {
        // The cache clean-up deletes the download folder right after this call:
        // the transfer must have let go of its file first.
        QMetaObject::invokeMethod(
            this, [this] { doRemoveDownTask(); }, Qt::BlockingQueuedConnection);
        return;
    }
    doRemoveDownTask();
}

void HVFileDownManager::doRemoveDownTask()
{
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
    task->setDate(QDateTime::currentDateTime());
    task->setTotal(0);
    const QString folder = downloadFolder();
    const QUrl url(task->url(), QUrl::TolerantMode);
    m_runningTask = task;
    if (!isInside(task->savePath(), folder)) {
        failedTheTaskWithError(task, localized("download_bad_name"));
        return;
    }
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        failedTheTaskWithError(task, localized("download_bad_address"));
        return;
    }
    const qint64 n = qint64(fileSizeForPath(task->savePath()));
    task->setLoadedBytes(n);

    if (!m_network)
        m_network = new QNetworkAccessManager(this);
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
}

void HVFileDownManager::onProgress(HVDownTask *task, qint64 chunk, qint64 readInTransfer, qint64 announced)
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
    const QDateTime now = QDateTime::currentDateTime();
    const double elapsed = task->date().msecsTo(now) / 1000.0;
    if (elapsed >= 1.0) {
        task->setSpeed(HVDownTask::formatByteCount(qint64(double(task->total()) / elapsed)));
        task->setTotal(0);
        task->setDate(now);
        post(kLoading, task);
    }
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
    setContinuance(1);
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
    setContinuance(1);
}

void HVFileDownManager::startDownloadFirmWare(HVDownTask *task)
{
    if (!task)
        return;
    const QUrl url(task->url(), QUrl::TolerantMode);
    if (m_requestOperation && m_requestOperation->url() == url)
        return;
    if (!isInside(task->savePath(), HVFileUtilPlus::getFilePath(HVFileUtilPlus::kFirmwareFolder)) || !url.isValid())
        return;
    qint64 n = qint64(fileSizeForPath(task->savePath()));
    const qint64 expected = UserDefaults::standard().integerForKey(QStringLiteral("totalBytesExpectedToRead"));
    if (n > 0 && expected > 0 && n >= expected) {
        // A finished or over-long file starts again; the file written to is the
        // one removed, so nothing is appended after a whole image.
        QFile::remove(task->savePath());
        n = 0;
    }
    task->setLoadedBytes(n);
    task->setDate(QDateTime::currentDateTime());
    task->setTotal(0);
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    if (m_requestOperation) {
        m_requestOperation->pause();
        m_requestOperation->deleteLater();
    }
    auto *transfer = new HVHttpTransfer(m_network, url, task->savePath(), n, this);
    transfer->setTimeoutMs(m_transferTimeoutMs);
    transfer->setRedirects(HVHttpTransfer::Redirects::HttpsOnly);
    QPointer<HVDownTask> guard(task);
    transfer->onProgress = [this, guard](qint64 chunk, qint64 read, qint64 announced) {
        if (!guard)
            return;
        onProgress(guard, chunk, read, announced);
        if (announced >= 0)
            UserDefaults::standard().setObjectForKey(announced, QStringLiteral("totalBytesExpectedToRead"));
    };
    transfer->onRestartFromZero = [guard] {
        if (guard)
            guard->setLoadedBytes(0);
    };
    transfer->onSuccess = [this, guard, transfer] {
        if (m_requestOperation == transfer)
            m_requestOperation = nullptr;
        transfer->deleteLater();
        // A firmware image stays in its folder: it goes neither to the album nor
        // through the queue's hand-over, which would also let a second queued
        // transfer start beside a running one.
        if (guard) {
            guard->setStatus(HVDownTask::InAlbum);
            post(kLoaded, guard);
        }
    };
    transfer->onFailure = [this, guard, transfer](const QString &error) {
        if (m_requestOperation == transfer)
            m_requestOperation = nullptr;
        transfer->deleteLater();
        if (!guard)
            return;
        guard->setError(error);
        guard->setStatus(HVDownTask::Failed);
        post(kLoaded, guard);
        QFile::remove(guard->savePath());
    };
    m_requestOperation = transfer;
    transfer->start();
}
