#pragma once

#include "AlertView.h"
#include "HVCameraBottomView.h"
#include "HVCameraView.h"
#include "KDBaseViewController.h"
#include "PopupIconMenu.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QString>
#include <memory>

class AlertView;
class EaglUIView;
class HVCameraPlayView;
class HVResultObject;
class LivePlayer;
class PopupIconMenu;
class QLabel;
class ClockTimer;
class VolumeButtonCapture;

// The live view: the camera's live picture between the top bar and the bottom
// bar, at position 2 of the stack. It follows the camera's events and replies
// (recording, photos, battery, mode switches) and drives the camera from its
// bars and the volume keys. One screen per connection.
//
// Sources by concern: HVCameraViewController.cpp (set-up, appearance, player,
// battery, leaving), _Progress.cpp (recording and photo progress, album
// picture), _Events.cpp (camera events), _Replies.cpp (command replies),
// _Controls.cpp (bar presses, shutter, layouts, photo modes and the menu),
// _Firmware.cpp (firmware prompts and the alert handler).
class HVCameraViewController : public KDBaseViewController,
                               public HVCameraViewDelegate,
                               public HVCameraBottomViewDelegate
{
    Q_OBJECT
public:
    // cameraStatus
    enum CameraStatus {
        StatusIdle = 0,
        StatusRecordPending = 1,
        StatusRecording = 2,
        StatusPhoto = 3,
        StatusTimelapse = 4,
        StatusPhotoPending = 5,
        StatusQuickRecord = 7,
    };
    static constexpr int kTopBarHeight = 64;
    static constexpr int kLayoutWaitMs = 300;
    static constexpr int kFakeClockMs = 1000;
    static constexpr int kRecordPollMs = 500;
    static constexpr int kSelfTimerTickMs = 1000;
    static constexpr int kHintOffset = 60;
    // After a capture ends, how long the frozen picture waits for the camera's
    // "vf_start" before the screen asks the camera what it is doing.
    static constexpr int kViewfinderWaitMs = 2000;
    // A live picture lost while the link is up (the camera's program stopped
    // for a while) is opened again after this pause, twice as long after each
    // try that fails, at most kStreamRetryMaxMs: a camera back within seconds
    // shows its picture within about a second, one away for minutes is asked
    // twice a minute. The first picture sets the pause back.
    static constexpr int kStreamRetryFirstMs = 1000;
    static constexpr int kStreamRetryMaxMs = 30000;
    static QColor backgroundColor() { return QColor(31, 31, 33); }

    explicit HVCameraViewController(QWidget *parent = nullptr);
    ~HVCameraViewController() override;

    // Life cycle and player.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void set16Ratio9Size();
    void set4Ratio3Size();
    void getPhoneBattery();
    void playVideoWithVLC();
    void actionBack() override;
    void netChanged();
    void actionFail() override;

    // Recording and photo progress.
    void startRecordUI();
    void stopRecordUI();
    void getRecordTimes();
    void startTakePhoto();
    void stopTakePhoto();
    void comeInAppWhileTimingPhoto();
    void startQuickRecord();
    void stopQuickRecord();
    void homeLoadingNotification(const QVariant &object);
    void homeLoadedNotification(const QVariant &object);
    void genFakeTime();
    void actionDealTime();
    void actionDealTimeHide();
    void timingPhotoEnd();
    // Asks the camera for the new file's thumbnail ("thumb") or key frame
    // ("idr"); only these transfers may become the album button's picture.
    void requestAlbumPicture(const QString &cameraPath, const QString &type);
    // Arms the check that the picture does not stay frozen after a capture.
    void watchViewfinder();

    // Camera events.
    void homeGetNotification(const QVariantMap &event);

    // Command replies.
    void socketServeSuccess(KDSocketServe *serve, const QVariantMap &reply) override;
    void socketServeFail(KDSocketServe *serve, const QVariantMap &reply) override;
    // The camera's answer to the "app_status" query of each appearance.
    void appStatusReply(const QString &status);

    // Layouts, photo modes and presses.
    void setCameraType(int type);
    void setPhotoType();
    virtual void startPhotoOrRecord();
    void cameraViewButtonIndex(HVCameraView *view, int tag) override;
    void cameraViewSegment(HVCameraView *view, HVSegmentedControl *segment) override;
    void cameraBottomViewButtonIndex(HVCameraBottomView *view, int tag) override;
    void cameraBottomViewResultSelectWithButton(HVCameraBottomView *view, const QString &result,
                                                QPushButton *button) override;
    void touchScrollViewValue(HVTouchScrollView *view, int value) override;
    void whenTheAppToBackgroundNotification();
    void whenTheAppEndBackgroundNotification();
    void progressStoped() {}

    // Firmware prompts. The check reads the store and the stored record here,
    // hashes the firmware file on a worker and shows its prompt only while the
    // screen is still on screen.
    void checkUpFirmware();
    void alertViewClickedButtonAtIndex(AlertView *alert, int buttonIndex);
    AlertView *lowerthan107AV() const { return m_lowerthan107AV; }
    AlertView *forceUpdateAV() const { return m_forceUpdateAV; }
    AlertView *needUpdateAV() const { return m_needUpdateAV; }
    AlertView *lowBatteryAV() const { return m_lowBatteryAV; }
    // The firmware check's worker is done (tests wait on it).
    bool isFirmwareCheckIdle() const { return m_firmwareChecksRunning == 0; }
    static constexpr const char *kMinimumFirmware = "1.0.7";

    // The photo-mode menu's backdrop (the blurred screen under the menu).
    QLabel *menuBackdrop() const { return m_menuBackdrop; }

    // Fields.
    bool isFromSquare() const { return m_isFromSquare; }
    void setIsFromSquare(bool fromSquare) { m_isFromSquare = fromSquare; }
    bool adapter() const { return m_adapter; }
    void setAdapter(bool adapter) { m_adapter = adapter; }
    int batteryLevel() const { return m_batteryLevel; }
    void setBatteryLevel(int level) { m_batteryLevel = level; }
    HVCameraView *cameraView() const { return m_cameraView; }
    HVCameraPlayView *cameraPlayView() const { return m_cameraPlayView; }
    HVCameraBottomView *cameraBottomView() const { return m_cameraBottomView; }
    unsigned currentMode() const { return m_currentMode; }
    void setCurrentMode(unsigned mode) { m_currentMode = mode; }
    int currentRecord() const { return m_currentRecord; }
    void setCurrentRecord(int record) { m_currentRecord = record; }
    unsigned currentPhotoMode() const { return m_currentPhotoMode; }
    void setCurrentPhotoMode(unsigned mode) { m_currentPhotoMode = mode; }
    unsigned willSetPhotoMode() const { return m_willSetPhotoMode; }
    void setWillSetPhotoMode(unsigned mode) { m_willSetPhotoMode = mode; }
    LivePlayer *mediaPlayer() const { return m_mediaPlayer; }
    int cameraStatus() const { return m_cameraStatus; }
    void setCameraStatus(int status) { m_cameraStatus = status; }
    ClockTimer *timerRecord() const { return m_timerRecord; }
    ClockTimer *fakeTimerRecord() const { return m_fakeTimerRecord; }
    ClockTimer *timerTime() const { return m_timerTime; }
    int globalFakeTime() const { return m_globalFakeTime; }
    QImage imgDefault() const { return m_imgDefault; }
    QString preciseTime() const { return m_preciseTime; }
    QString burstTime() const { return m_burstTime; }
    QString timingTime() const { return m_timingTime; }
    void setTimingTime(const QString &time) { m_timingTime = time; }
    QString timingRestTime() const { return m_timingRestTime; }
    QLabel *timingLabel() const { return m_timingLabel; }
    EaglUIView *videoView() const { return m_videoView; }
    PopupIconMenu *menuView() const { return m_menuView; }
    void setMenuView(PopupIconMenu *menu);
    VolumeButtonCapture *buttonStealer() const { return m_buttonStealer; }
    // The record clock is the camera's own since its first 515 reply.
    bool recordClockFromCamera() const { return m_recordClockFromCamera; }

    // The one-time token of the optional firmware offer; leaving clears it.
    static bool checkFirmwareToken();
    static void setCheckFirmwareToken(bool token);

Q_SIGNALS:
    // A shutter press from the volume keys or the bar (handled by the capture code).
    void shutterRequested();

private:
    void registerObservers();
    void removeObservers();
    void hideAllHuds();
    // Capture progress (recording, photo done) sits lower than the other hints.
    void showProgressHint(const QString &key);
    void showHintKey(const QString &key);
    void switchToPhotoLayout();
    void afterLayoutWait(std::function<void()> fn);
    void dismissMenu();
    void stopRecordTimers();
    void showStreamErrorTip(const QString &message);
    // The lost live picture's next try, while the screen shows and the link is up.
    void scheduleStreamRetry();
    void retryStream();
    // Shutter, bars and menu (Controls).
    void recordShutter();
    void photoShutter();
    void pictureFreeze();
    void showWaitingHud();
    void albumButton();
    void pivButton();
    void openPhotoModeMenu();
    void chooseMenuPhotoMode(unsigned mode);
    void showLeadImageOnce(bool photo);
    void showLeaveConfirmation();
    void openSettings();
    // Firmware prompts (Firmware).
    void deliverFirmwareDecision(int generation, bool forced, bool optional, bool usable);
    void applyBatteryRule(bool keepLowBatteryAlert);
    bool recordTimeQueryPending() const;
    static QString previewStatus();

    bool m_isFromSquare = false;
    bool m_adapter = false;
    int m_batteryLevel = 0;
    HVCameraView *m_cameraView = nullptr;
    HVCameraPlayView *m_cameraPlayView = nullptr;
    HVCameraBottomView *m_cameraBottomView = nullptr;
    unsigned m_currentMode = 0;
    int m_currentRecord = 0;
    unsigned m_currentPhotoMode = 0;
    unsigned m_willSetPhotoMode = 0;
    LivePlayer *m_mediaPlayer = nullptr;
    int m_cameraStatus = StatusIdle;
    ClockTimer *m_timerRecord = nullptr;
    ClockTimer *m_fakeTimerRecord = nullptr;
    ClockTimer *m_timerTime = nullptr;
    int m_globalFakeTime = 0;
    QImage m_imgDefault;
    QString m_preciseTime;
    QString m_burstTime;
    QString m_timingTime;
    QString m_timingRestTime;
    QLabel *m_timingLabel = nullptr;
    EaglUIView *m_videoView = nullptr;
    QPointer<PopupIconMenu> m_menuView;
    VolumeButtonCapture *m_buttonStealer = nullptr;
    bool m_recordClockFromCamera = false;
    bool m_streamErrorTip = false;
    ClockTimer *m_streamRetry = nullptr;
    int m_streamRetryMs = kStreamRetryFirstMs;
    bool m_onScreen = false;
    int m_firmwareGeneration = 0;
    int m_firmwareChecksRunning = 0;
    QPointer<AlertView> m_lowerthan107AV;
    QPointer<AlertView> m_forceUpdateAV;
    QPointer<AlertView> m_needUpdateAV;
    QPointer<AlertView> m_lowBatteryAV;
    QPointer<QLabel> m_menuBackdrop;
    // (camera path, type) of the album pictures asked for and not yet arrived.
    QSet<QPair<QString, QString>> m_albumRequests;
};
