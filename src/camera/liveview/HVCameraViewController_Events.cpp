// Live view: the camera's events ("VideoNotification") while the screen shows.
#include "HVCameraViewController.h"
#include "PhotoModes.h"

#include "HVErrorUtil.h"
#include "HVLeadImgView.h"
#include "HVManagerCenter.h"
#include "HVSendCommandHandler.h"
#include "Localization.h"
#include "ViewControllerHUD.h"

#include <QLabel>

namespace {
QString storeText(const QString &key)
{
    return HVManagerCenter::getValueWithPrama(key).toString();
}
} // namespace

// Runs one branch per event type and then, matched or not, hands the whole event to HVErrorUtil,
// so an event that carries an error still gets its hint after its own branch has run. An unknown
// type changes nothing by itself.
void HVCameraViewController::homeGetNotification(const QVariantMap &event)
{
    const QString type = event.value(QStringLiteral("type")).toString();
    const QVariant param = event.value(QStringLiteral("param"));

    if (type == QLatin1String("start_video_record")) {
        HVLeadImgView::removeIfTopmost();
        startRecordUI();
        m_currentRecord = 1;
    } else if (type == QLatin1String("video_record_complete")) {
        stopRecordUI();
        m_currentRecord = 2;
        // The type decides how homeLoadedNotification decodes the answer: "idr" goes through the
        // video frame decoder, while the "thumb" requests below are read as ordinary image data.
        requestAlbumPicture(param.toString(), QStringLiteral("idr"));
        watchViewfinder();
    } else if (type == QLatin1String("start_photo_capture")) {
        HVLeadImgView::removeIfTopmost();
        // The stored capture mode is turned into the index that startTakePhoto switches on, so
        // this has to come first. A mode that matches none of the three leaves the index at its
        // previous value, and startTakePhoto then takes that branch.
        const QString mode = storeText(PhotoModes::captureModeKey());
        if (mode == PhotoModes::at(PhotoModes::Single).captureMode) {
            m_currentPhotoMode = 0;
        } else if (mode == PhotoModes::at(PhotoModes::Timelapse).captureMode) {
            m_currentPhotoMode = 1;
            m_preciseTime = storeText(PhotoModes::at(PhotoModes::Timelapse).paramKey);
        } else if (mode == PhotoModes::at(PhotoModes::Burst).captureMode) {
            m_currentPhotoMode = 3;
            m_burstTime = storeText(PhotoModes::at(PhotoModes::Burst).paramKey);
        }
        startTakePhoto();
        m_currentRecord = 5;
    } else if (type == QLatin1String("photo_taken")) {
        stopTakePhoto();
        m_currentRecord = 6;
        requestAlbumPicture(param.toString(), QStringLiteral("thumb"));
        watchViewfinder();
    } else if (type == QLatin1String("precise_cont_complete")) {
        requestAlbumPicture(param.toString(), QStringLiteral("thumb"));
        // Clears the stored capturing flag, which the camera's completion event makes out of date.
        HVManagerCenter::setValueForKey(QStringLiteral("off"), QStringLiteral("precise_cont_capturing"));
        // Set before stopTakePhoto, which resets the self-timer's remaining time when the index is
        // 2. A leftover 2 would make it do so for a timelapse.
        m_currentPhotoMode = 1;
        stopTakePhoto();
        m_currentRecord = 6;
        watchViewfinder();
    } else if (type == QLatin1String("burst_complete")) {
        requestAlbumPicture(param.toString(), QStringLiteral("thumb"));
        stopTakePhoto();
        m_currentRecord = 6;
        watchViewfinder();
    } else if (type == QLatin1String("battery")) {
        m_cameraBottomView->showCameraBatteryStatus(0);
        // Going through a number normalises the text: "085" shows as 85, and a param that is not a
        // whole number shows as 0, because toLongLong returns 0 on failure.
        m_cameraBottomView->labelCameraVlaue()->setText(QString::number(param.toString().toLongLong()));
        // The unit an "N/A" reply hid comes back with the number.
        m_cameraBottomView->label()->show();
    } else if (type == QLatin1String("adapter_status")) {
        if (param.toString() == QLatin1String("0"))
            HVSendCommandHandler::getBatteryStatus();
        else
            m_cameraBottomView->showCameraBatteryStatus(1);
    } else if (type == QLatin1String("vf_start")) {
        // This is the event that watchViewfinder waits for after a capture.
        playVideoWithVLC();
    } else if (type == QLatin1String("vf_stop")) {
        // Nothing: a running picture keeps running.
    } else if (type == QLatin1String("piv_complete")) {
        ViewControllerHUD::showHint(localized(QStringLiteral("camera_main_piv_complete")));
    } else if (type == QLatin1String("switch_to_cap_mode")) {
        // The mode changes before the layout does, so a switchToPhotoLayout call in the meantime
        // sees 2 and does not start a second blur.
        m_currentMode = 2;
        scrolleView()->beginFuzzy();
        afterLayoutWait([this] { setCameraType(1); });
    } else if (type == QLatin1String("switch_to_rec_mode")) {
        // Acts only while segment 1 is selected. Otherwise the event leaves the menu, the mode and
        // the layout alone.
        if (m_cameraView->segment()->selectedSegmentIndex() == 1) {
            dismissMenu();
            m_currentMode = 0;
            scrolleView()->beginFuzzy();
            afterLayoutWait([this] { setCameraType(0); });
        }
    }

    const QString error = HVErrorUtil::showErrorWithNotification(event);
    // "0" is the value that stands for no error; other text is shown as it is.
    if (error != QLatin1String("0")) {
        // Photo mode with index 2 is the self-timer. An error there has to end the countdown, or
        // the timer would go on ticking and the page would stay locked against swiping.
        if (m_currentMode == 2 && m_currentPhotoMode == 2)
            actionDealTimeHide();
        ViewControllerHUD::showHint(error);
    }
}
