#include "NetworkAccess.h"

#include "CurlMulti.h"
#include "Logging.h"
#include "NetworkReply.h"
#include "WebAddress.h"

NetworkAccess::NetworkAccess(QObject *parent) : QObject(parent) {}

NetworkAccess::~NetworkAccess()
{
    // The replies go before the handles they run on.
    qDeleteAll(findChildren<NetworkReply *>(Qt::FindDirectChildrenOnly));
}

NetworkReply *NetworkAccess::get(const NetworkRequest &request)
{
    qCDebug(lcNetwork, "GET %s", qUtf8Printable(WebAddress::forLog(request.url())));
    return new NetworkReply(request, this);
}

CurlMulti *NetworkAccess::multi()
{
    if (!m_multi || m_multi->isRetired())
        m_multi = new CurlMulti(this);
    return m_multi;
}

void NetworkAccess::clearConnectionCache()
{
    // With transfers running, that handle goes once they are done and the
    // next request gets a new one.
    if (m_multi)
        m_multi->closeIdleConnections();
}
