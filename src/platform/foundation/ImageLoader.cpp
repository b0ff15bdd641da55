/*
 * Answers picture requests from memory, then disk, then the network, and shares one running
 * request between callers that want the same URL at the same size. load() registers a waiter;
 * startRequest() reads and decodes the disk copy on a worker, and a miss goes through fetch() to
 * startFetch(), whose body is decoded on a worker too. finish() then removes the request, caches
 * the picture and calls the waiters. The request maps belong to the loader's thread and are looked
 * up by id, so results of a cancelled request are dropped; the memory cache has a mutex of its
 * own.
 */
#include "ImageLoader.h"

#include "Background.h"
#include "BoundedReply.h"
#include "ByteBudget.h"
#include "DiskCache.h"
#include "FirstFrame.h"
#include "Logging.h"
#include "MainThread.h"
#include "NetworkAccess.h"
#include "NetworkReply.h"
#include "NetworkRequest.h"
#include "WebAddress.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QMutexLocker>
#include <QThread>
#include <utility>

namespace {
// Downloaded pictures stay on disk for a week, as the phone's image cache keeps them.
constexpr qint64 kDiskTimeoutSeconds = 7 * 24 * 3600;
constexpr int kTransferTimeoutMs = 30000;
// Counted in decoded bytes: a 100x100 picture at 4 bytes a pixel costs 40000, so 1258 of them fit.
constexpr qint64 kDefaultMemoryBytes = 48 * 1024 * 1024;

// Holds no size, unlike cacheKey(): one download serves every target size, and a failure recorded
// under this key counts for all of them.
QString diskKey(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded);
}
} // namespace

ImageLoader &ImageLoader::shared()
{
    // The session clean-up may be the first to ask, on its worker.
    static ImageLoader *loader = livingOnMainThread(new ImageLoader());
    return *loader;
}

ImageLoader::ImageLoader(const QString &diskFolder, QObject *parent)
    : QObject(parent), m_disk(std::make_shared<DiskCache>(diskFolder)),
      m_inFlight(std::make_shared<ByteBudget>(kMaxPictureBytesInFlight))
{
    m_memory.setMaxCost(kDefaultMemoryBytes);
}

ImageLoader::~ImageLoader()
{
    // The map is emptied before the aborts, so a finished handler that runs during abort() finds
    // no request: it calls no completion and starts no waiting fetch.
    const QHash<quint64, Request> requests = std::exchange(m_requests, {});
    for (const Request &request : requests) {
        request.cancelled->store(true);
        if (request.reply)
            request.reply->abort();
    }
}

NetworkAccess *ImageLoader::network()
{
    if (!m_network)
        m_network = new NetworkAccess(this);
    return m_network;
}

// Each target size has its own entry, since the decoded pictures differ. A default QSize() gives
// the suffix "@-1x-1", which stands for no target.
QString ImageLoader::cacheKey(const QUrl &url, const QSize &target)
{
    return diskKey(url) + QStringLiteral("@%1x%2").arg(target.width()).arg(target.height());
}

// Only ever shrinks. A 4000x3000 picture of 2 MB with a 200x200 target first becomes 640x480, then
// 200x150. A very flat one keeps at least one pixel: 10000x10 in a small file, fitted to 100x100,
// would have height 0 and gets 1.
QSize ImageLoader::decodeSize(const QSize &sourceSize, qint64 dataBytes, const QSize &targetSize)
{
    if (sourceSize.isEmpty())
        return sourceSize;
    QSize size = sourceSize;
    // Large pictures are drawn 640 wide; small ones keep their size.
    if (dataBytes / 1024 > 1024 && size.width() > 640)
        size = QSize(640, qMax(1, int(qRound64(double(sourceSize.height()) * 640 / sourceSize.width()))));
    if (targetSize.isValid() && !targetSize.isEmpty() &&
        (size.width() > targetSize.width() || size.height() > targetSize.height()))
        size = size.scaled(targetSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    return size;
}

// Runs on workers, so it must not touch the loader's members. A null image means failure; the
// error text may still be empty then, and callers supply their own.
QImage ImageLoader::decode(const QByteArray &data, const QSize &targetSize, QString *error)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QSize stored = reader.size();
    if (!stored.isValid()) {
        if (error)
            *error = reader.errorString();
        return QImage();
    }
    // The target is in display orientation; the reader scales before it turns.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    // The Rotate90 bit is set for a turn of 270 degrees too. A picture stored as 4000x3000 and
    // shown turned counts as 3000x4000; if 300x400 is wanted, the reader must be asked for
    // 400x300.
    const QSize upright = turned ? stored.transposed() : stored;
    QSize wanted = decodeSize(upright, data.size(), targetSize);
    if (wanted != upright)
        reader.setScaledSize(turned ? wanted.transposed() : wanted);
    QImage image = reader.read();
    if (image.isNull()) {
        if (error)
            *error = reader.errorString();
        return QImage();
    }
    return image;
}

