// Live view: the camera's replies to the commands this screen sends.
#include "Clock.h"
#include "HVCameraViewController.h"
#include "PhotoModes.h"

#include "CameraMessages.h"
#include "EaglUIView.h"
#include "HUD.h"
#include "HVCameraPlayView.h"
#include "HVErrorUtil.h"
#include "HVJsonPaser.h"
#include "HVManagerCenter.h"
#include "HVSendCommandHandler.h"
#include "HVSendObject.h"
#include "HVSettingUtil.h"
#include "LiveViewArt.h"
#include "Localization.h"
#include "ViewControllerHUD.h"

#include <QLabel>
#include <QTimer>

// Each case completes what the matching command began. Where the screen had to wait for the
// camera's consent, as with the system mode and the photo mode, the new value is stored only here,
// so socketServeFail can rely on the stored one still being the last accepted. Replies with
// another msg_id are ignored.
void HVCameraViewController::socketServeSuccess(KDSocketServe *, const QVariantMap &reply)
{
    const int msgId = HVJsonPaser::intValue(reply.value(QStringLiteral("msg_id")));
    const QString type = reply.value(QStringLiteral("type")).toString();
    const QVariant param = reply.value(QStringLiteral("param"));
    switch (msgId) {
    case CameraMsg::GetSetting:
        // Of the settings that can be asked for, only app_status matters here; its param decides
        // in appStatusReply what the screen has to show.
        if (type == QLatin1String("app_status"))
            appStatusReply(param.toString());
        break;
    case CameraMsg::SetSetting: {
        // The new mode is taken from the text of the command that was sent, not from the reply's
        // type or param. Without a sent object the text is empty, neither test matches and the
        // store keeps its old mode.
        const HVSendObjectPtr sent = reply.value(QStringLiteral("sending_object")).value<HVSendObjectPtr>();
        const QString cmd = sent ? sent->cmd() : QString();
        // Both words must occur in the command. One that holds "system_mode" and "record" stores
        // "record"; if it also held "capture", this first branch would win.
        if (cmd.contains(QLatin1String("system_mode")) && cmd.contains(QLatin1String("capture")))
            HVManagerCenter::setValueForKey(QStringLiteral("capture"), QStringLiteral("system_mode"));
        else if (cmd.contains(QLatin1String("system_mode")) && cmd.contains(QLatin1String("record")))
            HVManagerCenter::setValueForKey(QStringLiteral("record"), QStringLiteral("system_mode"));
        break;
    }
    case CameraMsg::Battery: {
        const int level = HVJsonPaser::intValue(param);
        if (type == QLatin1String("adapter")) {
            m_adapter = true;
            m_cameraBottomView->showCameraBatteryStatus(1);
            // On the adapter a negative level has no number to show: -1 gives "N/A" with the unit
            // label hidden, while 80 gives "80" with the label shown. m_batteryLevel is left alone
            // here and keeps the last level reported under "battery".
            if (level < 0) {
                m_cameraBottomView->labelCameraVlaue()->setText(QStringLiteral("N/A"));
                m_cameraBottomView->label()->hide();
            } else {
                m_cameraBottomView->labelCameraVlaue()->setText(QString::number(level));
                m_cameraBottomView->label()->show();
            }
        } else if (type == QLatin1String("battery")) {
            m_adapter = false;
            m_batteryLevel = level;
            m_cameraBottomView->showCameraBatteryStatus(0);
            m_cameraBottomView->labelCameraVlaue()->setText(QString::number(level));
            // A number always has its unit, also after an "N/A".
            m_cameraBottomView->label()->show();
        }
        break;
    }
    case CameraMsg::RecordTime:
        // From the first answer on the clock is the camera's own.
        if (m_fakeTimerRecord) {
            m_globalFakeTime = 0;
            m_fakeTimerRecord->stop();
            m_fakeTimerRecord->deleteLater();
            m_fakeTimerRecord = nullptr;
        }
        m_recordClockFromCamera = true;
        m_cameraBottomView->labelTime()->setText(HVSettingUtil::turnNumToTime(param.toString()));
        break;
    case CameraMsg::SetCaptureMode:
        hideAllHuds();
        m_cameraBottomView->buttonOperation()->setEnabled(true);
        // The wanted mode becomes the current one only now that the camera has accepted it. With
        // m_currentMode other than 2 the value is stored but the bottom view is not told.
        m_currentPhotoMode = m_willSetPhotoMode;
        if (m_currentMode == 2)
            m_cameraBottomView->currentTakePhotoType(m_currentPhotoMode);
        break;
    default:
        break;
    }
}

