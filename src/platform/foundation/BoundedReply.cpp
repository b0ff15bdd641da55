/*
 * Collects one reply's body in pieces and joins them when the reply ends, while byte, speed and
 * time limits stand ready to stop it. Each readyRead passes the size limit, then the shared
 * budget, and only then are bytes read. Both ways out, end() and abortWith(), set m_ended, stop
 * the two clocks, return the budget and emit finished(); a later signal finds m_ended set and does
 * nothing.
 */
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
    // A reader destroyed before its reply ended still holds budget; without this, the other
    // readers would lose that share for good.
    giveBack();
}

void BoundedReply::checkAnnounced()
{
    if (m_ended || !m_reply)
        return;
    // A length of -1 passes here, and readAvailable() then enforces the limit on the bytes
    // themselves.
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
    // Checked before reading, so nothing past the limit is copied. With a limit of 100 and 60
    // received, 40 more pass and 41 abort.
    if (m_received + available > m_maxBytes) {
        abortWith(QStringLiteral("reply larger than %1 bytes").arg(m_maxBytes));
        return;
    }
    if (m_shared) {
        if (!m_shared->take(available)) {
            abortWith(QStringLiteral("more than %1 bytes in flight together").arg(m_shared->total()));
            return;
        }
        m_taken += available;
    }
    // Kept in pieces of their own size and joined once, at the end: a body
    // that grows never holds a second, larger copy of itself on the way.
    QByteArray piece = m_reply->read(available);
    m_received += piece.size();
    m_speed->count(piece.size());
    m_pieces.append(std::move(piece));
    Q_EMIT progress(m_received, m_announced);
}

void BoundedReply::end()
{
    if (m_ended)
        return;
    // Bytes that came with the end still count.
    readAvailable();
    // readAvailable() may have hit a limit and emitted finished() already; going on would emit it
    // twice.
    if (m_ended)
        return;
    m_ended = true;
    m_speed->stop();
    m_total.stop();
    giveBack();
    m_body = m_pieces.size() == 1 ? m_pieces.first() : m_pieces.join();
    m_pieces.clear();
    Q_EMIT finished();
}

void BoundedReply::abortWith(const QString &error)
{
    if (m_ended)
        return;
    m_limitError = error;
    m_pieces.clear();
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
    // Zeroed so that the destructor, running after end() or abortWith(), gives nothing back a
    // second time.
    m_taken = 0;
}
