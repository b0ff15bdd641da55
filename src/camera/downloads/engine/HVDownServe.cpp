/*
 * Works through a queue of camera files with one transfer at a time, using the queue's continuance
 * flag as a gate. startStep() closes the gate and takes an item; success, failure, refusal or a
 * stop opens it again, and queue changes lead back through scheduleStart(). The current item, its
 * progress record and its operation are shared by the callbacks, which act only if their operation
 * is still the current one. Failed items return to the tail with a back-off kept in m_retries.
 */
#include "HVDownServe.h"

#include "Endpoints.h"
#include "HVDownLoadOperation.h"
#include "HVDownTask.h"
#include "HVFileUtilPlus.h"
#include "Logging.h"
#include "MainThread.h"
#include "NetworkAccess.h"
#include "NotificationCenter.h"
#include "WebAddress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <mutex>

namespace {
// Atomic, so hasSharedDownServe() can look from another thread without creating the instance.
std::atomic<HVDownServe *> g_instance{nullptr};

void post(const QString &name, const HVResultObject &record)
{
    NotificationCenter::defaultCenter().postNotificationName(name, QVariant::fromValue(record));
}

HVResultObject recordOf(const HVSendObject &item)
{
    HVResultObject record;
    record.setName(item.name());
    record.setType(item.type());
    record.setPath(item.path());
    record.setAllSize(item.allSize());
    record.setStatus(item.status());
    return record;
}
} // namespace

HVDownServe *HVDownServe::sharedDownServe()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Its state lives on the main thread whoever asks first.
        g_instance = livingOnMainThread(new HVDownServe());
    });
    return g_instance;
}

bool HVDownServe::hasSharedDownServe()
{
    return g_instance.load() != nullptr;
}

// The timers are children, so they move to the main thread with the serve
// whichever thread made it.
HVDownServe::HVDownServe() : m_tick(this), m_retryTimer(this)
{
    m_queue.setOnChange([this] { scheduleStart(); });
    // Progress goes out at most once per tick; the tick only runs during a transfer.
    m_tick.setInterval(1000);
    // Each tick lets one progress report through; onProgress() closes the flag again.
    connect(&m_tick, &ClockTimer::timeout, this, [this] { m_isMin = true; });
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &ClockTimer::timeout, this, &HVDownServe::startStep);
}

QString HVDownServe::localPathFor(const HVSendObject &item)
{
    // The download queue's rule: a safe name that also tells camera folders apart.
    return HVFileUtilPlus::safeChildPath(HVFileUtilPlus::getFilePath(HVFileUtilPlus::kDownFolder),
                                         HVDownTask::localFileNameFor(item.name(), item.path()));
}

void HVDownServe::downFile(const HVSendObject &item)
{
    // The queue holds its own object, so later changes to the caller's item have no effect. Its
    // address is also the key for its retry record.
    auto copy = std::make_shared<HVSendObject>();
    copy->setName(item.name());
    copy->setType(item.type());
    copy->setPath(item.path());
    m_queue.insert_tail(copy);
}

void HVDownServe::downLoad()
{
    if (!m_dObject)
        return;
    downloadFromURLSavePath(QUrl(Endpoints::cameraFileUrl(m_dObject->path())), localPathFor(*m_dObject));
}

