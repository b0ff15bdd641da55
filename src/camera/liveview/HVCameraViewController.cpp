// Live view: set-up, appearance and disappearance, the picture sizes, the
// phone's battery, the live player, leaving the camera side and a lost camera.
#include "HVCameraViewController.h"
#include "AppNames.h"
#include "Clock.h"

#include "AsyncSocket.h"
#include "BatteryMonitor.h"
#include "CameraSideEvents.h"
#include "EaglUIView.h"
#include "Endpoints.h"
#include "Fonts.h"
#include "HVCameraPlayView.h"
#include "HVManagerCenter.h"
#include "HVSendCommandHandler.h"
#include "KDSocketServe.h"
#include "LivePlayer.h"
#include "Localization.h"
#include "Logging.h"
#include "MainScreen.h"
#include "MainThread.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "PopupIconMenu.h"
#include "ViewControllerHUD.h"
#include "VlcLibrary.h"
#include "VolumeButtonCapture.h"

#include <QLabel>
#include <atomic>

namespace {
// One flag for the whole process, not one per screen, so it outlives the controller; actionBack
// and actionFail clear it. Being atomic, it can be read from another thread without a lock.
std::atomic<bool> g_checkFirmwareToken{false};
const QString &kAppToBackground = AppNotification::ToBackground;
const QString &kAppEndBackground = AppNotification::EndBackground;
} // namespace

bool HVCameraViewController::checkFirmwareToken()
{
    return g_checkFirmwareToken.load();
}

void HVCameraViewController::setCheckFirmwareToken(bool token)
{
    g_checkFirmwareToken.store(token);
}

HVCameraViewController::HVCameraViewController(QWidget *parent)
    : KDBaseViewController(parent), m_streamRetry(new ClockTimer(this))
{
    setObjectName(QStringLiteral("HVCameraViewController"));
    // One error arms one attempt. If that attempt fails too, its own error report arms the next.
    m_streamRetry->setSingleShot(true);
    connect(m_streamRetry, &ClockTimer::timeout, this, &HVCameraViewController::retryStream);
}

HVCameraViewController::~HVCameraViewController()
{
    // The outside sources of calls are cut off first: notifications, delayed calls and the
    // socket's delegate. Otherwise one of them could still reach this object while its parts are
    // being taken down.
    removeObservers();
    Delayed::cancelAll(this);
    KDSocketServe::forgetDelegate(this);
    if (m_buttonStealer)
        m_buttonStealer->stopStealingVolumeButtonEvents();
    // The player goes first, waiting for its worker, so that no frame or report
    // reaches the picture area once the screen's views start going.
    delete m_mediaPlayer;
    m_mediaPlayer = nullptr;
    delete m_menuView.data();
}

// Reads the stored setting afresh at each call. A missing value becomes an empty string, which is
// not "on", so an unknown preview status is treated as closed.
QString HVCameraViewController::previewStatus()
{
    return HVManagerCenter::getValueWithPrama(QStringLiteral("preview_status")).toString();
}