// Tries the cheapest answer first and returns a ticket in each case. Answers known at once go
// through deliverLater(), so the caller has its ticket, and can cancel, before the completion
// runs.
quint64 ImageLoader::load(const QUrl &url, QObject *owner, Completion completion, Progress progress,
                          const Options &options)
{
    ZORVIK_ASSERT_MAIN_THREAD();
    static std::atomic<quint64> nextTicket{1};
    Waiter waiter;
    waiter.ticket = nextTicket++;
    waiter.owner = owner;
    waiter.completion = std::move(completion);
    waiter.progress = std::move(progress);

    // Every invalid size becomes the same QSize(), so that such requests share one key.
    const QSize target = options.targetSize.isValid() ? options.targetSize : QSize();
    const QString key = cacheKey(url, target);
    const quint64 ticket = waiter.ticket;
    const QImage cached = cachedImage(url, target);
    if (!cached.isNull()) {
        deliverLater(std::move(waiter), cached, QString());
        return ticket;
    }
    // Addresses come from servers and the camera: web addresses only, never a
    // local file or device.
    if (!WebAddress::isWeb(url)) {
        deliverLater(std::move(waiter), QImage(), QStringLiteral("unsupported URL"));
        return ticket;
    }
    if (!options.retryFailed && m_failedUrls.contains(diskKey(url))) {
        deliverLater(std::move(waiter), QImage(), QStringLiteral("failed before"));
        return ticket;
    }
    // 0 means that no request runs for this key. A caller that joins one gets the common result,
    // but only the progress still to come.
    if (const quint64 running = m_requestByKey.value(key)) {
        m_requests[running].waiters.push_back(std::move(waiter));
        m_requestByTicket.insert(ticket, running);
        return ticket;
    }
    Request request;
    request.id = m_nextId++;
    request.key = key;
    request.url = url;
    request.target = target;
    request.cancelled = std::make_shared<std::atomic_bool>(false);
    request.waiters.push_back(std::move(waiter));
    m_requestByKey.insert(key, request.id);
    m_requestByTicket.insert(ticket, request.id);
    // The reference holds only until m_requests changes, so startRequest() copies what it needs
    // before work leaves this thread.
    Request &stored = m_requests[request.id] = std::move(request);
    startRequest(stored);
    return ticket;
}

void ImageLoader::startRequest(Request &request)
{
    const quint64 id = request.id;
    const QUrl url = request.url;
    const QSize target = request.target;
    // The flag and the disk cache are shared pointers: the worker may still use them after the
    // request has been erased or the loader destroyed.
    const auto cancelled = request.cancelled;
    const std::shared_ptr<DiskCache> disk = m_disk;
    struct Outcome
    {
        bool skip = false;
        bool fetch = false;
        QImage image;
        QString error;
    };
    // Cached downloads are read and decoded here; a miss asks the
    // main thread to fetch.
    Background::run(
        this,
        [=] {
            Outcome out;
            if (cancelled->load()) {
                out.skip = true;
                return out;
            }
            const QByteArray data = disk->dataForKey(diskKey(url));
            out.fetch = data.isEmpty();
            if (out.fetch)
                return out;
            // If cancelled between the read and the decoding, the outcome stays empty, and
            // finish() finds no request to give it to.
            if (!cancelled->load()) {
                out.image = decode(data, target, &out.error);
                if (out.image.isNull() && out.error.isEmpty())
                    out.error = QStringLiteral("not a picture");
                if (out.image.isNull())
                    qCWarning(lcMedia).noquote()
                        << "cached picture of" << WebAddress::forLog(url) << "cannot be decoded:" << out.error;
            }
            return out;
        },
        [this, id](const Outcome &out) {
            // Nothing to clean up: whoever set the flag has already taken the request out of the
            // map.
            if (out.skip)
                return;
            if (out.fetch) {
                // The first request sets up the network (TLS among it): not
                // before the application's first picture is on screen.
                FirstFrame::run(this, [this, id] { fetch(id); });
                return;
            }
            finish(id, out.image, out.error);
        });
}

