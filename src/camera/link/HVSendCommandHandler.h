#pragma once

#include <QString>
#include <QVariantMap>

// The camera protocol's vocabulary: one class-level operation per command. Each
// builder takes its text from CameraCommandText (the camera's key order, text
// arguments escaped as JSON string content) with the current session token and
// queues it on the shared KDSocketServe.
class HVSendCommandHandler
{
public:
    HVSendCommandHandler() = delete;

    // Socket and session.
    static void connectSocket();
    static void connectSocketDownload();
    static void startSession();
    static void stopSession();
    // The stop-session command's text with the current token, for a caller that
    // must write it straight to the socket (termination).
    static QString stopSessionCommand();

    // Settings and status.
    static void getSingleSetting(const QString &type);
    static void getSettingClock();
    static void getSettingStatusWithType();
    static void setSettingWithTypeParam(const QString &type, const QString &param);
    static void setSettingClock(const QString &time);
    static void getAllCurrentSettings();
    static void getOptions(const QString &param);
    static void getSingleSettingOptions(const QString &param);
    static void format();
    static void getSapceType(const QString &type);
    static void getBatteryStatus();
    static void setFocusing(const QString &param);
    static void getFocusing();

    // Viewfinder and capture (startRecord, stopRecord, captureStop and
    // takePhotoTypeParam drop the commands still waiting first).
    static void resetVF();
    static void stopVF();
    static void startRecord();
    static void stopRecord();
    static void getRecordTime();
    static void takePhoto();
    static void captureStop();
    static void takePhotoTypeParam(const QString &mode, const QString &param);
    static void startQuickRecord();
    static void pauseQuickRecord();
    static void resumeQuickRecord();
    static void takePiv();
    static void setCaptureModeParam(const QString &mode, const QString &param);
    static void restartWifi();

    // Files. The dictionary's "name", "path" and "type" travel with the command
    // and come back on the data-socket notifications.
    static void deleteFileDic(const QString &path, const QVariantMap &dic);
    static void lsParam(const QString &param);
    static void cdTempFuse_d();
    static void cdFile(const QString &folder);
    static void getFileParamOffSetDic(const QString &path, qint64 offset, const QVariantMap &dic);
    static void cancelGetFileParam(const QString &path);
    static void getThumbFileParamTypeDic(const QString &path, const QString &type, const QVariantMap &dic);
    static void getThumbFileParamWithType(const QString &path, const QString &type);
    static void getMediaInfoDic(const QString &path, const QVariantMap &dic);

    // Firmware and card.
    static void takeIdelSendMsg_Id();
    static void quitIdelSendMsg_Id();
    static void putFirmPackageWithSizeMd5sum(qint64 size, const QString &md5sum);
    static void updateFirmware();
    static void stopUploadingFirmwareWithSent_size(qint64 sentSize);
    static void getSDCardType();
    static void getSDCardSpeed(const QString &param);

    // CameraCommandText::jsonEscape, kept for the callers that use it from here.
    static QString jsonEscape(const QString &text);
};
