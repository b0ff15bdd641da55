#pragma once

#include <QString>

// The four photo modes in the order of the live view's menu and strip: the
// camera's capture-mode text, the store key of the mode's parameter (empty for
// a single photo, which always sends "off") and the parameter used before the
// store knows one.
struct PhotoMode
{
    int index;
    QString captureMode;
    QString paramKey;
    QString defaultParam;
};

namespace PhotoModes {
enum Index { Single = 0, Timelapse = 1, SelfTimer = 2, Burst = 3 };
constexpr int kCount = 4;

// The mode at index, the single photo for an index out of range.
const PhotoMode &at(int index);
// The index of a capture-mode text, -1 when it names no photo mode.
int indexOfCaptureMode(const QString &captureMode);
// The store key of the capture mode itself ("capture_mode").
const QString &captureModeKey();
} // namespace PhotoModes
