/*
 * Checks how Wi-Fi details are brought into one form, whether they come from NetworkManager's text
 * output, from environment variables or from a source set by a test. Addresses from the first two
 * end up lower-cased and without leading zeros, so they can be compared as plain strings.
 */
#include "CaptiveNetwork.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

TEST(CaptiveNetworkTest, AccessPointAddressIsWrittenAsThePhoneWritesIt)
{
    // Each pair loses its leading zero, so 0A becomes a and 00 becomes 0. An address already in
    // the short form comes back unchanged.
    const std::pair<const char *, const char *> cases[] = {
        {"04:E6:76:12:34:56", "4:e6:76:12:34:56"},
        {"04:e6:76:0A:0B:FF", "4:e6:76:a:b:ff"},
        {"00:00:00:00:00:00", "0:0:0:0:0:0"},
        {"4:e6:76:a:b:c", "4:e6:76:a:b:c"},
        {"garbage", "garbage"},
        {"04:E6:76", "04:e6:76"}, // not an address: only lower-cased
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(CaptiveNetwork::normalizedBSSID(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST(CaptiveNetworkTest, ReadsNetworkManagerTerseOutput)
{
    // In the text itself a colon inside a field is written with a backslash before it, and only a
    // bare colon separates fields. The second row thus gives yes, Q47:cam, the address and wlan0.
    const QByteArray out = "no:Neighbour:AA\\:BB\\:CC\\:DD\\:EE\\:FF:wlan0\n"
                           "yes:Q47\\:cam:04\\:E6\\:76\\:01\\:02\\:03:wlan0\n"
                           "no:Other:11\\:22\\:33\\:44\\:55\\:66:wlan1\n";
    const QList<CaptiveNetwork::Interface> interfaces = CaptiveNetwork::parseNmcliWifiList(out);
    // Three rows name two interfaces. The yes row decides the network of wlan0, although a no row
    // for it comes first.
    ASSERT_EQ(interfaces.size(), 2);
    EXPECT_EQ(interfaces.at(0).name, QStringLiteral("wlan0"));
    EXPECT_EQ(interfaces.at(0).network.value(QStringLiteral("SSID")).toString(), QStringLiteral("Q47:cam"));
    EXPECT_EQ(interfaces.at(0).network.value(QStringLiteral("BSSID")).toString(), QStringLiteral("4:e6:76:1:2:3"));
    EXPECT_TRUE(interfaces.at(1).network.isEmpty()); // wlan1 is on no network
}

TEST(CaptiveNetworkTest, EnvironmentPosesAsTheCamerasNetwork)
{
    qputenv("ZORVIK_WIFI_SSID", "Zorvik-Sim");
    qputenv("ZORVIK_WIFI_BSSID", "04:E6:76:00:00:01");
    const QStringList names = CaptiveNetwork::supportedInterfaces();
    ASSERT_EQ(names.size(), 1);
    const QVariantMap info = CaptiveNetwork::copyCurrentNetworkInfo(names.first());
    EXPECT_EQ(info.value(QStringLiteral("SSID")).toString(), QStringLiteral("Zorvik-Sim"));
    EXPECT_EQ(info.value(QStringLiteral("BSSID")).toString(), QStringLiteral("4:e6:76:0:0:1"));

    // A fake wins over the environment.
    CaptiveNetwork::setSource([] { return QList<CaptiveNetwork::Interface>{}; });
    EXPECT_TRUE(CaptiveNetwork::supportedInterfaces().isEmpty());
    // The source and the variables belong to the whole process, so they are removed before other
    // tests run.
    CaptiveNetwork::setSource(nullptr);
    qunsetenv("ZORVIK_WIFI_SSID");
    qunsetenv("ZORVIK_WIFI_BSSID");
}
