#include "WebAddress.h"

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

} // namespace WebAddress
