#include "HVFileUtilPlus.h"

#include "DiskCache.h"
#include "Logging.h"
#include "MainThread.h"
#include "Paths.h"
#include "PhotoLibrary.h"
#include "SerialWorker.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QSaveFile>
#include <QSet>
#include <QStorageInfo>
#include <cmath>

#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The clean-ups run one after another, each as a chain of steps on one
// serial worker. A step that touches main-thread state (a download manager)
// is handed to the main thread, which then hands the rest of the chain back:
// neither thread ever waits for the other. The next clean-up starts when the
// last step of the one before has run.
class CleanUpQueue
{
public:
    struct Step
    {
        bool onMain = false;
        std::function<void()> fn;
    };
    using Chain = std::vector<Step>;

    void post(Chain chain)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopped)
                return;
            m_chains.push_back(std::make_shared<Chain>(std::move(chain)));
            if (m_chains.size() > 1)
                return; // starts when the one before has finished
        }
        runStep(front(), 0);
    }

    int pending()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return int(m_chains.size());
    }

    // Main thread: runs the event loop (where the main-thread steps run) until
    // every queued clean-up has finished.
    void waitIdle()
    {
        while (pending() > 0) {
            if (QCoreApplication::instance())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            else
                std::this_thread::yield(); // every step runs on the worker
        }
    }

    // Lets the queued clean-ups finish, then joins the worker; later posts are dropped.
    void stop()
    {
        waitIdle();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopped = true;
        }
        m_worker.finish();
    }

private:
    std::shared_ptr<Chain> front()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_chains.empty() ? nullptr : m_chains.front();
    }

    void runStep(const std::shared_ptr<Chain> &chain, size_t index)
    {
        if (!chain)
            return;
        if (index == chain->size()) {
            finished();
            return;
        }
        auto step = [this, chain, index] {
            chain->at(index).fn();
            runStep(chain, index + 1);
        };
        if (chain->at(index).onMain && QCoreApplication::instance())
            runOnMainThread(std::move(step));
        else
            m_worker.post(std::move(step));
    }

    void finished()
    {
        std::shared_ptr<Chain> next;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_chains.pop_front();
            if (!m_chains.empty())
                next = m_chains.front();
        }
        if (next)
            runStep(next, 0);
        else
            runOnMainThread([] {}); // wakes a main thread waiting in waitIdle
    }

    std::mutex m_mutex;
    std::deque<std::shared_ptr<Chain>> m_chains;
    bool m_stopped = false;
    SerialWorker m_worker;
};

CleanUpQueue &cleanUpQueue()
{
    // Never destroyed: termination stops it (joining its worker) while Qt is still up.
    static CleanUpQueue *queue = new CleanUpQueue();
    return *queue;
}

struct Hooks
{
    std::mutex mutex;
    std::function<void()> keyedCacheClear;
    std::function<void()> webImageCacheClear;
    // Main thread: the download queue and the second downloader, which the
    // application installs (they sit above this layer).
    std::function<void()> downloadQueueStop;
    std::function<void()> secondDownloaderStop;
    // Files of "QuonFileDown" in the middle of an album move, with a count
    // because the same name may be moved twice.
    QHash<QString, int> saving;
};

Hooks &hooks()
{
    static Hooks *h = new Hooks();
    return *h;
}

void callHook(std::function<void()> Hooks::*member)
{
    std::function<void()> fn;
    {
        std::lock_guard<std::mutex> lock(hooks().mutex);
        fn = hooks().*member;
    }
    if (fn)
        fn();
    else if (member == &Hooks::keyedCacheClear)
        DiskCache::shared().clear(); // thumbnails and video durations
}

void markSaving(const QString &name, bool saving)
{
    std::lock_guard<std::mutex> lock(hooks().mutex);
    int &count = hooks().saving[name];
    count += saving ? 1 : -1;
    if (count <= 0)
        hooks().saving.remove(name);
}

