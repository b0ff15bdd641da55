#pragma once

#include "HVFileManagerObject.h"
#include "HVFileSendObject.h"
#include "HVThumbImageView.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <functional>

class QLabel;

// The file browser's side of the thumbnail cache: reading a cached thumbnail
// (and a video's cached duration), and turning the camera's bytes into a
// picture that is then cached, both off the main thread. Results come back on
// the main thread while their context lives. Keys are the thumbnail queue's
// (HVThumbClient::cacheKeyForText), so every screen finds what another cached.
class HVFileThumbnails
{
public:
    HVFileThumbnails() = delete;

    static constexpr qint64 kCacheSeconds = 86400;

    using LookupDone = std::function<void(const QImage &thumbnail, const QString &duration)>;
    using DecodeDone = std::function<void(const QImage &picture)>;

    // The cached thumbnail of path and, when pathMain is given, the cached
    // duration of that main file (empty texts and null pictures when missing).
    // The picture comes cropped to fill displaySize.
    static void lookup(QObject *context, const QString &path, const QString &pathMain, const QSize &displaySize,
                       LookupDone done);
    // A JPEG thumbnail, or with keyFrame one H.264 key frame decoded at
    // screenWidth; the picture is cached under the key of cachePath and comes
    // back cropped to fill displaySize (null when the bytes make no picture).
    static void decode(QObject *context, const QByteArray &data, bool keyFrame, int screenWidth,
                       const QString &cachePath, const QSize &displaySize, DecodeDone done);
    // True when no lookup or decode is waiting or running (tests, benchmarks).
    static bool isIdle();

    // The thumbnail queue's requests of the browser's cells are good until
    // the queue is emptied; each emptying starts a new generation, and a cell
    // asks again for a file whose request belongs to an older one.
    static quint64 queueGeneration();
    // Empties the thumbnail queue (HVThumbClient::clearQueue) and starts a new generation.
    static void clearQueue();
    static void newQueueGeneration();

    // Crops image to fill size (the platform's aspect-fill), centred.
    static QImage aspectFill(const QImage &image, const QSize &size);
};

// A cell's request for its file's thumbnail: a request still queued (or on
// its way) since the queue was last emptied is not asked again.
class CellThumbnailRequest
{
public:
    // Queues a request of kind ("thumb", "idr") for file into view.
    void ask(const HVFileManagerObject &file, HVThumbImageView *view, const QString &kind);
    // The queue has sent or dropped the request without an answer for it:
    // the next ask() asks again.
    void settle();
    void reset() { m_request.reset(); }
    HVFileSendObjectPtr pending() const { return m_request; }

private:
    HVFileSendObjectPtr m_request;
    quint64 m_generation = 0;
};
