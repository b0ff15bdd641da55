// Live view: recording and photo progress, the record clock, the self-timer
// countdown and the album button's picture.
#include "AppNames.h"
#include "Clock.h"
#include "HVCameraViewController.h"
#include "PhotoModes.h"

#include "DecodeFrame.h"
#include "EaglUIView.h"
#include "HUD.h"
#include "HVCameraPlayView.h"
#include "HVManagerCenter.h"
#include "HVResultObject.h"
#include "HVSendCommandHandler.h"
#include "HVSettingUtil.h"
#include "KDSocketServe.h"
#include "LivePlayer.h"
#include "LiveViewArt.h"
#include "Localization.h"
#include "MainScreen.h"
#include "MainThread.h"
#include "NavigationController.h"
#include "UserDefaults.h"
#include "ViewControllerHUD.h"

#include <QLabel>

// Each call takes away one HUD and reports whether it found one, so the loop clears a stack of
// them and ends on the first false.
void HVCameraViewController::hideAllHuds()
{
    while (HUD::hideHUDForView(m_cameraPlayView)) {
    }
}

void HVCameraViewController::showProgressHint(const QString &key)
{
    ViewControllerHUD::showHintWithOffsetYOffset(localized(key), kHintOffset);
}

void HVCameraViewController::showHintKey(const QString &key)
{
    ViewControllerHUD::showHint(localized(key));
}

// Takes the short way when a photo is already pending or the mode is already 2: the layout is set
// at once, without blur. Otherwise the mode is set first and the layout follows in the callback.
void HVCameraViewController::switchToPhotoLayout()
{
    if (m_cameraStatus == StatusPhotoPending || m_currentMode == 2) {
        setCameraType(1);
        return;
    }
    m_currentMode = 2;
    scrolleView()->beginFuzzy();
    afterLayoutWait([this] { setCameraType(1); });
}

// Clearing the pointers makes a second call harmless and lets startRecordUI create new timers. The
// tick count is left alone here, since startRecordUI zeroes it whenever it creates the clock.
void HVCameraViewController::stopRecordTimers()
{
    if (m_timerRecord) {
        m_timerRecord->stop();
        m_timerRecord->deleteLater();
        m_timerRecord = nullptr;
    }
    if (m_fakeTimerRecord) {
        m_fakeTimerRecord->stop();
        m_fakeTimerRecord->deleteLater();
        m_fakeTimerRecord = nullptr;
    }
}

// May be called again during a recording: both timers are created only when missing, so a repeated
// start event neither resets the clock nor doubles its ticks.
void HVCameraViewController::startRecordUI()
{
    if (!m_cameraBottomView->buttonOperation()->isEnabled())
        m_cameraBottomView->buttonOperation()->setEnabled(true);
    // The count and the camera-clock flag are reset only together with a new timer, so a clock
    // that is already running keeps its time.
    if (!m_fakeTimerRecord) {
        m_globalFakeTime = 0;
        m_recordClockFromCamera = false;
        m_fakeTimerRecord = new ClockTimer(this);
        m_fakeTimerRecord->setInterval(kFakeClockMs);
        connect(m_fakeTimerRecord, &ClockTimer::timeout, this, &HVCameraViewController::genFakeTime);
        m_fakeTimerRecord->start();
    }
    if (!m_timerRecord) {
        m_timerRecord = new ClockTimer(this);
        m_timerRecord->setInterval(kRecordPollMs);
        connect(m_timerRecord, &ClockTimer::timeout, this, &HVCameraViewController::getRecordTimes);
        m_timerRecord->start();
    }
    hideAllHuds();
    scrolleView()->setIsTouch(false);
    // Reads the status from before this call, which is why StatusRecording is assigned only
    // further down. With a pending recording or mode 0 the layout changes without a blur.
    if (m_cameraStatus != StatusRecordPending && m_currentMode != 0) {
        m_currentMode = 0;
        scrolleView()->beginFuzzy();
        afterLayoutWait([this] {
            // The record layout comes first and the recording look second, in both branches, so
            // the look is applied to the layout it belongs to.
            setCameraType(0);
            m_cameraBottomView->setRecordingUI();
        });
    } else {
        setCameraType(0);
        m_cameraBottomView->setRecordingUI();
    }
    m_cameraStatus = StatusRecording;
    showProgressHint(QStringLiteral("start_video_record"));

    const QString preview = previewStatus();
    const QString dual = HVManagerCenter::getValueWithPrama(QStringLiteral("dual_stream_status")).toString();
    // Only an explicit "off" for the second stream blocks the picture. With preview "on" and no
    // stored dual value the video plays; with "on" and "off" a tip explains why it does not.
    if (preview == QLatin1String("on") && dual != QLatin1String("off")) {
        playVideoWithVLC();
    } else if (preview == QLatin1String("on")) {
        m_cameraPlayView->showTipsWithContent(localized(QStringLiteral("Does not support Preview")));
    } else {
        // An empty image removes the last frame, so no old picture stays behind the tip.
        m_cameraPlayView->playView()->setSnapshotImage(QImage());
        m_cameraPlayView->showTipsWithContent(localized(QStringLiteral("Preview is Closed")));
    }
}

