#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

// The album grid's thumbnails: square pictures at the cell's size in pixels,
// made on the background pool, kWorkers at a time (a photo with a scaled
// read, a video from its first frame), only for the items the grid wants now
// (its cells on screen). An ask
// that is no longer wanted is dropped before it starts. Made thumbnails stay
// in a bounded cache; an item whose thumbnail cannot be made is answered as
// failed and not tried again. Main thread, except make().
class AlbumThumbnailer : public QObject
{
    Q_OBJECT
public:
    struct Item
    {
        QString key; // the grid's name of the item
        QString path;
        bool video = false;
    };
    // Thumbnails made at once: a screenful is mostly decoding, which spreads
    // over the cores (a video poster decodes on one thread of its own).
    static int workers();
    static constexpr qint64 kCacheBytes = 24LL << 20;

    explicit AlbumThumbnailer(QObject *parent = nullptr);
    ~AlbumThumbnailer() override;

    void setSide(int pixels);
    int side() const { return m_side; }
    // The items wanted now, first first; replaces what was wanted before.
    void want(const QList<Item> &items);
    QImage thumbnail(const QString &key) const;
    // Made or failed.
    bool isAnswered(const QString &key) const { return m_cache.contains(key) || m_failed.contains(key); }
    bool hasFailed(const QString &key) const { return m_failed.contains(key); }
    int runningCount() const { return int(m_running.size()); }
    // Every wanted item answered and nothing running.
    bool isIdle() const { return m_queue.isEmpty() && m_running.isEmpty(); }

    // A square thumbnail of side pixels, aspect filled; null when the file
    // cannot be read. Any thread.
    static QImage make(const QString &path, bool video, int side);

Q_SIGNALS:
    void answered(const QString &key);

private:
    void startMore();
    void finished(const QString &key, int side, const QImage &image, bool video);
    void prepareVideosIfDue();

    int m_side = 0;
    QList<Item> m_queue;
    QSet<QString> m_running;
    QCache<QString, QImage> m_cache;
    QSet<QString> m_failed;
    bool m_preparingVideos = false;
    bool m_photoMade = false;
};
