/*
 * Takes the user from a spinner to the live view through a chain in which each answer triggers the
 * next step: socket connected, session started, settings read, clock set, viewfinder restarted.
 * Answers arrive by two roads, command replies through the socket delegate and link or camera
 * events through the notification centre, and both end in goToMainVC or connctFail. These two only
 * schedule a push; actionSuccess and actionFail carry it out after checking that this screen is
 * still on top. Observers, spinner timer and delayed calls belong to one visit: viewWillAppear
 * sets up the first two before it connects, and viewWillDisappear clears all three.
 */
#include "HVConnecViewController.h"
#include "Clock.h"
#include "PhotoModes.h"

#include "Background.h"
#include "CameraMessages.h"
#include "CameraScreenArt.h"
#include "FFmpegLibrary.h"
#include "HVCameraViewController.h"
#include "HVFailViewController.h"
#include "HVJsonPaser.h"
#include "HVManagerCenter.h"
#include "HVSendCommandHandler.h"
#include "HVSetting.h"
#include "HVSettingManager.h"
#include "HVSettingUtil.h"
#include "KDSocketServe.h"
#include "Localization.h"
#include "MainThread.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "VlcLibrary.h"

#include <QDateTime>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {
// The spinner container: draws "loading_circle" turned by an absolute angle.
class SpinnerView : public QWidget
{
public:
    explicit SpinnerView(QWidget *parent)
        : QWidget(parent), m_image(CameraScreenArt::image(QStringLiteral("loading_circle")))
    {
    }
    void setAngle(double degrees)
    {
        // The angle replaces the previous one and does not add to it, so the caller keeps the
        // running count. update() only queues the repaint.
        m_angle = degrees;
        update();
    }
    double angle() const { return m_angle; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The origin moves to the middle of the widget before the rotation, and the image is drawn
        // from minus half its size, so it turns about its own centre. Dividing by 2.0 keeps the
        // half pixel: a width of 149 gives 74.5.
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(m_angle);
        p.drawPixmap(QPointF(-m_image.width() / 2.0, -m_image.height() / 2.0), m_image);
    }

private:
    QPixmap m_image;
    double m_angle = 0;
};

// A key of its own, apart from kGoMainKey and kFailKey, so that cancelling a pending failure push
// does not touch a pending retry.
const QString kSettingsRetryKey = QStringLiteral("GetAllSettings");

// A value that is missing from the store comes back as an empty string, so callers can compare or
// test isEmpty() without checking for presence first.
QString storeText(const QString &name)
{
    return HVManagerCenter::getValueWithPrama(name).toString();
}
} // namespace

HVConnecViewController::HVConnecViewController(QWidget *parent) : ViewController(parent)
{
    setObjectName(QStringLiteral("HVConnecViewController"));
}

HVConnecViewController::~HVConnecViewController()
{
    // The observers and delayed calls hold lambdas that capture this. They are dropped here too,
    // in case the screen is destroyed without viewWillDisappear having run.
    NotificationCenter::defaultCenter().removeObserver(this);
    Delayed::cancelAll(this);
}

// ---------------------------------------------------------------- set-up

void HVConnecViewController::viewDidLoad()
{
    KDSocketServe::sharedSocketServe()->setDelegate(this);
    setStyleSheet(QStringLiteral("HVConnecViewController { background: rgb(206, 67, 49); }"));
    creatConnectingView();
    m_index = 1.0;
    m_settingManager = HVManagerCenter::sharedValueManager();
    m_settingManager->setKdOptions(HVSettingUtil::getLocalOptions());
    // The live picture comes next: its video libraries open off the main
    // thread while the camera connects, not when the stream opens.
    Background::run([] {
        FFmpegLibrary::get();
        VlcLibrary::functions();
    });
}

