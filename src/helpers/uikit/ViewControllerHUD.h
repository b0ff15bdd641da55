#pragma once

#include <QString>

class HUD;
class QWidget;
class ViewController;

// Hints and HUDs of every screen. The hint is a short text-only message on the
// application's window that removes itself after 0.7 s; several may be shown at
// once. Offsets move the message's centre down from the window's centre.
namespace ViewControllerHUD {
constexpr int kHintLifeMs = 700;

// The offset showHint uses: 75 with the "Heng" default set, else 195 on a
// 568-point-high screen and 145 on any other.
int hintYOffset();
HUD *showHint(const QString &text);
HUD *showHintWithOffsetYOffset(const QString &text, int yOffset);

// The screen's own progress HUD.
HUD *showHudInViewHint(ViewController *controller, QWidget *view, const QString &hint);
void hideHud(ViewController *controller);
HUD *hud(const ViewController *controller);
void setHUD(ViewController *controller, HUD *hud);

// The window hints are drawn on.
QWidget *hintWindow();

// While a screen names an area (its picture, say), hints sit at the bottom of
// that area instead of at their offset, so that they never cover the screen's
// controls. The area is forgotten when it goes; a screen clears its own.
void setHintArea(QWidget *area);
void clearHintArea(QWidget *area);
QWidget *hintArea();
} // namespace ViewControllerHUD