void HVCameraViewController::viewDidLoad()
{
    KDBaseViewController::viewDidLoad();
    KDSocketServe *serve = KDSocketServe::sharedSocketServe();
    serve->removeQueue();
    serve->setDelegate(this);

    m_currentRecord = 0;
    setPhotoType();
    scrolleView()->setIsTouch(true);
    // The live view never shows the event banner.
    if (HVTipsView *banner = tipsView())
        banner->hide();

    setStyleSheet(QStringLiteral("HVCameraViewController { background: rgb(31, 31, 33); }"));
    // Without this attribute a plain QWidget subclass does not paint the background given in its
    // style sheet.
    setAttribute(Qt::WA_StyledBackground);
    const int W = MainScreen::width();
    const int H = MainScreen::height();
    const int T = kTopBarHeight;

    m_cameraView = new HVCameraView(QRect(0, 0, W, T), scrolleView());
    m_cameraView->setDelegate(this);
    // Starts in the 16:9 shape; viewWillAppear picks the shape that fits the stored resolution.
    // The panel below takes H - T - P, so bar, picture and panel fill the height without a gap.
    const int P = W * 9 / 16;
    m_cameraPlayView = new HVCameraPlayView(QRect(0, T, W, P), scrolleView());
    m_cameraBottomView = new HVCameraBottomView(QRect(0, T + P, W, H - T - P), scrolleView());
    m_cameraBottomView->setDelegate(this);

    if (!m_mediaPlayer) {
        m_mediaPlayer = new LivePlayer(); // owned; deleted first in the destructor
        m_mediaPlayer->setDrawable(m_cameraPlayView->playView());
        m_mediaPlayer->setMediaUrl(Endpoints::liveUrl());
        // The handlers are connected before the first play(), so an error or state change from the
        // opening itself is not missed.
        connect(m_mediaPlayer, &LivePlayer::errorOccurred, this, [this](const QString &, const QString &message) {
            showStreamErrorTip(message);
            scheduleStreamRetry();
        });
        // The wait goes back to its first length on a real frame, not on play(), since a stream
        // that opens and fails again without a picture should keep its growing waits.
        connect(m_mediaPlayer, &LivePlayer::frameReady, this,
                [this] { m_streamRetryMs = kStreamRetryFirstMs; }); // the camera sends again
        // Takes down only the tip that showStreamErrorTip put up. Without the flag, any start of
        // playing would also wipe a tip shown for another reason.
        connect(m_mediaPlayer, &LivePlayer::stateChanged, this, [this](LivePlayer::State state) {
            if (state == LivePlayer::State::Playing && m_streamErrorTip) {
                m_streamErrorTip = false;
                m_cameraPlayView->hideTips();
            }
        });
        // Opening the stream needs both preview_status "on" and app_status "vf". With the preview
        // on but another app_status, the tip is hidden and the player waits for a later play().
        if (previewStatus() == QLatin1String("on")) {
            if (HVManagerCenter::getValueWithPrama(QStringLiteral("app_status")).toString() == QLatin1String("vf"))
                m_mediaPlayer->play();
            m_cameraPlayView->hideTips();
        } else {
            m_cameraPlayView->playView()->setSnapshotImage(QImage());
            m_cameraPlayView->showTipsWithContent(localized(QStringLiteral("Preview is Closed")));
        }
    }

    EaglUIView *playView = m_cameraPlayView->playView();
    m_videoView = new EaglUIView(QRect(0, 0, playView->width(), playView->height()), playView);
    m_videoView->setObjectName(QStringLiteral("videoView"));
    // Placed as the screen's second surface; nothing draws into it, so it must not cover the picture.
    m_videoView->hide();

    m_cameraStatus = StatusIdle;

    m_timingLabel = new QLabel(m_cameraPlayView);
    m_timingLabel->setObjectName(QStringLiteral("timingLabel"));
    // Sized before keepClearOfTip, whose overlap test reads the label's size. At y 70 the label
    // reaches down to 169 and so crosses the tip at 80 to 109, which is why it has to move while a
    // tip shows.
    m_timingLabel->resize(100, 100);
    m_cameraPlayView->keepClearOfTip(m_timingLabel, QPoint(W / 2 - 50, 70));
    m_timingLabel->setAlignment(Qt::AlignCenter);
    m_timingLabel->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_timingLabel->setFont(Fonts::face(Fonts::Face::Condensed, 60));
    m_timingLabel->setProperty("tag", 10);
    m_timingLabel->hide();
}