// Deletes the download folder's contents except files being moved into the
// album; the folder itself goes when nothing is kept. Holds the lock per entry
// so an album move cannot start on a file between the check and the delete.
void clearDownFolder(bool recreate)
{
    const QString folder = QDir(Paths::caches()).filePath(HVFileUtilPlus::kDownFolder);
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir()) {
        QFile::remove(folder);
    } else if (info.exists()) {
        bool kept = false;
        const QFileInfoList entries =
            QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QFileInfo &entry : entries) {
            std::lock_guard<std::mutex> lock(hooks().mutex);
            if (hooks().saving.contains(entry.fileName())) {
                kept = true;
                continue;
            }
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.absoluteFilePath()).removeRecursively();
            else
                QFile::remove(entry.absoluteFilePath());
        }
        if (!kept)
            QDir(folder).removeRecursively();
    }
    if (recreate)
        HVFileUtilPlus::getFilePath(HVFileUtilPlus::kDownFolder);
}

QString downPath(const QString &fileName)
{
    return HVFileUtilPlus::safeChildPath(HVFileUtilPlus::getFilePath(HVFileUtilPlus::kDownFolder), fileName);
}

QString sizeText(qint64 n, const char *suffix)
{
    const float value = float(n);
    QString unit;
    float shown;
    if (n < 1048576) {
        shown = value / 1024.0f;
        unit = QStringLiteral("K");
    } else if (n <= 1073741824) {
        shown = value / 1024.0f / 1024.0f;
        unit = QStringLiteral("M");
    } else {
        shown = value / 1024.0f / 1024.0f / 1024.0f;
        unit = QStringLiteral("G");
    }
    return QString::asprintf("%.1f", double(shown)) + unit + QString::fromLatin1(suffix);
}

QStorageInfo homeStorage()
{
    const QString home = Paths::home().isEmpty() ? QDir::homePath() : Paths::home();
    return QStorageInfo(home);
}

// Lives on the main thread; the album move's completions run in its context.
QObject *albumContext()
{
    // Made once, whichever thread asks first.
    static QObject *context = livingOnMainThread(new QObject());
    return context;
}

} // namespace

bool HVFileUtilPlus::isPlainFileName(const QString &name)
{
    return PhotoLibrary::isPlainName(name);
}

bool HVFileUtilPlus::isVideoName(const QString &name)
{
    return name.contains(QLatin1String("mp4"), Qt::CaseInsensitive);
}

QString HVFileUtilPlus::safeChildPath(const QString &folderPath, const QString &fileName)
{
    if (folderPath.isEmpty() || !isPlainFileName(fileName))
        return QString();
    const QDir folder(folderPath);
    const QString path = folder.filePath(fileName);
    const QFileInfo info(path);
    if (QDir::cleanPath(info.absolutePath()) != QDir::cleanPath(folder.absolutePath()))
        return QString();
    // A link inside the folder must not lead out of it.
    if (info.isSymLink()) {
        const QString target = info.canonicalFilePath();
        const QString root = QFileInfo(folderPath).canonicalFilePath();
        if (target.isEmpty() || root.isEmpty() || !target.startsWith(root + QLatin1Char('/')))
            return QString();
    }
    return path;
}

QString HVFileUtilPlus::getFilePath(const QString &folderName)
{
    const QString path = safeChildPath(Paths::caches(), folderName);
    if (path.isEmpty())
        return QString();
    if (!QFileInfo(path).isDir())
        QDir().mkpath(path); // the result is not examined: a plain file there stays
    return path;
}

void HVFileUtilPlus::deleteQuonFolder(const QString &folderName)
{
    const QString path = getFilePath(folderName);
    if (!path.isEmpty())
        QDir(path).removeRecursively();
}

void HVFileUtilPlus::deleteQuonFolderFileName(const QString &folderName, const QString &fileName)
{
    const QString path = safeChildPath(getFilePath(folderName), fileName);
    if (!path.isEmpty() && QFileInfo(path).isFile())
        QFile::remove(path);
}

QStringList HVFileUtilPlus::getFiles(const QString &folderName)
{
    const QString root = getFilePath(folderName);
    if (root.isEmpty())
        return {};
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext())
        out.push_back(base.relativeFilePath(it.next()));
    out.sort();
    return out;
}