void HVDownServe::scheduleStart()
{
    // Several changes in a row collapse into one pending start, and none is queued while the gate
    // is closed or nothing waits.
    if (m_startScheduled || !m_queue.continuance() || m_queue.isEmpty())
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

bool HVDownServe::isReady(const HVSendObjectPtr &item) const
{
    const auto it = m_retries.constFind(item.get());
    // An item that has not failed has no entry and is ready at once.
    return it == m_retries.constEnd() || Clock::nowMs() >= it->notBeforeMs;
}

void HVDownServe::startStep()
{
    if (!m_queue.continuance() || m_queue.isEmpty())
        return;
    // The first item not waiting out a back-off after a failure.
    QList<HVSendObjectPtr> items = m_queue.mutArrQueue();
    int index = -1;
    qint64 soonestMs = -1;
    for (int i = 0; i < items.size(); ++i) {
        if (isReady(items.at(i))) {
            index = i;
            break;
        }
        // Keeps the shortest remaining wait: with 3000 ms and 1200 ms left, the timer is set for
        // 1200.
        const qint64 left = m_retries.value(items.at(i).get()).notBeforeMs - Clock::nowMs();
        if (soonestMs < 0 || left < soonestMs)
            soonestMs = left;
    }
    if (index < 0) {
        // The lower bound covers a wait that ran out during the loop; the upper one, an hour,
        // keeps the value within an int. The timer then calls startStep() again.
        m_retryTimer.start(int(qBound(qint64(0), soonestMs, qint64(3600000))));
        return;
    }
    const HVSendObjectPtr item = items.takeAt(index);
    // The gate closes before the shortened list is written back, so that change cannot schedule a
    // second start.
    m_queue.setContinuance(false);
    m_queue.setMutArrQueue(items);

    // A fresh record keeps the previous item's byte counts out of this one.
    m_rObject = std::make_unique<HVResultObject>();
    m_dObject = item;
    item->setStatus(QString::fromLatin1(kStatusLoading));
    downloadFromURLSavePath(QUrl(Endpoints::cameraFileUrl(item->path())), localPathFor(*item));
}

void HVDownServe::downloadFromURLSavePath(const QUrl &url, const QString &savePath)
{
    stopOperation();
    // Held for the failure callback, which must charge the retry to the item this transfer was
    // started for.
    const HVSendObjectPtr item = m_dObject;
    const QString folder = HVFileUtilPlus::getFilePath(HVFileUtilPlus::kDownFolder);
    const QString name = QFileInfo(savePath).fileName();
    // Only a plain file directly inside the download folder is ever written.
    const QString checked = HVFileUtilPlus::safeChildPath(folder, name);
    // The check uses only the last path component, so a save path in a subfolder differs from the
    // checked path and is refused.
    const bool pathOk = !checked.isEmpty() && QDir::cleanPath(QFileInfo(savePath).absoluteFilePath()) ==
                                                  QDir::cleanPath(QFileInfo(checked).absoluteFilePath());
    const bool urlOk = WebAddress::isWeb(url);
    if (!pathOk || !urlOk) {
        qCWarning(lcDownloads).noquote() << "download of" << WebAddress::forLog(url) << "into" << savePath << "refused:"
                                         << (pathOk ? QStringLiteral("not an http(s) address")
                                                    : QStringLiteral("the file would lie outside ") + folder);
        if (item)
            item->setStatus(QString::fromLatin1(kStatusCancel));
        forget(item);
        // A refused item must still open the gate, or the rest of the queue would stand still.
        m_queue.setContinuance(true);
        return;
    }
    m_localName = name;
    if (!m_network)
        m_network = new NetworkAccess(this);
    auto *operation = new HVDownLoadOperation(m_network, this);
    operation->setTimeoutMs(m_transferTimeoutMs);
    // Camera files only: a redirect never leads off the camera.
    operation->setRedirects(HVHttpTransfer::Redirects::SameHost);
    // Set before the transfer starts, since the callbacks compare themselves with it.
    m_downOperation = operation;
    m_isMin = false;
    m_tick.start();
    operation->downloadWithUrlCachePathProgressBlockSuccessFailure(
        url, [checked] { return checked; },
        [this, operation](quint64 chunk, qint64 soFar, qint64 expected) {
            if (operation == m_downOperation)
                onProgress(chunk, soFar, expected);
        },
        [this](HVDownLoadOperation *done) {
            done->deleteLater();
            if (done == m_downOperation)
                onSuccess();
        },
        [this, item](HVDownLoadOperation *failed, const QString &error) {
            failed->deleteLater();
            if (failed == m_downOperation)
                onFailure(item, error);
        });
}

void HVDownServe::onProgress(quint64 chunk, qint64 soFar, qint64 expected)
{
    if (!m_rObject)
        m_rObject = std::make_unique<HVResultObject>();
    HVResultObject &r = *m_rObject;
    r.setLoadedSize(soFar);
    // Sums the chunks since the last report: three chunks of 100 bytes are posted as 300, then the
    // count returns to 0. The loaded size, in contrast, is the running total.
    r.setLoadingSize(r.loadingSize() + qint64(chunk));
    if (m_dObject) {
        r.setName(m_dObject->name());
        r.setType(m_dObject->type());
        r.setPath(m_dObject->path());
        r.setStatus(m_dObject->status());
    }
    r.setAllSize(expected);
    if (m_isMin) {
        m_isMin = false;
        post(kLoadingNotification, r);
        r.setLoadingSize(0);
    }
}

void HVDownServe::onSuccess()
{
    m_tick.stop();
    m_downOperation = nullptr;
    m_rObject.reset();
    // Copied before the member is cleared, because the album move below still needs it.
    const QString localName = m_localName;
    m_localName.clear();
    HVResultObject record = m_dObject ? recordOf(*m_dObject) : HVResultObject();
    const QString albumName = m_dObject ? HVDownTask::albumFileNameFor(m_dObject->name()) : QString();
    forget(m_dObject);
    // Reported first: the move runs off the main thread and takes the file.
    post(kLoadedNotification, record);
    HVFileUtilPlus::removeFileToAublm(localName, albumName);
    m_queue.setContinuance(true);
}

void HVDownServe::onFailure(const HVSendObjectPtr &item, const QString &error)
{
    m_tick.stop();
    m_downOperation = nullptr;
    if (item) {
        // Bounded tries with a growing pause between them, instead of trying a
        // dead file again every few milliseconds for ever.
        Retry &retry = m_retries[item.get()];
        ++retry.failures;
        // With the default delay the waits are 1000, 2000, 4000 and 8000 ms; the fifth failure
        // cancels the item.
        if (retry.failures >= kMaxAttempts) {
            qCWarning(lcDownloads).noquote()
                << "download of" << item->path() << "given up after" << retry.failures << "tries:" << error;
            item->setStatus(QString::fromLatin1(kStatusCancel));
            forget(item);
        } else {
            retry.notBeforeMs = Clock::nowMs() + (qint64(m_retryDelayMs) << (retry.failures - 1));
            // At the tail, so other ready items get their turn while this one waits.
            m_queue.insert_tail(item);
        }
    }
    m_queue.setContinuance(true);
}

void HVDownServe::stopOperation()
{
    m_tick.stop();
    if (HVDownLoadOperation *operation = m_downOperation) {
        // Cleared before the pause, so a late callback from this operation no longer matches and
        // is ignored.
        m_downOperation = nullptr;
        operation->pause();
        operation->deleteLater();
    }
}

void HVDownServe::forget(const HVSendObjectPtr &item)
{
    // Keys are plain addresses: an entry that outlived its item could be taken for that of a new
    // item allocated in the same place.
    if (item)
        m_retries.remove(item.get());
}

void HVDownServe::removeLoadingFile()
{
    // Without a current item there is no file to move: an empty name would name
    // the download folder itself.
    if (!m_rObject || !m_dObject || m_dObject->name().isEmpty() || m_localName.isEmpty())
        return;
    stopOperation();
    // The next start is only queued, so the partial file is moved away below before another
    // transfer begins.
    m_queue.setContinuance(true);
    HVFileUtilPlus::removeFile(m_localName);
}

void HVDownServe::removeWaitingQueue(const QString &name)
{
    const QList<HVSendObjectPtr> items = m_queue.mutArrQueue(); // changes below
    for (const HVSendObjectPtr &item : items) {
        if (item && item->name() == name) {
            m_queue.deleteValue(item);
            forget(item);
            return;
        }
    }
}

void HVDownServe::pause()
{
    // The stopped item stays in m_dObject but does not go back into the queue; downLoad() can
    // fetch it again, continuing from the bytes on disk.
    stopOperation();
    m_queue.setContinuance(true);
}

void HVDownServe::removeDownloadQueue()
{
    m_queue.setMutArrQueue({});
    // Retry records go together with the list, since they are keyed by the addresses of its items.
    m_retries.clear();
    m_retryTimer.stop();
    m_dObject.reset();
    m_queue.setContinuance(true);
    // Nothing is left to fetch: no connection to the camera stays open.
    if (m_network)
        m_network->clearConnectionCache();
}
