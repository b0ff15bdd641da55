#pragma once

#include <QString>

// A second set of camera command builders that only return the command text,
// with the current session token, for a caller to hand to the session itself.
// Nothing is queued or sent and nothing else is touched (the live builders of
// HVSendCommandHandler also empty the queue or clean caches for some commands).
// The texts come from the same formatter as the live builders', so a command
// reads the same whichever builds it.
class HVCommandManager
{
public:
    HVCommandManager() = delete;

    static QString getBatteryStatus();
    static QString setSettingWithTypeParam(const QString &type, const QString &param);
    static QString getAllCurrentSettings();
    static QString getSingleSettingOptions(const QString &param);
    static QString format();
    static QString getSapceType(const QString &type);
    static QString getSettingClock();
    static QString setSettingClock(const QString &time);
    static QString getSingleSetting(const QString &type);
    static QString getOptions(const QString &param);
    static QString startSession(); // always token 0
    static QString stopSession();
    static QString resetVF();
    static QString stopVF();
    static QString getSettingStatusWithType();
    static QString startRecord();
    static QString stopRecord();
    static QString getRecordTime();
    static QString takePhoto();
    static QString captureStop();
    static QString takePhotoTypeParam(const QString &mode, const QString &param);
    static QString deleteFile(const QString &path);
    static QString lsParam(const QString &param);
    static QString cdFile(const QString &folder);
    static QString getFileParamOffSet(const QString &path, qint32 offset);
    static QString cancelGetFileParam(const QString &path);
    static QString getThumbFileParamType(const QString &path, const QString &type);
    static QString getMediaInfo(const QString &path);
    static QString getSDCardType();
    static QString getSDCardSpeed(const QString &param);
    static QString getFocusing();
    static QString setFocusing(const QString &param);
};
