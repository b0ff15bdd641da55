/*
 * Holds one pending change in m_setting and sends it when the camera is reported idle. The row's
 * notSent flag, not the pointer, tells whether it still waits: the pointer stays set after
 * sending.
 */
#include "HVSettingClient.h"

#include "HVManagerCenter.h"
#include "HVSendCommandHandler.h"
#include "NotificationCenter.h"

#include <QCoreApplication>

HVSettingClient *HVSettingClient::sharedSettingClient()
{
    static HVSettingClient *instance = new HVSettingClient();
    return instance;
}

HVSettingClient::HVSettingClient()
{
    // The change travels on the main thread, whoever asks for the client first.
    if (QCoreApplication *app = QCoreApplication::instance())
        moveToThread(app->thread());
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, SettingNotification::Idle, [this](const Notification &) { idleNotification(); });
    center.addObserver(this, SettingNotification::Viewfinder, [this](const Notification &) { vfNotification(); });
}

void HVSettingClient::setSettingCommandWithSetting(const HVSetting::Ptr &setting)
{
    // Passing the same row again must not restore it, since it already holds the newly chosen
    // value. A change already sent is left alone too.
    if (m_setting && m_setting != setting && m_setting->notSent) {
        // The superseded change never reaches the camera: show the camera's
        // value again instead of one it never received.
        const QVariantMap settings = HVManagerCenter::sharedValueManager()->mutDicAllSetting().value_or(QVariantMap());
        m_setting->value = HVSetting::rowValue(m_setting->param, settings);
        m_setting->notSent = false;
    }
    m_setting = setting;
    HVSendCommandHandler::getSingleSetting(QStringLiteral("app_status"));
}

void HVSettingClient::idleNotification()
{
    if (!m_setting || !m_setting->notSent)
        return;
    // Cleared before sending, so a second idle notification does not send the same change again.
    m_setting->notSent = false;
    HVSendCommandHandler::setSettingWithTypeParam(m_setting->param, m_setting->value);
    // Posted after the command has been handed over, so observers hear of the reset only then.
    if (m_setting->param == QLatin1String("restore_factory_settings"))
        NotificationCenter::defaultCenter().postNotificationName(SettingNotification::RestoreFactory);
}

void HVSettingClient::vfNotification()
{
    HVSendCommandHandler::stopVF();
}
