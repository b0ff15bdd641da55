/*
 * Turns a camera event map into changes to the banner, the settings store and the self-timer
 * countdown, and holds the shared roads off the camera side. handle() compares the event's type
 * with fixed strings, and photoCapture() then chooses by the stored capture mode. Nothing is kept
 * here between calls: the stack, banner and screen come from the caller, and each may be null.
 */
#include "CameraSideEvents.h"

#include "HVErrorUtil.h"
#include "HVManagerCenter.h"
#include "HVSendCommandHandler.h"
#include "HVTipsView.h"
#include "Localization.h"
#include "NavigationController.h"
#include "Routes.h"
#include "SelfTimerCountdown.h"
#include "ViewController.h"
#include "ViewControllerHUD.h"
#include "Window.h"

#include <QLabel>

namespace CameraSideEvents {

namespace {
void showBanner(HVTipsView *banner, const QString &key)
{
    if (!banner)
        return;
    banner->labelTip()->setText(localized(key));
    if (QWidget *parent = banner->parentWidget())
        banner->setGeometry(parent->rect());
    banner->show();
    // Widgets added to the window after the banner stack above it and would cover it without this.
    banner->raise();
}

void hideBanner(HVTipsView *banner)
{
    if (banner)
        banner->hide();
}

void setStore(const char *key, const char *value)
{
    HVManagerCenter::setValueForKey(QString::fromLatin1(value), QString::fromLatin1(key));
}

void photoCapture(HVTipsView *banner)
{
    const QString mode = HVManagerCenter::getValueWithPrama(QStringLiteral("capture_mode")).toString();
    if (mode == QLatin1String("precise quality cont.")) {
        showBanner(banner, QStringLiteral("camera_take_photo_timeslape"));
        setStore("precise_cont_capturing", "on");
    } else if (mode == QLatin1String("burst quality")) {
        showBanner(banner, QStringLiteral("camera_take_photo_burst"));
    } else if (mode == QLatin1String("precise self quality")) {
        showBanner(banner, QStringLiteral("camera_take_photo_timing"));
        setStore("precise_self_running", "on");
        const QString selfTime = HVManagerCenter::getValueWithPrama(QStringLiteral("precise_selftime")).toString();
        // The countdown is one shared object, so time() on either base screen reads the run
        // started here.
        SelfTimerCountdown::shared()->start(SelfTimerCountdown::secondsOf(selfTime));
    } else {
        showBanner(banner, QStringLiteral("camera_take_photo_normal"));
    }
}
} // namespace

void handle(NavigationController *nav, HVTipsView *banner, const QVariantMap &event,
            const std::function<void()> &onUsbStorage)
{
    // Only a stack of exactly three is skipped: with two or four screens, or no nav at all, the
    // event is handled here.
    if (nav && nav->count() == kLiveViewStackCount)
        return;
    const QString type = event.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("start_video_record")) {
        showBanner(banner, QStringLiteral("Camera Recording"));
    } else if (type == QLatin1String("video_record_complete") || type == QLatin1String("photo_taken") ||
               type == QLatin1String("precise_cont_complete") || type == QLatin1String("burst_complete")) {
        hideBanner(banner);
    } else if (type == QLatin1String("start_photo_capture")) {
        photoCapture(banner);
    } else if (type == QLatin1String("start_usb_storage")) {
        if (onUsbStorage)
            onUsbStorage();
    } else if (type == QLatin1String("switch_to_cap_mode")) {
        setStore("system_mode", "capture");
    } else if (type == QLatin1String("switch_to_rec_mode")) {
        setStore("system_mode", "record");
    }
    // Runs after the branches and for unknown types too, so one event can change the banner and
    // also raise a hint; "0" means no error.
    const QString error = HVErrorUtil::showErrorWithNotification(event);
    if (error != QLatin1String("0"))
        ViewControllerHUD::showHint(error);
}

void showConnectionFailure(ViewController *screen)
{
    // A delayed call can arrive after screen was popped, and the failure page would then cover an
    // unrelated one. Being anywhere on the stack is enough.
    NavigationController *nav = screen ? screen->navigationController() : nullptr;
    if (!nav || !nav->viewControllers().contains(screen))
        return;
    HVSendCommandHandler::stopSession();
    if (ViewController *failure = Routes::create(Route::ConnectionFailure))
        nav->pushViewController(failure, true);
}

HVTipsView *makeBanner(QWidget *fallback)
{
    QWidget *host = Window::keyWindow();
    if (!host && fallback)
        host = fallback->window();
    // The host window is the parent, so the banner outlives the screen that asked for it unless
    // that screen deletes it.
    auto *banner =
        new HVTipsView(host ? host->rect() : QRect(QPoint(0, 0), QSize(Window::kWidth, Window::kHeight)), host);
    banner->hide();
    return banner;
}

void leaveToSquare(NavigationController *nav)
{
    // Only the navigation steps need nav; the session stops and the status bar returns without it.
    HVSendCommandHandler::stopSession();
    if (nav)
        nav->setNavigationBarHiddenAnimated(false, false);
    StatusBar::setHidden(false, true);
    StatusBar::setLightContent(true);
    if (nav)
        nav->popToRootViewControllerAnimated(true);
}

} // namespace CameraSideEvents