bool HVFileUtilPlus::saveFileDataFilePath(const QByteArray &data, const QString &fileName)
{
    const QString path = downPath(fileName);
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
}

QByteArray HVFileUtilPlus::getDataName(const QString &fileName)
{
    const QString path = downPath(fileName);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

qint64 HVFileUtilPlus::fileSizeAtPath(const QString &fileName)
{
    const QString path = downPath(fileName);
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() ? info.size() : 0;
}

void HVFileUtilPlus::removeDoanLoadFailFile(const QString &fileName)
{
    const QString path = downPath(fileName);
    if (!path.isEmpty() && !QFileInfo(path).isDir())
        QFile::remove(path);
}

void HVFileUtilPlus::removeFile(const QString &fileName)
{
    const QString from = downPath(fileName);
    const QString to = safeChildPath(getFilePath(kFinishedFolder), fileName);
    if (from.isEmpty() || to.isEmpty() || !QFileInfo(from).isFile())
        return;
    QFile::rename(from, to);
}

QStringList HVFileUtilPlus::namesBeingSaved()
{
    std::lock_guard<std::mutex> lock(hooks().mutex);
    return hooks().saving.keys();
}

void HVFileUtilPlus::removeFileToAublm(const QString &fileName, const QString &albumName)
{
    moveToAlbum(fileName, nullptr, nullptr, albumName);
}

void HVFileUtilPlus::moveToAlbum(const QString &fileName, QObject *context, std::function<void(bool saved)> done,
                                 const QString &albumName)
{
    QPointer<QObject> guard(context);
    const bool reports = context != nullptr && done != nullptr;
    auto finish = [guard, reports, done](bool saved) {
        if (reports && guard)
            done(saved);
    };

    const QString path = downPath(fileName);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        qCWarning(lcDownloads).noquote() << "moving download" << fileName << "into the album failed:"
                                         << (path.isEmpty() ? "not a plain name" : "the file is not there");
        finish(false);
        return;
    }
    markSaving(fileName, true);
    // Moved off the main thread (a video may be gigabytes); the outcome comes
    // back here. A refused file stays until the next clean-up, unprotected.
    PhotoLibrary::shared().moveFileIntoAlbum(
        path, kAlbumName, isVideoName(fileName), albumContext(),
        [fileName, finish](const QString &, const QString &error) {
            markSaving(fileName, false);
            finish(error.isEmpty());
        },
        albumName);
}

void HVFileUtilPlus::cleanCachesDirIfNeed()
{
    cleanUpQueue().post({
        {false, [] { callHook(&Hooks::keyedCacheClear); }},
        {true, [] { callHook(&Hooks::downloadQueueStop); }},
        {false,
         [] {
             callHook(&Hooks::webImageCacheClear);
             clearDownFolder(true);
         }},
    });
}

void HVFileUtilPlus::cleanDownLoadFilel()
{
    cleanUpQueue().post({
        {true, [] { callHook(&Hooks::secondDownloaderStop); }},
        {false,
         [] {
             callHook(&Hooks::keyedCacheClear);
             callHook(&Hooks::webImageCacheClear);
             clearDownFolder(false);
         }},
    });
}

void HVFileUtilPlus::waitForCleanUps()
{
    cleanUpQueue().waitIdle();
}

void HVFileUtilPlus::stopCleanUps()
{
    cleanUpQueue().stop();
}

int HVFileUtilPlus::pendingCleanUps()
{
    return cleanUpQueue().pending();
}

void HVFileUtilPlus::setKeyedCacheClear(std::function<void()> clear)
{
    std::lock_guard<std::mutex> lock(hooks().mutex);
    hooks().keyedCacheClear = std::move(clear);
}

void HVFileUtilPlus::setWebImageCacheClear(std::function<void()> clear)
{
    std::lock_guard<std::mutex> lock(hooks().mutex);
    hooks().webImageCacheClear = std::move(clear);
}

