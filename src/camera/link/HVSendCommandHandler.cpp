/*
 * Turns camera operations into command text and passes them to the shared link, returning before
 * the camera has answered. The session token is read while the text is built, and the command then
 * waits in the link's queue until the one in flight has ended. Replies come back later through the
 * link's delegate or, for picture and file bytes, through notifications. Operations that touch the
 * sockets or clear the queue belong on the main thread; plain sends may come from another thread,
 * since the link passes them over.
 */
#include "HVSendCommandHandler.h"

#include "CameraCommandText.h"
#include "CameraLinkHooks.h"
#include "KDSocketServe.h"
#include "MainThread.h"

#include <QThread>

namespace T = CameraCommandText;

namespace {

KDSocketServe *serve()
{
    return KDSocketServe::sharedSocketServe();
}

// The link takes this number from the "param" of the start-session reply. A command built before
// that reply arrives keeps the earlier number in its text, even if it is sent afterwards.
int token()
{
    return serve()->tokenNumber();
}

// The link parses the text again, but just for its "msg_id", by which the reply is matched. Name,
// path and type stay empty on the queued object, so commands whose answer needs them go through
// sendMsgOnThreadDic instead.
void send(const QString &text)
{
    serve()->sendMsgOnThread(text);
}

} // namespace

QString HVSendCommandHandler::jsonEscape(const QString &text)
{
    return T::jsonEscape(text);
}

// ---------------------------------------------------------------- session

void HVSendCommandHandler::connectSocket()
{
    KDSocketServe *s = serve();
    // The socket calls below assert the main thread, so a call from a worker is run again there
    // and returns here before anything is connected.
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
    // Replaces the command socket, discards half-read reply bytes and empties the send queue, so
    // commands queued before this point are lost. Queue new ones after it.
    s->startConnectSocket();
    s->startConnectSocketData();
}

// Replaces the data socket alone; the command socket and its queue stay as they are. Unlike
// connectSocket it does not change threads itself, so call it on the main thread.
void HVSendCommandHandler::connectSocketDownload()
{
    serve()->startConnectSocketData();
}

void HVSendCommandHandler::startSession()
{
    // Empties the queue and ends the wait for an outstanding reply. Without this the start command
    // could sit behind commands of the previous session.
    serve()->enterSocketServe();
    CameraLinkHooks::cleanCachesDirIfNeed();
    send(T::startSession());
}

// Builds the text without queueing it, so neither the queue nor the command in flight is affected.
QString HVSendCommandHandler::stopSessionCommand()
{
    return T::stopSession(token());
}

void HVSendCommandHandler::stopSession()
{
    CameraLinkHooks::cleanCachesDirIfNeed();
    send(T::stopSession(token()));
}

// ---------------------------------------------------------------- settings

void HVSendCommandHandler::getSingleSetting(const QString &type)
{
    // The reply goes to the delegate that was in front when the command was queued:
    // socketServeSuccess with the command under "sending_object", or socketServeFail when "rval"
    // is negative.
    send(T::getSingleSetting(token(), type));
}
void HVSendCommandHandler::getSettingClock()
{
    send(T::getSettingClock(token()));
}
void HVSendCommandHandler::getSettingStatusWithType()
{
    send(T::getSettingStatusWithType(token()));
}
void HVSendCommandHandler::setSettingWithTypeParam(const QString &type, const QString &param)
{
    send(T::setSettingWithTypeParam(token(), type, param));
}
void HVSendCommandHandler::setSettingClock(const QString &time)
{
    send(T::setSettingClock(token(), time));
}
void HVSendCommandHandler::getAllCurrentSettings()
{
    send(T::getAllCurrentSettings(token()));
}
void HVSendCommandHandler::getOptions(const QString &param)
{
    send(T::getOptions(token(), param));
}
void HVSendCommandHandler::getSingleSettingOptions(const QString &param)
{
    send(T::getSingleSettingOptions(token(), param));
}
void HVSendCommandHandler::format()
{
    send(T::format(token()));
}
void HVSendCommandHandler::getSapceType(const QString &type)
{
    send(T::getSapceType(token(), type));
}
void HVSendCommandHandler::getBatteryStatus()
{
    send(T::getBatteryStatus(token()));
}
void HVSendCommandHandler::setFocusing(const QString &param)
{
    send(T::setFocusing(token(), param));
}
void HVSendCommandHandler::getFocusing()
{
    send(T::getFocusing(token()));
}

// ---------------------------------------------------------------- capture

void HVSendCommandHandler::resetVF()
{
    send(T::resetVF(token()));
}
void HVSendCommandHandler::stopVF()
{
    send(T::stopVF(token()));
}

void HVSendCommandHandler::startRecord()
{
    // Drops what still waits, not the command in flight: the start is sent once that one has been
    // answered or given up. removeQueue asserts the main thread, so this method and the others
    // that call it must run there.
    serve()->removeQueue();
    send(T::startRecord(token()));
}

void HVSendCommandHandler::stopRecord()
{
    serve()->removeQueue();
    send(T::stopRecord(token()));
}

