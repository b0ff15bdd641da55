// Live view: the camera's replies to the commands this screen sends.
#include "HVCameraViewController.h"

#include "HVJsonPaser.h"
#include "HVSettingUtil.h"

#include <QLabel>
#include <QTimer>

void HVCameraViewController::socketServeSuccess(KDSocketServe *, const QVariantMap &reply)
{
    const int msgId = HVJsonPaser::intValue(reply.value(QStringLiteral("msg_id")));
    if (msgId == 515) {
        // From the first answer on the clock is the camera's own.
        if (m_fakeTimerRecord) {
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