void HVCameraViewController::viewWillAppear(bool animated)
{
    KDBaseViewController::viewWillAppear(animated);
    // Lets the retry code work again, with the wait back at its first length, so long waits from
    // an earlier visit are not carried over.
    m_onScreen = true;
    m_streamRetryMs = kStreamRetryFirstMs;
    checkUpFirmware();
    // Taken again at each appearance, because another screen may have made itself the delegate in
    // the meantime.
    KDSocketServe::sharedSocketServe()->setDelegate(this);

    // Any other value, or none, keeps the mode the screen already had.
    const QString mode = HVManagerCenter::getValueWithPrama(QStringLiteral("system_mode")).toString();
    if (mode == QLatin1String("record"))
        m_currentMode = 0;
    else if (mode == QLatin1String("capture"))
        m_currentMode = 2;

    StatusBar::setHidden(true, false);
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHiddenAnimated(true, false);

    registerObservers();
    // Hints sit over the picture, never over the bars' controls.
    ViewControllerHUD::setHintArea(m_cameraPlayView);

    // These calls only ask, and the answers come later. The layout below therefore works from the
    // values HVManagerCenter already holds.
    HVSendCommandHandler::getSingleSetting(QStringLiteral("app_status"));
    HVSendCommandHandler::getBatteryStatus();

    getPhoneBattery();

    // Outside mode 0 only the label is filled here and the picture keeps its shape; the resolution
    // decides the shape in mode 0 alone.
    if (m_currentMode != 0) {
        m_cameraBottomView->labelResolution()->setText(
            HVManagerCenter::getValueWithPrama(QStringLiteral("photo_size")).toString());
    } else {
        // An unknown resolution is laid out as 4:3 and leaves the label empty. Otherwise only a
        // text containing "4:3" gets that shape, and everything else is shown as 16:9.
        const QVariant resolution = HVManagerCenter::getValueWithPrama(QStringLiteral("video_resolution"));
        if (!resolution.isValid() || resolution.toString().contains(QLatin1String("4:3")))
            set4Ratio3Size();
        else
            set16Ratio9Size();
        m_cameraBottomView->labelResolution()->setText(resolution.toString());
    }

    // currentRecord is read when the wait ends, so an "app_status" reply within it counts.
    afterLayoutWait([this] {
        if (m_currentMode == 0) {
            // Setting the index from here sends no valueChanged, so restoring the switch is not
            // taken for a choice by the user.
            m_cameraView->segment()->setSelectedSegmentIndex(0);
            setCameraType(0);
            setPhotoType();
            if (m_currentRecord == 1)
                startRecordUI();
        } else if (m_currentMode == 2) {
            // Mode 2 is segment 1 and camera type 1: the mode numbers and the segment indexes
            // differ, so one cannot be passed for the other.
            m_cameraView->segment()->setSelectedSegmentIndex(1);
            setCameraType(1);
            setPhotoType();
            if (m_currentRecord == 5)
                startTakePhoto();
        }
    });

    // The object of an earlier appearance goes first, so one press is never handled twice. Both
    // volume keys start the same action.
    delete m_buttonStealer;
    m_buttonStealer = new VolumeButtonCapture(this);
    m_buttonStealer->setUpBlock([this] { startPhotoOrRecord(); });
    m_buttonStealer->setDownBlock([this] { startPhotoOrRecord(); });
    m_buttonStealer->startStealingVolumeButtonEvents();
}

void HVCameraViewController::viewWillDisappear(bool animated)
{
    KDBaseViewController::viewWillDisappear(animated);
    // Cleared together with the timer: an error that arrives after this finds the flag false, and
    // scheduleStreamRetry arms nothing for a hidden screen.
    m_onScreen = false;
    m_streamRetry->stop();
    if (m_buttonStealer)
        m_buttonStealer->stopStealingVolumeButtonEvents();
    m_isFromSquare = false;
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHiddenAnimated(false, false);
    removeObservers();
    ViewControllerHUD::clearHintArea(m_cameraPlayView);
    stopRecordTimers();
    dismissMenu();
    // The picture area does not exist before viewDidLoad has run, hence the test.
    if (m_cameraPlayView)
        m_cameraPlayView->playView()->setSnapshotImage(QImage());
}

void HVCameraViewController::registerObservers()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Each by name, once: a second appearance replaces, never doubles, them.
    removeObservers();
    // The base class handles the message first, then this screen, both from the same map.
    center.addObserver(this, LinkNotification::Video, [this](const Notification &n) {
        KDBaseViewController::fatherVCNotification(n.object.toMap());
        homeGetNotification(n.object.toMap());
    });
    center.addObserver(this, LinkNotification::Loading,
                       [this](const Notification &n) { homeLoadingNotification(n.object); });
    center.addObserver(this, LinkNotification::Loaded,
                       [this](const Notification &n) { homeLoadedNotification(n.object); });
    center.addObserver(this, LinkNotification::LoadFailed, [this](const Notification &) {
        // The failed transfer is not known by name; a late one may still come.
    });
    // Losing either connection, command or download, is handled as the same lost camera.
    center.addObserver(this, LinkNotification::ConnectFail, [this](const Notification &) { connctFail(); });
    center.addObserver(this, LinkNotification::DownloadConnectFail, [this](const Notification &) { connctFail(); });
    center.addObserver(this, BatteryMonitor::stateDidChangeNotification(),
                       [this](const Notification &) { getPhoneBattery(); });
    center.addObserver(this, BatteryMonitor::levelDidChangeNotification(),
                       [this](const Notification &) { getPhoneBattery(); });
    center.addObserver(this, kAppToBackground, [this](const Notification &) { whenTheAppToBackgroundNotification(); });
    center.addObserver(this, kAppEndBackground,
                       [this](const Notification &) { whenTheAppEndBackgroundNotification(); });
}

