#include "AlbumThumbnailer.h"

#include "Background.h"
#include "VideoPoster.h"

#include <QImageReader>

AlbumThumbnailer::AlbumThumbnailer(QObject *parent) : QObject(parent), m_cache(kCacheBytes) {}

AlbumThumbnailer::~AlbumThumbnailer() = default;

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
    startMore();
}

void AlbumThumbnailer::startMore()
{
    while (!m_queue.isEmpty() && m_running.size() < kWorkers) {
        const Item item = m_queue.takeFirst();
        m_running.insert(item.key);
        const int side = m_side;
        Background::run(
            this, [item, side] { return make(item.path, item.video, side); },
            [this, key = item.key, side](const QImage &image) { finished(key, side, image); });
    }
}

void AlbumThumbnailer::finished(const QString &key, int side, const QImage &image)
{
    m_running.remove(key);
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
        // Big enough to cover the square for any usual aspect; never a full-size frame.
        picture = VideoPoster::firstFrame(path, QSize(side * 3, side * 3));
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
