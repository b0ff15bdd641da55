/*
 * Builds the JSON text of the commands for the camera and turns a finished command into a short
 * log line. The text is joined by hand, which keeps the keys in the written order, while a
 * QJsonObject would sort them. Most builders go through head, which opens the object, and plain or
 * withText, which close it; those with more fields add them after head themselves. Text given by
 * callers has to pass through jsonEscape. Nothing is sent or stored here.
 */
#include "CameraCommandText.h"

#include "CameraMessages.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace CameraCommandText {

namespace {

// Leaves the object open: token 5 and id 13 give {"token":5,"msg_id":13 with no closing brace. The
// caller adds further fields, each starting with a comma, and then the brace.
QString head(int token, qint64 msgId)
{
    return QStringLiteral("{\"token\":") + QString::number(token) + QStringLiteral(",\"msg_id\":") +
           QString::number(msgId);
}

// {"token":T,"msg_id":N}
QString plain(int token, qint64 msgId)
{
    return head(token, msgId) + QStringLiteral("}");
}

// {"token":T,"msg_id":N,"<key>":"<value>"}
QString withText(int token, qint64 msgId, const char *key, const QString &value)
{
    // Only the value is escaped. The key goes in as it is, so it has to be a plain literal.
    return head(token, msgId) + QStringLiteral(",\"") + QLatin1String(key) + QStringLiteral("\":\"") +
           jsonEscape(value) + QStringLiteral("\"}");
}

// Names for the log only; they are not part of any command. An id without a name gives a null
// pointer, which forLog has to test before use.
const char *commandName(qint64 msgId)
{
    switch (msgId) {
    case CameraMsg::GetSetting:
        return "get setting";
    case CameraMsg::SetSetting:
        return "set setting";
    case CameraMsg::AllSettings:
        return "all settings";
    case CameraMsg::Format:
        return "format card";
    case CameraMsg::CardSpace:
        return "card space";
    case CameraMsg::Options:
        return "setting options";
    case CameraMsg::Battery:
        return "battery";
    case CameraMsg::SetFocus:
        return "set focus";
    case CameraMsg::GetFocus:
        return "get focus";
    case CameraMsg::StartSession:
        return "start session";
    case CameraMsg::StopSession:
        return "stop session";
    case CameraMsg::ResetViewfinder:
        return "reset viewfinder";
    case CameraMsg::StopViewfinder:
        return "stop viewfinder";
    case CameraMsg::StartRecord:
        return "start recording";
    case CameraMsg::StopRecord:
        return "stop recording";
    case CameraMsg::RecordTime:
        return "recording time";
    case CameraMsg::TakePhoto:
        return "take photo";
    case CameraMsg::CaptureStop:
        return "stop capture";
    case CameraMsg::Thumbnail:
        return "thumbnail";
    case CameraMsg::MediaInfo:
        return "media info";
    case CameraMsg::DeleteFile:
        return "delete file";
    case CameraMsg::ListFiles:
        return "list files";
    case CameraMsg::ChangeDirectory:
        return "change folder";
    case CameraMsg::GetFilePart:
        return "get file part";
    case CameraMsg::PutFile:
        return "put file";
    case CameraMsg::CancelTransfer:
        return "cancel transfer";
    case CameraMsg::SdCardType:
        return "card type";
    case CameraMsg::SdCardSpeed:
        return "card speed";
    case CameraMsg::UpdateFirmware:
        return "update firmware";
    case CameraMsg::PhotoCapture:
        return "photo capture";
    case CameraMsg::QuickRecordStart:
        return "quick record start";
    case CameraMsg::QuickRecordPause:
        return "quick record pause";
    case CameraMsg::QuickRecordResume:
        return "quick record resume";
    case CameraMsg::RestartWifi:
        return "restart Wi-Fi";
    case CameraMsg::Piv:
        return "photo in video";
    case CameraMsg::SetCaptureMode:
        return "set capture mode";
    case CameraMsg::EnterIdle:
        return "enter idle";
    case CameraMsg::LeaveIdle:
        return "leave idle";
    default:
        return nullptr;
    }
}

// Commands whose "param" is a camera path, fit for a log line.
bool paramIsPath(qint64 msgId)
{
    // For ids outside this list, other than the two setting commands, forLog leaves out the param.
    // Add an id only if its param may appear in a log.
    return msgId == CameraMsg::Thumbnail || msgId == CameraMsg::MediaInfo || msgId == CameraMsg::DeleteFile ||
           msgId == CameraMsg::ListFiles || msgId == CameraMsg::ChangeDirectory || msgId == CameraMsg::GetFilePart ||
           msgId == CameraMsg::PutFile || msgId == CameraMsg::CancelTransfer;
}

} // namespace

