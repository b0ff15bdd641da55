/*
 * Judges addresses by scheme and host. IPv4 and IPv6 literals both become 16 bytes in
 * parseIpAddress, so isLoopbackHost can compare bytes for either family.
 */
#include "WebAddress.h"

#include <arpa/inet.h>
#include <cstring>

namespace WebAddress {

bool isWeb(const QUrl &url)
{
    // QUrl keeps schemes in lower case.
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool isWeb(const QString &address)
{
    return isWeb(QUrl(address));
}

bool parseIpAddress(const QString &host, in6_addr *address)
{
    const QByteArray text = host.toLatin1();
    if (text.size() != host.size())
        return false;
    in_addr v4{};
    if (::inet_pton(AF_INET, text.constData(), &v4) == 1) {
        *address = in6_addr{};
        address->s6_addr[10] = address->s6_addr[11] = 0xff;
        std::memcpy(address->s6_addr + 12, &v4.s_addr, 4);
        return true;
    }
    return ::inet_pton(AF_INET6, text.constData(), address) == 1;
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    in6_addr v6{};
    if (!parseIpAddress(host, &v6))
        return false;
    static const unsigned char loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static const unsigned char mappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    return std::memcmp(v6.s6_addr, loopback, 16) == 0 ||
           (std::memcmp(v6.s6_addr, mappedPrefix, 12) == 0 && v6.s6_addr[12] == 127);
}

QString forLog(const QUrl &url)
{
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

} // namespace WebAddress
