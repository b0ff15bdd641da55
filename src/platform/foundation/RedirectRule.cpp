/*
 * Decides whether a redirect may be followed, so that a web host cannot send a request on to a
 * local or private address. judge() works from the URLs and the peer address before any
 * connection; a host name in the target can still resolve to a private address, which guard()
 * covers by having curl check each address as it opens a socket. Host and port pairs set through
 * setWebStandIns() count as web hosts even when their address is local, and a mutex guards that
 * list.
 */
#include "RedirectRule.h"

#include "WebAddress.h"

#include <QMutex>
#include <QMutexLocker>
#include <arpa/inet.h>
#include <cstring>
#include <curl/curl.h>
#include <sys/socket.h>

namespace RedirectRule {
namespace {

QMutex &standInMutex()
{
    static QMutex mutex;
    return mutex;
}

// Hold standInMutex() for as long as the returned reference is used.
QStringList &standIns()
{
    static QStringList hosts;
    return hosts;
}

bool isStandIn(const QUrl &url)
{
    const QString key = url.host().toLower() + QLatin1Char(':') +
                        QString::number(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
    QMutexLocker lock(&standInMutex());
    return standIns().contains(key);
}

bool isLocalV4(quint32 a)
{
    return (a >> 24) == 127 || (a >> 24) == 10 || (a >> 24) == 0 || (a >> 20) == (172u << 4 | 1u) ||
           (a >> 16) == (192u << 8 | 168u) || (a >> 16) == (169u << 8 | 254u);
}

bool isLocalV6(const in6_addr &v6)
{
    static const unsigned char mappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::memcmp(v6.s6_addr, mappedPrefix, 12) == 0) {
        quint32 v4 = 0;
        std::memcpy(&v4, v6.s6_addr + 12, 4);
        return isLocalV4(ntohl(v4));
    }
    bool zeroPrefix = true;
    for (int i = 0; i < 15; ++i)
        zeroPrefix = zeroPrefix && v6.s6_addr[i] == 0;
    // ::1 and the unspecified ::, unique local fc00::/7, link-local fe80::/10.
    return (zeroPrefix && v6.s6_addr[15] <= 1) || (v6.s6_addr[0] & 0xfe) == 0xfc ||
           (v6.s6_addr[0] == 0xfe && (v6.s6_addr[1] & 0xc0) == 0x80);
}

bool isLiteralAddress(const QString &host)
{
    in6_addr v6{};
    return WebAddress::parseIpAddress(host, &v6);
}

curl_socket_t openGuarded(void *clientp, curlsocktype, curl_sockaddr *address)
{
    char text[INET6_ADDRSTRLEN] = {0};
    bool local = true; // an address we cannot read is not trusted
    if (address->family == AF_INET && address->addrlen >= sizeof(sockaddr_in)) {
        const auto *in = reinterpret_cast<const sockaddr_in *>(&address->addr);
        ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        local = isLocalV4(ntohl(in->sin_addr.s_addr));
    } else if (address->family == AF_INET6 && address->addrlen >= sizeof(sockaddr_in6)) {
        const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(&address->addr);
        ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
        local = isLocalV6(in6->sin6_addr);
    }
    if (local) {
        // curl tries the name's other addresses, then fails the transfer.
        *static_cast<QString *>(clientp) = QString::fromLatin1(text);
        return CURL_SOCKET_BAD;
    }
    // A replaced open function must create the socket itself; close-on-exec keeps it out of
    // programs started meanwhile.
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

} // namespace

bool isLocalAddress(const QString &host)
{
    // These names count as local without a lookup. Any other name that is not an address gives
    // false, whatever it resolves to.
    const QString name = host.toLower();
    if (name == QLatin1String("localhost") || name.endsWith(QLatin1String(".localhost")))
        return true;
    in6_addr v6{};
    return WebAddress::parseIpAddress(host, &v6) && isLocalV6(v6);
}

Verdict judge(const QUrl &from, const QByteArray &fromPeer, const QUrl &to)
{
    const bool fromWeb = isStandIn(from) || (!isLocalAddress(from.host()) &&
                                             (fromPeer.isEmpty() || !isLocalAddress(QString::fromLatin1(fromPeer))));
    // A local origin may redirect anywhere.
    if (!fromWeb || isStandIn(to))
        return Verdict::Follow;
    if (isLocalAddress(to.host()))
        return Verdict::Refuse;
    // A literal address was fully judged above, while a name is only known once it is resolved.
    return isLiteralAddress(to.host()) ? Verdict::Follow : Verdict::FollowToPublicOnly;
}

QString refusal(const QUrl &to, const QString &resolved)
{
    const QString where = resolved.isEmpty() ? to.host() : QStringLiteral("%1 (%2)").arg(to.host(), resolved);
    return QStringLiteral("redirect from a web host to %1 refused: a local or private address").arg(where);
}

void guard(void *easy, QString *refused)
{
    curl_easy_setopt(static_cast<CURL *>(easy), CURLOPT_OPENSOCKETFUNCTION, &openGuarded);
    // openGuarded() writes to refused during the transfer, so it must outlive that. The text can
    // be set although the transfer succeeds, when a later address of the name is accepted.
    curl_easy_setopt(static_cast<CURL *>(easy), CURLOPT_OPENSOCKETDATA, refused);
    // A connection kept from an earlier request to that name was never judged.
    curl_easy_setopt(static_cast<CURL *>(easy), CURLOPT_FRESH_CONNECT, 1L);
}

void setWebStandIns(const QStringList &hostPorts)
{
    QMutexLocker lock(&standInMutex());
    standIns() = hostPorts;
}

} // namespace RedirectRule
