// Live view: the camera's replies to the commands this screen sends.
#include "HVCameraViewController.h"

#include "EaglUIView.h"
#include "HUD.h"
#include "HVCameraPlayView.h"
#include "HVJsonPaser.h"
#include "HVManagerCenter.h"
#include "HVSendCommandHandler.h"
#include "HVSettingUtil.h"
#include "Localization.h"

#include <QLabel>
#include <QTimer>

void HVCameraViewController::socketServeSuccess(KDSocketServe *, const QVariantMap &reply)
{
    const int msgId = HVJsonPaser::intValue(reply.value(QStringLiteral("msg_id")));
    if (msgId == 1 && reply.value(QStringLiteral("type")).toString() == QLatin1String("app_status")) {
        appStatusReply(reply.value(QStringLiteral("param")).toString());
        return;
    }
    if (msgId == 515) {
        // From the first answer on the clock is the camera's own.
        if (m_fakeTimerRecord) {
            m_globalFakeTime = 0;
            m_fakeTimerRecord->stop();
            m_fakeTimerRecord->deleteLater();
            m_fakeTimerRecord = nullptr;
        }
        m_recordClockFromCamera = true;
        m_cameraBottomView->labelTime()->setText(HVSettingUtil::turnNumToTime(reply.value(QStringLiteral("param")).toString()));
    }
}

void HVCameraViewController::socketServeFail(KDSocketServe *, const QVariantMap &reply)
{
    const int msgId = HVJsonPaser::intValue(reply.value(QStringLiteral("msg_id")));
    if (msgId == 515 && m_timerRecord) {
        m_timerRecord->stop();
        m_timerRecord->deleteLater();
        m_timerRecord = nullptr;
    }
}

void HVCameraViewController::appStatusReply(const QString &status)
{
    const auto store = [](const char *key) { return HVManagerCenter::getValueWithPrama(QString::fromLatin1(key)).toString(); };
    const bool selfTimerRunning = store("precise_self_running") == QLatin1String("on");
    if (status == QLatin1String("vf")) {
        playVideoWithVLC();
        if (selfTimerRunning) {
            HVManagerCenter::setValueForKey(QStringLiteral("precise self quality"), QStringLiteral("capture_mode"));
            comeInAppWhileTimingPhoto();
        }
    } else if (status == QLatin1String("capture")) {
        startTakePhoto();
        m_currentRecord = 5;
    } else if (status == QLatin1String("record")) {
        if (HVSettingUtil::integerValue(store("quick_record_time")) <= 0) {
            startRecordUI();
            m_currentRecord = 1;
        }
    } else if (status == QLatin1String("idle")) {
        if (store("precise_cont_capturing") == QLatin1String("on")) {
            m_currentPhotoMode = 1;
            m_currentRecord = 5;
            startTakePhoto();
        } else if (selfTimerRunning) {
            HVManagerCenter::setValueForKey(QStringLiteral("precise self quality"), QStringLiteral("capture_mode"));
            comeInAppWhileTimingPhoto();
        } else {
            hideAllHuds();
            if (previewStatus() == QLatin1String("on")) {
                // The camera is idle: restart its viewfinder; "vf_start" brings the picture.
                m_cameraPlayView->hideTips();
                HVSendCommandHandler::resetVF();
            } else {
                m_cameraPlayView->playView()->setSnapshotImage(QImage());
                m_cameraPlayView->showTipsWithContent(localized(QStringLiteral("Preview is Closed")));
            }
        }
    }
}
