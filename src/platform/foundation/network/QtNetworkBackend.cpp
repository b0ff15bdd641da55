// The application's HTTP and TCP on Qt Network, in a module the program loads
// the first time it talks to the network.
#include "NetworkBackend.h"

#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpSocket>

namespace {

// Handlers are held shared: one may destroy the object whose signal called it,
// and the function it runs must outlive that call.
template <typename Handlers> using SharedHandlers = std::shared_ptr<const Handlers>;

template <typename Handlers, typename Member, typename... Args>
void call(const SharedHandlers<Handlers> &handlers, Member member, Args... args)
{
    const SharedHandlers<Handlers> keep = handlers;
    const auto &handler = (*keep).*member;
    if (handler)
        handler(args...);
}

QNetworkRequest::RedirectPolicy qtPolicy(NetworkRequest::RedirectPolicy policy)
{
    switch (policy) {
    case NetworkRequest::RedirectPolicy::Manual:
        return QNetworkRequest::ManualRedirectPolicy;
    case NetworkRequest::RedirectPolicy::UserVerified:
        return QNetworkRequest::UserVerifiedRedirectPolicy;
    case NetworkRequest::RedirectPolicy::NoLessSafe:
        break;
    }
    return QNetworkRequest::NoLessSafeRedirectPolicy;
}

class QtReply : public NetworkBackend::Reply
{
public:
    QtReply(QNetworkReply *reply, const NetworkBackend::ReplyHandlers &handlers) : m_reply(reply)
    {
        using H = NetworkBackend::ReplyHandlers;
        const auto shared = std::make_shared<const H>(handlers);
        QObject *context = &m_context;
        QObject::connect(reply, &QNetworkReply::metaDataChanged, context,
                         [shared] { call(shared, &H::metaDataChanged); });
        QObject::connect(reply, &QNetworkReply::readyRead, context, [shared] { call(shared, &H::readyRead); });
        QObject::connect(reply, &QNetworkReply::finished, context, [shared] { call(shared, &H::finished); });
        QObject::connect(reply, &QNetworkReply::redirected, context,
                         [shared](const QUrl &target) { call(shared, &H::redirected, target); });
    }
    ~QtReply() override
    {
        if (!m_reply)
            return;
        // m_context goes after this body: nothing of ours hears the abort.
        QObject::disconnect(m_reply, nullptr, &m_context, nullptr);
        if (!m_reply->isFinished())
            m_reply->abort();
        // Later: this may run inside one of the reply's own signals.
        m_reply->deleteLater();
    }

    qint64 bytesAvailable() const override { return m_reply ? m_reply->bytesAvailable() : 0; }
    QByteArray read(qint64 maxBytes) override { return m_reply ? m_reply->read(maxBytes) : QByteArray(); }
    void setReadBufferSize(qint64 bytes) override
    {
        if (m_reply)
            m_reply->setReadBufferSize(bytes);
    }
    void abort() override
    {
        if (m_reply)
            m_reply->abort();
    }
    bool isFinished() const override { return !m_reply || m_reply->isFinished(); }
    void followRedirect() override
    {
        if (m_reply)
            Q_EMIT m_reply->redirectAllowed();
    }
    int statusCode() const override
    {
        return m_reply ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
    }
    qint64 contentLength() const override
    {
        const QVariant length = m_reply ? m_reply->header(QNetworkRequest::ContentLengthHeader) : QVariant();
        return length.isValid() ? length.toLongLong() : -1;
    }
    QByteArray rawHeader(const QByteArray &name) const override
    {
        return m_reply ? m_reply->rawHeader(name) : QByteArray();
    }
    int error() const override { return m_reply ? int(m_reply->error()) : int(QNetworkReply::OperationCanceledError); }
    QString errorString() const override { return m_reply ? m_reply->errorString() : QString(); }

private:
    // The manager deletes its replies with it.
    QPointer<QNetworkReply> m_reply;
    // What our connections hang on, so that ours alone go with us.
    QObject m_context;
};

class QtAccess : public NetworkBackend::Access
{
public:
    NetworkBackend::Reply *get(const NetworkRequest &request, const NetworkBackend::ReplyHandlers &handlers) override
    {
        QNetworkRequest qtRequest(request.url());
        for (const QPair<QByteArray, QByteArray> &header : request.rawHeaders())
            qtRequest.setRawHeader(header.first, header.second);
        qtRequest.setTransferTimeout(request.transferTimeout());
        qtRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, qtPolicy(request.redirectPolicy()));
        qtRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, request.http2Allowed());
        // No cache is set on the manager: every request goes to the network.
        return new QtReply(m_manager.get(qtRequest), handlers);
    }
    void clearConnectionCache() override { m_manager.clearConnectionCache(); }