// Works in two stages: first a hint for the error code in rval, then a switch that puts the state
// and the controls back to what still holds after the refused command. The second stage runs
// whether or not a hint was shown.
void HVCameraViewController::socketServeFail(KDSocketServe *, const QVariantMap &reply)
{
    const int msgId = HVJsonPaser::intValue(reply.value(QStringLiteral("msg_id")));
    // A refusal with msg_id 515 shows no hint from rval, yet it still reaches the switch below.
    if (msgId != 515) {
        const QString text =
            HVErrorUtil::showErrorWithCommend(HVJsonPaser::intValue(reply.value(QStringLiteral("rval"))));
        // The text "0" stands for nothing to tell the user, so it must not reach the hint.
        if (text != QLatin1String("0")) {
            ViewControllerHUD::showHint(text);
            // A refused photo in mode 2 also ends the countdown: the remaining time is cleared,
            // the timer is stopped and its pointer nulled, and the label goes away. Otherwise the
            // label would go on counting towards a photo the camera has refused.
            if (msgId == CameraMsg::PhotoCapture && m_currentPhotoMode == 2) {
                m_timingRestTime.clear();
                if (m_timerTime) {
                    m_timerTime->stop();
                    m_timerTime->deleteLater();
                    m_timerTime = nullptr;
                }
                m_timingLabel->hide();
            }
        }
    }
    switch (msgId) {
    case CameraMsg::SetSetting: {
        showHintKey(QStringLiteral("camera_main_set_model_defeat"));
        // The store is written only when the camera accepts a mode, so after a refusal it still
        // names the mode in force. "record" returns the screen to type 0 and "capture" to type 1;
        // with another value the type stays as it is.
        const QString mode = HVManagerCenter::getValueWithPrama(QStringLiteral("system_mode")).toString();
        if (mode == QLatin1String("record"))
            setCameraType(0);
        else if (mode == QLatin1String("capture"))
            setCameraType(1);
        break;
    }
    case CameraMsg::StartRecord:
        // The recording did not start, so the screen returns to idle, and scrolling and the
        // operation button, which a running recording would need to hold back, are available
        // again.
        m_cameraStatus = StatusIdle;
        scrolleView()->setIsTouch(true);
        m_cameraBottomView->buttonOperation()->setEnabled(true);
        hideAllHuds();
        playVideoWithVLC();
        break;
    case CameraMsg::StopRecord:
        // A refused stop means that the camera is still recording, so the status goes back to
        // recording and not to idle. The button is enabled so that the user can try to stop again.
        m_cameraStatus = StatusRecording;
        m_cameraBottomView->buttonOperation()->setEnabled(true);
        hideAllHuds();
        playVideoWithVLC();
        break;
    case CameraMsg::RecordTime:
        if (m_timerRecord) {
            m_timerRecord->stop();
            m_timerRecord->deleteLater();
            m_timerRecord = nullptr;
        }
        break;
    case CameraMsg::TakePhoto:
        m_cameraStatus = StatusTimelapse;
        hideAllHuds();
        break;
    case CameraMsg::CaptureStop:
    case CameraMsg::QuickRecordStart:
        m_cameraStatus = StatusIdle;
        hideAllHuds();
        break;
    case CameraMsg::PhotoCapture: {
        playVideoWithVLC();
        const QString mode = HVManagerCenter::getValueWithPrama(PhotoModes::captureModeKey()).toString();
        // Only these four capture modes return the status to idle. With another stored mode the
        // status keeps its value, while the picture is restarted and the HUDs are hidden in both
        // cases.
        if (mode == PhotoModes::at(PhotoModes::Single).captureMode ||
            mode == PhotoModes::at(PhotoModes::Timelapse).captureMode ||
            mode == PhotoModes::at(PhotoModes::SelfTimer).captureMode ||
            mode == PhotoModes::at(PhotoModes::Burst).captureMode)
            m_cameraStatus = StatusIdle;
        hideAllHuds();
        break;
    }
    case CameraMsg::SetCaptureMode:
        // m_willSetPhotoMode is not copied here, so m_currentPhotoMode still holds the mode that
        // was in force before the attempt.
        hideAllHuds();
        m_cameraBottomView->buttonOperation()->setEnabled(true);
        showHintKey(QStringLiteral("SettingFailed"));
        break;
    default:
        break;
    }
}

// Brings the screen into line with what the camera is already doing. The status alone is not
// enough: the stored flags for a running self-timer or continuous capture decide between the cases
// that share a status.
void HVCameraViewController::appStatusReply(const QString &status)
{
    const auto store = [](const char *key) {
        return HVManagerCenter::getValueWithPrama(QString::fromLatin1(key)).toString();
    };
    const bool selfTimerRunning = store("precise_self_running") == QLatin1String("on");
    if (status == QLatin1String("vf")) {
        playVideoWithVLC();
        if (selfTimerRunning) {
            // The first argument is the value and the second the key. The store is switched to the
            // self-timer's capture mode before the screen joins the running countdown.
            HVManagerCenter::setValueForKey(PhotoModes::at(PhotoModes::SelfTimer).captureMode,
                                            PhotoModes::captureModeKey());
            comeInAppWhileTimingPhoto();
        }
    } else if (status == QLatin1String("capture")) {
        startTakePhoto();
        m_currentRecord = 5;
    } else if (status == QLatin1String("record")) {
        // A positive quick_record_time keeps the normal recording display from starting: "0"
        // starts it, "10" does not.
        if (HVSettingUtil::integerValue(store("quick_record_time")) <= 0) {
            startRecordUI();
            m_currentRecord = 1;
        }
    } else if (status == QLatin1String("idle")) {
        // The order of these tests sets the priority: if both flags are "on", the continuous
        // capture wins and the self-timer is not resumed. The viewfinder is restarted only when
        // neither is running.
        if (store("precise_cont_capturing") == QLatin1String("on")) {
            m_currentPhotoMode = 1;
            m_currentRecord = 5;
            startTakePhoto();
        } else if (selfTimerRunning) {
            HVManagerCenter::setValueForKey(PhotoModes::at(PhotoModes::SelfTimer).captureMode,
                                            PhotoModes::captureModeKey());
            comeInAppWhileTimingPhoto();
        } else {
            hideAllHuds();
            if (previewStatus() == QLatin1String("on")) {
                // The camera is idle: restart its viewfinder; "vf_start" brings the picture.
                m_cameraPlayView->hideTips();
                HVSendCommandHandler::resetVF();
            } else {
                // An empty image takes the place of the last frame, so no old picture stays behind
                // the closed-preview tip.
                m_cameraPlayView->playView()->setSnapshotImage(QImage());
                m_cameraPlayView->showTipsWithContent(localized(QStringLiteral("Preview is Closed")));
            }
        }
    }
}
