/*
 * Moves thumbnail reading and decoding onto one background worker and brings each result back to
 * the main thread. lookup() and decode() wrap their work in run(), which counts it as pending
 * until its result step has had its turn. Separately, a generation counter tells a cell's
 * CellThumbnailRequest whether the request it holds dates from before the queue was last emptied.
 */
#include "HVFileThumbnails.h"

#include "DecodeFrame.h"
#include "DiskCache.h"
#include "HVThumbClient.h"
#include "Logging.h"
#include "MainThread.h"
#include "SerialWorker.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <atomic>

namespace {

std::atomic<quint64> g_generation{1};
std::atomic<int> g_pending{0};

// A worker of their own: thumbnails never wait behind, or hold up, other
// background work, and they are read and decoded in the order asked. It
// finishes with the application object, before the image plugins go.
SerialWorker &worker()
{
    static SerialWorker *instance = [] {
        auto *created = new SerialWorker();
        qAddPostRoutine([] { worker().finish(); });
        return created;
    }();
    return *instance;
}

// Runs job off the main thread, then its result step on the main thread while
// context lives. The guard is made here, on the caller's (main) thread.
void run(QObject *context, std::function<std::function<void()>()> job)
{
    QPointer<QObject> guard(context);
    // Counted before the job is posted, so isIdle() cannot report true between the call and the
    // worker's start.
    ++g_pending;
    worker().post([guard, job = std::move(job)] {
        std::function<void()> result = job();
        runOnMainThread([guard, result = std::move(result)] {
            // Lowered even when the context has gone and the result is skipped; otherwise isIdle()
            // would stay false.
            --g_pending;
            if (guard && result)
                result();
        });
    });
}

} // namespace

QImage HVFileThumbnails::aspectFill(const QImage &image, const QSize &size)
{
    if (image.isNull() || size.isEmpty())
        return image;
    // The scaled picture covers size and overhangs in one direction at most. A 160x90 picture for
    // 80x80 becomes 142x80, and the copy starts at x = 31, y = 0.
    const QImage scaled = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const int x = (scaled.width() - size.width()) / 2;
    const int y = (scaled.height() - size.height()) / 2;
    return scaled.copy(x, y, size.width(), size.height());
}

void HVFileThumbnails::lookup(QObject *context, const QString &path, const QString &pathMain, const QSize &displaySize,
                              LookupDone done)
{
    run(context, [path, pathMain, displaySize, done = std::move(done)]() -> std::function<void()> {
        const QImage cached =
            path.isEmpty() ? QImage() : DiskCache::shared().imageForKey(HVThumbClient::cacheKeyForText(path));
        const QString duration = pathMain.isEmpty()
                                     ? QString()
                                     : DiskCache::shared().stringForKey(HVThumbClient::durationCacheKey(pathMain));
        const QImage shown = aspectFill(cached, displaySize);
        return [done, shown, duration] { done(shown, duration); };
    });
}

void HVFileThumbnails::decode(QObject *context, const QByteArray &data, bool keyFrame, int screenWidth,
                              const QString &cachePath, const QSize &displaySize, DecodeDone done)
{
    run(context,
        [data, keyFrame, screenWidth, cachePath, displaySize, done = std::move(done)]() -> std::function<void()> {
            QImage picture;
            if (keyFrame) {
                if (!data.isEmpty()) {
                    DecodeFrame decoder(screenWidth);
                    if (decoder.setupFFmpeg())
                        picture = decoder.decodeFrametoRgb(data);
                    decoder.deinitFFmpeg();
                }
            } else {
                picture = QImage::fromData(data);
            }
            // The whole picture is cached, not the crop, so a later lookup() can crop it for
            // another displaySize. A null picture is not stored, which leaves an earlier entry
            // under the key alone.
            if (!picture.isNull())
                DiskCache::shared().setImageForKey(picture, HVThumbClient::cacheKeyForText(cachePath), kCacheSeconds);
            else
                qCWarning(lcMedia).noquote() << (keyFrame ? "key frame" : "thumbnail") << "of" << cachePath
                                             << "cannot be decoded from" << data.size() << "bytes";
            const QImage shown = aspectFill(picture, displaySize);
            return [done, shown] { done(shown); };
        });
}

bool HVFileThumbnails::isIdle()
{
    return g_pending.load() == 0;
}

quint64 HVFileThumbnails::queueGeneration()
{
    return g_generation.load();
}

void HVFileThumbnails::newQueueGeneration()
{
    ++g_generation;
}

void HVFileThumbnails::clearQueue()
{
    HVThumbClient::sharedManager()->clearQueue();
    // Without a new generation, cells would take their dropped requests for ones still on the way
    // and not ask again.
    newQueueGeneration();
}

void CellThumbnailRequest::ask(const HVFileManagerObject &file, HVThumbImageView *view, const QString &kind)
{
    // A reused cell may hold a request for another file, so the path has to match as well as the
    // generation.
    if (m_request && m_request->path() == file.path && m_generation == HVFileThumbnails::queueGeneration())
        return;
    m_request = std::make_shared<HVFileSendObject>(file.path, file.pathMain, file.nameMain, view, kind);
    m_generation = HVFileThumbnails::queueGeneration();
    HVThumbClient::sharedManager()->sendFileThumToFileQueue(m_request);
}

void CellThumbnailRequest::settle()
{
    // A use count of 1 means that this cell is the last holder: the queue has let the request go.
    // While anyone else shares it, it stays pending.
    if (m_request && m_request.use_count() == 1)
        m_request.reset();
}
