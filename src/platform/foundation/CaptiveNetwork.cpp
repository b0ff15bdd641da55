/*
 * Answers which Wi-Fi network each interface is on. Both public queries go through
 * currentInterfaces(), which asks the sources afresh at each call and keeps no result, so two
 * calls in a row can differ. g_fake, guarded by g_mutex, is the one state shared between calls.
 * With nmcli as the source, a query starts a process and blocks the calling thread until it ends
 * or times out.
 */
#include "CaptiveNetwork.h"

#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QStandardPaths>

namespace {
QMutex g_mutex;
CaptiveNetwork::Source g_fake;

// Splits one terse nmcli line at unescaped colons ("\:" is a literal colon).
QStringList splitTerse(const QString &line)
{
    // The backslash is dropped and the character after it kept, so yes:My\:Cam::wlan0 gives "yes",
    // "My:Cam", "" and "wlan0"; a lone backslash at the end stays as text.
    QStringList fields;
    QString current;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            current += line.at(++i);
        } else if (c == QLatin1Char(':')) {
            fields.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    fields.push_back(current);
    return fields;
}

QList<CaptiveNetwork::Interface> environmentSource()
{
    const QString ssid = qEnvironmentVariable("ZORVIK_WIFI_SSID");
    const QString bssid = qEnvironmentVariable("ZORVIK_WIFI_BSSID");
    // Either variable alone is enough; with neither set, the empty list lets currentInterfaces()
    // go on to nmcli.
    if (ssid.isEmpty() && bssid.isEmpty())
        return {};
    QVariantMap network;
    if (!ssid.isEmpty())
        network.insert(QStringLiteral("SSID"), ssid);
    if (!bssid.isEmpty())
        network.insert(QStringLiteral("BSSID"), CaptiveNetwork::normalizedBSSID(bssid));
    return {CaptiveNetwork::Interface{QStringLiteral("en0"), network}};
}

QList<CaptiveNetwork::Interface> networkManagerSource()
{
    const QString nmcli = QStandardPaths::findExecutable(QStringLiteral("nmcli"));
    if (nmcli.isEmpty())
        return {};
    QProcess process;
    process.start(nmcli, {QStringLiteral("-t"), QStringLiteral("-f"), QStringLiteral("ACTIVE,SSID,BSSID,DEVICE"),
                          QStringLiteral("dev"), QStringLiteral("wifi"), QStringLiteral("list"),
                          QStringLiteral("--rescan"), QStringLiteral("no")});
    // The caller waits here for about 2.5 s at most: 2000 ms for the answer, then 500 ms for the
    // killed process to go.
    if (!process.waitForFinished(2000)) {
        process.kill();
        process.waitForFinished(500);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return CaptiveNetwork::parseNmcliWifiList(process.readAllStandardOutput());
}

QList<CaptiveNetwork::Interface> currentInterfaces()
{
    CaptiveNetwork::Source fake;
    {
        // The function is copied under the lock and called outside it: g_mutex is not recursive,
        // so a source that calls setSource() would otherwise deadlock.
        QMutexLocker lock(&g_mutex);
        fake = g_fake;
    }
    if (fake)
        return fake();
    const QList<CaptiveNetwork::Interface> env = environmentSource();
    if (!env.isEmpty())
        return env;
    return networkManagerSource();
}
} // namespace

namespace CaptiveNetwork {

QString normalizedBSSID(const QString &bssid)
{
    const QStringList octets = bssid.trimmed().split(QLatin1Char(':'));
    // Only six hex octets of at most ff are rewritten; with five octets, or a "1ff" among six, the
    // whole text comes back trimmed and lower-cased.
    if (octets.size() != 6)
        return bssid.trimmed().toLower();
    QStringList out;
    for (const QString &octet : octets) {
        bool ok = false;
        const uint value = octet.toUInt(&ok, 16);
        if (!ok || value > 0xff || octet.isEmpty())
            return bssid.trimmed().toLower();
        out.push_back(QString::number(value, 16));
    }
    return out.join(QLatin1Char(':'));
}

QList<Interface> parseNmcliWifiList(const QByteArray &output)
{
    QList<Interface> out;
    const QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QStringList fields = splitTerse(line);
        if (fields.size() < 4)
            continue;
        const bool active = fields.at(0) == QLatin1String("yes");
        const QString device = fields.at(3);
        if (device.isEmpty())
            continue;
        // nmcli prints one row per access point, so a device can come up many times; its rows
        // share one entry.
        auto it = std::find_if(out.begin(), out.end(), [&](const Interface &i) { return i.name == device; });
        if (it == out.end()) {
            out.push_back(Interface{device, {}});
            it = out.end() - 1;
        }
        // Other rows only make the device known, with an empty network, and do not clear what an
        // active row has set.
        if (active) {
            QVariantMap network;
            if (!fields.at(1).isEmpty())
                network.insert(QStringLiteral("SSID"), fields.at(1));
            if (!fields.at(2).isEmpty())
                network.insert(QStringLiteral("BSSID"), normalizedBSSID(fields.at(2)));
            it->network = network;
        }
    }
    return out;
}

QStringList supportedInterfaces()
{
    QStringList names;
    for (const Interface &i : currentInterfaces())
        names.push_back(i.name);
    return names;
}

QVariantMap copyCurrentNetworkInfo(const QString &interfaceName)
{
    for (const Interface &i : currentInterfaces()) {
        if (i.name == interfaceName) {
            QVariantMap network = i.network;
            // A fake source may give a BSSID with leading zeros; normalizing one already in short
            // form changes nothing.
            if (network.contains(QStringLiteral("BSSID")))
                network.insert(QStringLiteral("BSSID"),
                               normalizedBSSID(network.value(QStringLiteral("BSSID")).toString()));
            return network;
        }
    }
    return {};
}

void setSource(Source source)
{
    QMutexLocker lock(&g_mutex);
    g_fake = std::move(source);
}

} // namespace CaptiveNetwork
