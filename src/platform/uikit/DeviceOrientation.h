#pragma once

// How the phone is held, and the interface turning with it. The values are the
// phone's: 1 portrait, 2 portrait upside down, 3 and 4 the two landscapes,
// 0 unknown. The interface turns only to an orientation that the navigation
// stack on the key window allows (its supportedInterfaceOrientations mask).
namespace DeviceOrientation {
enum Value { Unknown = 0, Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4 };

// The length of the turn handed to the screen's notice, in seconds.
constexpr double kRotationSeconds = 0.3;

// How the phone is held (the last value set).
int orientation();
// The orientation the interface shows now.
int interfaceOrientation();
// The phone is turned to value (a user turning it, or a screen asking the
// platform to turn): when the stack allows value and the interface is not
// already there, the top screen gets willRotateToInterfaceOrientation, then the
// window turns.
void setOrientation(int value);
bool isLandscape(int value);
} // namespace DeviceOrientation
