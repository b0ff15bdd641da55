#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;

// The application's working folders under the caches folder, storage space,
// size texts, the move of a finished download into the album "zorvik", and the
// cache clean-up run at every camera session start and stop.
//
// File names given here come from the camera: only a plain base name is
// accepted (not empty, not "." or "..", no separator, no control character)
// and every path stays inside its folder; anything else is refused.
class HVFileUtilPlus
{
public:
    static inline const QString kDownFolder = QStringLiteral("QuonFileDown");
    static inline const QString kFinishedFolder = QStringLiteral("QuonFileFinished");
    static inline const QString kFirmwareFolder = QStringLiteral("FireWareFile");
    static inline const QString kAlbumName = QStringLiteral("zorvik");

    // Folders.
    static QString getFilePath(const QString &folderName); // empty for a refused name
    static void deleteQuonFolder(const QString &folderName);
    static void deleteQuonFolderFileName(const QString &folderName, const QString &fileName);
    static QStringList getFiles(const QString &folderName);

    // Files of "QuonFileDown".
    static bool saveFileDataFilePath(const QByteArray &data, const QString &fileName);
    static QByteArray getDataName(const QString &fileName);
    static qint64 fileSizeAtPath(const QString &fileName);
    static void removeDoanLoadFailFile(const QString &fileName);
    static void removeFile(const QString &fileName); // to "QuonFileFinished"

    // The path of fileName inside folderPath, or empty when the name is not a
    // plain base name or the result would leave the folder.
    static QString safeChildPath(const QString &folderPath, const QString &fileName);
    static bool isPlainFileName(const QString &name);
    // Camera names with "mp4" in any letter case are videos.
    static bool isVideoName(const QString &name);

    // The album move of a file of "QuonFileDown". Main thread. done (main
    // thread, while context lives) says whether the file reached the album;
    // the bare-name form reports nothing. In the album the file is named
    // albumName (the camera's own name; empty: its local name), tagged only
    // where another file there has that name.
    static void removeFileToAublm(const QString &fileName, const QString &albumName = QString());
    static void moveToAlbum(const QString &fileName, QObject *context, std::function<void(bool saved)> done,
                            const QString &albumName = QString());
    // Names in "QuonFileDown" being moved into the album right now.
    static QStringList namesBeingSaved();

    // Clean-ups: queued on one serial worker, one after another; return at
    // once. Their steps on the download managers run on the main thread.
    static void cleanCachesDirIfNeed();
    static void cleanDownLoadFilel();
    // Main thread, at termination (and in tests): runs the event loop until
    // every queued clean-up has finished.
    static void waitForCleanUps();
    // Termination: lets the queued clean-ups finish and joins their worker.
    static void stopCleanUps();
    static int pendingCleanUps();
    // What the clean-ups empty besides the download folder: by default the
    // shared keyed disk cache, and no web-image cache until one is installed.
    static void setKeyedCacheClear(std::function<void()> clear);
    static void setWebImageCacheClear(std::function<void()> clear);
    static void clearKeyedCache();
    // Main thread steps of the clean-ups: stopping the download queue (session
    // start and stop) and the second downloader (the older clean-up). The
    // application installs them; without them the steps do nothing.
    static void setDownloadStops(std::function<void()> downloadQueue, std::function<void()> secondDownloader);

    // Storage of the file system that holds the home folder.
    static QString totalDiskSpace();
    static QString freeDiskSpace();
    static qint64 totalDiskSpaceNotString();
    static qint64 freeDiskSpaceNotString();
    static QString formatByteCount(qint64 bytes);

    // Size texts.
    static QString turnToMBAllSize(qint64 size, qint64 allSize);
    static QString turnToSpeed(qint64 bytesPerSecond);
    static QString turnToGMK(qint64 kilobytes);
    // "500 MB" -> 524288000; 0 for a text without a known unit or too large.
    static qint64 stringToLong(const QString &text);

    // Groups records by the first 10 characters of their time, run by run; a
    // later run of a day replaces an earlier one.
    template <typename Record, typename TimeOf>
    static QHash<QString, QList<Record>> dicFromArr(const QList<Record> &records, TimeOf timeOf)
    {
        QHash<QString, QList<Record>> out;
        QString day;
        QList<Record> group;
        for (const Record &record : records) {
            const QString current = timeOf(record).left(10);
            if (!group.isEmpty() && current != day) {
                out.insert(day, group);
                group.clear();
            }
            day = current;
            group.push_back(record);
        }
        out.insert(day, group);
        return out;
    }
};
