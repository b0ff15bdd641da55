#include "SocketUtil.h"

#include "Endpoints.h"

SocketUtil *SocketUtil::sharedInstance()
{
    static SocketUtil *instance = new SocketUtil();
    return instance;
}

QString SocketUtil::listenerAddress()
{
    return Endpoints::setting(QStringLiteral("testListenerAddress"), QString(), "ZORVIK_TEST_LISTENER_ADDRESS")
        .trimmed();
}

quint16 SocketUtil::listenerPort()
{
    bool ok = false;
    const uint port =
        Endpoints::setting(QStringLiteral("testListenerPort"), QString(), "ZORVIK_TEST_LISTENER_PORT").toUInt(&ok);
    return ok && port > 0 && port <= 65535 ? quint16(port) : kDefaultPort;
}

void SocketUtil::connect(QObject *)
{
    if (m_socket)
        return;
    // No address is built in: without one configured there is nothing to reach.
    const QString host = listenerAddress();
    if (host.isEmpty())
        return;
    m_socket = std::make_unique<AsyncSocket>(static_cast<AsyncSocketDelegate *>(this));
    // The outcome is not used: the connection only has to exist.
    m_socket->connectToHostOnPortWithTimeout(host, listenerPort(), kConnectTimeoutSeconds);
}
