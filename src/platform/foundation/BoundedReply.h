#pragma once

#include "Clock.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class ByteBudget;
class LowSpeedRule;
class NetworkReply;
class NetworkRequest;

// Reads one reply's body into memory as its bytes arrive, never past a limit:
// a body that announces or reaches more, one that trickles under the
// low-speed rule, or one not done within kTotalTimeMs (a screen waits on it)
// aborts the reply, and limitError() says why (and the log, with the address).
// The reply reads ahead of us at most kReadAheadBytes, so memory stays flat
// whatever the peer sends or however it frames it. finished() comes once,
// when the reply ends or is aborted. It lives as the reply's child (main thread).
class BoundedReply : public QObject
{
    Q_OBJECT
public:
    // Four of curl's reads (CurlTransfer::kReceiveBufferBytes): a reader
    // that reads on its turn never makes curl pause.
    static constexpr qint64 kReadAheadBytes = 512 * 1024;
    // A JSON reply, a picture or the firmware information that takes longer
    // than this fails, however steadily its bytes come: a screen waits on it.
    static constexpr int kTotalTimeMs = 60000;

    // What a request read this way must ask for: the body as it is. The
    // engine never inflates a compressed body (a few KB of gzip would become
    // gigabytes); a body sent compressed all the same then reaches us as it
    // came, and fails as JSON or as a picture.
    static void prepare(NetworkRequest &request);

    // Call right after the request is sent. With a shared budget, the body's
    // bytes count against it too, until the reply ends.
    BoundedReply(NetworkReply *reply, qint64 maxBytes, std::shared_ptr<ByteBudget> shared = {});
    ~BoundedReply() override;

    // The whole body, once finished() has come.
    const QByteArray &body() const { return m_body; }
    // Empty unless a limit ended the transfer.
    QString limitError() const { return m_limitError; }

Q_SIGNALS:
    // total: -1 while the peer announced no length.
    void progress(qint64 received, qint64 total);
    void finished();

private:
    void checkAnnounced();
    void readAvailable();
    void end();
    void abortWith(const QString &error);
    void giveBack();

    QPointer<NetworkReply> m_reply;
    qint64 m_maxBytes;
    qint64 m_announced = -1;
    QByteArrayList m_pieces; // while it arrives
    qint64 m_received = 0;
    QByteArray m_body;
    QString m_limitError;
    LowSpeedRule *m_speed;
    ClockTimer m_total;
    std::shared_ptr<ByteBudget> m_shared;
    qint64 m_taken = 0;
    bool m_ended = false;
};
