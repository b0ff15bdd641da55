#include "NetworkReply.h"

#include <QPointer>

namespace {
// Qt Network's number for an unknown network error.
constexpr int kUnavailableCode = 99;
} // namespace

NetworkReply::NetworkReply(QObject *parent) : QObject(parent) {}

NetworkReply::~NetworkReply() = default;

NetworkBackend::ReplyHandlers NetworkReply::handlers()
{
    // Direct calls: a redirect is allowed, or a finished reply read, inside
    // the module's own signal, as Qt Network expects.
    QPointer<NetworkReply> self(this);
    NetworkBackend::ReplyHandlers handlers;
    handlers.metaDataChanged = [self] {
        if (self)
            Q_EMIT self->metaDataChanged();
    };
    handlers.readyRead = [self] {
        if (self)
            Q_EMIT self->readyRead();
    };
    handlers.finished = [self] {
        if (self)
            Q_EMIT self->finished();
    };
    handlers.redirected = [self](const QUrl &target) {
        if (self)
            Q_EMIT self->redirected(target);
    };
    return handlers;
}

void NetworkReply::attach(NetworkBackend::Reply *reply)
{
    m_reply.reset(reply);
}

void NetworkReply::failWithoutNetwork()
{
    m_failed = true;
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT finished(); }, Qt::QueuedConnection);
}

qint64 NetworkReply::bytesAvailable() const
{
    return m_reply ? m_reply->bytesAvailable() : 0;
}

QByteArray NetworkReply::read(qint64 maxBytes)
{
    return m_reply ? m_reply->read(maxBytes) : QByteArray();
}

void NetworkReply::setReadBufferSize(qint64 bytes)
{
    if (m_reply)
        m_reply->setReadBufferSize(bytes);
}

void NetworkReply::abort()
{
    if (m_reply)
        m_reply->abort();
}

bool NetworkReply::isFinished() const
{
    return !m_reply || m_reply->isFinished();
}

void NetworkReply::redirectAllowed()
{
    if (m_reply)
        m_reply->followRedirect();
}

int NetworkReply::statusCode() const
{
    return m_reply ? m_reply->statusCode() : 0;
}

qint64 NetworkReply::contentLength() const
{
    return m_reply ? m_reply->contentLength() : -1;
}

QByteArray NetworkReply::rawHeader(const QByteArray &name) const
{
    return m_reply ? m_reply->rawHeader(name) : QByteArray();
}

QString NetworkReply::contentType() const
{
    return QString::fromLatin1(rawHeader("Content-Type"));
}

NetworkReply::Error NetworkReply::error() const
{
    if (!m_reply)
        return m_failed ? Error::Connection : Error::None;
    const int code = m_reply->error();
    if (code == NetworkBackend::Reply::kNoError)
        return Error::None;
    return code < NetworkBackend::Reply::kFirstNonConnectionError ? Error::Connection : Error::Answer;
}

int NetworkReply::errorCode() const
{
    if (!m_reply)
        return m_failed ? kUnavailableCode : NetworkBackend::Reply::kNoError;
    return m_reply->error();
}

QString NetworkReply::errorString() const
{
    if (!m_reply)
        return m_failed ? QStringLiteral("Network unavailable") : QString();
    return m_reply->errorString();
}
