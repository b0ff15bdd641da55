/*
 * Keeps each entry in its own file, named by a hash of the key, as a 12-byte header followed by
 * the payload. The string and image calls convert to and from bytes and go through setDataForKey()
 * and readEntry(), which alone write and read the whole format. Expiry is checked at each read,
 * and removeExpiredEntries() sweeps up entries nobody asks for again. One mutex per cache object
 * guards the files; it is not recursive, so a method that holds it must not call another that
 * takes it.
 */
#include "DiskCache.h"

#include "Paths.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QSaveFile>
#include <QtEndian>

namespace {
// Each entry file: magic, expiry (ms since the epoch, 0 = never, big-endian),
// then the payload.
const QByteArray kMagic("ZDC1");
constexpr qsizetype kHeaderSize = 4 + 8;

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}
} // namespace

DiskCache &DiskCache::shared()
{
    static DiskCache cache(QStringLiteral("DiskCache"));
    return cache;
}

DiskCache::DiskCache(const QString &folderName) : m_folderName(folderName) {}

// Needs no lock: m_folderName is set only in the constructor. The locked methods can therefore
// call it freely.
QString DiskCache::folderPath() const
{
    return Paths::caches() + QLatin1Char('/') + m_folderName;
}

// Hashing gives 40 hex digits whatever the key holds, so slashes or very long keys are fine as
// file names. Changing the hash would orphan the entries already on disk.
QString DiskCache::fileNameForKey(const QString &key)
{
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex());
}

void DiskCache::setDataForKey(const QByteArray &data, const QString &key, qint64 timeoutSeconds)
{
    QMutexLocker lock(&m_mutex);
    const QString folder = Paths::ensure(folderPath());
    QByteArray header = kMagic;
    // Grows the 4 magic bytes to 12; the 8 new bytes are uninitialised until the expiry is written
    // over them.
    header.resize(kHeaderSize);
    // Stored as an absolute time: at 1,000,000 ms a time-out of 60 s gives 1,060,000, and the
    // entry counts as expired from that very millisecond.
    const qint64 expiry = timeoutSeconds > 0 ? nowMs() + timeoutSeconds * 1000 : 0;
    qToBigEndian<qint64>(expiry, header.data() + 4);
    // QSaveFile writes to a temporary file and replaces the target only at commit(), so an earlier
    // entry survives a failed write.
    QSaveFile file(folder + QLatin1Char('/') + fileNameForKey(key));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(header);
    file.write(data);
    file.commit();
}

void DiskCache::setStringForKey(const QString &text, const QString &key, qint64 timeoutSeconds)
{
    setDataForKey(text.toUtf8(), key, timeoutSeconds);
}

void DiskCache::setImageForKey(const QImage &image, const QString &key, qint64 timeoutSeconds)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // An image that is null or cannot be encoded stores nothing, and an older entry under the key
    // stays.
    if (image.isNull() || !image.save(&buffer, "PNG"))
        return;
    setDataForKey(png, key, timeoutSeconds);
}

bool DiskCache::readEntry(const QString &key, QByteArray *payload) const
{
    // Held through the removals below too, so an entry that another thread stores meanwhile
    // through this object is not deleted on the strength of the old bytes.
    QMutexLocker lock(&m_mutex);
    const QString path = folderPath() + QLatin1Char('/') + fileNameForKey(key);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    // The size check comes first because the expiry is read from bytes 4 to 11. A header with no
    // payload is a valid, empty entry.
    if (bytes.size() < kHeaderSize || !bytes.startsWith(kMagic)) {
        QFile::remove(path);
        return false;
    }
    const qint64 expiry = qFromBigEndian<qint64>(bytes.constData() + 4);
    if (expiry != 0 && expiry <= nowMs()) {
        QFile::remove(path);
        return false;
    }
    if (payload)
        *payload = bytes.mid(kHeaderSize);
    return true;
}

QByteArray DiskCache::dataForKey(const QString &key) const
{
    QByteArray payload;
    return readEntry(key, &payload) ? payload : QByteArray();
}

QString DiskCache::stringForKey(const QString &key) const
{
    return QString::fromUtf8(dataForKey(key));
}

QImage DiskCache::imageForKey(const QString &key) const
{
    QByteArray payload;
    if (!readEntry(key, &payload))
        return QImage();
    return QImage::fromData(payload);
}

// Reads the entry in full and, like the getters, deletes it when it is malformed or expired.
bool DiskCache::hasEntryForKey(const QString &key) const
{
    return readEntry(key, nullptr);
}

void DiskCache::removeEntryForKey(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    QFile::remove(folderPath() + QLatin1Char('/') + fileNameForKey(key));
}

void DiskCache::removeExpiredEntries()
{
    QMutexLocker lock(&m_mutex);
    QDir dir(folderPath());
    const qint64 now = nowMs();
    const QStringList names = dir.entryList(QDir::Files);
    for (const QString &name : names) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The header is enough to decide, so large payloads are not loaded. Files in the folder
        // without the magic are removed as well.
        const QByteArray header = file.read(kHeaderSize);
        file.close();
        const bool bad = header.size() < kHeaderSize || !header.startsWith(kMagic);
        const qint64 expiry = bad ? 0 : qFromBigEndian<qint64>(header.constData() + 4);
        if (bad || (expiry != 0 && expiry <= now))
            QFile::remove(dir.filePath(name));
    }
}

void DiskCache::clear()
{
    QMutexLocker lock(&m_mutex);
    QDir dir(folderPath());
    if (dir.exists())
        dir.removeRecursively();
}