private:
    QNetworkAccessManager m_manager;
};

class QtSocket : public NetworkBackend::Socket
{
public:
    explicit QtSocket(const NetworkBackend::SocketHandlers &handlers) : m_socket(new QTcpSocket)
    {
        using H = NetworkBackend::SocketHandlers;
        const auto shared = std::make_shared<const H>(handlers);
        QTcpSocket *socket = m_socket;
        QObject *context = &m_context;
        QObject::connect(socket, &QTcpSocket::connected, context, [shared] { call(shared, &H::connected); });
        QObject::connect(socket, &QTcpSocket::readyRead, context, [shared] { call(shared, &H::readyRead); });
        QObject::connect(socket, &QTcpSocket::bytesWritten, context,
                         [shared](qint64 bytes) { call(shared, &H::bytesWritten, bytes); });
        QObject::connect(socket, &QTcpSocket::errorOccurred, context, [shared] { call(shared, &H::errorOccurred); });
        QObject::connect(socket, &QTcpSocket::disconnected, context, [shared] { call(shared, &H::disconnected); });
    }
    ~QtSocket() override
    {
        QObject::disconnect(m_socket, nullptr, &m_context, nullptr);
        m_socket->abort();
        // Later: this may run inside one of the socket's own signals.
        m_socket->deleteLater();
    }

    void connectToHost(const QString &host, quint16 port) override { m_socket->connectToHost(host, port); }
    void setReadBufferSize(qint64 bytes) override { m_socket->setReadBufferSize(bytes); }
    void setKeepAlive(bool on) override { m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, on ? 1 : 0); }
    bool isConnected() const override { return m_socket->state() == QAbstractSocket::ConnectedState; }
    qintptr descriptor() const override { return m_socket->socketDescriptor(); }
    qint64 bytesAvailable() const override { return m_socket->bytesAvailable(); }
    QByteArray read(qint64 maxBytes) override { return m_socket->read(maxBytes); }
    void write(const QByteArray &data) override { m_socket->write(data); }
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
    Access *createAccess() override { return new QtAccess; }
    Socket *createSocket(const SocketHandlers &handlers) override { return new QtSocket(handlers); }

    bool watchReachability(const std::function<void()> &changed) override
    {
        if (!m_watching) {
            m_watching = true;
            // Without NetworkManager the GLib monitor still tells whether a link is up.
            m_watched = QNetworkInformation::loadDefaultBackend() ||
                        QNetworkInformation::loadBackendByName(QStringLiteral("glib"));
            if (m_watched) {
                QNetworkInformation *info = QNetworkInformation::instance();
                QObject::connect(info, &QNetworkInformation::reachabilityChanged, info, [changed] { changed(); });
                QObject::connect(info, &QNetworkInformation::transportMediumChanged, info, [changed] { changed(); });
            }
        }
        return m_watched;
    }

    Reachability reachability() const override
    {
        QNetworkInformation *info = m_watched ? QNetworkInformation::instance() : nullptr;
        if (!info)
            return Reachability::Unknown;
        switch (info->reachability()) {
        case QNetworkInformation::Reachability::Unknown:
            return Reachability::Unknown;
        case QNetworkInformation::Reachability::Disconnected:
            return Reachability::Disconnected;
        default:
            break;
        }
        if (info->supports(QNetworkInformation::Feature::TransportMedium) &&
            info->transportMedium() == QNetworkInformation::TransportMedium::Cellular)
            return Reachability::Cellular;
        return Reachability::Other;
    }

private:
    bool m_watching = false;
    bool m_watched = false;
};

} // namespace

extern "C" Q_DECL_EXPORT int zorvikNetworkInterfaceVersion()
{
    return NetworkBackend::kInterfaceVersion;
}

extern "C" Q_DECL_EXPORT NetworkBackend *zorvikCreateNetworkBackend()
{
    return new QtNetworkBackend;
}