// Parses the finished command instead of printing it, so just the id, a name and a chosen detail
// reach the log. Deleting /a/b.mp4 gives the id followed by (delete file "/a/b.mp4").
QString forLog(const QString &commandText)
{
    const QJsonObject object = QJsonDocument::fromJson(commandText.toUtf8()).object();
    // Broken JSON parses to an empty object, so it ends up as -1 just like a missing or
    // non-numeric id. The raw text is not repeated in the log in that case.
    const qint64 msgId = object.value(QStringLiteral("msg_id")).toInteger(-1);
    if (msgId < 0)
        return QStringLiteral("(unreadable command)");
    QString out = QString::number(msgId);
    const char *name = commandName(msgId);
    // Only the setting's name: its value may be a password.
    const QString detail = msgId == CameraMsg::GetSetting || msgId == CameraMsg::SetSetting
                               ? object.value(QStringLiteral("type")).toString()
                           : paramIsPath(msgId) ? object.value(QStringLiteral("param")).toString()
                                                : QString();
    // An id with neither name nor detail is logged as the bare number.
    if (name || !detail.isEmpty()) {
        out += QStringLiteral(" (");
        // Each id that yields a detail now also has a name; the word "command" covers one added to
        // paramIsPath alone.
        out += name ? QString::fromLatin1(name) : QStringLiteral("command");
        if (!detail.isEmpty())
            out += QStringLiteral(" \"") + detail + QLatin1Char('"');
        out += QLatin1Char(')');
    }
    return out;
}

