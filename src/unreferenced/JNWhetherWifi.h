#pragma once

#include <functional>

class QObject;

// Tells a caller the network's reachability (-1 unknown, 0 none, 1 mobile,
// 2 Wi-Fi): at once after the call and at each change, with an alert when
// there is no network or its state is unknown. It listens beside the
// application's own reachability handler, never in its place. One caller at a
// time: a new call replaces the previous caller's block.
class JNWhetherWifi
{
public:
    using Block = std::function<void(int status)>;
    static void whetherWifiBlock(Block block);
    // Stops telling the caller.
    static void stop();
    static bool isListening();
};
