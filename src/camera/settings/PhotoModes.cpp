/*
 * Holds the fixed table of photo modes and finds a row by position or by capture-mode text.
 */
#include "PhotoModes.h"

namespace {
// Rows must stand in the order of the Index values: at() picks by position, while
// indexOfCaptureMode returns the index stored in the row.
const PhotoMode kModes[PhotoModes::kCount] = {
    {PhotoModes::Single, QStringLiteral("precise quality"), QString(), QStringLiteral("off")},
    {PhotoModes::Timelapse, QStringLiteral("precise quality cont."), QStringLiteral("precise_cont_time"), QString()},
    {PhotoModes::SelfTimer, QStringLiteral("precise self quality"), QStringLiteral("precise_selftime"),
     QStringLiteral("3s")},
    {PhotoModes::Burst, QStringLiteral("burst quality"), QStringLiteral("burst_capture_number"), QString()},
};
} // namespace

namespace PhotoModes {

const PhotoMode &at(int index)
{
    // Both -1 and 4 fall back to row 0, so an unchecked result of indexOfCaptureMode can be passed
    // in.
    return kModes[index >= 0 && index < kCount ? index : 0];
}

int indexOfCaptureMode(const QString &captureMode)
{
    for (const PhotoMode &mode : kModes) {
        if (mode.captureMode == captureMode)
            return mode.index;
    }
    return -1;
}

const QString &captureModeKey()
{
    static const QString key = QStringLiteral("capture_mode");
    return key;
}

} // namespace PhotoModes
