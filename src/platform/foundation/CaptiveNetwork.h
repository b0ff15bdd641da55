#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

// The current Wi-Fi network as the phone's captive-network service reports it:
// per interface a dictionary with "SSID" (the network name) and "BSSID" (the
// access point's address, lower-case hex octets without leading zeros, as the
// phone writes it: "4:e6:76:a:b:c").
//
// Sources, first that applies: a fake installed by tests; ZORVIK_WIFI_SSID /
// ZORVIK_WIFI_BSSID (the simulator's way to pose as the camera's network);
// NetworkManager (nmcli). No Wi-Fi, or no information: no dictionary.
namespace CaptiveNetwork {

struct Interface
{
    QString name;
    QVariantMap network; // empty when the interface is on no network
};

using Source = std::function<QList<Interface>()>;

QStringList supportedInterfaces();
QVariantMap copyCurrentNetworkInfo(const QString &interfaceName);

// "04:E6:76:0A:0B:FF" -> "4:e6:76:a:b:ff"; other texts come back lower-cased.
QString normalizedBSSID(const QString &bssid);

// Tests: replace every source; an empty function restores the real ones.
void setSource(Source source);

// Parses `nmcli -t -f ACTIVE,SSID,BSSID,DEVICE dev wifi` output (escaped colons).
QList<Interface> parseNmcliWifiList(const QByteArray &output);

} // namespace CaptiveNetwork
