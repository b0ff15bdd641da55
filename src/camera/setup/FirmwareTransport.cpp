#include "FirmwareTransport.h"

#include "HVFileUtilPlus.h"
#include "MainThread.h"
#include "NetworkAccess.h"
#include "WebAddress.h"

namespace FirmwareTransport {

bool isAllowedUrl(const QUrl &url)
{
    if (!WebAddress::isWeb(url))
        return false;
    return url.scheme() == QLatin1String("https") || WebAddress::isLoopbackHost(url.host());
}

NetworkRequest request(const QUrl &url)
{
    NetworkRequest request(url);
    // HTTPS may move to another HTTPS address, never down to HTTP; a plain
    // loopback server is not followed anywhere.
    request.setRedirectPolicy(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
                                  ? NetworkRequest::RedirectPolicy::NoLessSafe
                                  : NetworkRequest::RedirectPolicy::Manual);
    request.setTransferTimeout(30000);
    return request;
}

NetworkAccess *network()
{
    static NetworkAccess *manager = livingOnMainThread(new NetworkAccess());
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
