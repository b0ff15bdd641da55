/*
 * Looks each value up again at every call, so a changed environment or settings file takes effect
 * without a restart. Everything configurable goes through setting(); port() adds a range check,
 * and the base addresses lose their trailing slashes so that paths can be appended. Some defaults
 * build on others: the community web base falls back to the server's address, and the store page
 * to the web base.
 */
#include "Endpoints.h"

#include "Logging.h"
#include "OwnFiles.h"
#include "Paths.h"

#include <QDir>
#include <QSettings>

namespace Endpoints {

// An empty value counts as unset at both levels, so an empty environment variable cannot blank out
// a setting; the search just goes on to the next source.
QString setting(const QString &key, const QString &fallback, const char *envName)
{
    if (envName) {
        const QString env = qEnvironmentVariable(envName);
        if (!env.isEmpty())
            return env;
    }
    const QString path = QDir(Paths::config()).filePath(QStringLiteral("zorvik.ini"));
    // The user writes it: one that others could have written is left for the
    // user to mend, and not read.
    if (!OwnFiles::prepareSettings(path, lcApp, QStringLiteral("settings file"), OwnFiles::Untrusted::LeaveInPlace))
        return fallback;
    // It may hold the sharing services' keys.
    Paths::keepPrivate(path);
    QSettings file(path, QSettings::IniFormat);
    const QVariant value = file.value(QStringLiteral("endpoints/") + key);
    if (value.isValid() && !value.toString().isEmpty())
        return value.toString();
    return fallback;
}

namespace {
quint16 port(const QString &key, quint16 fallback, const char *envName)
{
    bool ok = false;
    // The empty fallback makes a missing setting fail the conversion, which selects the numeric
    // fallback. The range check is needed as well: "70000" converts without error but would be cut
    // to 4464 in a quint16, and 0 is refused.
    const uint value = setting(key, QString(), envName).toUInt(&ok);
    return ok && value > 0 && value <= 65535 ? quint16(value) : fallback;
}
} // namespace

QString cameraHost()
{
    return setting(QStringLiteral("camera_host"), QStringLiteral("192.168.42.1"), "ZORVIK_CAMERA_HOST");
}

quint16 commandPort()
{
    return port(QStringLiteral("command_port"), 7878, "ZORVIK_COMMAND_PORT");
}

quint16 dataPort()
{
    return port(QStringLiteral("data_port"), 8787, "ZORVIK_DATA_PORT");
}

QString cameraHttpBase()
{
    QString base = setting(QStringLiteral("camera_http"), QStringLiteral("http://192.168.42.1"), "ZORVIK_CAMERA_HTTP");
    // cameraFileUrl() appends a path that starts with "/", so a slash left here would be doubled.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QString liveUrl()
{
    return setting(QStringLiteral("live_url"), QStringLiteral("rtsp://192.168.42.1/live"), "ZORVIK_LIVE_URL");
}

QString serverUrl()
{
    QString base =
        setting(QStringLiteral("server_url"), QStringLiteral("https://api.zorvik.example"), "ZORVIK_SERVER_URL");
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

namespace {
QString withoutTrailingSlash(QString base)
{
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}
} // namespace

QString communityApiBase()
{
    return serverUrl();
}

QString communityWebBase()
{
    // No environment variable of its own, but one set for the server's address still arrives
    // through the fallback.
    return withoutTrailingSlash(setting(QStringLiteral("community_web_base"), serverUrl()));
}

QString storeHomeUrl()
{
    return setting(QStringLiteral("store_home_url"), communityWebBase() + QStringLiteral("/store/index.html"),
                   "ZORVIK_STORE_URL");
}

QString accountServiceBase()
{
    // Stays empty when not configured, since an empty string has no slash to strip.
    return withoutTrailingSlash(setting(QStringLiteral("account_service_base"), QString()));
}

QString accountClientId()
{
    return setting(QStringLiteral("account_client_id"), QString());
}

double connectTimeoutSeconds()
{
    return 20.0;
}

QString cameraFileUrl(const QString &cameraPath)
{
    QString path = cameraPath;
    // With the root removed, "/tmp/fuse_d/DCIM/a#1.JPG" adds "/DCIM/a%231.JPG" to the base. A path
    // outside the root is kept whole.
    if (path.startsWith(cameraMediaRoot()))
        path = path.mid(cameraMediaRoot().size());
    // Each segment is percent-encoded as a whole: a camera name may hold "%",
    // "#" or "?", which must reach the camera as part of the name.
    QByteArray encoded;
    // Skipping empty parts collapses doubled slashes and drops a trailing one; the media root
    // itself leaves no segments and becomes "/".
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &segment : segments)
        encoded += '/' + QUrl::toPercentEncoding(segment);
    if (encoded.isEmpty())
        encoded = "/";
    return cameraHttpBase() + QString::fromLatin1(encoded);
}

// Compares scheme, host and port, never the path. An absent port is taken as the scheme's default,
// so a URL that spells out port 80 matches an http base without one. Using the base's scheme for
// both sides is enough, as the schemes are already known to be equal.
bool isCameraUrl(const QUrl &url)
{
    const QUrl base(cameraHttpBase());
    return url.scheme() == base.scheme() && url.host().compare(base.host(), Qt::CaseInsensitive) == 0 &&
           url.port(base.scheme() == QLatin1String("https") ? 443 : 80) ==
               base.port(base.scheme() == QLatin1String("https") ? 443 : 80);
}

} // namespace Endpoints