// Places everything by fixed coordinates taken from the screen size once; no layout moves the
// widgets afterwards. It must run before the spinner timer starts, because rotateView uses
// m_viewTransform without a null check.
void HVConnecViewController::creatConnectingView()
{
    const int w = CameraScreenArt::screenWidth();
    const int h = CameraScreenArt::screenHeight();
    const QPoint centre(w / 2, h / 2);

    auto *head = new QLabel(localized("camera_connect_head_label"), this);
    head->setObjectName(QStringLiteral("connectHeadLabel"));
    head->setGeometry(20, 20, 300, 50);
    head->setFont(CameraScreenArt::boldFont(30));
    head->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    head->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto *alert = new QLabel(localized("camera_connect_alert_label"), this);
    alert->setObjectName(QStringLiteral("connectAlertLabel"));
    alert->setGeometry(20, 60, w - 40, 40);
    alert->setWordWrap(true);
    alert->setFont(CameraScreenArt::systemFont(15));
    alert->setStyleSheet(QStringLiteral("color: rgb(224, 153, 146); background: transparent;"));

    auto *rule = new QWidget(this);
    rule->setObjectName(QStringLiteral("connectRule"));
    // The rule consists of nothing but its stylesheet background, and this attribute makes the
    // widget paint it.
    rule->setAttribute(Qt::WA_StyledBackground, true);
    rule->setGeometry(20, 110, w - 40, 1);
    rule->setStyleSheet(QStringLiteral("background: rgb(224, 153, 146);"));

    auto *loading = new QLabel(localized("Loading"), this);
    loading->setObjectName(QStringLiteral("connectLoadingLabel"));
    // Label and spinner share the same centre, so the text sits in the middle of the turning ring:
    // the offsets 160 and 35 are half of 320 and 70.
    loading->setGeometry(centre.x() - 160, centre.y() - 35, 320, 70);
    loading->setFont(CameraScreenArt::plainFont(25));
    loading->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    loading->setAlignment(Qt::AlignCenter);

    auto *spinner = new SpinnerView(this);
    spinner->setObjectName(QStringLiteral("connectSpinner"));
    spinner->setGeometry(centre.x() - 149 / 2, centre.y() - 149 / 2, 149, 149);
    spinner->raise();
    m_viewTransform = spinner;

    auto *back = CameraScreenArt::imageButton(localized("camera_connect_back_button"), QStringLiteral("fanhui"), this);
    back->setObjectName(QStringLiteral("connectBackButton"));
    // Centred with a gap of 18 below it, since the top is at h - 62 and the height is 44. With a
    // width of 375 the left edge is at (375 - 283) / 2 = 46.
    back->setGeometry((w - 283) / 2, h - 62, 283, 44); // at least the platform's 44-point touch target
    connect(back, &QPushButton::clicked, this, [this] { actionBack(); });
}

// ---------------------------------------------------------------- life cycle

void HVConnecViewController::viewWillAppear(bool)
{
    // Claimed on every appearance and not just in viewDidLoad, which does not run again when the
    // user comes back from a screen pushed above this one.
    KDSocketServe::sharedSocketServe()->setDelegate(this);
    if (navigationController())
        navigationController()->setNavigationBarHiddenAnimated(true, false);
    // A refusal from an earlier visit must not choose the message on the failure screen of this
    // one.
    m_otherConnect = false;
    // stopTimer clears the pointer, so a return to this screen builds a new timer, while a timer
    // that is still running is kept and not doubled.
    if (!m_timer) {
        m_timer = new ClockTimer(this);
        m_timer->setInterval(10);
        connect(m_timer, &ClockTimer::timeout, this, [this] { rotateView(); });
        m_timer->start();
    }
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, LinkNotification::ConnectSuccess, [this](const Notification &) { connctSuccess(); });
    center.addObserver(this, LinkNotification::ConnectFail, [this](const Notification &) { connctFail(); });
    center.addObserver(this, LinkNotification::DownloadConnectSuccess,
                       [this](const Notification &) { connctSuccessDownload(); });
    center.addObserver(this, LinkNotification::DownloadConnectFail, [this](const Notification &) { connctFail(); });
    center.addObserver(this, LinkNotification::Video,
                       [this](const Notification &n) { actionGetNotification(n.object.toMap()); });
    // Comes last, so that the observers are already registered when the result of the connection
    // is posted.
    startSocket();
}

void HVConnecViewController::viewWillDisappear(bool)
{
    if (navigationController())
        navigationController()->setNavigationBarHiddenAnimated(false, false);
    // viewWillAppear registers the handlers again on return. Left in place, they would let a
    // covered connect screen react to link and camera events meant for the screen above it.
    NotificationCenter::defaultCenter().removeObserver(this);
    stopTimer();
    // Whatever was still pending belonged to this visit: the screen on top
    // now (live view, failure screen or the square) has taken over.
    Delayed::cancelAll(this);
}

// Can be called repeatedly, as the failure path does, because the null check skips a timer that is
// already gone. The null pointer is also what isSpinning() reports.
void HVConnecViewController::stopTimer()
{
    if (m_timer) {
        m_timer->stop();
        m_timer->deleteLater();
        m_timer = nullptr;
    }
}

