// Live view: the firmware prompts on each appearance and the screen's alert
// handler (the prompts, the low-battery notice and the leave confirmation).
#include "HVCameraViewController.h"

#include "EaglUIView.h"
#include "HVFileDownManager.h"
#include "HVLeadImgView.h"
#include "HVManagerCenter.h"
#include "HVSettingUtil.h"
#include "JNFirmTipsViewController.h"
#include "JNSettingProperties.h"
#include "LivePlayer.h"
#include "Localization.h"
#include "NavigationController.h"
#include "VersionCompare.h"

void HVCameraViewController::checkUpFirmware()
{
    // Everything shared is read here, on the main thread; only the file's hash
    // is left to the pool.
    const QString serial = HVManagerCenter::getValueWithPrama(QStringLiteral("serial_number")).toString();
    const QString version =
        HVSettingUtil::getSWVersion(HVManagerCenter::getValueWithPrama(QStringLiteral("sw_version")).toString());
    if (version.isEmpty())
        return;
    const std::optional<JNSettingProperties> record = JNSettingProperties::stored();
    const bool forced = isVersionSmallerThan(version, QString::fromLatin1(kMinimumFirmware));
    const bool optional =
        !forced && record && isVersionSmallerThan(version, record->firmwareCode) && !checkFirmwareToken();
    if (!forced && !optional)
        return;

    // The usable-file test. A serial number too short for a hardware code, or
    // a record of another camera, means no usable file; the record checks the
    // rest (a plain name inside the firmware folder, the MD5) off the main thread.
    JNSettingProperties candidate;
    if (record && serial.size() >= 4 && record->hardwareCode == serial.mid(1, 3))
        candidate = *record;

    const int generation = ++m_firmwareGeneration;
    ++m_firmwareChecksRunning;
    candidate.verifyDownloadedFile(this, [this, generation, forced, optional](bool usable) {
        --m_firmwareChecksRunning;
        deliverFirmwareDecision(generation, forced, optional, usable);
    });
}

void HVCameraViewController::deliverFirmwareDecision(int generation, bool forced, bool optional, bool usable)
{
    // A decision for an earlier appearance, or for a screen that has gone, is dropped.
    if (generation != m_firmwareGeneration || !m_onScreen)
        return;
    if (optional) {
        // Once per stay: an overlapping check may have shown it already.
        if (checkFirmwareToken())
            return;
        setCheckFirmwareToken(true);
    }
    HVLeadImgView::removeIfTopmost();
    QPointer<HVCameraViewController> self(this);
    const auto handler = [self](AlertView *alert, int index) {
        if (self)
            self->alertViewClickedButtonAtIndex(alert, index);
    };
    AlertView *alert = nullptr;
    if (forced && usable) {
        alert =
            new AlertView(localized(QStringLiteral("firm_prompt")), localized(QStringLiteral("firm_lower107AndUpdate")),
                          localized(QStringLiteral("firm_updateNow")), {}, handler, window());
        m_forceUpdateAV = alert;
    } else if (forced) {
        alert = new AlertView(localized(QStringLiteral("firm_unsupported")),
                              localized(QStringLiteral("firm_lower107AndDownload")),
                              localized(QStringLiteral("firm_sure")), {}, handler, window());
        m_lowerthan107AV = alert;
    } else if (usable) {
        alert =
            new AlertView(localized(QStringLiteral("firm_prompt")), localized(QStringLiteral("firm_newFirmToUpdate")),
                          localized(QStringLiteral("firm_notUpdateNow")), {localized(QStringLiteral("firm_updateNow"))},
                          handler, window());
        m_needUpdateAV = alert;
    } else {
        // Only a notice: its button just closes it.
        alert =
            new AlertView(localized(QStringLiteral("firm_prompt")), localized(QStringLiteral("firm_newFirmToDownload")),
                          localized(QStringLiteral("firm_sure")), {}, nullptr, window());
    }
    alert->setObjectName(QStringLiteral("firmwarePrompt"));
    alert->show();
}

void HVCameraViewController::applyBatteryRule(bool keepLowBatteryAlert)
{
    if (m_adapter || m_batteryLevel >= 50) {
        if (m_mediaPlayer)
            m_mediaPlayer->stop();
        auto *tips = new JNFirmTipsViewController();
        StatusBar::setHidden(false, true);
        if (NavigationController *nav = navigationController())
            nav->pushViewController(tips, true);
        else
            delete tips;
        return;
    }
    QPointer<HVCameraViewController> self(this);
    AlertView::Handler handler;
    if (keepLowBatteryAlert) {
        handler = [self](AlertView *alert, int index) {
            if (self)
                self->alertViewClickedButtonAtIndex(alert, index);
        };
    }
    auto *alert = new AlertView(QString(), localized(QStringLiteral("firm_lowBattery")),
                                localized(QStringLiteral("sns_confirm")), {}, handler, window());
    alert->setObjectName(QStringLiteral("lowBattery"));
    if (keepLowBatteryAlert)
        m_lowBatteryAV = alert;
    alert->show();
}

void HVCameraViewController::alertViewClickedButtonAtIndex(AlertView *alert, int buttonIndex)
{
    if (!alert)
        return;
    if (alert == m_lowerthan107AV) {
        actionBack();
    } else if (alert == m_needUpdateAV) {
        if (buttonIndex == 1)
            applyBatteryRule(false);
    } else if (alert == m_forceUpdateAV) {
        applyBatteryRule(true);
    } else if (alert == m_lowBatteryAV) {
        actionBack();
    } else if (buttonIndex == 1) {
        // Leave confirmation: the downloads stop and are forgotten, then the
        // record clocks stop while the screen is still here, then it leaves.
        HVFileDownManager *downloads = HVFileDownManager::sharedFileDownManager();
        downloads->removeDownTask();
        downloads->clearFileList();
        stopRecordTimers();
        actionBack();
    }
}