// Makes text fit to stand between the quotes of a JSON string; the quotes themselves are the
// caller's. Without it a quote in a file name would end the string early: a"b becomes a\"b.
QString jsonEscape(const QString &text)
{
    QString out;
    // Leaves room for a few escapes; with more of them the string simply grows.
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\b':
            out += QLatin1String("\\b");
            break;
        case '\f':
            out += QLatin1String("\\f");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

// ---------------------------------------------------------------- session

QString startSession()
{
    // The one command built without a token argument: its text is fixed and carries token 0.
    return QStringLiteral("{\"token\":0,\"msg_id\":257}");
}

QString stopSession(int token)
{
    return plain(token, CameraMsg::StopSession);
}

// This is an answer rather than a request: it carries an rval of 0 and puts the id before the
// token, so head cannot build it.
QString keepAliveReply(int token)
{
    return QStringLiteral("{\"rval\":0,\"msg_id\":") + QString::number(CameraMsg::KeepAlive) +
           QStringLiteral(",\"token\":") + QString::number(token) + QStringLiteral("}");
}

// ---------------------------------------------------------------- settings

QString getSingleSetting(int token, const QString &type)
{
    return withText(token, CameraMsg::GetSetting, "type", type);
}

// A shorthand for getSingleSetting with a fixed type, as is getSettingStatusWithType.
QString getSettingClock(int token)
{
    return withText(token, CameraMsg::GetSetting, "type", QStringLiteral("camera_clock"));
}

QString getSettingStatusWithType(int token)
{
    return withText(token, CameraMsg::GetSetting, "type", QStringLiteral("app_status"));
}

// Carries two text fields, one more than withText can take, so it is put together from head. Both
// are escaped separately.
QString setSettingWithTypeParam(int token, const QString &type, const QString &param)
{
    return head(token, 2) + QStringLiteral(",\"type\":\"") + jsonEscape(type) + QStringLiteral("\",\"param\":\"") +
           jsonEscape(param) + QStringLiteral("\"}");
}

QString setSettingClock(int token, const QString &time)
{
    return setSettingWithTypeParam(token, QStringLiteral("camera_clock"), time);
}

QString getAllCurrentSettings(int token)
{
    return plain(token, CameraMsg::AllSettings);
}

// Uses the same id as getAllCurrentSettings; only the added param tells the two requests apart.
QString getOptions(int token, const QString &param)
{
    return withText(token, CameraMsg::AllSettings, "param", param);
}

QString getSingleSettingOptions(int token, const QString &param)
{
    return withText(token, CameraMsg::Options, "param", param);
}

// The param is fixed, so the caller has no choice of what is formatted.
QString format(int token)
{
    return withText(token, CameraMsg::Format, "param", QStringLiteral("D:"));
}

QString getSapceType(int token, const QString &type)
{
    return withText(token, CameraMsg::CardSpace, "type", type);
}

QString getBatteryStatus(int token)
{
    return plain(token, CameraMsg::Battery);
}

// Only param comes from the caller; the type is always "fast" and follows it.
QString setFocusing(int token, const QString &param)
{
    return head(token, 14) + QStringLiteral(",\"param\":\"") + jsonEscape(param) +
           QStringLiteral("\",\"type\":\"fast\"}");
}

QString getFocusing(int token)
{
    return withText(token, CameraMsg::GetFocus, "type", QStringLiteral("current"));
}

// ---------------------------------------------------------------- capture

QString resetVF(int token)
{
    return withText(token, CameraMsg::ResetViewfinder, "param", QStringLiteral("none_force"));
}

// This command and the others built with plain carry just the token and the id, so there is
// nothing to escape.
QString stopVF(int token)
{
    return plain(token, CameraMsg::StopViewfinder);
}

QString startRecord(int token)
{
    return plain(token, CameraMsg::StartRecord);
}

QString stopRecord(int token)
{
    return plain(token, CameraMsg::StopRecord);
}

QString getRecordTime(int token)
{
    return plain(token, CameraMsg::RecordTime);
}

QString takePhoto(int token)
{
    return plain(token, CameraMsg::TakePhoto);
}

QString captureStop(int token)
{
    return plain(token, CameraMsg::CaptureStop);
}

// Mode and param share one field, joined by a semicolon: x and 5 give "x;5". A semicolon inside
// either part would blur the border between them.
QString takePhotoTypeParam(int token, const QString &mode, const QString &param)
{
    return withText(token, CameraMsg::PhotoCapture, "param", mode + QLatin1Char(';') + param);
}

QString startQuickRecord(int token)
{
    return plain(token, CameraMsg::QuickRecordStart);
}

QString pauseQuickRecord(int token)
{
    return plain(token, CameraMsg::QuickRecordPause);
}

QString resumeQuickRecord(int token)
{
    return plain(token, CameraMsg::QuickRecordResume);
}

QString takePiv(int token)
{
    return plain(token, CameraMsg::Piv);
}

// Joins its two parts in the same way as takePhotoTypeParam, but under a different id.
QString setCaptureModeParam(int token, const QString &mode, const QString &param)
{
    return withText(token, CameraMsg::SetCaptureMode, "param", mode + QLatin1Char(';') + param);
}

QString restartWifi(int token)
{
    return plain(token, CameraMsg::RestartWifi);
}

// ---------------------------------------------------------------- files

QString deleteFile(int token, const QString &path)
{
    return withText(token, CameraMsg::DeleteFile, "param", path);
}

QString lsParam(int token, const QString &param)
{
    return withText(token, CameraMsg::ListFiles, "param", param);
}

QString cdTempFuse_d(int token)
{
    return withText(token, CameraMsg::ChangeDirectory, "param", QStringLiteral("/tmp/fuse_d"));
}

// The folder is added below the path that cdTempFuse_d changes to, with the slash already there: A
// gives /tmp/fuse_d/A. Pass it without a leading slash, or the path gets two.
QString cdFile(int token, const QString &folder)
{
    return withText(token, CameraMsg::ChangeDirectory, "param", QStringLiteral("/tmp/fuse_d/") + folder);
}

// Offset and fetch_size go in as bare numbers, without quotes. The fetch size is the same in each
// request, so asking for a later part of the file means passing a higher offset.
QString getFileParamOffSet(int token, const QString &path, qint64 offset)
{
    return head(token, 1285) + QStringLiteral(",\"param\":\"") + jsonEscape(path) + QStringLiteral("\",\"offset\":") +
           QString::number(offset) + QStringLiteral(",\"fetch_size\":100000000}");
}

QString cancelGetFileParam(int token, const QString &path)
{
    return withText(token, CameraMsg::CancelTransfer, "param", path);
}

// Path and type both come from the caller, so each is escaped on its own.
QString getThumbFileParamType(int token, const QString &path, const QString &type)
{
    return head(token, 1025) + QStringLiteral(",\"param\":\"") + jsonEscape(path) + QStringLiteral("\",\"type\":\"") +
           jsonEscape(type) + QStringLiteral("\"}");
}

QString getMediaInfo(int token, const QString &path)
{
    return withText(token, CameraMsg::MediaInfo, "param", path);
}

// ---------------------------------------------------------------- firmware, card

QString takeIdelSendMsg_Id(int token)
{
    return plain(token, CameraMsg::EnterIdle);
}

QString quitIdelSendMsg_Id(int token)
{
    return plain(token, CameraMsg::LeaveIdle);
}

// Announces the firmware file under a fixed name. The size is a bare number and the checksum
// quoted text; the offset is always 0, so this text cannot ask to go on from the middle of an
// upload.
QString putFirmPackageWithSizeMd5sum(int token, qint64 size, const QString &md5sum)
{
    return head(token, 1286) + QStringLiteral(",\"param\":\"firmware.upload\",\"size\":") + QString::number(size) +
           QStringLiteral(",\"md5sum\":\"") + jsonEscape(md5sum) + QStringLiteral("\",\"offset\":0}");
}

// Names the same file as putFirmPackageWithSizeMd5sum, so the two literals have to change
// together.
QString updateFirmware(int token)
{
    // The one command the camera reads with "msg_id" before "token".
    return QStringLiteral("{\"msg_id\":16777219,\"token\":") + QString::number(token) +
           QStringLiteral(",\"param\":\"firmware.upload\"}");
}

// Gives the file's full path, where the put and update commands use the bare name. The bytes
// already sent are passed as a number.
QString stopUploadingFirmwareWithSent_size(int token, qint64 sentSize)
{
    return head(token, 1287) + QStringLiteral(",\"param\":\"/tmp/fuse_d/firmware.upload\",\"sent_size\":") +
           QString::number(sentSize) + QStringLiteral("}");
}

QString getSDCardType(int token)
{
    return plain(token, CameraMsg::SdCardType);
}

// The param is passed on escaped but otherwise unchecked.
QString getSDCardSpeed(int token, const QString &param)
{
    return withText(token, CameraMsg::SdCardSpeed, "param", param);
}

} // namespace CameraCommandText