// Looks for message 515, the record time query, first in the request being sent and then in the
// waiting queue. A request in flight counts only while continuance() is false.
bool HVCameraViewController::recordTimeQueryPending() const
{
    const KDSocketServe *serve = KDSocketServe::sharedSocketServe();
    const HVSendObjectPtr inFlight = serve->dObject();
    if (inFlight && inFlight->msg_id() == 515 && !serve->continuance())
        return true;
    for (const HVSendObjectPtr &queued : serve->queue().queue()) {
        if (queued && queued->msg_id() == 515)
            return true;
    }
    return false;
}

void HVCameraViewController::getRecordTimes()
{
    // A slow camera would otherwise find a growing pile of 515s in the queue.
    if (recordTimeQueryPending())
        return;
    // A skipped tick loses nothing, because the timer keeps running and asks again at its next
    // interval.
    HVSendCommandHandler::getRecordTime();
}

// Advances the displayed time by one per tick of the local timer, so the label moves without
// waiting for the camera's answers. After a fresh start the third tick formats "3".
void HVCameraViewController::genFakeTime()
{
    ++m_globalFakeTime;
    m_cameraBottomView->labelTime()->setText(HVSettingUtil::turnNumToTime(QString::number(m_globalFakeTime)));
}

// Works whether or not the timers exist, so a completion event without a matching start still
// brings the controls back to idle.
void HVCameraViewController::stopRecordUI()
{
    if (m_fakeTimerRecord) {
        m_globalFakeTime = 0;
        m_fakeTimerRecord->stop();
        m_fakeTimerRecord->deleteLater();
        m_fakeTimerRecord = nullptr;
    }
    hideAllHuds();
    if (!m_cameraBottomView->buttonOperation()->isEnabled())
        m_cameraBottomView->buttonOperation()->setEnabled(true);
    scrolleView()->setIsTouch(true);
    m_currentMode = 0;
    // watchViewfinder, which the event handler calls afterwards, gives up unless the status is
    // idle when its wait ends.
    m_cameraStatus = StatusIdle;
    if (m_timerRecord) {
        m_timerRecord->stop();
        m_timerRecord->deleteLater();
        m_timerRecord = nullptr;
    }
    m_recordClockFromCamera = false;
    m_cameraBottomView->stopRecordingUI();
    showProgressHint(QStringLiteral("video_record_complete"));
}

// Expects m_currentPhotoMode to be set by the caller: 0 single, 1 timelapse, 2 self-timer, 3
// burst. Another value locks swiping and switches the layout but starts no progress display.
void HVCameraViewController::startTakePhoto()
{
    scrolleView()->setIsTouch(false);
    // Must run before the switch assigns a new status, because it checks for StatusPhotoPending to
    // decide whether the blur is needed.
    switchToPhotoLayout();
    switch (m_currentPhotoMode) {
    case 0:
        m_cameraStatus = StatusPhoto;
        // Writes the mode back under the key that the "start_photo_capture" event reads, which
        // keeps the store and the index in agreement.
        HVManagerCenter::setValueForKey(PhotoModes::at(PhotoModes::Single).captureMode, PhotoModes::captureModeKey());
        break;
    case 1:
        hideAllHuds();
        m_cameraStatus = StatusTimelapse;
        HVManagerCenter::setValueForKey(PhotoModes::at(PhotoModes::Timelapse).captureMode,
                                        PhotoModes::captureModeKey());
        m_cameraPlayView->showTipsWithContent(localized(QStringLiteral("Precise Quality Conting")));
        break;
    case 2: {
        hideAllHuds();
        m_cameraStatus = StatusPhoto;
        m_currentPhotoMode = 2;
        // Keeps the part before the first "s", so "10s" is shown as "10".
        m_timingLabel->setText(m_timingTime.section(QLatin1Char('s'), 0, 0));
        m_timingLabel->show();
        // A countdown already under way keeps its timer. A second one connected to the same slot
        // would count two steps per interval.
        if (!m_timerTime) {
            m_timerTime = new ClockTimer(this);
            m_timerTime->setInterval(kSelfTimerTickMs);
            connect(m_timerTime, &ClockTimer::timeout, this, &HVCameraViewController::actionDealTime);
            m_timerTime->start();
        }
        // The suffix is still in this text, so the first tick relies on integerValue to read the
        // leading number. From then on actionDealTime stores plain digits.
        m_timingRestTime = m_timingTime;
        break;
    }
    case 3:
        hideAllHuds();
        m_cameraStatus = StatusPhoto;
        HVManagerCenter::setValueForKey(PhotoModes::at(PhotoModes::Burst).captureMode, PhotoModes::captureModeKey());
        m_cameraPlayView->showTipsWithContent(localized(QStringLiteral("Burst Quality photoing")));
        break;
    default:
        break;
    }
}

