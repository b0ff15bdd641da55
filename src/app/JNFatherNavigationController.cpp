/*
 * Ties the allowed orientations to the screen on top of the stack: a MediaPlayer there permits
 * turning, anything else means portrait. rotateToLandscape applies this rule on request, and
 * didShowViewController turns a landscape window back once another screen is shown.
 */
#include "JNFatherNavigationController.h"

#include "MediaPlayer.h"
#include "ViewController.h"
#include "Window.h"

#include <QVariant>

JNFatherNavigationController::JNFatherNavigationController(ViewController *root, QWidget *parent)
    : NavigationController(root, parent)
{
    setObjectName(QStringLiteral("navigationController"));
}

bool JNFatherNavigationController::videoPlayerOnTop() const
{
    return qobject_cast<MediaPlayer *>(topViewController()) != nullptr;
}

int JNFatherNavigationController::supportedInterfaceOrientations() const
{
    return videoPlayerOnTop() ? kMaskAllButUpsideDown : kMaskPortrait;
}

bool JNFatherNavigationController::shouldAutorotate() const
{
    return videoPlayerOnTop();
}

int JNFatherNavigationController::supportedInterfaceOrientationsOf(const ViewController *controller)
{
    if (!controller)
        return kMaskAllButUpsideDown;
    // Looked up by property name at run time; a screen that has no such property gets 26, not
    // portrait's 2.
    const QVariant mask = controller->property("supportedInterfaceOrientations");
    return mask.isValid() ? mask.toInt() : kMaskAllButUpsideDown;
}

bool JNFatherNavigationController::rotateToLandscape(bool landscape)
{
    // Only the turn to landscape can be refused; the turn back to portrait goes through whatever
    // is on top.
    if (landscape && !shouldAutorotate())
        return false;
    if (auto *window = qobject_cast<Window *>(this->window()))
        window->setLandscape(landscape);
    return true;
}

void JNFatherNavigationController::didShowViewController(ViewController *)
{
    // Leaving the video player turns the interface back to portrait.
    if (!videoPlayerOnTop()) {
        // Wider than high counts as landscape: an 800 by 480 window is turned back, a 480 by 800
        // one is left alone.
        if (auto *window = qobject_cast<Window *>(this->window()); window && window->width() > window->height())
            window->setLandscape(false);
    }
}
