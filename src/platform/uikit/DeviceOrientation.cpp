/*
 * Keeps how the phone is held apart from how the interface stands: setOrientation records the
 * first unconditionally, then turns the key window once the range, mask and no-change checks have
 * passed.
 */
#include "DeviceOrientation.h"

#include "NavigationController.h"
#include "ViewController.h"
#include "Window.h"

namespace {
int g_device = DeviceOrientation::Portrait;
// Which landscape the interface took last; the window itself only knows its shape.
int g_landscape = DeviceOrientation::LandscapeLeft;
} // namespace

namespace DeviceOrientation {

bool isLandscape(int value)
{
    return value == LandscapeLeft || value == LandscapeRight;
}

int orientation()
{
    return g_device;
}

int interfaceOrientation()
{
    const Window *window = Window::keyWindow();
    if (window && window->width() > window->height())
        return g_landscape;
    return Portrait;
}

void setOrientation(int value)
{
    g_device = value;
    Window *window = Window::keyWindow();
    if (!window || value < Portrait || value > LandscapeRight)
        return;
    NavigationController *nav = window->rootViewController();
    // One bit per value: LandscapeLeft (3) needs 1 << 3, that is 8. Without a navigation
    // controller portrait alone is allowed.
    const int mask = nav ? nav->supportedInterfaceOrientations() : (1 << Portrait);
    if (!(mask & (1 << value)) || value == interfaceOrientation())
        return;
    if (ViewController *top = nav ? nav->topViewController() : nullptr)
        top->willRotateToInterfaceOrientation(value, kRotationSeconds);
    // Stored before the window turns, so that interfaceOrientation names the right landscape as
    // soon as the window is wide.
    if (isLandscape(value))
        g_landscape = value;
    window->setLandscape(isLandscape(value));
}

} // namespace DeviceOrientation
