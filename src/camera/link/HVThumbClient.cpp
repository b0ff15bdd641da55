/*
 * Feeds thumbnail requests to the camera link one by one, with m_continuance as the gate. A new
 * request or a changed flag calls schedule, which posts queueRun; that closes the gate and sends,
 * and the end of a transfer opens it again through thumbLoaded.
 */
#include "HVThumbClient.h"

#include "DiskCache.h"
#include "HVSendCommandHandler.h"
#include "KDSocketServe.h"
#include "MainThread.h"
#include "NotificationCenter.h"

#include <QCoreApplication>

HVThumbClient *HVThumbClient::sharedManager()
{
    static HVThumbClient *instance = livingOnMainThread(new HVThumbClient);
    return instance;
}

HVThumbClient::HVThumbClient()
{
    enterFileManager();
}

void HVThumbClient::enterFileManager()
{
    ZORVIK_ASSERT_MAIN_THREAD();
    m_continuance = true;
    m_stop = false;
    m_pause = false;
    // Removed first so the handler is registered once however often we enter.
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.removeObserver(this, LinkNotification::Loaded);
    center.removeObserver(this, LinkNotification::LoadFailed);
    center.addObserver(this, LinkNotification::Loaded, [this](const Notification &) { thumbLoaded(); });
    center.addObserver(this, LinkNotification::LoadFailed, [this](const Notification &) { thumbLoaded(); });
    schedule();
}

// The flags stay as they are. If a request is still out, its end is no longer heard, and
// enterFileManager opens the gate again.
void HVThumbClient::exitFileManager()
{
    ZORVIK_ASSERT_MAIN_THREAD();
    m_queue.clear();
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.removeObserver(this, LinkNotification::Loaded);
    center.removeObserver(this, LinkNotification::LoadFailed);
}

// A pause survives this call, unlike a stop.
void HVThumbClient::clearQueue()
{
    ZORVIK_ASSERT_MAIN_THREAD();
    m_queue.clear();
    m_continuance = true;
    m_stop = false;
}

void HVThumbClient::sendFileThumToFileQueue(const HVFileSendObjectPtr &request)
{
    ZORVIK_ASSERT_MAIN_THREAD();
    m_queue.enterQueue(request);
    schedule();
}

void HVThumbClient::setContinuance(bool value)
{
    ZORVIK_ASSERT_MAIN_THREAD();
    m_continuance = value;
    schedule();
}

void HVThumbClient::setStop(bool value)
{
    ZORVIK_ASSERT_MAIN_THREAD();
    m_stop = value;
    schedule();
}

void HVThumbClient::setPause(bool value)
{
    ZORVIK_ASSERT_MAIN_THREAD();
    m_pause = value;
    schedule();
}

void HVThumbClient::thumbLoaded()
{
    setContinuance(true);
}

QString HVThumbClient::cacheKeyForText(const QString &text)
{
    // 64-bit FNV-1a of the UTF-8 text: the same in every run and on every
    // machine, unlike qHash, which is seeded per process.
    quint64 hash = 14695981039346656037ULL;
    const QByteArray bytes = text.toUtf8();
    for (const char c : bytes) {
        // The cast to quint8 keeps bytes above 127 from being sign-extended: where char is signed,
        // 0xC3 would otherwise enter as 0xFFFFFFFFFFFFFFC3 and change the key. The multiplication
        // wraps at 64 bits, as the hash expects.
        hash ^= quint64(quint8(c));
        hash *= 1099511628211ULL;
    }
    return QStringLiteral("thumb_") + QString::number(hash);
}

QString HVThumbClient::durationCacheKey(const QString &pathMain)
{
    return cacheKeyForText(pathMain + QStringLiteral("time"));
}

void HVThumbClient::schedule()
{
    // m_scheduled keeps a single run pending, so ten requests added in one turn post one queueRun.
    if (m_scheduled || m_stop || m_pause || !m_continuance || m_queue.isEmpty())
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(
        this, [this] { queueRun(); }, Qt::QueuedConnection);
}

void HVThumbClient::queueRun()
{
    // Cleared first, so a schedule() from here on can post the next run.
    m_scheduled = false;
    while (!m_stop && !m_pause && m_continuance && !m_queue.isEmpty()) {
        // Closing the gate ends the loop after one sent request. With two stale requests ahead of
        // a current one, both are dropped, the third is sent and the loop stops.
        m_continuance = false;
        const HVFileSendObjectPtr request = m_queue.exitQueue();
        const ThumbTarget *view = request ? request->imgView() : nullptr;
        if (!request || !request->hasFile() || !view || view->path() != request->path()) {
            // The view now shows another file (or is gone): drop, take the next.
            m_continuance = true;
            continue;
        }
        // The information is asked for the main file, the picture for the request's own path. The
        // gate waits for the picture alone.
        if (request->type() == QLatin1String("idr") &&
            DiskCache::shared().stringForKey(durationCacheKey(request->pathMain())).isEmpty()) {
            QVariantMap dic;
            dic.insert(QStringLiteral("name"), request->nameMain());
            HVSendCommandHandler::getMediaInfoDic(request->pathMain(), dic);
        }
        HVSendCommandHandler::getThumbFileParamWithType(request->path(), request->type());
    }
}