void HVConnecViewController::rotateView()
{
    // One degree per 10 ms tick makes a full turn in about 3.6 seconds. At 361 the image is drawn,
    // which looks the same as 1, and the count goes back to 1; the next tick draws 2, so the turn
    // shows no jump.
    m_index += 1;
    static_cast<SpinnerView *>(m_viewTransform)->setAngle(m_index);
    if (m_index > 360)
        m_index = 1;
}

// ---------------------------------------------------------------- sequence

void HVConnecViewController::startSocket()
{
    // Clears the token of any former session before connecting; the StartSession reply supplies
    // the new one.
    KDSocketServe::sharedSocketServe()->setTokenNumber(-1);
    HVSendCommandHandler::connectSocket();
}

// An open socket is not yet a session. This asks for one, and the chain goes on in
// socketServeSuccess when the StartSession reply arrives.
void HVConnecViewController::connctSuccess()
{
    HVSendCommandHandler::startSession();
}

void HVConnecViewController::connctSuccessDownload() {}

void HVConnecViewController::socketServeSuccess(KDSocketServe *serve, const QVariantMap &reply)
{
    const int msgId = HVJsonPaser::intValue(reply.value(QStringLiteral("msg_id")), -1);
    switch (msgId) {
    case CameraMsg::StartSession:
        // The token is stored before the settings are requested, so that this next command already
        // belongs to the new session.
        serve->setTokenNumber(HVJsonPaser::intValue(reply.value(QStringLiteral("param"))));
        HVSendCommandHandler::getAllCurrentSettings();
        break;
    case CameraMsg::AllSettings: {
        // Read on the pool: a camera may report megabytes of settings.
        QPointer<HVConnecViewController> self(this);
        HVManagerCenter *store = m_settingManager;
        // The callback may run after this screen is gone. It therefore reaches the screen only
        // through the guarded pointer and the store through its own copy of the pointer, not
        // through a member.
        store->fillInBackground(reply, [self, store](bool readable) {
            if (!readable) {
                // Settings that cannot be read: asking again would get the same.
                if (self)
                    self->connctFail();
                return;
            }
            const QVariantMap settings = store->mutDicAllSetting().value_or(QVariantMap());
            // The rows are built before the check on self: the settings are shared, so they are
            // updated even if the user has left this screen in the meantime.
            HVSettingManager::sharedSettingManager()->setArrSetings(HVSetting::getSettings(settings));
            if (!self)
                return;
            // Readable settings without a video_resolution count as not ready yet and are
            // requested again after kSettingsRetryMs. Settings that could not be read at all go to
            // the failure screen instead.
            if (storeText(QStringLiteral("video_resolution")).isEmpty())
                self->askSettingsAgainSoon();
            else
                self->getAllSettingSuccess();
        });
        break;
    }
    case CameraMsg::SetSetting:
        // This is where the sequence continues after setCameraTimeFromPhone. With the preview off
        // there is no viewfinder start to wait for, so the live view is scheduled directly.
        if (storeText(QStringLiteral("preview_status")) == QLatin1String("on"))
            HVSendCommandHandler::resetVF(); // "vf_start" schedules the live view
        else
            goToMainVC();
        break;
    default:
        break;
    }
}

void HVConnecViewController::socketServeFail(KDSocketServe *, const QVariantMap &reply)
{
    const int msgId = HVJsonPaser::intValue(reply.value(QStringLiteral("msg_id")), -1);
    const int rval = HVJsonPaser::intValue(reply.value(QStringLiteral("rval")));
    // This pair marks a session refused because of another client; the flag is set before
    // connctFail, since actionFail later hands it to the failure screen. The other pair, 3 with
    // -21, only leads to a new request for the settings. Further failures are not acted on here.
    if (msgId == 257 && rval == -3) {
        m_otherConnect = true;
        connctFail();
    } else if (msgId == 3 && rval == -21) {
        askSettingsAgainSoon();
    }
}

void HVConnecViewController::askSettingsAgainSoon()
{
    // The camera answers this way while it is still starting; asking again at
    // once would flood it.
    Delayed::perform(this, kSettingsRetryKey, kSettingsRetryMs, [] { HVSendCommandHandler::getAllCurrentSettings(); });
}