void HVSendCommandHandler::getRecordTime()
{
    send(T::getRecordTime(token()));
}
// Unlike takePhotoTypeParam, this leaves the waiting commands in the queue.
void HVSendCommandHandler::takePhoto()
{
    send(T::takePhoto(token()));
}

void HVSendCommandHandler::captureStop()
{
    serve()->removeQueue();
    send(T::captureStop(token()));
}

void HVSendCommandHandler::takePhotoTypeParam(const QString &mode, const QString &param)
{
    serve()->removeQueue();
    send(T::takePhotoTypeParam(token(), mode, param));
}

void HVSendCommandHandler::startQuickRecord()
{
    send(T::startQuickRecord(token()));
}
void HVSendCommandHandler::pauseQuickRecord()
{
    send(T::pauseQuickRecord(token()));
}
void HVSendCommandHandler::resumeQuickRecord()
{
    send(T::resumeQuickRecord(token()));
}
void HVSendCommandHandler::takePiv()
{
    send(T::takePiv(token()));
}
void HVSendCommandHandler::setCaptureModeParam(const QString &mode, const QString &param)
{
    send(T::setCaptureModeParam(token(), mode, param));
}
void HVSendCommandHandler::restartWifi()
{
    send(T::restartWifi(token()));
}

// ---------------------------------------------------------------- files

void HVSendCommandHandler::deleteFileDic(const QString &path, const QVariantMap &dic)
{
    // The path in the command and the "path" in the dictionary are separate: the camera sees the
    // first, the receiver of the reply gets the second. The caller has to keep them in agreement.
    serve()->sendMsgOnThreadDic(T::deleteFile(token(), path), dic);
}

void HVSendCommandHandler::lsParam(const QString &param)
{
    send(T::lsParam(token(), param));
}
void HVSendCommandHandler::cdTempFuse_d()
{
    send(T::cdTempFuse_d(token()));
}
void HVSendCommandHandler::cdFile(const QString &folder)
{
    send(T::cdFile(token(), folder));
}

// The offset goes into the command text and gets no field of its own on the queued object, so the
// receiver must know by itself where the arriving bytes belong.
void HVSendCommandHandler::getFileParamOffSetDic(const QString &path, qint64 offset, const QVariantMap &dic)
{
    serve()->sendMsgOnThreadDic(T::getFileParamOffSet(token(), path, offset), dic);
}

void HVSendCommandHandler::cancelGetFileParam(const QString &path)
{
    // When the link finds the cancel "msg_id" in this text, it marks the command in flight as
    // cancelled and stops waiting for it before queueing this one.
    send(T::cancelGetFileParam(token(), path));
}

void HVSendCommandHandler::getThumbFileParamTypeDic(const QString &path, const QString &type, const QVariantMap &dic)
{
    serve()->sendMsgOnThreadDic(T::getThumbFileParamType(token(), path, type), dic);
}

void HVSendCommandHandler::getThumbFileParamWithType(const QString &path, const QString &type)
{
    QVariantMap dic;
    dic.insert(QStringLiteral("cmd"), T::getThumbFileParamType(token(), path, type));
    dic.insert(QStringLiteral("path"), path);
    dic.insert(QStringLiteral("type"), type);
    // sendObjectToSocket does not parse the text, so the number is set by hand. With 1025
    // isDataRequest() is true, and the link holds the next command until the picture's bytes have
    // arrived or failed; with 0 the reply would not even be matched to this command.
    dic.insert(QStringLiteral("msg_id"), 1025);
    serve()->sendObjectToSocket(HVSendObject::initWithLoadingData(dic));
}

void HVSendCommandHandler::getMediaInfoDic(const QString &path, const QVariantMap &dic)
{
    serve()->sendMsgOnThreadDic(T::getMediaInfo(token(), path), dic);
}

// ---------------------------------------------------------------- firmware, card

void HVSendCommandHandler::takeIdelSendMsg_Id()
{
    send(T::takeIdelSendMsg_Id(token()));
}
void HVSendCommandHandler::quitIdelSendMsg_Id()
{
    send(T::quitIdelSendMsg_Id(token()));
}

// Announces the package by size and checksum. The bytes themselves travel over the data socket
// through KDSocketServe::uploadFileToCamera.
void HVSendCommandHandler::putFirmPackageWithSizeMd5sum(qint64 size, const QString &md5sum)
{
    send(T::putFirmPackageWithSizeMd5sum(token(), size, md5sum));
}

void HVSendCommandHandler::updateFirmware()
{
    send(T::updateFirmware(token()));
}

// Tells the camera how much was sent; the link's own upload stream is not touched here.
void HVSendCommandHandler::stopUploadingFirmwareWithSent_size(qint64 sentSize)
{
    send(T::stopUploadingFirmwareWithSent_size(token(), sentSize));
}

void HVSendCommandHandler::getSDCardType()
{
    send(T::getSDCardType(token()));
}
void HVSendCommandHandler::getSDCardSpeed(const QString &param)
{
    send(T::getSDCardSpeed(token(), param));
}
