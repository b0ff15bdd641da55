#pragma once

// A battery level for screens that never read the phone's battery.
class HVHomeUtil
{
public:
    HVHomeUtil() = delete;

    // Always -1.0 ("unknown"), whatever the phone's battery is.
    static double batteryLevel();
};
