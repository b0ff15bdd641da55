#pragma once

#include <QVariantMap>
#include <functional>

class HVTipsView;
class NavigationController;
class QWidget;
class ViewController;

// The camera-event handling both camera-side base screens share: the banner,
// the self-timer countdown, the settings store's mode, and the event's error
// hint. While the live view is on top (three screens on the stack) it leaves
// every event to the live view.
namespace CameraSideEvents {
constexpr int kLiveViewStackCount = 3;

// onUsbStorage runs for "start_usb_storage" (empty: the event changes nothing).
void handle(NavigationController *nav, HVTipsView *banner, const QVariantMap &event,
            const std::function<void()> &onUsbStorage);

// Leaves the camera side for the community square: stops the camera session
// (message 258), shows the navigation and status bars again and pops the stack
// to its root. Every road back to the square goes through here.
void leaveToSquare(NavigationController *nav);

// The camera is lost: while screen is still on its stack, stops the session
// (message 258) and pushes the connection-failure screen.
void showConnectionFailure(ViewController *screen);

// A hidden banner over the application's window (or over fallback's window
// when there is no application window yet).
HVTipsView *makeBanner(QWidget *fallback);
} // namespace CameraSideEvents
