#include "AlbumThumbnailer.h"

#include "Background.h"
#include "VideoPoster.h"

#include <QImageReader>

#include <QThread>
#include <algorithm>

AlbumThumbnailer::AlbumThumbnailer(QObject *parent) : QObject(parent), m_cache(kCacheBytes) {}

AlbumThumbnailer::~AlbumThumbnailer() = default;

int AlbumThumbnailer::workers()
{
    return qBound(2, QThread::idealThreadCount() / 2, 4);
}

void AlbumThumbnailer::setSide(int pixels)
{
    if (pixels == m_side)
        return;
    m_side = pixels;
    m_cache.clear();
    m_failed.clear();
}

QImage AlbumThumbnailer::thumbnail(const QString &key) const
{
    const QImage *image = m_cache.object(key);
    return image ? *image : QImage();
}

void AlbumThumbnailer::want(const QList<Item> &items)
{
    m_queue.clear();
    for (const Item &item : items) {
        if (!isAnswered(item.key) && !m_running.contains(item.key))
            m_queue << item;
    }
    // Photos first: they take a millisecond each, a video many more.
    std::stable_partition(m_queue.begin(), m_queue.end(), [](const Item &item) { return !item.video; });
    prepareVideosIfDue();
    startMore();
}

void AlbumThumbnailer::prepareVideosIfDue()
{
    if (m_preparingVideos || VideoPoster::isPrepared())
        return;
    const auto isVideo = [](const Item &item) { return item.video; };
    if (std::none_of(m_queue.cbegin(), m_queue.cend(), isVideo))
        return;
    // The video decoder's libraries open on a worker of their own while the
    // photos are made, once the first photo has loaded the picture reader:
    // libraries open one at a time, and FFmpeg's take long.
    if (!m_photoMade && std::any_of(m_queue.cbegin(), m_queue.cend(), [](const Item &item) { return !item.video; }))
        return;
    m_preparingVideos = true;
    Background::run([] { VideoPoster::prepare(); });
}

void AlbumThumbnailer::startMore()
{
    while (!m_queue.isEmpty() && m_running.size() < workers()) {
        const Item item = m_queue.takeFirst();
        m_running.insert(item.key);
        const int side = m_side;
        Background::run(
            this, [item, side] { return make(item.path, item.video, side); },
            [this, key = item.key, side, video = item.video](const QImage &image) {
                finished(key, side, image, video);
            });
    }
}

void AlbumThumbnailer::finished(const QString &key, int side, const QImage &image, bool video)
{
    m_running.remove(key);
    if (!video && !m_photoMade) {
        m_photoMade = true;
        prepareVideosIfDue();
    }
    if (side == m_side) {
        if (image.isNull())
            m_failed.insert(key); // answered all the same: the grid never waits on it
        else
            m_cache.insert(key, new QImage(image), qMax<qint64>(1, image.sizeInBytes()));
        Q_EMIT answered(key);
    }
    startMore();
}

QImage AlbumThumbnailer::make(const QString &path, bool video, int side)
{
    if (side <= 0)
        return QImage();
    QImage picture;
    if (video) {
        // Scaled to cover the square as it is converted; never a full-size frame.
        picture = VideoPoster::firstFrame(path, QSize(side, side), Qt::KeepAspectRatioByExpanding);
    } else {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        if (!size.isValid() || size.isEmpty())
            return QImage();
        // A scaled read: the decoder makes the small picture directly.
        reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatioByExpanding));
        picture = reader.read();
    }
    if (picture.isNull())
        return QImage();
    const QImage filled = picture.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return filled.copy((filled.width() - side) / 2, (filled.height() - side) / 2, side, side)
        .convertToFormat(QImage::Format_RGB32);
}
