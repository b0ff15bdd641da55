#include "NetworkAccess.h"

#include "NetworkReply.h"

NetworkAccess::NetworkAccess(QObject *parent) : QObject(parent) {}

NetworkAccess::~NetworkAccess()
{
    // The replies go before the pool they came from.
    qDeleteAll(findChildren<NetworkReply *>(Qt::FindDirectChildrenOnly));
}

NetworkReply *NetworkAccess::get(const NetworkRequest &request)
{
    auto *reply = new NetworkReply(this);
    if (!m_access) {
        if (NetworkBackend *backend = NetworkBackend::shared())
            m_access.reset(backend->createAccess());
    }
    if (m_access)
        reply->attach(m_access->get(request, reply->handlers()));
    else
        reply->failWithoutNetwork();
    return reply;
}

void NetworkAccess::clearConnectionCache()
{
    if (m_access)
        m_access->clearConnectionCache();
}
