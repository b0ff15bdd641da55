/*
 * Shows hints on the key window and remembers a progress HUD for each controller. showHint
 * supplies the usual offset to showHintWithOffsetYOffset, which shifts the hint to the bottom of
 * the hint area if that is visible in the same window. All screens share the one area, while a
 * controller's HUD sits in its zorvik_hud property, written by setHUD and read by hud.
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
    return MainScreen::height() == 568 ? 195 : 145;
}

namespace {
QPointer<QWidget> &areaRef()
{
    // A QPointer turns null by itself when the widget is deleted, so a closed screen leaves no
    // dangling area.
    static QPointer<QWidget> area;
    return area;
}
constexpr int kAreaGap = 8;
} // namespace

void setHintArea(QWidget *area)
{
    areaRef() = area;
}

void clearHintArea(QWidget *area)
{
    // If the next screen has already set its own area, a late call from the previous one must not
    // remove it.
    if (areaRef() == area)
        areaRef() = nullptr;
}

QWidget *hintArea()
{
    return areaRef();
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
    QWidget *area = areaRef();
    if (area && area->isVisible() && area->window() == window) {
        // One hint at a time in the area: the newest replaces the one before.
        for (HUD *older : window->findChildren<HUD *>(QString(), Qt::FindDirectChildrenOnly)) {
            // The property marks hints placed in the area, so other HUDs on the window are left
            // alone.
            if (older != hud && older->property("zorvik_area_hint").toBool() && !older->isHiding())
                older->hideNow();
        }
        hud->setProperty("zorvik_area_hint", true);
        // The box's bottom a little above the area's bottom, whatever its lines.
        const QRect inWindow(area->mapTo(window, QPoint(0, 0)), area->size());
        const QRect box = hud->boxRect();
        // Adds the distance from the box's present bottom to the wanted one. With the area's
        // bottom at 400 and the box's at 340, the target is 392 and an offset of 145 becomes 197.
        hud->setYOffset(yOffset + (inWindow.bottom() - kAreaGap) - box.bottom());
    }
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
    setHUD(controller, hud);
    return hud;
}

void hideHud(ViewController *controller)
{
    if (HUD *h = hud(controller))
        h->hideNow();
}

} // namespace ViewControllerHUD
