#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

#include "HVHttpTransfer.h"

// The one manager of firmware downloads: a named queue of resumable HTTP
// downloads into files, run one at a time. Each download continues the file
// already at its path (a "Range" request from the file's length), and a
// cancelled one keeps what it has written. A file larger than the image bound
// fails, and a failure that leaves nothing to resume from (a refused
// redirect or answer, too large a file) leaves no file. Main thread.
class JNFirmwareDownloadManager : public QObject
{
    Q_OBJECT
public:
    static inline const QString kQueueName = QStringLiteral("JNFirmwareDownloadManager_SharedInstance_Queue");
    // No camera image comes near this; a server that announces no size is
    // stopped here rather than at a full disk.
    static constexpr qint64 kMaxImageBytes = 256 * 1024 * 1024;
    // Tests lower the bound rather than send a quarter of a gigabyte.
    void setMaxImageBytes(qint64 bytes) { m_maxImageBytes = bytes; }

    struct Download
    {
        QUrl url;
        QString filePath;
        // The fraction of the file received, 0 while its size is unknown.
        std::function<void(float fraction)> progress;
        std::function<void(const QString &filePath)> completion;
        // resumeRefused: a continued download failed before any byte arrived
        // (a server that cannot serve the rest of the file).
        std::function<void(bool resumeRefused)> failure;
    };

    static JNFirmwareDownloadManager *sharedInstance();

    QString queueName() const { return objectName(); }
    // Queues the download; it starts when no other one runs.
    void addDownload(Download download);
    // Stops every download, queued or running; their files stay.
    void cancelAllDownloads();
    // Downloads queued or running.
    int downloadCount() const;
    bool isDownloading() const { return m_running != nullptr; }

private:
    explicit JNFirmwareDownloadManager(QObject *parent = nullptr);
    void startNext();
    void finishRunning();

    QList<Download> m_queue;
    QPointer<HVHttpTransfer> m_running;
    qint64 m_maxImageBytes = kMaxImageBytes;
};
