/*
 * Runs a download as a series of transfers, with a new HVHttpTransfer for each start or resume.
 * The address, path function and callbacks are stored once and reused, while the file's length is
 * measured again each time. That length, m_cached, is both the offset asked for and the base added
 * to progress.
 */
#include "HVDownLoadOperation.h"

#include "HVHttpTransfer.h"
#include "NetworkAccess.h"

#include <QFileInfo>

HVDownLoadOperation::HVDownLoadOperation(NetworkAccess *network, QObject *parent) : QObject(parent), m_network(network)
{
}

HVDownLoadOperation::~HVDownLoadOperation()
{
    if (m_requestOperation)
        m_requestOperation->pause();
}

qint64 HVDownLoadOperation::cacheFileWithPath(const QString &path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() ? info.size() : 0;
}

NetworkRequest HVDownLoadOperation::requestWithUrlRange(const QUrl &url, qint64 rangeStart)
{
    NetworkRequest request(url);
    request.setTransferTimeout(kTimeoutMs);
    // An offset of 500 sends "bytes=500-", open-ended up to the end of the file.
    if (rangeStart != 0)
        request.setRawHeader("Range", QByteArray("bytes=") + QByteArray::number(rangeStart) + '-');
    return request;
}

void HVDownLoadOperation::downloadWithUrlCachePathProgressBlockSuccessFailure(const QUrl &url,
                                                                              std::function<QString()> cachePath,
                                                                              ProgressBlock progress,
                                                                              SuccessBlock success,
                                                                              FailureBlock failure)
{
    m_url = url;
    m_cachePath = std::move(cachePath);
    m_progressBlock = std::move(progress);
    m_success = std::move(success);
    m_failure = std::move(failure);
    startTransfer();
}

bool HVDownLoadOperation::isRunning() const
{
    return m_requestOperation && m_requestOperation->isRunning();
}

void HVDownLoadOperation::pause()
{
    if (!m_requestOperation)
        return;
    m_paused = true;
    HVHttpTransfer *transfer = m_requestOperation;
    // Cleared first, so isRunning() is already false while the transfer stops.
    m_requestOperation = nullptr;
    transfer->pause(); // runs no callback; the file keeps what was written
    transfer->deleteLater();
}

void HVDownLoadOperation::resume()
{
    // Only a pause that stopped a transfer sets this flag, so resuming after success or failure
    // does nothing.
    if (!m_paused)
        return;
    startTransfer();
}

void HVDownLoadOperation::startTransfer()
{
    m_paused = false;
    const QString path = m_cachePath ? m_cachePath() : QString();
    // The file's length decides the range; its content stays on disk and the new
    // bytes are appended to it.
    m_cached = cacheFileWithPath(path);
    auto *transfer = new HVHttpTransfer(m_network, m_url, path, m_cached, this);
    transfer->setTimeoutMs(m_timeoutMs);
    transfer->setRedirects(m_redirects);
    transfer->requestFor = [](const QUrl &url, qint64 offset) { return requestWithUrlRange(url, offset); };
    // Old bytes no longer count once the transfer begins the file again.
    transfer->onRestartFromZero = [this] { m_cached = 0; };
    transfer->onProgress = [this](qint64 chunk, qint64 read, qint64 announced) {
        // With 300 bytes on disk, 50 read and 700 announced, this reports 350 of 1000.
        if (m_progressBlock)
            m_progressBlock(quint64(chunk), read + m_cached, announced >= 0 ? announced + m_cached : -1);
    };
    transfer->onSuccess = [this, transfer] {
        if (m_requestOperation == transfer)
            m_requestOperation = nullptr;
        // Deletion is deferred because the transfer is still inside its own callback.
        transfer->deleteLater();
        if (m_success)
            m_success(this);
    };
    transfer->onFailure = [this, transfer](const QString &error) {
        if (m_requestOperation == transfer)
            m_requestOperation = nullptr;
        transfer->deleteLater();
        if (m_failure)
            m_failure(this, error);
    };
    // Stored before start(), so a callback that comes at once still finds its transfer here.
    m_requestOperation = transfer;
    transfer->start();
    // Deferred deletion keeps the pointer valid here even if start() has already reported a
    // result.
    m_cached = transfer->offset(); // the file may have changed since it was measured
}
