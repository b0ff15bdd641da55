#pragma once

#include "NetworkRequest.h"

#include <QString>
#include <QUrl>

class NetworkAccess;

// How the firmware side reaches the maker's server. The image it fetches is
// flashed to the camera and checked only by an MD5 from the same server, so
// both the information and the file come over HTTPS; plain HTTP is accepted
// only from a server on this machine (the simulator and the tests), and no
// redirect may lead to plain HTTP.
namespace FirmwareTransport {
// https, or http to a loopback host.
bool isAllowedUrl(const QUrl &url);
// A GET for url with the redirect rule above.
NetworkRequest request(const QUrl &url);
// The one network access manager of the firmware side (main thread).
NetworkAccess *network();

// The name the file of url gets in the firmware folder: the last component of
// its path when that is a plain file name, else empty (refused).
QString localFileName(const QUrl &url);
// The firmware folder (created when missing).
QString folder();
// The path of a plain file name inside the firmware folder, empty for any other name.
QString pathInFolder(const QString &fileName);
} // namespace FirmwareTransport
