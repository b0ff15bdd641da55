#pragma once

#include <QString>
#include <QUrl>

// Where the camera and the maker's server are. Each value comes from its
// environment variable when set, else from the application settings file
// ("zorvik.ini" in the config folder, group "endpoints"), else the default.
namespace Endpoints {
QString cameraHost();           // ZORVIK_CAMERA_HOST, default "192.168.42.1"
quint16 commandPort();          // ZORVIK_COMMAND_PORT, default 7878
quint16 dataPort();             // ZORVIK_DATA_PORT, default 8787
QString cameraHttpBase();       // ZORVIK_CAMERA_HTTP, default "http://192.168.42.1"
QString liveUrl();              // ZORVIK_LIVE_URL, default "rtsp://192.168.42.1/live"
QString serverUrl();            // ZORVIK_SERVER_URL, the maker's server
double connectTimeoutSeconds(); // 20 s

// The community server: its JSON API (the maker's server) and the base of its
// web pages and of the login's redirect address (setting "community_web_base",
// else the API's base).
QString communityApiBase();
QString communityWebBase();
// The online store's home page (setting "store_home_url" or ZORVIK_STORE_URL,
// else the community web base's "/store/index.html").
QString storeHomeUrl();
// The external account service of the login: its base address and our client
// id there (settings "account_service_base" and "account_client_id"; no default,
// so an unconfigured build offers no login).
QString accountServiceBase();
QString accountClientId();

// The camera's media root; camera paths are absolute paths under it.
inline QString cameraMediaRoot()
{
    return QStringLiteral("/tmp/fuse_d");
}
// The HTTP URL of a camera path: the base followed by the path without the media
// root, each segment percent-encoded (the text of a fully encoded URL).
QString cameraFileUrl(const QString &cameraPath);
// True when url is on the camera's HTTP host and port.
bool isCameraUrl(const QUrl &url);

// A configuration value (server hosts, social keys, ...) from the environment
// variable envName, else the settings file's key, else fallback.
QString setting(const QString &key, const QString &fallback, const char *envName = nullptr);
} // namespace Endpoints
