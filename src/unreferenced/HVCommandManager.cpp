/*
 * Builds camera command texts by passing the session's current token and the caller's arguments to
 * the functions of CameraCommandText. Each method is a thin forwarder, so the format of a command
 * is decided there and not here. The token comes from the shared KDSocketServe through one helper,
 * and the caller has to send the returned text itself.
 */
#include "HVCommandManager.h"

#include "CameraCommandText.h"
#include "KDSocketServe.h"

namespace T = CameraCommandText;

namespace {
// Read anew for each command and not cached here. A text built earlier keeps the token it was
// built with, so build it shortly before sending, above all after a new session has started.
int token()
{
    return KDSocketServe::sharedSocketServe()->tokenNumber();
}
} // namespace

QString HVCommandManager::getBatteryStatus()
{
    return T::getBatteryStatus(token());
}
QString HVCommandManager::setSettingWithTypeParam(const QString &type, const QString &param)
{
    // Both arguments are plain texts, so the compiler will not notice if type and param change
    // places; the token goes first, then the two in this order.
    return T::setSettingWithTypeParam(token(), type, param);
}
QString HVCommandManager::getAllCurrentSettings()
{
    return T::getAllCurrentSettings(token());
}
QString HVCommandManager::getSingleSettingOptions(const QString &param)
{
    return T::getSingleSettingOptions(token(), param);
}
QString HVCommandManager::format()
{
    // This only returns the text; the card is not touched until a caller sends it.
    return T::format(token());
}
QString HVCommandManager::getSapceType(const QString &type)
{
    return T::getSapceType(token(), type);
}
QString HVCommandManager::getSettingClock()
{
    return T::getSettingClock(token());
}
QString HVCommandManager::setSettingClock(const QString &time)
{
    return T::setSettingClock(token(), time);
}
QString HVCommandManager::getSingleSetting(const QString &type)
{
    return T::getSingleSetting(token(), type);
}
QString HVCommandManager::getOptions(const QString &param)
{
    return T::getOptions(token(), param);
}
QString HVCommandManager::startSession()
{
    // The one builder that passes no token and so does not ask the session for one.
    return T::startSession();
}
QString HVCommandManager::stopSession()
{
    return T::stopSession(token());
}
QString HVCommandManager::resetVF()
{
    return T::resetVF(token());
}
QString HVCommandManager::stopVF()
{
    return T::stopVF(token());
}
QString HVCommandManager::getSettingStatusWithType()
{
    return T::getSettingStatusWithType(token());
}
QString HVCommandManager::startRecord()
{
    return T::startRecord(token());
}
QString HVCommandManager::stopRecord()
{
    return T::stopRecord(token());
}
QString HVCommandManager::getRecordTime()
{
    return T::getRecordTime(token());
}
QString HVCommandManager::takePhoto()
{
    return T::takePhoto(token());
}
QString HVCommandManager::captureStop()
{
    return T::captureStop(token());
}
QString HVCommandManager::takePhotoTypeParam(const QString &mode, const QString &param)
{
    return T::takePhotoTypeParam(token(), mode, param);
}
QString HVCommandManager::deleteFile(const QString &path)
{
    return T::deleteFile(token(), path);
}
QString HVCommandManager::lsParam(const QString &param)
{
    return T::lsParam(token(), param);
}
QString HVCommandManager::cdFile(const QString &folder)
{
    return T::cdFile(token(), folder);
}
QString HVCommandManager::getFileParamOffSet(const QString &path, qint32 offset)
{
    // The offset is a signed 32-bit number, so a position past 2147483647 cannot be passed through
    // this method.
    return T::getFileParamOffSet(token(), path, offset);
}
QString HVCommandManager::cancelGetFileParam(const QString &path)
{
    return T::cancelGetFileParam(token(), path);
}
QString HVCommandManager::getThumbFileParamType(const QString &path, const QString &type)
{
    // Here path comes before type, unlike the setting builders, where type comes first.
    return T::getThumbFileParamType(token(), path, type);
}
QString HVCommandManager::getMediaInfo(const QString &path)
{
    return T::getMediaInfo(token(), path);
}
QString HVCommandManager::getSDCardType()
{
    return T::getSDCardType(token());
}
QString HVCommandManager::getSDCardSpeed(const QString &param)
{
    return T::getSDCardSpeed(token(), param);
}
QString HVCommandManager::getFocusing()
{
    return T::getFocusing(token());
}
QString HVCommandManager::setFocusing(const QString &param)
{
    return T::setFocusing(token(), param);
}