// Restarts the live picture, which also ends the freeze that the self-timer makes at 0, and
// returns the controls to idle.
void HVCameraViewController::stopTakePhoto()
{
    scrolleView()->setIsTouch(true);
    playVideoWithVLC();
    hideAllHuds();
    m_cameraStatus = StatusIdle;
    showProgressHint(QStringLiteral("Photo Success"));
    // Only the self-timer uses the stored remaining time, so the other modes leave it untouched.
    if (m_currentPhotoMode == 2)
        HVManagerCenter::setValueForKey(0, QStringLiteral("precise_self_remain_time"));
}

// Picks up a self-timer countdown that is already running: it restores mode and status, works out
// the seconds left and restarts the local ticking from there, without writing a capture mode to
// the store.
void HVCameraViewController::comeInAppWhileTimingPhoto()
{
    m_currentMode = 2;
    m_currentPhotoMode = 2;
    m_cameraStatus = StatusPhoto;
    scrolleView()->setIsTouch(false);
    scrolleView()->beginFuzzy();
    afterLayoutWait([this] { setCameraType(1); });
    m_cameraPlayView->hideTips();
    m_timingLabel->setText(QString());
    m_timingLabel->show();

    qint64 seconds = HVSettingUtil::integerValue(
        HVManagerCenter::getValueWithPrama(QStringLiteral("precise_self_remain_time")).toString());
    // The flag is used up by one entry. In that case the camera's stored value counts and the
    // label starts with the full preset; otherwise the value saved in the user defaults replaces
    // it and the label stays blank until the first tick.
    if (m_isFromSquare) {
        m_isFromSquare = false;
        m_timingLabel->setText(m_timingTime.section(QLatin1Char('s'), 0, 0));
    } else {
        seconds = UserDefaults::standard().integerForKey(DefaultsKey::SelfTimerRemaining);
    }
    // Takes one second off longer waits only. A stored 8 becomes 7 and the first tick shows 6; a
    // stored 3 stays 3 and the first tick shows 2.
    if (seconds > 3)
        seconds -= 1;
    m_timingRestTime = QString::number(seconds);
    // With nothing left no timer starts, and one that is already ticking is kept and goes on from
    // the new remaining value.
    if (seconds > 0 && !m_timerTime) {
        m_timerTime = new ClockTimer(this);
        m_timerTime->setInterval(kSelfTimerTickMs);
        connect(m_timerTime, &ClockTimer::timeout, this, &HVCameraViewController::actionDealTime);
        m_timerTime->start();
    }
    const QString selfTime =
        HVManagerCenter::getValueWithPrama(PhotoModes::at(PhotoModes::SelfTimer).paramKey).toString();
    // An empty or zero setting does not overwrite the last usable preset, which startTakePhoto
    // needs for its next countdown.
    if (HVSettingUtil::integerValue(selfTime) > 0)
        m_timingTime = selfTime;
}

// Counts down one step per tick. From "2" the label shows 1, then 0 with the picture frozen, and
// the next tick reaches -1 and ends the countdown.
void HVCameraViewController::actionDealTime()
{
    const int rest = int(HVSettingUtil::integerValue(m_timingRestTime)) - 1;
    m_timingRestTime = QString::number(rest);
    m_timingLabel->setText(m_timingRestTime);
    // At 0 the camera takes the picture: hold the last frame until it is done.
    if (rest == 0)
        pictureFreeze();
    if (rest < 0) {
        // The label already holds "-1" here, but it is hidden within the same call, before it can
        // be painted.
        timingPhotoEnd();
        return;
    }
    m_timingLabel->show();
}

// Ends the ticking and the display only. Status, swiping and the live picture are left to
// stopTakePhoto or actionDealTimeHide.
void HVCameraViewController::timingPhotoEnd()
{
    if (m_timerTime) {
        m_timerTime->stop();
        // Deletion is deferred because this can run inside the timer's own timeout, by way of
        // actionDealTime.
        m_timerTime->deleteLater();
        m_timerTime = nullptr;
    }
    m_timingLabel->hide();
    HVManagerCenter::setValueForKey(QStringLiteral("off"), QStringLiteral("precise_self_running"));
}