// The picture stops while the application is away and comes back with it.
void HVCameraViewController::whenTheAppToBackgroundNotification()
{
    if (m_mediaPlayer)
        m_mediaPlayer->stop();
}

void HVCameraViewController::whenTheAppEndBackgroundNotification()
{
    if (m_mediaPlayer)
        m_mediaPlayer->play();
}

// The list must match registerObservers name for name. A name added only there would be registered
// twice at the next appearance and would outlive the screen. Removing by name leaves observers
// under other names alone.
void HVCameraViewController::removeObservers()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    for (const QString &name : {LinkNotification::Video, LinkNotification::Loading, LinkNotification::Loaded,
                                LinkNotification::LoadFailed, LinkNotification::ConnectFail,
                                LinkNotification::DownloadConnectFail, BatteryMonitor::stateDidChangeNotification(),
                                BatteryMonitor::levelDidChangeNotification(), kAppToBackground, kAppEndBackground})
        center.removeObserver(this, name);
}

void HVCameraViewController::afterLayoutWait(std::function<void()> fn)
{
    Clock::singleShot(kLayoutWaitMs, this, std::move(fn));
}

// A width of 375 gives 210 - 2 = 208, and the bottom panel moves up to T + 208. The resize makes
// HVCameraPlayView lay out its surface again, shifted up because the area is shorter than 4:3.
void HVCameraViewController::set16Ratio9Size()
{
    const int W = MainScreen::width();
    const int H = MainScreen::height();
    const int T = m_cameraView->height();
    const int P = W * 9 / 16 - 2;
    m_cameraPlayView->setGeometry(0, T, W, P);
    m_cameraBottomView->setGeometry(0, T + P, W, H - T - P);
}

void HVCameraViewController::set4Ratio3Size()
{
    const int W = MainScreen::width();
    const int H = MainScreen::height();
    const int T = m_cameraView->height();
    // Must be the same whole-number formula as the surface height in HVCameraPlayView, which
    // compares the two for equality. A width of 375 gives 281 in both, so the surface starts at 0;
    // one point of difference would shift it as in 16:9.
    const int P = W * 3 / 4;
    m_cameraPlayView->setGeometry(0, T, W, P);
    m_cameraBottomView->setGeometry(0, T + P, W, H - T - P);
}

void HVCameraViewController::getPhoneBattery()
{
    BatteryMonitor *monitor = BatteryMonitor::shared();
    monitor->setBatteryMonitoringEnabled(true);
    const BatteryMonitor::State state = monitor->batteryState();
    // A full battery counts as charging, so its value and tip stay green.
    const bool charging = state == BatteryMonitor::State::Charging || state == BatteryMonitor::State::Full;
    const QString style = charging ? QStringLiteral("color: rgb(76,217,100); background: transparent;")
                                   : QStringLiteral("color: rgb(126,126,126); background: transparent;");
    m_cameraBottomView->labelPhoneVlaue()->setStyleSheet(style);
    m_cameraBottomView->labelPhoneTips()->setStyleSheet(style);
    // The fraction is cut, not rounded, and the tiny addition makes up for binary error: 0.29 *
    // 100 comes out just below 29 and would show as 28. A level of 0.999 still shows 99.
    const double level = monitor->batteryLevel();
    // A machine without a battery reports no level: show none rather than "-100".
    m_cameraBottomView->labelPhoneVlaue()->setText(level < 0 ? QStringLiteral("--")
                                                             : QString::number(int(level * 100 + 1e-6)));
}

