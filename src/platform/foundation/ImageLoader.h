#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>

class ByteBudget;
class DiskCache;
class NetworkAccess;
class NetworkReply;

// How a picture is loaded.
struct ImageLoadOptions
{
    QSize targetSize; // invalid: no bound beyond the 640-wide rule
    // A URL that failed before fails again at once unless this is set.
    bool retryFailed = false;
};

// The image downloader of image views and buttons: loads a picture by URL into
// a QImage at the size it will be shown, with a memory cache of decoded
// downloads and a disk cache of downloaded bytes. Its addresses come from
// servers and the camera, so only http and https are loaded (WebAddress); any
// other address fails at once, and the caller's placeholder stays. A download
// stops as soon as it passes the picture limit, or trickles (LowSpeedRule), or
// takes longer than a screen waits (BoundedReply::kTotalTimeMs); the pictures
// fetched together are bounded by count and by a shared total of bytes.
//
// Threads: call it on the main thread. Reading files and the disk cache and
// decoding run on its own worker threads; completion and progress always come
// back on the main thread, later (never inside load()), and only while the
// owner given to load() lives.
//
// Size rule: a picture is decoded with a scaled read, never at full size and
// then scaled. Data above 1024 KiB is read 640 wide (height in proportion); a
// target size then bounds the result (aspect kept, never enlarged).
class ImageLoader : public QObject
{
    Q_OBJECT
public:
    using Progress = std::function<void(qint64 received, qint64 expected)>; // expected -1 when unknown
    using Completion = std::function<void(const QImage &image, const QString &error)>;

    using Options = ImageLoadOptions;

    static ImageLoader &shared();

    // diskFolder: the disk cache's folder under the caches folder.
    explicit ImageLoader(const QString &diskFolder = QStringLiteral("WebImageCache"), QObject *parent = nullptr);
    ~ImageLoader() override;

    // Starts a load (or joins the same one already running) and answers its
    // ticket, never 0. A null image comes with a non-empty error.
    quint64 load(const QUrl &url, QObject *owner, Completion completion, Progress progress = {},
                 const Options &options = {});
    void cancel(quint64 ticket);
    void cancelAll(QObject *owner);

    // The decoded picture in the memory cache, or a null image.
    QImage cachedImage(const QUrl &url, const QSize &targetSize = QSize()) const;

    // Safe from any thread (the session clean-up runs on a worker).
    void clearMemory();
    void clearDisk();
    // Both caches and the kept-alive connections.
    void clearCaches();
    void setMemoryLimit(qint64 bytes);
    // Downloads larger than this are refused (a picture, not a film).
    static constexpr qint64 kMaxPictureBytes = 64 * 1024 * 1024;
    // At most this many pictures are fetched at once; the rest wait their turn.
    static constexpr int kMaxConcurrentFetches = 6;
    // The bytes of all the pictures being fetched together never pass this:
    // the one whose bytes would fails (it never waits, so none can block
    // another). A screenful of pictures is a few MB; a peer that sends endless
    // pictures costs this much, not kMaxPictureBytes for each.
    static constexpr qint64 kMaxPictureBytesInFlight = 128 * 1024 * 1024;
    void setMaxDownloadBytes(qint64 bytes) { m_maxBytes = bytes; }
    int runningLoads() const { return int(m_requests.size()); }
    // Pictures being fetched from the network now.
    int runningFetches() const { return int(m_fetching.size()); }

    // The size a picture of sourceSize stored in dataBytes is decoded at.
    static QSize decodeSize(const QSize &sourceSize, qint64 dataBytes, const QSize &targetSize);
    // Decodes data with a scaled read (any thread). Null image plus error on failure.
    static QImage decode(const QByteArray &data, const QSize &targetSize, QString *error = nullptr);

private:
    struct Waiter
    {
        quint64 ticket = 0;
        QPointer<QObject> owner;
        Completion completion;
        Progress progress;
    };
    struct Request
    {
        quint64 id = 0;
        QString key;
        QUrl url;
        QSize target;
        QPointer<NetworkReply> reply;
        std::shared_ptr<std::atomic_bool> cancelled;
        QList<Waiter> waiters;
    };

    static QString cacheKey(const QUrl &url, const QSize &target);
    void startRequest(Request &request);
    void fetch(quint64 id);
    void startFetch(quint64 id);
    // A fetch has ended: the next one waiting starts.
    void fetchEnded(quint64 id);
    void finish(quint64 id, const QImage &image, const QString &error);
    void deliverLater(Waiter waiter, const QImage &image, const QString &error);
    Request *requestById(quint64 id);
    NetworkAccess *network();

    // Shared with the decodes still running when the loader goes.
    std::shared_ptr<DiskCache> m_disk;
    NetworkAccess *m_network = nullptr;
    QHash<quint64, Request> m_requests;
    QHash<QString, quint64> m_requestByKey;
    QHash<quint64, quint64> m_requestByTicket;
    QHash<quint64, QObject *> m_pendingDeliveries; // answers already known, not yet delivered
    QSet<QString> m_failedUrls;
    QSet<quint64> m_fetching;
    QList<quint64> m_waitingFetches;
    std::shared_ptr<ByteBudget> m_inFlight;
    mutable QMutex m_memoryMutex;
    QCache<QString, QImage> m_memory;
    quint64 m_nextId = 1;
    qint64 m_maxBytes = 64 * 1024 * 1024;
};
