/*
 * Shows short text hints on the key window and indeterminate HUDs in a given view. A hint is set
 * to hide itself after kHintLifeMs and is not recorded. A HUD from showHudInViewHint() gets no
 * such delay; it is recorded in a dynamic property of the controller, where hideHud() looks it up.
 */
#include "ViewControllerHUD.h"
#include "AppNames.h"

#include "HUD.h"
#include "MainScreen.h"
#include "UserDefaults.h"
#include "ViewController.h"
#include "Window.h"

#include <QPointer>
#include <QVariant>

namespace ViewControllerHUD {

QWidget *hintWindow()
{
    return Window::keyWindow();
}

int hintYOffset()
{
    if (UserDefaults::standard().boolForKey(DefaultsKey::Landscape))
        return 75;
    // Landscape has already given 75 whatever the height; otherwise a height of exactly 568 gives
    // 195 and any other 145.
    return MainScreen::height() == 568 ? 195 : 145;
}

HUD *showHintWithOffsetYOffset(const QString &text, int yOffset)
{
    QWidget *window = hintWindow();
    if (!window)
        return nullptr;
    HUD *hud = HUD::addHUDTo(window, text, HUD::Text);
    hud->setUserInteractionEnabled(false);
    hud->setMargin(10);
    hud->setYOffset(yOffset);
    hud->hideAfterDelay(kHintLifeMs);
    return hud;
}

HUD *showHint(const QString &text)
{
    return showHintWithOffsetYOffset(text, hintYOffset());
}

HUD *hud(const ViewController *controller)
{
    if (!controller)
        return nullptr;
    return qobject_cast<HUD *>(controller->property("zorvik_hud").value<QObject *>());
}

void setHUD(ViewController *controller, HUD *hud)
{
    if (controller)
        controller->setProperty("zorvik_hud", QVariant::fromValue<QObject *>(hud));
}

HUD *showHudInViewHint(ViewController *controller, QWidget *view, const QString &hint)
{
    if (!view)
        return nullptr;
    HUD *hud = HUD::addHUDTo(view, hint, HUD::Indeterminate);
    // With a null controller the HUD is still shown but not recorded, so the caller must hide it
    // through the returned pointer.
    setHUD(controller, hud);
    return hud;
}

void hideHud(ViewController *controller)
{
    if (HUD *h = hud(controller))
        h->hideNow();
}

} // namespace ViewControllerHUD
