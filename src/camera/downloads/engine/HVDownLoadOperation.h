#pragma once

#include "HVHttpTransfer.h"

#include "NetworkRequest.h"
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class NetworkAccess;

// One resumable download of the second downloader: streams the reply into the
// local file, asking for "Range: bytes=N-" when the file already holds N bytes.
// Progress counts the bytes already on disk. A pause keeps what was written;
// resume() continues from the file's size. Callbacks run on the main thread.
class HVDownLoadOperation : public QObject
{
    Q_OBJECT
public:
    // (bytes of this chunk, bytes so far including those on disk before, expected
    // total including them, or -1 when the reply gave no length)
    using ProgressBlock = std::function<void(quint64, qint64, qint64)>;
    using SuccessBlock = std::function<void(HVDownLoadOperation *)>;
    using FailureBlock = std::function<void(HVDownLoadOperation *, const QString &)>;

    static constexpr int kTimeoutMs = 60000;

    HVDownLoadOperation(NetworkAccess *network, QObject *parent = nullptr);
    ~HVDownLoadOperation() override;

    void downloadWithUrlCachePathProgressBlockSuccessFailure(const QUrl &url, std::function<QString()> cachePath,
                                                             ProgressBlock progress, SuccessBlock success,
                                                             FailureBlock failure);

    // The size of the file, 0 when it is missing or not a plain file. Never reads
    // the content.
    static qint64 cacheFileWithPath(const QString &path);
    // A request that bypasses local caches, 60 s without data ends it, and with
    // "Range: bytes=N-" only when N is above 0.
    static NetworkRequest requestWithUrlRange(const QUrl &url, qint64 rangeStart);

    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    bool isRunning() const;
    // Bytes on disk when the current transfer started.
    qint64 cachedLength() const { return m_cached; }
    QUrl url() const { return m_url; }

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    void setRedirects(HVHttpTransfer::Redirects policy) { m_redirects = policy; }

private:
    void startTransfer();

    NetworkAccess *m_network;
    QUrl m_url;
    std::function<QString()> m_cachePath;
    ProgressBlock m_progressBlock;
    SuccessBlock m_success;
    FailureBlock m_failure;
    QPointer<HVHttpTransfer> m_requestOperation;
    qint64 m_cached = 0;
    bool m_paused = false;
    int m_timeoutMs = kTimeoutMs;
    HVHttpTransfer::Redirects m_redirects = HVHttpTransfer::Redirects::SameHost;
};
