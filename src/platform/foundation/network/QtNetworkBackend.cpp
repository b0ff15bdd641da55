// The application's TCP and reachability on Qt Network, in a module the program loads
// the first time it talks to the network.
#include "NetworkBackend.h"

#include <QNetworkInformation>
#include <QTcpSocket>

namespace {

// Handlers are held shared: one may destroy the object whose signal called it,
// and the function it runs must outlive that call.
template <typename Handlers> using SharedHandlers = std::shared_ptr<const Handlers>;

// Calls one handler, picked by its member pointer, if it is set. Suppose it destroys the QtSocket:
// the connections go, and with them their shares of the handlers, but keep holds the struct until
// the call returns. The arguments are passed by value for the same reason.
template <typename Handlers, typename Member, typename... Args>
void call(const SharedHandlers<Handlers> &handlers, Member member, Args... args)
{
    const SharedHandlers<Handlers> keep = handlers;
    const auto &handler = (*keep).*member;
    if (handler)
        handler(args...);
}

// Wraps a QTcpSocket held on the heap, so that the socket can outlive this object by one turn of
// the event loop. All connections use m_context as their receiver, which lets the destructor cut
// them together.
class QtSocket : public NetworkBackend::Socket
{
public:
    explicit QtSocket(const NetworkBackend::SocketHandlers &handlers) : m_socket(new QTcpSocket)
    {
        using H = NetworkBackend::SocketHandlers;
        // One copy of the handlers serves all five connections.
        const auto shared = std::make_shared<const H>(handlers);
        QTcpSocket *socket = m_socket;
        QObject *context = &m_context;
        QObject::connect(socket, &QTcpSocket::connected, context, [shared] { call(shared, &H::connected); });
        QObject::connect(socket, &QTcpSocket::readyRead, context, [shared] { call(shared, &H::readyRead); });
        QObject::connect(socket, &QTcpSocket::bytesWritten, context,
                         [shared](qint64 bytes) { call(shared, &H::bytesWritten, bytes); });
        // The signal's error code is not passed on; a handler asks error() or errorString().
        QObject::connect(socket, &QTcpSocket::errorOccurred, context, [shared] { call(shared, &H::errorOccurred); });
        QObject::connect(socket, &QTcpSocket::disconnected, context, [shared] { call(shared, &H::disconnected); });
    }
    ~QtSocket() override
    {
        // Must come before abort(), which can emit disconnected and would then call handlers of an
        // owner in the middle of destroying this object.
        QObject::disconnect(m_socket, nullptr, &m_context, nullptr);
        // Closes at once and discards unsent data; disconnectFromHost() would wait for it to be
        // written.
        m_socket->abort();
        // Later: this may run inside one of the socket's own signals.
        m_socket->deleteLater();
    }

    void connectToHost(const QString &host, quint16 port) override { m_socket->connectToHost(host, port); }
    // With a limit the socket stops reading once that many bytes wait, so TCP slows the sender
    // down; 0 means no limit.
    void setReadBufferSize(qint64 bytes) override { m_socket->setReadBufferSize(bytes); }
    void setKeepAlive(bool on) override { m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, on ? 1 : 0); }
    bool isConnected() const override { return m_socket->state() == QAbstractSocket::ConnectedState; }
    // -1 while there is no native socket.
    qintptr descriptor() const override { return m_socket->socketDescriptor(); }
    qint64 bytesAvailable() const override { return m_socket->bytesAvailable(); }
    QByteArray read(qint64 maxBytes) override { return m_socket->read(maxBytes); }
    // Only queues the data: it leaves from the event loop or inside waitForBytesWritten(), and
    // bytesWritten reports the progress.
    void write(const QByteArray &data) override { m_socket->write(data); }
    // Blocks the calling thread for up to ms milliseconds; false on a timeout, on an error or when
    // nothing was waiting to be sent.
    bool waitForBytesWritten(int ms) override { return m_socket->waitForBytesWritten(ms); }
    NetworkBackend::SocketError error() const override
    {
        switch (m_socket->error()) {
        case QAbstractSocket::RemoteHostClosedError:
            return NetworkBackend::SocketError::RemoteHostClosed;
        case QAbstractSocket::ConnectionRefusedError:
            return NetworkBackend::SocketError::ConnectionRefused;
        case QAbstractSocket::HostNotFoundError:
            return NetworkBackend::SocketError::HostNotFound;
        case QAbstractSocket::SocketTimeoutError:
            return NetworkBackend::SocketError::Timeout;
        // QTcpSocket holds this value until a first error occurs, hence None.
        case QAbstractSocket::UnknownSocketError:
            return NetworkBackend::SocketError::None;
        default:
            return NetworkBackend::SocketError::Other;
        }
    }
    QString errorString() const override { return m_socket->errorString(); }

private:
    QTcpSocket *m_socket;
    QObject m_context;
};

class QtNetworkBackend : public NetworkBackend
{
public:
    // The caller owns the socket and ends the connection by deleting it.
    Socket *createSocket(const SocketHandlers &handlers) override { return new QtSocket(handlers); }

    // The first call loads a backend and connects the callback. Later calls only return that first
    // result, and their callback is not connected. The callback must not be empty, since it is
    // called untested.
    bool watchReachability(const std::function<void()> &changed) override
    {
        if (!m_watching) {
            // Set before loading, so a failed attempt is not repeated.
            m_watching = true;
            // Without NetworkManager the GLib monitor still tells whether a link is up.
            m_watched = QNetworkInformation::loadDefaultBackend() ||
                        QNetworkInformation::loadBackendByName(QStringLiteral("glib"));
            if (m_watched) {
                QNetworkInformation *info = QNetworkInformation::instance();
                QObject::connect(info, &QNetworkInformation::reachabilityChanged, info, [changed] { changed(); });
                // The medium is watched as well because reachability() depends on it: a change
                // from Wi-Fi to cellular can leave Qt's reachability value as it was.
                QObject::connect(info, &QNetworkInformation::transportMediumChanged, info, [changed] { changed(); });
            }
        }
        return m_watched;
    }

    Reachability reachability() const override
    {
        // Before watchReachability() has succeeded the answer is Unknown.
        QNetworkInformation *info = m_watched ? QNetworkInformation::instance() : nullptr;
        if (!info)
            return Reachability::Unknown;
        switch (info->reachability()) {
        case QNetworkInformation::Reachability::Unknown:
            return Reachability::Unknown;
        case QNetworkInformation::Reachability::Disconnected:
            return Reachability::Disconnected;
        // Local, site and online all count as connected; only the medium still matters.
        default:
            break;
        }
        // Not every backend knows the medium. Where it does not, a cellular link is reported as
        // Other.
        if (info->supports(QNetworkInformation::Feature::TransportMedium) &&
            info->transportMedium() == QNetworkInformation::TransportMedium::Cellular)
            return Reachability::Cellular;
        return Reachability::Other;
    }

private:
    bool m_watching = false;
    // True once a backend was loaded; m_watching only says that loading was tried.
    bool m_watched = false;
};

} // namespace

extern "C" Q_DECL_EXPORT int zorvikNetworkInterfaceVersion()
{
    return NetworkBackend::kInterfaceVersion;
}

// The caller owns the returned backend.
extern "C" Q_DECL_EXPORT NetworkBackend *zorvikCreateNetworkBackend()
{
    return new QtNetworkBackend;
}
