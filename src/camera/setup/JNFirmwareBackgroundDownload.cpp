#include "JNFirmwareBackgroundDownload.h"

#include "Background.h"
#include "DataMD5.h"
#include "FirmwareNames.h"
#include "FirmwareTransport.h"
#include "JNFirmwareDownloadManager.h"
#include "JNFirmwareDownloadingProcess.h"
#include "JNSettingJSON.h"
#include "Logging.h"
#include "MainThread.h"
#include "NotificationCenter.h"
#include "ReachabilityMonitor.h"
#include "VersionCompare.h"

#include <QFile>
#include <QFileInfo>

JNFirmwareBackgroundDownload::JNFirmwareBackgroundDownload()
{
    JNFirmwareDownloadingProcess::singletonProcess();
}

JNFirmwareBackgroundDownload *JNFirmwareBackgroundDownload::singletonPattern()
{
    static JNFirmwareBackgroundDownload *instance = livingOnMainThread(new JNFirmwareBackgroundDownload());
    return instance;
}

bool JNFirmwareBackgroundDownload::isIdle() const
{
    return m_requests == 0 && m_hashes == 0 && JNFirmwareDownloadManager::sharedInstance()->downloadCount() == 0;
}

void JNFirmwareBackgroundDownload::forgetAttempts()
{
    m_md5Failures.clear();
    m_resumeRefused.clear();
}

QString JNFirmwareBackgroundDownload::attemptKey(const JNSettingProperties &record)
{
    return record.firmwareUrl + QLatin1Char('\n') + record.md5Code;
}

bool JNFirmwareBackgroundDownload::replacesStored(const JNSettingProperties &stored, const JNSettingProperties &fresh)
{
    return isVersionSmallerThan(stored.firmwareCode, fresh.firmwareCode) || stored.firmwareCode.isEmpty() ||
           fresh.hardwareCode != stored.hardwareCode;
}

void JNFirmwareBackgroundDownload::checkServerFirmwareVersionAndDownload(bool download)
{
    const bool sent = JNSettingJSON::sendFirmwareUpdateRequestWithBlock(
        this, [this, download](std::optional<JNSettingProperties> record, std::optional<JNSettingJSON::Error> error) {
            --m_requests;
            // A failed request changes nothing, not even a running download.
            if (error || !record)
                return;
            keepOrReplace(*record);
            if (download)
                startDownloadFirmware();
            else
                cancelDownloadFirmware();
        });
    if (sent)
        ++m_requests;
}

void JNFirmwareBackgroundDownload::keepOrReplace(JNSettingProperties fresh)
{
    fresh.downloadedFileName.clear();
    const std::optional<JNSettingProperties> stored = JNSettingProperties::stored();
    if (!stored) {
        fresh.store();
        return;
    }
    if (!replacesStored(*stored, fresh))
        return;
    // The old file goes with its record; so does a partial file of another
    // address, which the new download would otherwise continue.
    QFile::remove(FirmwareTransport::pathInFolder(stored->downloadedFileName));
    if (stored->firmwareUrl != fresh.firmwareUrl)
        QFile::remove(FirmwareTransport::pathInFolder(FirmwareTransport::localFileName(QUrl(stored->firmwareUrl))));
    fresh.store();
}

void JNFirmwareBackgroundDownload::download()
{
    switch (ReachabilityMonitor::sharedManager().networkReachabilityStatus()) {
    case ReachabilityMonitor::ReachableViaWiFi:
        checkServerFirmwareVersionAndDownload(true);
        break;
    case ReachabilityMonitor::ReachableViaWWAN:
        checkServerFirmwareVersionAndDownload(false);
        break;
    default:
        break;
    }
}

void JNFirmwareBackgroundDownload::cancelDownloadFirmware()
{
    ++m_generation;
    JNFirmwareDownloadManager::sharedInstance()->cancelAllDownloads();
}

