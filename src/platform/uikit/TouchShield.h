#pragma once

class QWidget;

// A screen that has just been pushed ignores taps for the time of the push, so
// that the second tap of a fast double tap on the button that opened it does
// not land on one of its controls (its back button, say).
namespace TouchShield {
constexpr int kPushPauseMs = 350;

// Covers screen with a transparent layer that takes every touch for ms on the
// application's clock, then goes.
void cover(QWidget *screen, int ms = kPushPauseMs);
bool isCovered(const QWidget *screen);
} // namespace TouchShield
