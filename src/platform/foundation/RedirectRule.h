#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

// Where a redirect may lead, one rule for every request of the application: a
// redirect from a web host never leads to this machine or to a private network
// (127/8, 10/8, 172.16/12, 192.168/16, 169.254/16, 0/8, ::1, fc00::/7,
// fe80::/10, "localhost"), where a server of the outside would otherwise reach
// the camera, a router or a service on the phone with our requests. A request
// the application itself sent to such a host (the camera, the simulator, the
// tests' servers) may still be redirected within it.
//
// A target named by a host name is judged by the address it resolves to: its
// transfer refuses to connect to a local or private one (guard()).
namespace RedirectRule {
enum class Verdict {
    Follow,
    FollowToPublicOnly, // the target's name is judged once it resolves
    Refuse,
};

// A literal address in those ranges (an IPv4 one mapped into IPv6 too),
// "localhost" or a name under ".localhost".
bool isLocalAddress(const QString &host);
// A hop from `from` (reached at fromPeer, the address its connection used;
// empty when unknown) to `to`.
Verdict judge(const QUrl &from, const QByteArray &fromPeer, const QUrl &to);
// Why a hop to `to` was refused (resolved: the address its name gave).
QString refusal(const QUrl &to, const QString &resolved = QString());

// On a curl easy handle: connections go only to addresses outside those
// ranges (a new connection each time, never one kept from earlier). The
// address refused, if any, lands in *refused.
void guard(void *easy, QString *refused);

// For tests: these "host:port" count as web hosts, as a loopback server stands
// in for the maker's server.
void setWebStandIns(const QStringList &hostPorts);
} // namespace RedirectRule
