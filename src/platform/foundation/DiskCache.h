#pragma once

#include <QByteArray>
#include <QImage>
#include <QMutex>
#include <QString>

// A small keyed cache on disk with time-outs: strings, data and images by key,
// each entry one file under a folder of the caches folder (keys hashed to file
// names). Thread-safe; the clean-up jobs clear it from worker threads.
class DiskCache
{
public:
    // The application's shared cache (thumbnails, video durations, images).
    static DiskCache &shared();

    // A cache in Paths::caches()/folderName; the folder is looked up at each
    // use, so it follows ZORVIK_HOME.
    explicit DiskCache(const QString &folderName);

    QString folderPath() const;
    // The file name an entry of key is stored under.
    static QString fileNameForKey(const QString &key);

    // timeoutSeconds <= 0: the entry never expires.
    void setDataForKey(const QByteArray &data, const QString &key, qint64 timeoutSeconds);
    void setStringForKey(const QString &text, const QString &key, qint64 timeoutSeconds);
    void setImageForKey(const QImage &image, const QString &key, qint64 timeoutSeconds);

    // Empty / null when missing or expired (an expired entry is removed).
    QByteArray dataForKey(const QString &key) const;
    QString stringForKey(const QString &key) const;
    QImage imageForKey(const QString &key) const;
    bool hasEntryForKey(const QString &key) const;

    void removeEntryForKey(const QString &key);
    void removeExpiredEntries();
    void clear();

private:
    bool readEntry(const QString &key, QByteArray *payload) const;

    QString m_folderName;
    mutable QMutex m_mutex;
};