// The request may have been cancelled while it waited for the first frame. With all slots taken,
// only its id is queued, and fetchEnded() starts it later.
void ImageLoader::fetch(quint64 id)
{
    if (!requestById(id))
        return;
    if (m_fetching.size() >= kMaxConcurrentFetches) {
        m_waitingFetches.push_back(id);
        return;
    }
    startFetch(id);
}

void ImageLoader::fetchEnded(quint64 id)
{
    // Removal succeeds once per fetch, so a slot is not released twice.
    if (!m_fetching.remove(id))
        return;
    // Goes on until the slots are full, not just once: a cancelled id leaves the queue without
    // filling the slot.
    while (!m_waitingFetches.isEmpty() && m_fetching.size() < kMaxConcurrentFetches) {
        const quint64 next = m_waitingFetches.takeFirst();
        // One cancelled while it waited is gone.
        if (requestById(next))
            startFetch(next);
    }
}

void ImageLoader::startFetch(quint64 id)
{
    Request *request = requestById(id);
    if (!request)
        return;
    // Takes the slot that fetchEnded() gives back when the reply finishes.
    m_fetching.insert(id);
    NetworkRequest httpRequest(request->url);
    httpRequest.setTransferTimeout(kTransferTimeoutMs);
    BoundedReply::prepare(httpRequest);
    NetworkReply *reply = network()->get(httpRequest);
    request->reply = reply;
    // The limit is checked as the bytes arrive, not once they are all in.
    auto *bounded = new BoundedReply(reply, m_maxBytes, m_inFlight);
    connect(bounded, &BoundedReply::progress, this, [this, id, reply](qint64 received, qint64 total) {
        Request *r = requestById(id);
        if (!r || r->reply != reply)
            return;
        // A copy, because a progress callback may call load() or cancel() and so change the list
        // or move the request. The owner is tested at each step, as an earlier callback may have
        // destroyed it.
        const QList<Waiter> waiters = r->waiters;
        for (const Waiter &w : waiters) {
            if (w.progress && w.owner)
                w.progress(received, total);
        }
    });
    connect(bounded, &BoundedReply::finished, this, [this, id, reply, bounded] {
        reply->deleteLater();
        // Must come before the check below: a cancelled fetch has no request any more but still
        // holds its slot, and returning first would keep that slot taken.
        fetchEnded(id);
        Request *r = requestById(id);
        if (!r || r->reply != reply)
            return;
        const int status = reply->statusCode();
        if (!bounded->limitError().isEmpty() || reply->error() != NetworkReply::Error::None ||
            (status != 0 && (status < 200 || status > 299))) {
            const QString error = !bounded->limitError().isEmpty() ? bounded->limitError() : reply->errorString();
            // Later loads of this URL, at any size, are answered "failed before" unless they set
            // retryFailed.
            m_failedUrls.insert(diskKey(r->url));
            finish(id, QImage(), error);
            return;
        }
        const QByteArray data = bounded->body();
        const QUrl url = r->url;
        const QSize target = r->target;
        const auto cancelled = r->cancelled;
        const std::shared_ptr<DiskCache> disk = m_disk;
        // The request stays in the map during decoding, so new callers can still join it, while
        // its fetch slot is already free for another download.
        Background::run(
            this,
            [=] {
                QString error;
                QImage image = decode(data, target, &error);
                if (image.isNull() && error.isEmpty())
                    error = QStringLiteral("not a picture");
                if (image.isNull())
                    qCWarning(lcMedia).noquote()
                        << "picture" << WebAddress::forLog(url) << "cannot be decoded:" << error;
                // Only pictures are kept; a page of text behind a picture URL is not.
                if (!image.isNull())
                    disk->setDataForKey(data, diskKey(url), kDiskTimeoutSeconds);
                return std::make_pair(image, error);
            },
            [this, id, cancelled](const std::pair<QImage, QString> &out) {
                if (!cancelled->load())
                    finish(id, out.first, out.second);
            });
    });
}

// The pointer is good only until m_requests next changes; look the id up again after anything that
// may run callbacks.
ImageLoader::Request *ImageLoader::requestById(quint64 id)
{
    auto it = m_requests.find(id);
    return it == m_requests.end() ? nullptr : &it.value();
}

