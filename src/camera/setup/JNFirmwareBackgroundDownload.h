#pragma once

#include "FirmwareCheck.h"
#include "JNSettingProperties.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

// Keeps the newest firmware of the last connected camera ready on the phone:
// asks the maker's server, keeps or replaces the stored record, downloads the
// file into "FireWareFile" (continuing a partial one) and checks its MD5.
// Talks to no one but the stored record, the folder and two notifications.
// One per run; main thread. Hashing runs on a worker.
class JNFirmwareBackgroundDownload : public QObject, public FirmwareCheck
{
    Q_OBJECT
public:
    // A file whose MD5 keeps failing is fetched at most this often per run.
    static constexpr int kMaxAttemptsPerFile = 3;

    static JNFirmwareBackgroundDownload *singletonPattern();

    // The check: with download the file is fetched as well; without it every
    // firmware download stops (their partial files stay).
    void checkServerFirmwareVersionAndDownload(bool download) override;
    // The check for the current reachability: Wi-Fi downloads, the cellular
    // network only refreshes, no network does nothing.
    void download();
    void startDownloadFirmware();
    void finishDownloading(const QString &path);
    void cancelDownloadFirmware();

    // Whether a server record replaces the stored one: a newer version, a
    // stored one without version, or another hardware code.
    static bool replacesStored(const JNSettingProperties &stored, const JNSettingProperties &fresh);

    // Tests: no request, hash or download under way.
    bool isIdle() const;
    // Tests: forgets this run's failed attempts.
    void forgetAttempts();

private:
    JNFirmwareBackgroundDownload();
    void keepOrReplace(JNSettingProperties fresh);
    void beginTransfer(const QString &url, const QString &path, const QString &attemptKey);
    // Marks path's file as the stored record's verified file and posts the
    // loaded notification, also when the record named that file already (a
    // missing or damaged file fetched again).
    void recordVerified(const QString &path, JNSettingProperties record);
    void hashThen(const QString &path, std::function<void(const QString &md5)> then);
    static QString attemptKey(const JNSettingProperties &record);

    int m_generation = 0;
    int m_requests = 0;
    int m_hashes = 0;
    QHash<QString, int> m_md5Failures;
    // Files whose continuation the server refused: the next start begins anew.
    QSet<QString> m_resumeRefused;
};
