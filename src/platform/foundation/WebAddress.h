#pragma once

#include <QString>
#include <QUrl>
#include <netinet/in.h>

// The one rule for an address that an outside peer names (the maker's server,
// its feed, the camera): only http and https are loaded, played or handed to a
// screen. Anything else (file:, qrc:, data:, a bare path) fails the way a
// failed load does. Local files are opened only from addresses the application
// made itself (the album, its caches), never through this rule.
namespace WebAddress {
// An http or https address with a host.
bool isWeb(const QUrl &url);
bool isWeb(const QString &address);
// "localhost" (in any case), an IPv4 address in 127.0.0.0/8, or ::1 (an IPv4
// loopback address mapped into IPv6 too): a host on this machine.
bool isLoopbackHost(const QString &host);
// A host written as an IP address, IPv4 given in its IPv6-mapped form
// (::ffff:a.b.c.d); false for a name.
bool parseIpAddress(const QString &host, in6_addr *address);
// The address as a log line may show it: no user, password, query or
// fragment (a query may carry a token or a key).
QString forLog(const QUrl &url);
} // namespace WebAddress
