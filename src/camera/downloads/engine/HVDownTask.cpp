#include "HVDownTask.h"

#include "Endpoints.h"
#include "HVFileDownManager.h"
#include "HVFileUtilPlus.h"

#include <QCryptographicHash>

HVDownTask::HVDownTask(QObject *parent) : QObject(parent) {}

HVDownTask *HVDownTask::initWithNamePathStatusFileSize(const QString &name, const QString &path, qint64 status,
                                                       qint64 fileSize)
{
    const QString savePath = downloadSavePathFor(name, path);
    if (savePath.isEmpty())
        return nullptr;
    HVDownTask *task = taskFor(name, path, savePath);
    task->m_bytesProgress = QStringLiteral("0.0 MB/") + formatByteCount(fileSize);
    task->m_totalSize = fileSize;
    task->m_speed = QStringLiteral("0KB");
    task->m_status = status;
    task->m_url = Endpoints::cameraFileUrl(path);
    HVFileDownManager::sharedFileDownManager()->addDownTaskToQueue(task);
    return task;
}

HVDownTask *HVDownTask::initWithSquareNamePathStatusImgUrl(const QString &name, const QString &path, qint64 status,
                                                           const QString &imgUrl)
{
    const QString savePath = downloadSavePathFor(name, path);
    if (savePath.isEmpty())
        return nullptr;
    HVDownTask *task = taskFor(name, path, savePath);
    task->m_url = path;
    task->m_status = status;
    task->m_imgUrl = imgUrl;
    HVFileDownManager::sharedFileDownManager()->addDownTaskToQueue(task);
    return task;
}

HVDownTask *HVDownTask::initWithLoadingFireWareNamePath(const QString &name, const QString &path)
{
    const QString savePath = savePathIn(HVFileUtilPlus::kFirmwareFolder, name, path);
    if (savePath.isEmpty())
        return nullptr; // a name that gives no file of its own in the firmware folder
    HVDownTask *task = taskFor(name, path, savePath);
    task->m_url = path;
    task->m_speed = QStringLiteral("0KB");
    task->m_status = 0;
    return task;
}

void HVDownTask::start()
{
    HVFileDownManager::sharedFileDownManager()->startDownTask(this);
}

void HVDownTask::cancel()
{
    HVFileDownManager::sharedFileDownManager()->pauseDownTask(this);
}

void HVDownTask::toggleByTap()
{
    switch (status()) {
    case Downloading:
    case Waiting:
        cancel();
        setStatus(Stopped);
        break;
    case Stopped:
    case Failed:
        start();
        setStatus(Waiting);
        break;
    default:
        break;
    }
}

QString HVDownTask::formatByteCount(qint64 bytes)
{
    return HVFileUtilPlus::formatByteCount(bytes);
}

QString HVDownTask::downloadSavePathFor(const QString &name, const QString &path)
{
    return savePathIn(HVFileUtilPlus::kDownFolder, name, path);
}

QString HVDownTask::savePathIn(const QString &folder, const QString &name, const QString &path)
{
    const QString local = localFileNameFor(name, path);
    if (local.isEmpty())
        return QString();
    return HVFileUtilPlus::safeChildPath(HVFileUtilPlus::getFilePath(folder), local);
}

HVDownTask *HVDownTask::taskFor(const QString &name, const QString &path, const QString &savePath)
{
    auto *task = new HVDownTask(HVFileDownManager::sharedFileDownManager());
    task->m_name = name;
    task->m_path = path;
    task->m_savePath = savePath;
    return task;
}

namespace {
// The last component of a camera name in plain characters, as a stem and an
// extension; false when it names no file.
bool safeNameParts(const QString &name, QString *stem, QString *ext)
{
    // Only the last component of the name counts, and only plain characters of it.
    QString base = name;
    const int slash = qMax(base.lastIndexOf(QLatin1Char('/')), base.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0)
        base = base.mid(slash + 1);
    // No file to name: refused rather than a name another file could share.
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        return false;
    QString safe;
    for (const QChar c : base) {
        if (c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_'))
            safe += c;
        else
            safe += QLatin1Char('_');
    }
    while (safe.startsWith(QLatin1Char('.')))
        safe.remove(0, 1);
    *stem = safe;
    ext->clear();
    const int dot = safe.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        *stem = safe.left(dot);
        *ext = safe.mid(dot); // keeps the type visible to the album move
    }
    if (stem->isEmpty())
        *stem = QStringLiteral("file");
    stem->truncate(80);
    ext->truncate(12);
    return true;
}
} // namespace

QString HVDownTask::localFileNameFor(const QString &name, const QString &path)
{
    QString stem;
    QString ext;
    if (!safeNameParts(name, &stem, &ext))
        return QString();
    // The whole camera path (or address) is hashed: names that read the same
    // once made safe ("clip 1.mp4", "clip_1.mp4") must never share a file.
    const QByteArray tag =
        QCryptographicHash::hash((path.isEmpty() ? name : path).toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return stem + QLatin1Char('_') + QString::fromLatin1(tag) + ext;
}

QString HVDownTask::albumFileNameFor(const QString &name)
{
    QString stem;
    QString ext;
    return safeNameParts(name, &stem, &ext) ? stem + ext : QString();
}
