#pragma once

#include <QVariantMap>
#include <functional>

class ViewController;

// The screens one screen opens without knowing them. The application registers
// a factory for each at start-up; a base screen or a lower layer asks for the
// screen by route and pushes what it gets.
enum class Route {
    CameraConnect, // the connect screen (position 1 of the camera side)
    CameraNetworkGuide,
    ConnectionFailure,
    CameraFileBrowser,
    CameraSettings,
    FirmwareInfo,
    FirmwareDownload, // the community side's firmware download screen
    MediaPlayer,      // args: "url", "title", "image", "local" (bool)
    PhotoBrowser,     // args: "urls" (texts), "index", "pxwPlayVideo" and the bool settings by name
    DownloadList,
    CommunityCategory, // args: "title", "url" (the first page's address), "type" (the category id)
    CommunityHotPhotos,
    CommunityAlbum,
    CommunityStore,
    CommunitySettings,
};

namespace Routes {
using Factory = std::function<ViewController *(const QVariantMap &args)>;

void registerFactory(Route route, Factory factory);
bool has(Route route);
// A new screen for route, or nullptr when nothing is registered for it.
ViewController *create(Route route, const QVariantMap &args = {});
// Forgets every factory (tests).
void clear();
} // namespace Routes