// Can be called repeatedly: a player that already plays is not started again. The error flag is
// cleared along with the tip, so a later Playing report does not take down a different one.
void HVCameraViewController::playVideoWithVLC()
{
    if (previewStatus() == QLatin1String("on")) {
        if (m_mediaPlayer && !m_mediaPlayer->isPlaying())
            m_mediaPlayer->play();
        m_cameraPlayView->hideTips();
        m_streamErrorTip = false;
    } else {
        m_cameraPlayView->playView()->setSnapshotImage(QImage());
        m_cameraPlayView->showTipsWithContent(localized(QStringLiteral("Preview is Closed")));
    }
}

void HVCameraViewController::showStreamErrorTip(const QString &message)
{
    // The error notification is posted by the player; the user sees why the picture is dark.
    Q_UNUSED(message);
    // With the preview off, the dark picture already has its own explanation in the "Preview is
    // Closed" tip, which must not be replaced.
    if (previewStatus() != QLatin1String("on"))
        return;
    m_streamErrorTip = true;
    m_cameraPlayView->showTipsWithContent(localized(QStringLiteral("live_stream_error")));
}

namespace {

// A socket that does not exist counts as a link that is down.
bool linkIsUp()
{
    const AsyncSocket *socket = KDSocketServe::sharedSocketServe()->socket();
    return socket && socket->isConnected();
}

} // namespace

// Uses the present wait, then doubles it up to the limit. If the first were 1000 and the limit
// 8000, the waits would run 1000, 2000, 4000, 8000, 8000. When a condition fails, nothing is armed
// and the wait does not grow.
void HVCameraViewController::scheduleStreamRetry()
{
    if (!m_onScreen || previewStatus() != QLatin1String("on") || !linkIsUp())
        return;
    qCInfo(lcMedia) << "the live picture is opened again in" << m_streamRetryMs << "ms";
    m_streamRetry->start(m_streamRetryMs);
    m_streamRetryMs = qMin(2 * m_streamRetryMs, kStreamRetryMaxMs);
}

// The conditions are tested again because they can change during the wait. The Error state matters
// too: a player that something else has restarted meanwhile is left alone. If this play() fails,
// errorOccurred leads back to scheduleStreamRetry with the longer wait.
void HVCameraViewController::retryStream()
{
    // Only a picture still lost, on a screen that shows, over a link that is up.
    if (!m_mediaPlayer || m_mediaPlayer->state() != LivePlayer::State::Error || !m_onScreen ||
        previewStatus() != QLatin1String("on") || !linkIsUp())
        return;
    m_mediaPlayer->play();
}

void HVCameraViewController::actionBack()
{
    // Returns at once; the stream closes on the player's worker.
    if (m_mediaPlayer)
        m_mediaPlayer->stop();
    setCheckFirmwareToken(false);
    CameraSideEvents::leaveToSquare(navigationController());
}

void HVCameraViewController::netChanged()
{
    ViewControllerHUD::showHint(QStringLiteral("no wifi"));
    CameraSideEvents::leaveToSquare(navigationController());
}

// The menu goes first, so it does not stay open over the failure screen, and the timer stops
// before the player, so no waiting retry can reopen the stream.
void HVCameraViewController::actionFail()
{
    dismissMenu();
    // No camera, no picture: the stream is closed rather than left retrying under the failure screen.
    m_streamRetry->stop();
    if (m_mediaPlayer)
        m_mediaPlayer->stop();
    setCheckFirmwareToken(false);
    NavigationController *nav = navigationController();
    // A screen no longer in the navigation stack must not bring up the failure handling over
    // whatever is shown now, so just the session is ended. The base class takes over only while
    // this screen is still part of the stack.
    if (!nav || !nav->viewControllers().contains(this)) {
        HVSendCommandHandler::stopSession();
        return;
    }
    KDBaseViewController::actionFail();
}

// Whatever is stored here is deleted by the destructor, so the menu must be created on the heap. A
// menu stored earlier is not dismissed by this call.
void HVCameraViewController::setMenuView(PopupIconMenu *menu)
{
    m_menuView = menu;
}

void HVCameraViewController::dismissMenu()
{
    if (m_menuView)
        m_menuView->dismiss();
}