void JNFirmwareBackgroundDownload::startDownloadFirmware()
{
    const std::optional<JNSettingProperties> record = JNSettingProperties::stored();
    if (!record || record->firmwareUrl.isEmpty())
        return;
    const QUrl url(record->firmwareUrl);
    // The local name comes from the server: only a plain name inside the
    // firmware folder, and only from an address allowed to deliver firmware.
    const QString path = FirmwareTransport::pathInFolder(FirmwareTransport::localFileName(url));
    if (path.isEmpty() || !FirmwareTransport::isAllowedUrl(url))
        return;
    const QString key = attemptKey(*record);
    if (m_md5Failures.value(key) >= kMaxAttemptsPerFile)
        return;

    // At most one firmware download: a new start replaces whatever runs.
    cancelDownloadFirmware();
    const int generation = m_generation;
    if (!QFileInfo::exists(path)) {
        beginTransfer(record->firmwareUrl, path, key);
        return;
    }
    // A file is there already: a verified one is not fetched again, a partial
    // one is continued, a damaged or unresumable one starts anew.
    hashThen(path, [this, generation, path, key, name = QFileInfo(path).fileName()](const QString &md5) {
        if (generation != m_generation)
            return;
        const std::optional<JNSettingProperties> current = JNSettingProperties::stored();
        if (!current || attemptKey(*current) != key)
            return;
        if (!md5.isEmpty() && md5 == current->md5Code) {
            // A whole file needs no bytes; it is news only while the record
            // does not name it yet.
            if (current->downloadedFileName != name)
                recordVerified(path, *current);
            return;
        }
        if (current->downloadedFileName == name || m_resumeRefused.contains(key)) {
            m_resumeRefused.remove(key);
            QFile::remove(path);
        }
        beginTransfer(current->firmwareUrl, path, key);
    });
}

void JNFirmwareBackgroundDownload::beginTransfer(const QString &url, const QString &path, const QString &attemptKey)
{
    JNFirmwareDownloadManager::Download download;
    download.url = QUrl(url);
    download.filePath = path;
    download.progress = [](float fraction) {
        NotificationCenter::defaultCenter().postNotificationName(FirmwareNotification::Loading, QVariant(fraction));
    };
    download.completion = [this](const QString &file) { finishDownloading(file); };
    download.failure = [this, attemptKey](bool resumeRefused) {
        // Failures are silent; a refused continuation is not asked for again.
        if (resumeRefused)
            m_resumeRefused.insert(attemptKey);
    };
    JNFirmwareDownloadManager::sharedInstance()->addDownload(std::move(download));
}

void JNFirmwareBackgroundDownload::finishDownloading(const QString &path)
{
    const int generation = m_generation;
    hashThen(path, [this, generation, path](const QString &md5) {
        // A newer start or a cancel took over the file meanwhile.
        if (generation != m_generation)
            return;
        const std::optional<JNSettingProperties> record = JNSettingProperties::stored();
        if (!record)
            return;
        if (md5.isEmpty() || md5 != record->md5Code) {
            qCWarning(lcFirmware).noquote()
                << "firmware file" << path << "removed:"
                << (md5.isEmpty() ? QStringLiteral("it cannot be read")
                                  : QStringLiteral("its MD5 %1 is not the expected %2").arg(md5, record->md5Code));
            QFile::remove(path);
            // A file that never matches is not fetched for ever.
            if (++m_md5Failures[attemptKey(*record)] < kMaxAttemptsPerFile)
                download();
            return;
        }
        recordVerified(path, *record);
    });
}

void JNFirmwareBackgroundDownload::recordVerified(const QString &path, JNSettingProperties record)
{
    record.downloadedFileName = QFileInfo(path).fileName();
    record.store();
    NotificationCenter::defaultCenter().postNotificationName(FirmwareNotification::Loaded, QVariant::fromValue(record));
}

void JNFirmwareBackgroundDownload::hashThen(const QString &path, std::function<void(const QString &md5)> then)
{
    ++m_hashes;
    Background::run(
        this, [path] { return fileMD5(path); },
        [this, then = std::move(then)](const QString &md5) {
            --m_hashes;
            then(md5);
        });
}
