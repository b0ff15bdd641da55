#include "BoundedReply.h"

#include "LowSpeedRule.h"
#include "NetworkReply.h"
#include "NetworkRequest.h"

void BoundedReply::prepare(NetworkRequest &request)
{
    request.setRawHeader("Accept-Encoding", "identity");
}

BoundedReply::BoundedReply(NetworkReply *reply, qint64 maxBytes)
    : QObject(reply), m_reply(reply), m_maxBytes(maxBytes), m_speed(new LowSpeedRule(this))
{
    // Without a bound Qt reads the socket as fast as it can and queues it all for us.
    reply->setReadBufferSize(kReadAheadBytes);
    connect(reply, &NetworkReply::metaDataChanged, this, &BoundedReply::checkAnnounced);
    connect(reply, &NetworkReply::readyRead, this, &BoundedReply::readAvailable);
    connect(reply, &NetworkReply::finished, this, &BoundedReply::end);
    connect(m_speed, &LowSpeedRule::tooSlow, this, [this] { abortWith(QStringLiteral("transfer too slow")); });
    m_speed->start();
}

void BoundedReply::checkAnnounced()
{
    if (m_ended || !m_reply)
        return;
    m_announced = m_reply->contentLength();
    if (m_announced > m_maxBytes)
        abortWith(QStringLiteral("reply larger than %1 bytes").arg(m_maxBytes));
}

void BoundedReply::readAvailable()
{
    if (m_ended || !m_reply)
        return;
    const qint64 available = m_reply->bytesAvailable();
    if (available <= 0)
        return;
    if (m_body.size() + available > m_maxBytes) {
        abortWith(QStringLiteral("reply larger than %1 bytes").arg(m_maxBytes));
        return;
    }
    m_body.append(m_reply->read(available));
    m_speed->count(available);
    Q_EMIT progress(m_body.size(), m_announced);
}

void BoundedReply::end()
{
    if (m_ended)
        return;
    // Bytes that came with the end still count.
    readAvailable();
    if (m_ended)
        return;
    m_ended = true;
    m_speed->stop();
    Q_EMIT finished();
}

void BoundedReply::abortWith(const QString &error)
{
    if (m_ended)
        return;
    m_limitError = error;
    m_body.clear();
    m_ended = true;
    m_speed->stop();
    if (m_reply) {
        NetworkReply *reply = m_reply;
        // finished() from the abort is ours already.
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
    }
    Q_EMIT finished();
}