void HVConnecViewController::getAllSettingSuccess()
{
    const bool idle = storeText(QStringLiteral("app_status")) == QLatin1String("idle");
    const bool timelapse = storeText(QStringLiteral("precise_cont_capturing")) == QLatin1String("on");
    const bool selfTimer = storeText(QStringLiteral("precise_self_running")) == QLatin1String("on");
    // The clock is set only when nothing is running. A status of "idle" is not enough: with
    // precise_cont_capturing "on" the camera is between two shots, and the screen goes to the live
    // view without touching clock or viewfinder.
    if (idle && !timelapse && !selfTimer)
        setCameraTimeFromPhone();
    else
        goToMainVC();
}

void HVConnecViewController::setCameraTimeFromPhone()
{
    // Uses the phone's local time on a 24-hour clock. The sequence waits for the reply to this
    // command, which arrives as SetSetting.
    HVSendCommandHandler::setSettingClock(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// Camera events that can end the wait early. Those that reveal a running or finished capture first
// write it to the store and then schedule the live view, because the live view reads these values
// to decide what to show.
void HVConnecViewController::actionGetNotification(const QVariantMap &event)
{
    const QString type = event.value(QStringLiteral("type")).toString();
    // Takes key and value in the usual order and swaps them for setValueForKey, which expects the
    // value first.
    auto set = [](const char *key, const char *value) {
        HVManagerCenter::setValueForKey(QString::fromLatin1(value), QString::fromLatin1(key));
    };
    if (type == QLatin1String("vf_start")) {
        goToMainVC();
    } else if (type == QLatin1String("start_photo_capture")) {
        // Compares only the beginning of param, so text after the mode name does not matter. A
        // capture that starts in another mode changes nothing here.
        if (event.value(QStringLiteral("param"))
                .toString()
                .startsWith(PhotoModes::at(PhotoModes::Timelapse).captureMode)) {
            set("precise_cont_capturing", "on");
            goToMainVC();
        }
    } else if (type == QLatin1String("precise_cont_complete")) {
        set("precise_cont_capturing", "off");
        set("capture_mode", "precise quality cont.");
        goToMainVC();
    } else if (type == QLatin1String("burst_complete")) {
        set("capture_mode", "burst quality");
        goToMainVC();
    } else if (type == QLatin1String("photo_taken")) {
        set("capture_mode", "precise quality");
        goToMainVC();
    } else if (type == QLatin1String("start_video_record")) {
        set("app_status", "record");
        goToMainVC();
    }
}

// ---------------------------------------------------------------- pushes

void HVConnecViewController::goToMainVC()
{
    // Several reasons may arrive within the delay, such as "vf_start" followed by "photo_taken".
    // Still only one live view is pushed, because a later run of actionSuccess finds this screen
    // no longer on top.
    Delayed::perform(this, QString::fromLatin1(kGoMainKey), kPushDelayMs, [this] { actionSuccess(); });
}

void HVConnecViewController::actionSuccess()
{
    stopTimer();
    // Only from the top of the stack: a covered or popped connect screen must
    // not put a live view above the failure screen or the square.
    NavigationController *nav = navigationController();
    // Checked when the delay is over and not when the push was scheduled, since the stack may have
    // changed in between.
    if (!nav || nav->topViewController() != this)
        return;
    auto *live = new HVCameraViewController();
    live->setIsFromSquare(true);
    nav->pushViewController(live, true);
}

void HVConnecViewController::connctFail()
{
    stopTimer();
    // Each new failure restarts the wait: one at 0 ms and another at 300 ms lead to a single push
    // at 1300 ms.
    Delayed::cancel(this, QString::fromLatin1(kFailKey));
    NavigationController *nav = navigationController();
    // Two screens on the stack mean the square and this one above it. With a third on top, a lost
    // connection only stops the spinner here and schedules no failure screen.
    if (nav && nav->count() == 2)
        Delayed::perform(this, QString::fromLatin1(kFailKey), kPushDelayMs, [this] { actionFail(); });
}

void HVConnecViewController::actionFail()
{
    stopTimer();
    NavigationController *nav = navigationController();
    // The count was tested a second earlier; the user may have gone back since, and then no
    // failure screen may appear.
    if (!nav || nav->topViewController() != this)
        return;
    auto *fail = new HVFailViewController();
    fail->setOtherConnect(m_otherConnect);
    nav->pushViewController(fail, true);
}

void HVConnecViewController::actionBack()
{
    // The session is ended before the screen is popped. The pop leads to viewWillDisappear, which
    // drops the observers and whatever push or retry is still waiting.
    HVSendCommandHandler::stopSession();
    StatusBar::setHidden(false, true);
    StatusBar::setLightContent(true);
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}
