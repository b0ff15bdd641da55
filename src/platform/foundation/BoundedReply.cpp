#include "BoundedReply.h"

#include "ByteBudget.h"
#include "Logging.h"
#include "LowSpeedRule.h"
#include "NetworkReply.h"
#include "NetworkRequest.h"
#include "WebAddress.h"

void BoundedReply::prepare(NetworkRequest &request)
{
    request.setRawHeader("Accept-Encoding", "identity");
}

BoundedReply::BoundedReply(NetworkReply *reply, qint64 maxBytes, std::shared_ptr<ByteBudget> shared)
    : QObject(reply), m_reply(reply), m_maxBytes(maxBytes), m_speed(new LowSpeedRule(this)), m_shared(std::move(shared))
{
    // The engine stops reading the peer while this much waits unread.
    reply->setReadBufferSize(kReadAheadBytes);
    connect(reply, &NetworkReply::metaDataChanged, this, &BoundedReply::checkAnnounced);
    connect(reply, &NetworkReply::readyRead, this, &BoundedReply::readAvailable);
    connect(reply, &NetworkReply::finished, this, &BoundedReply::end);
    connect(m_speed, &LowSpeedRule::tooSlow, this, [this] { abortWith(QStringLiteral("transfer too slow")); });
    m_total.setSingleShot(true);
    connect(&m_total, &ClockTimer::timeout, this,
            [this] { abortWith(QStringLiteral("not done within %1 s").arg(kTotalTimeMs / 1000)); });
    m_speed->start();
    m_total.start(kTotalTimeMs);
}

BoundedReply::~BoundedReply()
{
    giveBack();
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
    const qint64 needed = m_body.size() + available;
    if (needed > m_body.capacity()) {
        // Grown by hand, so that what the budget counts is what is held.
        const qint64 grown = qMin(m_maxBytes, qMax(needed, 2 * qint64(m_body.capacity())));
        if (m_shared) {
            if (!m_shared->take(grown - m_taken)) {
                abortWith(QStringLiteral("more than %1 bytes in flight together").arg(m_shared->total()));
                return;
            }
            m_taken = grown;
        }
        m_body.reserve(grown);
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
    m_total.stop();
    giveBack();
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
    m_total.stop();
    giveBack();
    if (m_reply) {
        NetworkReply *reply = m_reply;
        qCWarning(lcNetwork).noquote() << "GET" << WebAddress::forLog(reply->url()) << "stopped:" << error;
        // finished() from the abort is ours already.
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
    }
    Q_EMIT finished();
}

void BoundedReply::giveBack()
{
    if (m_shared && m_taken > 0)
        m_shared->give(m_taken);
    m_taken = 0;
}
