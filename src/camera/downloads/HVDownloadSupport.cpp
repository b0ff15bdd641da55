/*
 * Gives the download code its folders, disk figures, size texts and the final move into the album.
 * The two size helpers are not inverses: formatting steps by 1000, parsing by 1024. The album move
 * hands the file to the library and finishes in a callback, which deletes the local copy, sets the
 * task's status and then posts the notification, so observers read the new status.
 */
#include "HVDownloadSupport.h"

#include "Paths.h"

#include <QDir>
#include <QStorageInfo>

namespace DownloadSupport {

QString downloadFolder()
{
    return Paths::ensure(QDir(Paths::caches()).filePath(QStringLiteral("QuonFileDown")));
}

QString firmwareFolder()
{
    return Paths::ensure(QDir(Paths::caches()).filePath(QStringLiteral("FireWareFile")));
}

static QStorageInfo homeVolume()
{
    const QString home = Paths::home().isEmpty() ? QDir::homePath() : Paths::home();
    return QStorageInfo(home);
}

qint64 freeDiskSpace()
{
    const QStorageInfo info = homeVolume();
    // An unreadable volume and a negative figure both become 0, so callers need a single check.
    return info.isValid() && info.isReady() ? qMax<qint64>(0, info.bytesAvailable()) : 0;
}

qint64 totalDiskSpace()
{
    const QStorageInfo info = homeVolume();
    return info.isValid() && info.isReady() ? qMax<qint64>(0, info.bytesTotal()) : 0;
}

QString formatByteCount(qint64 bytes)
{
    // File style: decimal units, "Zero KB" for nothing, whole bytes below 1 KB,
    // three significant digits at most above.
    if (bytes == 0)
        return QStringLiteral("Zero KB");
    const bool negative = bytes < 0;
    double value = double(negative ? -bytes : bytes);
    QString text;
    if (value < 1000) {
        text = QString::number(qint64(value)) + (value == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
    } else {
        static const char *const units[] = {"KB", "MB", "GB", "TB", "PB"};
        int unit = 0;
        value /= 1000;
        // Stepping up at 999.5 rather than 1000 avoids a text such as "1000 KB": 999600 bytes is
        // 999.6 KB, becomes 0.9996 MB and prints as "1 MB". PB is the last unit, however large the
        // value.
        while (value >= 999.5 && unit < 4) {
            value /= 1000;
            ++unit;
        }
        // KB whole, larger units with one decimal below 100.
        const int decimals = unit == 0 || value >= 99.95 ? 0 : 1;
        QString number = QString::number(value, 'f', decimals);
        if (number.endsWith(QLatin1String(".0")))
            number.chop(2);
        text = number + QLatin1Char(' ') + QLatin1String(units[unit]);
    }
    return negative ? QLatin1Char('-') + text : text;
}

qint64 stringToLong(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return 0;
    // The number must be whole: "1.5 GB" does not convert and gives 0.
    const qint64 number = parts.at(0).toLongLong();
    const QString unit = parts.at(1);
    if (unit == QLatin1String("KB"))
        return number * 1024;
    if (unit == QLatin1String("MB"))
        return number * 1048576;
    if (unit == QLatin1String("GB"))
        return number * 1073741824LL;
    return 0;
}

} // namespace DownloadSupport

#include "ALAssetsLibraryAddCustomAlbum.h"
#include "HVDownTask.h"
#include "NotificationCenter.h"

#include <QFile>
#include <QPointer>

void DownloadSupport::moveTaskToAlbum(HVDownTask *task)
{
    if (!task)
        return;
    // If the task is deleted before the callback runs, this pointer reads null and the callback
    // leaves without touching the file.
    QPointer<HVDownTask> guard(task);
    const QString file = task->savePath();
    ALAssetsLibraryAddCustomAlbum::addAssetToAlbum(
        file, QString::fromLatin1(ALAssetsLibraryAddCustomAlbum::kAlbumName), task->name(),
        [guard, file](const QString &error) {
            if (!error.isEmpty() || !guard)
                return;
            // A file that is already gone counts as removed; the status becomes 5 only while a
            // copy is still on disk.
            const bool removed = QFile::remove(file) || !QFile::exists(file);
            guard->setStatus(removed ? 1 : 5);
            NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("kHTTP_LOADED_NOTIFICATION"),
                                                                     notificationObject(guard));
        });
}
