#include "HVSendCommandHandler.h"

#include "CameraLinkHooks.h"
#include "CameraMessages.h"
#include "KDSocketServe.h"
#include "MainThread.h"

#include <QThread>

namespace {

KDSocketServe *serve()
{
    return KDSocketServe::sharedSocketServe();
}

QString token()
{
    return QString::number(serve()->tokenNumber());
}

QString q(const QString &text)
{
    return HVSendCommandHandler::jsonEscape(text);
}

void send(const QString &text)
{
    serve()->sendMsgOnThread(text);
}

// {"token":T,"msg_id":N}
QString plain(qint64 msgId)
{
    return QStringLiteral("{\"token\":") + token() + QStringLiteral(",\"msg_id\":") + QString::number(msgId) +
           QStringLiteral("}");
}

// {"token":T,"msg_id":N,"<key>":"<value>"}
QString withText(qint64 msgId, const char *key, const QString &value)
{
    return QStringLiteral("{\"token\":") + token() + QStringLiteral(",\"msg_id\":") + QString::number(msgId) +
           QStringLiteral(",\"") + QLatin1String(key) + QStringLiteral("\":\"") + q(value) + QStringLiteral("\"}");
}

} // namespace

QString HVSendCommandHandler::jsonEscape(const QString &text)
{
    QString out;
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

void HVSendCommandHandler::connectSocket()
{
    KDSocketServe *s = serve();
    if (QThread::currentThread() != s->thread()) {
        runOnMainThread(s, [] { connectSocket(); });
        return;
    }
    s->cutOffSocket();
    s->cutOffSocketData();
    if (s->socket())
        s->socket()->setUserData(KDSocketServe::ReconnectOnClose);
    if (s->socketData())
        s->socketData()->setUserData(KDSocketServe::ReconnectOnClose);
    s->startConnectSocket();
    s->startConnectSocketData();
}

void HVSendCommandHandler::connectSocketDownload()
{
    serve()->startConnectSocketData();
}

void HVSendCommandHandler::startSession()
{
    serve()->enterSocketServe();
    CameraLinkHooks::cleanCachesDirIfNeed();
    send(QStringLiteral("{\"token\":0,\"msg_id\":257}"));
}

QString HVSendCommandHandler::stopSessionCommand()
{
    return plain(CameraMsg::StopSession);
}

void HVSendCommandHandler::stopSession()
{
    CameraLinkHooks::cleanCachesDirIfNeed();
    send(plain(CameraMsg::StopSession));
}

// ---------------------------------------------------------------- settings

void HVSendCommandHandler::getSingleSetting(const QString &type)
{
    send(withText(CameraMsg::GetSetting, "type", type));
}
void HVSendCommandHandler::getSettingClock()
{
    send(withText(CameraMsg::GetSetting, "type", QStringLiteral("camera_clock")));
}
void HVSendCommandHandler::getSettingStatusWithType()
{
    send(withText(CameraMsg::GetSetting, "type", QStringLiteral("app_status")));
}

void HVSendCommandHandler::setSettingWithTypeParam(const QString &type, const QString &param)
{
    send(QStringLiteral("{\"token\":") + token() + QStringLiteral(",\"msg_id\":2,\"type\":\"") + q(type) +
         QStringLiteral("\",\"param\":\"") + q(param) + QStringLiteral("\"}"));
}

void HVSendCommandHandler::setSettingClock(const QString &time)
{
    setSettingWithTypeParam(QStringLiteral("camera_clock"), time);
}

void HVSendCommandHandler::getAllCurrentSettings()
{
    send(plain(CameraMsg::AllSettings));
}
void HVSendCommandHandler::getOptions(const QString &param)
{
    send(withText(CameraMsg::AllSettings, "param", param));
}
void HVSendCommandHandler::getSingleSettingOptions(const QString &param)
{
    send(withText(CameraMsg::Options, "param", param));
}
void HVSendCommandHandler::format()
{
    send(withText(CameraMsg::Format, "param", QStringLiteral("D:")));
}
void HVSendCommandHandler::getSapceType(const QString &type)
{
    send(withText(CameraMsg::CardSpace, "type", type));
}
void HVSendCommandHandler::getBatteryStatus()
{
    send(plain(CameraMsg::Battery));
}

void HVSendCommandHandler::setFocusing(const QString &param)
{
    send(QStringLiteral("{\"token\":") + token() + QStringLiteral(",\"msg_id\":14,\"param\":\"") + q(param) +
         QStringLiteral("\",\"type\":\"fast\"}"));
}

void HVSendCommandHandler::getFocusing()
{
    send(withText(CameraMsg::GetFocus, "type", QStringLiteral("current")));
}

// ---------------------------------------------------------------- capture

void HVSendCommandHandler::resetVF()
{
    send(withText(CameraMsg::ResetViewfinder, "param", QStringLiteral("none_force")));
}
void HVSendCommandHandler::stopVF()
{
    send(plain(CameraMsg::StopViewfinder));
}

void HVSendCommandHandler::startRecord()
{
    serve()->removeQueue();
    send(plain(CameraMsg::StartRecord));
}

void HVSendCommandHandler::stopRecord()
{
    serve()->removeQueue();
    send(plain(CameraMsg::StopRecord));
}

void HVSendCommandHandler::getRecordTime()
{
    send(plain(CameraMsg::RecordTime));
}
void HVSendCommandHandler::takePhoto()
{
    send(plain(CameraMsg::TakePhoto));
}

void HVSendCommandHandler::captureStop()
{
    serve()->removeQueue();
    send(plain(CameraMsg::CaptureStop));
}

void HVSendCommandHandler::takePhotoTypeParam(const QString &mode, const QString &param)
{
    serve()->removeQueue();
    send(withText(CameraMsg::PhotoCapture, "param", mode + QLatin1Char(';') + param));
}

void HVSendCommandHandler::startQuickRecord()
{
    send(plain(CameraMsg::QuickRecordStart));
}
void HVSendCommandHandler::pauseQuickRecord()
{
    send(plain(CameraMsg::QuickRecordPause));
}
void HVSendCommandHandler::resumeQuickRecord()
{
    send(plain(CameraMsg::QuickRecordResume));
}
void HVSendCommandHandler::takePiv()
{
    send(plain(CameraMsg::Piv));
}

void HVSendCommandHandler::setCaptureModeParam(const QString &mode, const QString &param)
{
    send(withText(CameraMsg::SetCaptureMode, "param", mode + QLatin1Char(';') + param));
}

void HVSendCommandHandler::restartWifi()
{
    send(plain(CameraMsg::RestartWifi));
}

// ---------------------------------------------------------------- files

void HVSendCommandHandler::deleteFileDic(const QString &path, const QVariantMap &dic)
{
    serve()->sendMsgOnThreadDic(withText(CameraMsg::DeleteFile, "param", path), dic);
}

void HVSendCommandHandler::lsParam(const QString &param)
{
    send(withText(CameraMsg::ListFiles, "param", param));
}
void HVSendCommandHandler::cdTempFuse_d()
{
    send(withText(CameraMsg::ChangeDirectory, "param", QStringLiteral("/tmp/fuse_d")));
}

void HVSendCommandHandler::cdFile(const QString &folder)
{
    send(withText(CameraMsg::ChangeDirectory, "param", QStringLiteral("/tmp/fuse_d/") + folder));
}

void HVSendCommandHandler::getFileParamOffSetDic(const QString &path, qint64 offset, const QVariantMap &dic)
{
    serve()->sendMsgOnThreadDic(
        QStringLiteral("{\"token\":") + token() + QStringLiteral(",\"msg_id\":1285,\"param\":\"") + q(path) +
            QStringLiteral("\",\"offset\":") + QString::number(offset) + QStringLiteral(",\"fetch_size\":100000000}"),
        dic);
}

void HVSendCommandHandler::cancelGetFileParam(const QString &path)
{
    send(withText(CameraMsg::CancelTransfer, "param", path));
}

namespace {
QString thumbText(const QString &path, const QString &type)
{
    return QStringLiteral("{\"token\":") + token() + QStringLiteral(",\"msg_id\":1025,\"param\":\"") + q(path) +
           QStringLiteral("\",\"type\":\"") + q(type) + QStringLiteral("\"}");
}
} // namespace

void HVSendCommandHandler::getThumbFileParamTypeDic(const QString &path, const QString &type, const QVariantMap &dic)
{
    serve()->sendMsgOnThreadDic(thumbText(path, type), dic);
}

void HVSendCommandHandler::getThumbFileParamWithType(const QString &path, const QString &type)
{
    QVariantMap dic;
    dic.insert(QStringLiteral("cmd"), thumbText(path, type));
    dic.insert(QStringLiteral("path"), path);
    dic.insert(QStringLiteral("type"), type);
    dic.insert(QStringLiteral("msg_id"), 1025);
    serve()->sendObjectToSocket(HVSendObject::initWithLoadingData(dic));
}

void HVSendCommandHandler::getMediaInfoDic(const QString &path, const QVariantMap &dic)
{
    serve()->sendMsgOnThreadDic(withText(CameraMsg::MediaInfo, "param", path), dic);
}

// ---------------------------------------------------------------- firmware, card

void HVSendCommandHandler::takeIdelSendMsg_Id()
{
    send(plain(CameraMsg::EnterIdle));
}
void HVSendCommandHandler::quitIdelSendMsg_Id()
{
    send(plain(CameraMsg::LeaveIdle));
}

void HVSendCommandHandler::putFirmPackageWithSizeMd5sum(qint64 size, const QString &md5sum)
{
    send(QStringLiteral("{\"token\":") + token() +
         QStringLiteral(",\"msg_id\":1286,\"param\":\"firmware.upload\",\"size\":") + QString::number(size) +
         QStringLiteral(",\"md5sum\":\"") + q(md5sum) + QStringLiteral("\",\"offset\":0}"));
}

void HVSendCommandHandler::updateFirmware()
{
    send(QStringLiteral("{\"msg_id\":16777219,\"token\":") + token() +
         QStringLiteral(",\"param\":\"firmware.upload\"}"));
}

void HVSendCommandHandler::stopUploadingFirmwareWithSent_size(qint64 sentSize)
{
    send(QStringLiteral("{\"token\":") + token() +
         QStringLiteral(",\"msg_id\":1287,\"param\":\"/tmp/fuse_d/firmware.upload\",\"sent_size\":") +
         QString::number(sentSize) + QStringLiteral("}"));
}

void HVSendCommandHandler::getSDCardType()
{
    send(plain(CameraMsg::SdCardType));
}
void HVSendCommandHandler::getSDCardSpeed(const QString &param)
{
    send(withText(CameraMsg::SdCardSpeed, "param", param));
}
