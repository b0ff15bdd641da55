#pragma once

#include <QString>

// The texts of the camera's JSON commands, one function per command, shared by
// every builder so that a command reads the same character for character
// whoever builds it. The key order is the camera's (QJsonObject would sort it
// away). Text arguments are escaped as JSON string content, so no argument can
// add or change a field. The token is the session token at the time of the call.
namespace CameraCommandText {

// The content of a JSON string for text (quotes, backslashes and control
// characters escaped), without the surrounding quotes.
QString jsonEscape(const QString &text);

// Session. The session start always carries token 0.
QString startSession();
QString stopSession(int token);
// The answer to the camera's keep-alive (an answer, so "rval" comes first).
QString keepAliveReply(int token);

// Settings and status.
QString getSingleSetting(int token, const QString &type);
QString getSettingClock(int token);
QString getSettingStatusWithType(int token);
QString setSettingWithTypeParam(int token, const QString &type, const QString &param);
QString setSettingClock(int token, const QString &time);
QString getAllCurrentSettings(int token);
QString getOptions(int token, const QString &param);
QString getSingleSettingOptions(int token, const QString &param);
QString format(int token);
QString getSapceType(int token, const QString &type);
QString getBatteryStatus(int token);
QString setFocusing(int token, const QString &param);
QString getFocusing(int token);

// Viewfinder and capture.
QString resetVF(int token);
QString stopVF(int token);
QString startRecord(int token);
QString stopRecord(int token);
QString getRecordTime(int token);
QString takePhoto(int token);
QString captureStop(int token);
QString takePhotoTypeParam(int token, const QString &mode, const QString &param);
QString startQuickRecord(int token);
QString pauseQuickRecord(int token);
QString resumeQuickRecord(int token);
QString takePiv(int token);
QString setCaptureModeParam(int token, const QString &mode, const QString &param);
QString restartWifi(int token);

// Files.
QString deleteFile(int token, const QString &path);
QString lsParam(int token, const QString &param);
QString cdTempFuse_d(int token);
QString cdFile(int token, const QString &folder);
QString getFileParamOffSet(int token, const QString &path, qint64 offset);
QString cancelGetFileParam(int token, const QString &path);
QString getThumbFileParamType(int token, const QString &path, const QString &type);
QString getMediaInfo(int token, const QString &path);

// Firmware and card.
QString takeIdelSendMsg_Id(int token);
QString quitIdelSendMsg_Id(int token);
QString putFirmPackageWithSizeMd5sum(int token, qint64 size, const QString &md5sum);
QString updateFirmware(int token);
QString stopUploadingFirmwareWithSent_size(int token, qint64 sentSize);
QString getSDCardType(int token);
QString getSDCardSpeed(int token, const QString &param);

// A command as a log line names it: its msg_id and name, the setting it reads
// or sets, and the camera path of a file command, e.g.
// `2 (set setting "wifi_password")` or `1285 (get file part "/tmp/fuse_d/DCIM/ZRVK0001.MP4")`.
// A setting's value is never part of it (the Wi-Fi password is one), nor the
// session token.
QString forLog(const QString &commandText);

} // namespace CameraCommandText
