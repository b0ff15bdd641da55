#include "FirmwareTransport.h"

#include "HVFileUtilPlus.h"
#include "WebAddress.h"

#include <QHostAddress>
#include <QNetworkAccessManager>

namespace FirmwareTransport {

namespace {
bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}
} // namespace

bool isAllowedUrl(const QUrl &url)
{
    if (!WebAddress::isWeb(url))
        return false;
    return url.scheme() == QLatin1String("https") || isLoopbackHost(url.host());
}

QNetworkRequest request(const QUrl &url)
{
    QNetworkRequest request(url);
    // HTTPS may move to another HTTPS address, never down to HTTP; a plain
    // loopback server is not followed anywhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
                             ? QNetworkRequest::NoLessSafeRedirectPolicy
                             : QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(30000);
    return request;
}

QNetworkAccessManager *network()
{
    static QNetworkAccessManager *manager = new QNetworkAccessManager();
    return manager;
}

QString localFileName(const QUrl &url)
{
    // Decoded, so "%2F" or "%2E%2E" cannot hide a separator or a parent.
    const QString name = url.fileName(QUrl::FullyDecoded);
    return HVFileUtilPlus::isPlainFileName(name) ? name : QString();
}

QString folder()
{
    return HVFileUtilPlus::getFilePath(HVFileUtilPlus::kFirmwareFolder);
}

QString pathInFolder(const QString &fileName)
{
    if (fileName.isEmpty())
        return QString();
    return HVFileUtilPlus::safeChildPath(folder(), fileName);
}

} // namespace FirmwareTransport
