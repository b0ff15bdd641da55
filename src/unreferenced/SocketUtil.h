#pragma once

#include "AsyncSocket.h"

#include <QString>
#include <memory>

class QObject;

// Opens one TCP connection to a test listener and does nothing more with it.
// The listener's address is the setting "testListenerAddress" (environment
// ZORVIK_TEST_LISTENER_ADDRESS), unset by default: with no address nothing
// connects. The port is "testListenerPort" (ZORVIK_TEST_LISTENER_PORT), 9000
// by default. One shared instance.
class SocketUtil : private AsyncSocketDelegate
{
public:
    static constexpr quint16 kDefaultPort = 9000;
    static constexpr double kConnectTimeoutSeconds = 2.0;

    static SocketUtil *sharedInstance();

    // The argument is not used. Makes the one socket and asks it to connect;
    // once the socket exists further calls do nothing, even after a failure.
    void connect(QObject *unused = nullptr);

    AsyncSocket *socket() const { return m_socket.get(); }
    // Drops the socket, as at creation (tests).
    void reset() { m_socket.reset(); }

    static QString listenerAddress();
    static quint16 listenerPort();

private:
    SocketUtil() = default;

    std::unique_ptr<AsyncSocket> m_socket;
};
