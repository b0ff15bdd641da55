#pragma once

#include "AppNames.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

class QObject;

// What the maker's firmware server says about the newest camera firmware, plus
// the name of the downloaded file inside "FireWareFile". Kept archived in the
// user defaults under kUserDefaultsKey between runs.
class JNSettingProperties
{
    Q_GADGET
    Q_PROPERTY(int code MEMBER code)
    Q_PROPERTY(QString md5Code MEMBER md5Code)
    Q_PROPERTY(QString firmwareMemo MEMBER firmwareMemo)
    Q_PROPERTY(QString firmwareCode MEMBER firmwareCode)
    Q_PROPERTY(QString firmwareUrl MEMBER firmwareUrl)
    Q_PROPERTY(QString hardwareCode MEMBER hardwareCode)
    Q_PROPERTY(QString downloadedFileName MEMBER downloadedFileName)

public:
    static inline const QString &kUserDefaultsKey = DefaultsKey::ServerFirmwareInfo;
    static constexpr int kSuccessCode = 20000;

    qint32 code = 0;
    QString md5Code;
    QString firmwareMemo;
    QString firmwareCode;
    QString firmwareUrl;
    QString hardwareCode;
    QString downloadedFileName;

    // Fills the server's fields by member name from its JSON reply record; a
    // member of the wrong kind leaves its field empty ("code" may be a number or
    // a numeric text).
    static JNSettingProperties fromServerRecord(const QVariantMap &record);

    // Keyed archive; restoring a damaged archive gives nothing (why then says
    // what was wrong).
    QByteArray archivedData() const;
    static std::optional<JNSettingProperties> fromArchivedData(const QByteArray &data, QString *why = nullptr);

    // The record stored under kUserDefaultsKey, or nothing when none is
    // stored. A damaged one counts as none: it is removed with a warning, and
    // the next check's record takes its place.
    static std::optional<JNSettingProperties> stored();
    void store() const;
    static void removeStored();

    // The downloaded file inside "FireWareFile"; empty when the record names
    // none, or a name that is not a plain file name.
    QString downloadedFilePath() const;
    // Whether that file is on the phone whole (its MD5 is md5Code): read and
    // hashed on the background pool, answered on the main thread while context
    // lives. A record without a file name or an MD5 reads no file and says no.
    void verifyDownloadedFile(QObject *context, std::function<void(bool whole)> done) const;

    bool operator==(const JNSettingProperties &other) const;
};

Q_DECLARE_METATYPE(JNSettingProperties)
