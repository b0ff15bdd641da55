// Settings list: the camera's replies and events, the factory reset's end and
// the lost connection.
#include "HVSettingsViewController.h"

#include "AlertView.h"
#include "CameraMessages.h"
#include "CameraSideEvents.h"
#include "HVErrorUtil.h"
#include "HVJsonPaser.h"
#include "HVManagerCenter.h"
#include "HVSendCommandHandler.h"
#include "HVSettingClient.h"
#include "HVSettingManager.h"
#include "HudQuickMessages.h"
#include "Localization.h"
#include "MainThread.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "ViewControllerHUD.h"

namespace {
const QString kSettingsRetryKey = QStringLiteral("SettingsReadAgain");

// The settings whose change alters other settings or their options: the
// whole list is read again after them.
bool changesOtherSettings(const QString &param)
{
    return param == QLatin1String("preview_status") || param == QLatin1String("video_resolution") ||
           param == QLatin1String("photo_size") || param == QLatin1String("video_standard");
}

bool isFactoryReset(const HVSetting::Ptr &setting)
{
    return setting && setting->param == QLatin1String("restore_factory_settings");
}
} // namespace

void HVSettingsViewController::socketServeSuccess(KDSocketServe *, const QVariantMap &reply)
{
    switch (HVJsonPaser::intValue(reply.value(QStringLiteral("msg_id")), -1)) {
    case CameraMsg::AllSettings:
        allSettingsArrived(reply);
        break;
    case CameraMsg::SetSetting: {
        const HVSetting::Ptr setting = HVSettingClient::sharedSettingClient()->setting();
        if (isFactoryReset(setting) && m_waitingForReset) {
            factoryResetDone();
            return;
        }
        if (setting && changesOtherSettings(setting->param)) {
            // The progress HUD stays until the list has been read again.
            HVSendCommandHandler::getAllCurrentSettings();
            return;
        }
        if (setting && !setting->value.isNull())
            HVManagerCenter::setValueForKey(setting->value, setting->param);
        m_tableViewSetting->reloadData();
        hideAllHuds();
        break;
    }
    case CameraMsg::GetSetting: {
        const QString type = reply.value(QStringLiteral("type")).toString();
        const QString param = reply.value(QStringLiteral("param")).toString();
        if (type == QLatin1String("app_status")) {
            NotificationCenter::defaultCenter().postNotificationName(
                param == QLatin1String("idle") ? SettingNotification::Idle : SettingNotification::Viewfinder);
        } else if (type == QLatin1String("camera_clock")) {
            // Shown the next time the row is drawn.
            if (const HVSetting::Ptr clock = rowAt(findSettingIndexByType(QStringLiteral("camera_clock"))))
                clock->value = param;
        }
        break;
    }
    default:
        break;
    }
}

void HVSettingsViewController::allSettingsArrived(const QVariantMap &reply)
{
    Delayed::cancel(this, kSettingsRetryKey);
    m_settingsRetries = 0;
    // A camera may report megabytes of settings: the reply is read on the
    // pool, and the rows are built from the store once it holds it, also when
    // this screen has gone meanwhile (the next one starts from those rows).
    QPointer<HVSettingsViewController> self(this);
    ++m_settingsBeingRead;
    HVManagerCenter *store = HVManagerCenter::sharedValueManager();
    store->fillInBackground(reply, [self, store](bool) {
        HVSettingManager *manager = HVSettingManager::sharedSettingManager();
        manager->setArrSetings(HVSetting::getSettings(store->mutDicAllSetting().value_or(QVariantMap())));
        if (!self)
            return;
        --self->m_settingsBeingRead;
        self->m_settings = manager->arrSetings();
        self->m_tableViewSetting->reloadData();
        hideAllHuds();
    });
}

void HVSettingsViewController::socketServeFail(KDSocketServe *, const QVariantMap &reply)
{
    hideAllHuds();
    const int rval = HVJsonPaser::intValue(reply.value(QStringLiteral("rval")));
    switch (HVJsonPaser::intValue(reply.value(QStringLiteral("msg_id")), -1)) {
    case CameraMsg::AllSettings:
        // A busy camera is asked again a few times, not at once and not
        // forever; after that the list keeps the rows it has.
        if (rval == kBusyRval && m_settingsRetries < kSettingsRetryLimit) {
            ++m_settingsRetries;
            Delayed::perform(this, kSettingsRetryKey, kSettingsRetryDelayMs,
                             [] { HVSendCommandHandler::getAllCurrentSettings(); });
        } else {
            m_settingsRetries = 0;
        }
        break;
    case CameraMsg::SetSetting: {
        const HVSetting::Ptr setting = HVSettingClient::sharedSettingClient()->setting();
        if (setting) {
            const QVariantMap stored =
                HVManagerCenter::sharedValueManager()->mutDicAllSetting().value_or(QVariantMap());
            setting->value = HVSetting::rowValue(setting->param, stored);
        }
        m_tableViewSetting->reloadData();
        if (isFactoryReset(setting) && m_waitingForReset) {
            // The camera kept its settings: say so instead of leaving as if reset.
            m_waitingForReset = false;
            NotificationCenter::defaultCenter().removeObserver(this, SettingNotification::RestoreFactory);
            HudQuickMessages::showError(errorText(rval));
        }
        break;
    }
    default:
        break;
    }
}

QString HVSettingsViewController::errorText(int rval)
{
    const QString text = HVErrorUtil::showErrorWithCommend(rval);
    return text == QLatin1String("0") ? localized("SettingFailed") : text;
}

void HVSettingsViewController::fatherVCNotification(const QVariantMap &event)
{
    settingVCGetNotification(event);
    KDBaseViewController::fatherVCNotification(event);
}

void HVSettingsViewController::settingVCGetNotification(const QVariantMap &event)
{
    const QString type = event.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("start_video_record")) {
        if (m_pickerView)
            m_pickerView->btnCancelClick();
    } else if (type == QLatin1String("start_photo_capture")) {
        if (m_pickerView)
            m_pickerView->btnCancelClick();
        // Closed as with Cancel: nothing is sent.
        if (m_alertReset)
            m_alertReset->clickButtonAtIndex(0);
        if (m_alert)
            m_alert->clickButtonAtIndex(0);
    } else if (type == QLatin1String("vf_stop")) {
        // A change that waited for the viewfinder goes out now.
        NotificationCenter::defaultCenter().postNotificationName(SettingNotification::Idle);
    }
}

void HVSettingsViewController::restoreFactorySettings()
{
    // The reset is queued: wait for the camera's answer before leaving.
    NotificationCenter::defaultCenter().removeObserver(this, SettingNotification::RestoreFactory);
    m_waitingForReset = true;
    showProgressHud();
}

void HVSettingsViewController::factoryResetDone()
{
    m_waitingForReset = false;
    hideAllHuds();
    ViewControllerHUD::showHint(localized("camera_setting_alertmessage"));
    CameraSideEvents::leaveToSquare(navigationController());
}

void HVSettingsViewController::connctFail()
{
    hideAllHuds();
    // A camera that restores its factory settings restarts and drops the link:
    // that is the reset's end, not a failure.
    if (m_waitingForReset) {
        factoryResetDone();
        return;
    }
    KDBaseViewController::connctFail();
}