// The way out of a self-timer photo that failed: it releases the same controls as stopTakePhoto
// but gives no success hint, and it also stops the countdown.
void HVCameraViewController::actionDealTimeHide()
{
    scrolleView()->setIsTouch(true);
    playVideoWithVLC();
    hideAllHuds();
    m_cameraStatus = StatusIdle;
    HVManagerCenter::setValueForKey(0, QStringLiteral("precise_self_remain_time"));
    timingPhotoEnd();
}

// Sets the status before the layout callback is queued and leaves m_currentMode as it was, unlike
// the other start methods.
void HVCameraViewController::startQuickRecord()
{
    hideAllHuds();
    scrolleView()->setIsTouch(false);
    m_cameraStatus = StatusQuickRecord;
    scrolleView()->beginFuzzy();
    afterLayoutWait([this] { setCameraType(1); });
}

// Undoes the swipe lock and the status and brings the status bar back. The layout chosen at the
// start is not changed here.
void HVCameraViewController::stopQuickRecord()
{
    hideAllHuds();
    scrolleView()->setIsTouch(true);
    m_cameraStatus = StatusIdle;
    StatusBar::setHidden(false, true);
    StatusBar::setLightContent(true);
}

void HVCameraViewController::homeLoadingNotification(const QVariant &object)
{
    Q_UNUSED(object);
}

void HVCameraViewController::requestAlbumPicture(const QString &cameraPath, const QString &type)
{
    // Recorded before the request goes out, so the answer finds its entry. Asking twice for the
    // same path and type keeps a single entry, and only the first answer is then accepted.
    m_albumRequests.insert(qMakePair(cameraPath, type));
    // The path travels with the request and comes back on the transfer's result.
    HVSendCommandHandler::getThumbFileParamTypeDic(
        cameraPath, type, {{QStringLiteral("type"), type}, {QStringLiteral("path"), cameraPath}});
}

// Filters the transfer results down to those meant for the album button, decodes them by type and
// replaces the picture only on success.
void HVCameraViewController::homeLoadedNotification(const QVariant &object)
{
    if (!object.canConvert<HVResultObject>())
        return;
    const HVResultObject result = object.value<HVResultObject>();
    // Results that carry a name are not for the album button.
    if (!result.name().isEmpty())
        return;
    // Only a picture this screen asked for: a late file-browser thumbnail is not the newest capture.
    if (!m_albumRequests.remove(qMakePair(result.path(), result.type())))
        return;
    QImage image;
    if (result.type() == QLatin1String("thumb")) {
        // fromData detects the image format itself and returns a null image when it cannot read
        // the bytes, which the check below catches.
        image = QImage::fromData(result.loadedData());
    } else if (result.type() == QLatin1String("idr")) {
        // The request has already been taken off the list, so an empty payload ends it and the
        // button keeps its picture.
        if (result.loadedData().isEmpty())
            return;
        DecodeFrame decode(MainScreen::width());
        if (decode.setupFFmpeg())
            image = decode.decodeFrametoRgb(result.loadedData());
        // Called whether or not the setup succeeded, so a setup that stopped halfway is torn down
        // too.
        decode.deinitFFmpeg();
    } else {
        return;
    }
    // A payload that does not decode keeps the picture the button had.
    if (image.isNull())
        return;
    m_imgDefault = image;
    m_cameraBottomView->buttonFileManager()->setNormalImage(image);
}

void HVCameraViewController::watchViewfinder()
{
    // The camera announces its viewfinder with "vf_start" once a capture is
    // done; should that never come, the frozen picture would be the end state.
    // Asking for "app_status" lets the reply restart it ("idle" restarts the
    // viewfinder, "vf" plays the picture).
    Delayed::perform(this, QStringLiteral("viewfinderWatch"), kViewfinderWaitMs, [this] {
        // Checked when the wait ends, not when it starts, because by then the screen may have
        // gone, another capture may have begun or the preview may have been turned off.
        if (!m_onScreen || m_cameraStatus != StatusIdle || previewStatus() != QLatin1String("on"))
            return;
        // A player that is still opening counts as running, so a stream about to appear is not
        // disturbed by another status request.
        if (m_mediaPlayer && (m_mediaPlayer->state() == LivePlayer::State::Opening || m_mediaPlayer->isPlaying()))
            return;
        HVSendCommandHandler::getSingleSetting(QStringLiteral("app_status"));
    });
}
