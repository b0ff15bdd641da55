#pragma once

#include "HVSetting.h"

#include <QObject>
#include <QString>
#include <functional>

// The notifications of a setting change: the settings list posts the first two
// (object nil) from the camera's state, the client posts the third once it has
// queued a factory reset.
namespace SettingNotification {
inline const QString Idle = QStringLiteral("IDLE_NOTIFICATION");
inline const QString Viewfinder = QStringLiteral("VF_NOTIFICATION");
inline const QString RestoreFactory = QStringLiteral("restore_factory_settings");
} // namespace SettingNotification

// Carries one setting change from the settings list to the camera. The camera
// takes a change only while idle: the client asks for "app_status" first, and
// the settings list answers with "IDLE_NOTIFICATION" (send now) or
// "VF_NOTIFICATION" (stop the viewfinder first; its "vf_stop" event then makes
// the list post "IDLE_NOTIFICATION").
class HVSettingClient : public QObject
{
    Q_OBJECT
public:
    static HVSettingClient *sharedSettingClient();

    // The row already holds the new value and has notSent set. It replaces a
    // change that is still waiting; that row gets the camera's value back.
    void setSettingCommandWithSetting(const HVSetting::Ptr &setting);

    void idleNotification();
    void vfNotification();
    void startSetting() {}

    HVSetting::Ptr setting() const { return m_setting; }
    void setSetting(const HVSetting::Ptr &setting) { m_setting = setting; }

private:
    HVSettingClient();

    HVSetting::Ptr m_setting;
};
