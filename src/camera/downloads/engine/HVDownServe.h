#pragma once

#include "Clock.h"
#include "DownloadNames.h"
#include "HVDownLoadOperation.h"
#include "HVQueueManager.h"
#include "HVResultObject.h"
#include "HVSendObject.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <memory>

class NetworkAccess;

// The second downloader: an older queue of camera files fetched one at a time
// over HTTP into <Caches>/QuonFileDown, resumed from the local file's size, and
// moved into the album "zorvik" when complete. Progress goes out as
// "HTTP_LOADING_NOTIFICATION" at most once a second and success as
// "HTTP_LOADED_NOTIFICATION", both with an HVResultObject. Nothing feeds it
// today; screens call its removals when the user deletes a camera file.
// Main thread only.
class HVDownServe : public QObject
{
    Q_OBJECT
public:
    static inline const QString &kLoadingNotification = DownloadNotification::ServeLoading;
    static inline const QString &kLoadedNotification = DownloadNotification::ServeLoaded;

    // A failing item is tried at most this many times, waiting
    // kRetryDelayMs, then twice as long, ... before each new try.
    static constexpr int kMaxAttempts = 5;
    static constexpr int kRetryDelayMs = 1000;

    static HVDownServe *sharedDownServe();
    // Whether the shared instance has been made (it is made on first use).
    static bool hasSharedDownServe();

    // Queues a copy of the item's name, type and camera path.
    void downFile(const HVSendObject &item);
    // Downloads the item taken last again.
    void downLoad();
    void downloadFromURLSavePath(const QUrl &url, const QString &savePath);

    // The user deleted the file being downloaded: stop it and move its partial
    // file to <Caches>/QuonFileFinished. Nothing without a current item.
    void removeLoadingFile();
    // Drops the first waiting item with that camera name.
    void removeWaitingQueue(const QString &name);
    void pause();
    void removeDownloadQueue();

    HVQueueManager &ququeManager() { return m_queue; }

    // The item taken last, its transfer and its progress record.
    HVSendObjectPtr dObject() const { return m_dObject; }
    HVDownLoadOperation *downOperation() const { return m_downOperation; }
    const HVResultObject *rObject() const { return m_rObject.get(); }
    // The local file of an item: its name made safe, inside the download folder;
    // empty when that folder is unusable.
    static QString localPathFor(const HVSendObject &item);

    // Tests shorten the waits.
    void setRetryDelayMs(int ms) { m_retryDelayMs = ms; }
    void setTransferTimeoutMs(int ms) { m_transferTimeoutMs = ms; }
    void setTickMs(int ms) { m_tick.setInterval(ms); }

private:
    HVDownServe();
    void scheduleStart();
    void startStep();
    bool isReady(const HVSendObjectPtr &item) const;
    void onProgress(quint64 chunk, qint64 soFar, qint64 expected);
    void onSuccess();
    void onFailure(const HVSendObjectPtr &item, const QString &error);
    void stopOperation();
    void forget(const HVSendObjectPtr &item);

    struct Retry
    {
        int failures = 0;
        qint64 notBeforeMs = 0; // on the application's clock
    };

    HVSendObjectPtr m_dObject;
    QPointer<HVDownLoadOperation> m_downOperation;
    std::unique_ptr<HVResultObject> m_rObject;
    QString m_localName; // the local file of the running item
    bool m_isMin = false;
    HVQueueManager m_queue;
    QHash<HVSendObject *, Retry> m_retries;
    NetworkAccess *m_network = nullptr;
    ClockTimer m_tick;
    ClockTimer m_retryTimer;
    bool m_startScheduled = false;
    int m_retryDelayMs = kRetryDelayMs;
    int m_transferTimeoutMs = 60000;
};
