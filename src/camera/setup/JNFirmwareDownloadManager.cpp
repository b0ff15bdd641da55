/*
 * Runs firmware downloads strictly one after another, each continuing from the bytes already in
 * its file. New entries and finished transfers both lead to startNext(), which takes the head of
 * the queue, refuses it or starts a transfer, and wires the transfer's callbacks. m_running is the
 * shared state that blocks a second start. When a transfer ends, it is cleared before the caller's
 * completion or failure runs, so that callback may queue or cancel again at once.
 */
#include "JNFirmwareDownloadManager.h"

#include "FirmwareTransport.h"
#include "HVHttpTransfer.h"
#include "Logging.h"
#include "MainThread.h"
#include "WebAddress.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTimer>

JNFirmwareDownloadManager::JNFirmwareDownloadManager(QObject *parent) : QObject(parent)
{
    setObjectName(kQueueName);
}

JNFirmwareDownloadManager *JNFirmwareDownloadManager::sharedInstance()
{
    static JNFirmwareDownloadManager *manager = livingOnMainThread(new JNFirmwareDownloadManager());
    return manager;
}

void JNFirmwareDownloadManager::addDownload(Download download)
{
    m_queue.push_back(std::move(download));
    if (!m_running)
        startNext();
}

void JNFirmwareDownloadManager::cancelAllDownloads()
{
    // Entries still waiting are dropped without their failure callback being called.
    m_queue.clear();
    if (HVHttpTransfer *transfer = m_running) {
        m_running = nullptr;
        transfer->pause(); // keeps the bytes written so far
        // Deleted later, not here, because a cancel may come from inside this transfer's own
        // progress callback.
        transfer->deleteLater();
    }
}

int JNFirmwareDownloadManager::downloadCount() const
{
    return int(m_queue.size()) + (m_running ? 1 : 0);
}

void JNFirmwareDownloadManager::finishRunning()
{
    if (HVHttpTransfer *transfer = m_running) {
        m_running = nullptr;
        transfer->deleteLater();
    }
    // The next one starts after the caller's callbacks have returned.
    QTimer::singleShot(0, this, [this] {
        // The caller's callback may have added a download that started at once; without this test
        // a second transfer would run beside it.
        if (!m_running)
            startNext();
    });
}

void JNFirmwareDownloadManager::startNext()
{
    if (m_queue.isEmpty())
        return;
    const Download download = m_queue.takeFirst();
    if (!FirmwareTransport::isAllowedUrl(download.url) || download.filePath.isEmpty()) {
        qCWarning(lcFirmware).noquote() << "firmware download of" << WebAddress::forLog(download.url) << "refused:"
                                        << (download.filePath.isEmpty() ? "no local name" : "not a secure address");
        // Posted, so addDownload() returns before its caller hears of the refusal.
        QTimer::singleShot(0, this, [download] {
            if (download.failure)
                download.failure(false);
        });
        QTimer::singleShot(0, this, [this] {
            if (!m_running)
                startNext();
        });
        return;
    }
    // A missing file has size 0, so the same line covers a fresh download and a continued one.
    const qint64 offset = QFileInfo(download.filePath).size();
    auto *transfer = new HVHttpTransfer(FirmwareTransport::network(), download.url, download.filePath, offset, this);
    // The image is flashed to the camera: a redirect never leaves https.
    transfer->setRedirects(HVHttpTransfer::Redirects::SecureOnly);
    transfer->setMaxTotal(m_maxImageBytes);
    transfer->setLogCategory(lcFirmware);
    m_running = transfer;
    transfer->requestFor = [](const QUrl &url, qint64 from) {
        NetworkRequest request = FirmwareTransport::request(url);
        // With 1000 bytes on disk the header reads "bytes=1000-", the rest of the file from byte
        // 1000 on.
        if (from > 0)
            request.setRawHeader("Range", QByteArray("bytes=") + QByteArray::number(from) + '-');
        return request;
    };
    // Shared because the callbacks outlive this function and two of them need the same count.
    auto received = std::make_shared<qint64>(0);
    auto spaceChecked = std::make_shared<bool>(false);
    transfer->onProgress = [this, transfer, download, received, spaceChecked](qint64, qint64 read, qint64 announced) {
        *received = read;
        // Checked once, at the first report that announces a size; announced counts only the bytes
        // still to come.
        if (!*spaceChecked && announced >= 0) {
            *spaceChecked = true;
            const QStorageInfo storage(QFileInfo(download.filePath).absolutePath());
            if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < announced) {
                qCWarning(lcFirmware).noquote() << "firmware download into" << download.filePath << "stopped: it needs"
                                                << announced << "bytes and the disk has" << storage.bytesAvailable();
                transfer->pause();
                finishRunning();
                if (download.failure)
                    download.failure(false);
                return;
            }
        }
        const qint64 from = transfer->offset();
        // Continuing from 300 with 100 read of 700 announced gives 400 / 1000 = 0.4.
        const float fraction = announced > 0 ? float(double(from + read) / double(from + announced)) : 0.0f;
        if (download.progress)
            download.progress(fraction);
    };
    transfer->onSuccess = [this, download] {
        finishRunning();
        if (download.completion)
            download.completion(download.filePath);
    };
    transfer->onFailure = [this, transfer, download, received, offset](const QString &) {
        // An empty file is no use for resuming, so it goes even when the failure would keep it.
        if (!transfer->failureKeepsFile() || QFileInfo(download.filePath).size() == 0)
            QFile::remove(download.filePath);
        finishRunning();
        // From offset 1000 with nothing read this is true, and the background downloader starts
        // anew next time; after 50 bytes it is false.
        if (download.failure)
            download.failure(offset > 0 && *received == 0);
    };
    transfer->start();
}