void HVFileUtilPlus::setDownloadStops(std::function<void()> downloadQueue, std::function<void()> secondDownloader)
{
    std::lock_guard<std::mutex> lock(hooks().mutex);
    hooks().downloadQueueStop = std::move(downloadQueue);
    hooks().secondDownloaderStop = std::move(secondDownloader);
}

void HVFileUtilPlus::clearKeyedCache()
{
    callHook(&Hooks::keyedCacheClear);
}

QString HVFileUtilPlus::formatByteCount(qint64 bytes)
{
    // File style, as the phone's file-size formatter writes it: decimal units,
    // whole bytes and KB, one decimal for MB, two from GB on, no trailing zeros,
    // and the next unit once the rounded value reaches 1000 ("1 MB", not "1000 KB").
    if (bytes == 0)
        return QStringLiteral("Zero KB");
    const QString sign = bytes < 0 ? QStringLiteral("-") : QString();
    const double magnitude = bytes < 0 ? -double(bytes) : double(bytes);
    if (magnitude < 1000.0)
        return sign + QString::number(qint64(magnitude)) +
               (magnitude == 1.0 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
    static const char *const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    static const int decimals[] = {0, 1, 2, 2, 2, 2};
    double value = magnitude / 1000.0;
    int unit = 0;
    for (;;) {
        const double scale = std::pow(10.0, decimals[unit]);
        const double rounded = std::round(value * scale) / scale;
        if (rounded < 1000.0 || unit == 5) {
            value = rounded;
            break;
        }
        value /= 1000.0;
        ++unit;
    }
    QString number = QString::number(value, 'f', decimals[unit]);
    if (number.contains(QLatin1Char('.'))) {
        while (number.endsWith(QLatin1Char('0')))
            number.chop(1);
        if (number.endsWith(QLatin1Char('.')))
            number.chop(1);
    }
    return sign + number + QLatin1Char(' ') + QLatin1String(units[unit]);
}

qint64 HVFileUtilPlus::totalDiskSpaceNotString()
{
    const QStorageInfo storage = homeStorage();
    return storage.isValid() ? storage.bytesTotal() : 0;
}

qint64 HVFileUtilPlus::freeDiskSpaceNotString()
{
    const QStorageInfo storage = homeStorage();
    return storage.isValid() ? storage.bytesAvailable() : 0;
}

QString HVFileUtilPlus::totalDiskSpace()
{
    return formatByteCount(totalDiskSpaceNotString());
}

QString HVFileUtilPlus::freeDiskSpace()
{
    return formatByteCount(freeDiskSpaceNotString());
}

QString HVFileUtilPlus::turnToMBAllSize(qint64 size, qint64 allSize)
{
    return sizeText(size, "") + QStringLiteral("/") + sizeText(allSize, "");
}

QString HVFileUtilPlus::turnToSpeed(qint64 bytesPerSecond)
{
    return sizeText(bytesPerSecond, "/S");
}

QString HVFileUtilPlus::turnToGMK(qint64 kilobytes)
{
    const float value = float(kilobytes);
    if (kilobytes < 1024)
        return QString::asprintf("%.1fK", double(value));
    if (kilobytes <= 1048576)
        return QString::asprintf("%.1fM", double(value / 1024.0f));
    return QString::asprintf("%.1fG", double(value / 1024.0f / 1024.0f));
}

qint64 HVFileUtilPlus::stringToLong(const QString &text)
{
    const QStringList pieces = text.split(QLatin1Char(' '));
    if (pieces.size() < 2)
        return 0;
    bool ok = false;
    const qint64 number = pieces.at(0).toLongLong(&ok);
    if (!ok)
        return 0;
    const QString &unit = pieces.at(1);
    qint64 multiplier = 0;
    if (unit == QLatin1String("KB"))
        multiplier = 1024;
    else if (unit == QLatin1String("MB"))
        multiplier = 1048576;
    else if (unit == QLatin1String("GB"))
        multiplier = 1073741824;
    if (multiplier == 0)
        return 0;
    const qint64 limit = std::numeric_limits<qint64>::max() / multiplier;
    if (number > limit || number < -limit)
        return 0;
    return number * multiplier;
}