void ImageLoader::finish(quint64 id, const QImage &image, const QString &error)
{
    auto it = m_requests.find(id);
    if (it == m_requests.end())
        return; // cancelled meanwhile
    // Taken out of all the maps before any completion runs. A completion may then load the same
    // picture again and finds it in memory or starts a new request, instead of joining one that is
    // over.
    Request request = std::move(it.value());
    m_requests.erase(it);
    m_requestByKey.remove(request.key);
    for (const Waiter &w : std::as_const(request.waiters))
        m_requestByTicket.remove(w.ticket);
    if (!image.isNull())
        m_failedUrls.remove(diskKey(request.url));
    if (!image.isNull()) {
        QMutexLocker lock(&m_memoryMutex);
        // The cache owns the new QImage and deletes it at once if it alone exceeds the limit; the
        // waiters get their own image either way. The cost is at least 1, so no entry is free.
        m_memory.insert(request.key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes()));
    }
    for (const Waiter &w : std::as_const(request.waiters)) {
        if (w.owner && w.completion)
            w.completion(image, image.isNull() && error.isEmpty() ? QStringLiteral("no picture") : error);
    }
}

void ImageLoader::deliverLater(Waiter waiter, const QImage &image, const QString &error)
{
    // Kept as pending so that a cancel before delivery still works.
    m_pendingDeliveries.insert(waiter.ticket, waiter.owner.data());
    // Queued even on the loader's own thread, so the completion cannot run inside load().
    QMetaObject::invokeMethod(
        this,
        [this, waiter = std::move(waiter), image, error] {
            // False once cancel() has removed the ticket.
            if (!m_pendingDeliveries.remove(waiter.ticket))
                return;
            if (waiter.owner && waiter.completion)
                waiter.completion(image, error);
        },
        Qt::QueuedConnection);
}

void ImageLoader::cancel(quint64 ticket)
{
    ZORVIK_ASSERT_MAIN_THREAD();
    if (m_pendingDeliveries.remove(ticket))
        return;
    auto it = m_requestByTicket.find(ticket);
    if (it == m_requestByTicket.end())
        return;
    const quint64 id = it.value();
    m_requestByTicket.erase(it);
    Request *request = requestById(id);
    if (!request)
        return;
    request->waiters.removeIf([ticket](const Waiter &w) { return w.ticket == ticket; });
    // Others still want the picture, so only this waiter leaves and the work goes on.
    if (!request->waiters.isEmpty())
        return;
    request->cancelled->store(true);
    // Copied first, since removing the request below leaves the pointer to it dangling. The abort
    // comes last: a finished handler it sets off then finds no request and only frees the slot.
    QPointer<NetworkReply> reply = request->reply;
    m_requestByKey.remove(request->key);
    m_requests.remove(id);
    if (reply)
        reply->abort();
}

void ImageLoader::cancelAll(QObject *owner)
{
    ZORVIK_ASSERT_MAIN_THREAD();
    // Collected first, because cancel() removes entries from the very maps these loops walk.
    QList<quint64> tickets;
    for (auto it = m_pendingDeliveries.cbegin(); it != m_pendingDeliveries.cend(); ++it) {
        if (it.value() == owner)
            tickets.push_back(it.key());
    }
    for (const Request &request : std::as_const(m_requests)) {
        for (const Waiter &w : request.waiters) {
            if (w.owner == owner)
                tickets.push_back(w.ticket);
        }
    }
    for (quint64 ticket : std::as_const(tickets))
        cancel(ticket);
}

QImage ImageLoader::cachedImage(const QUrl &url, const QSize &targetSize) const
{
    // The copy is made under the lock, as an insertion or a clean-up on another thread could
    // delete the cached object; QImage shares its pixels, so copying is cheap.
    QMutexLocker lock(&m_memoryMutex);
    const QImage *image = m_memory.object(cacheKey(url, targetSize.isValid() ? targetSize : QSize()));
    return image ? *image : QImage();
}

// Running requests are untouched and put their pictures in again when they finish.
void ImageLoader::clearMemory()
{
    QMutexLocker lock(&m_memoryMutex);
    m_memory.clear();
}

void ImageLoader::clearDisk()
{
    m_disk->clear();
}

void ImageLoader::clearCaches()
{
    clearMemory();
    clearDisk();
    // Kept-alive connections go too (their servers may be gone); the network
    // lives on the loader's thread.
    auto dropConnections = [this] {
        if (m_network)
            m_network->clearConnectionCache();
    };
    // From another thread the connections are dropped only later, when the loader's event loop
    // gets to it; both caches are already cleared on return.
    if (QThread::currentThread() == thread())
        dropConnections();
    else
        QMetaObject::invokeMethod(this, dropConnections, Qt::QueuedConnection);
}

void ImageLoader::setMemoryLimit(qint64 bytes)
{
    QMutexLocker lock(&m_memoryMutex);
    // Lowering the limit evicts entries at once until the rest fits; a negative value counts as 0.
    m_memory.setMaxCost(qMax<qint64>(0, bytes));
}
