#pragma once

// Whether the screen may dim and lock while the application runs (the phone's
// idle timer). The desktop only keeps the flag for the screens that ask.
namespace IdleTimer {
bool isDisabled();
void setDisabled(bool disabled);
} // namespace IdleTimer
