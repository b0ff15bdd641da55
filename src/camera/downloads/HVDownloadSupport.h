#pragma once

#include <QString>
#include <QtGlobal>

// What the download queue needs of the application's file helpers: its folder,
// the disk space and the byte-count texts. Kept in one place so the queue does
// not depend on how the application core provides them.
namespace DownloadSupport {
// <Caches>/QuonFileDown, created when missing.
QString downloadFolder();
// <Caches>/FireWareFile, created when missing.
QString firmwareFolder();
// Free and total bytes of the file system holding the application's home; 0 when
// unreadable.
qint64 freeDiskSpace();
qint64 totalDiskSpace();
// A byte count as the platform's file-style text (decimal units).
QString formatByteCount(qint64 bytes);
// The size-text parser: "500 MB" -> 524288000 ("KB", "MB", "GB"; other units 0).
qint64 stringToLong(const QString &text);
} // namespace DownloadSupport

class HVDownTask;
namespace DownloadSupport {
// The album move of a finished download: adds <savePath> to the album "zorvik",
// deletes the local copy, sets status 1 (5 when the copy could not be deleted)
// and posts "kHTTP_LOADED_NOTIFICATION". When the library refuses the file
// nothing changes (status stays 6, the local file stays).
void moveTaskToAlbum(HVDownTask *task);
} // namespace DownloadSupport
