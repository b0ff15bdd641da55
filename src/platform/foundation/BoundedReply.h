#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class LowSpeedRule;
class NetworkReply;
class NetworkRequest;

// Reads one reply's body into memory as its bytes arrive, never past a limit:
// a body that announces or reaches more, or one that trickles under the
// low-speed rule, aborts the reply, and limitError() says why. The reply reads
// ahead of us at most kReadAheadBytes, so memory stays flat whatever the peer
// sends. finished() comes once, when the reply ends or is aborted. It lives as
// the reply's child (main thread).
class BoundedReply : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kReadAheadBytes = 256 * 1024;

    // What a request read this way must ask for: the body as it is. Qt inflates
    // a compressed body on its network thread with no regard for the bound (a
    // few KB of gzip become gigabytes); a body sent compressed all the same
    // then reaches us as it came, and fails as JSON or as a picture.
    static void prepare(NetworkRequest &request);

    // Call right after the request is sent.
    BoundedReply(NetworkReply *reply, qint64 maxBytes);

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

    QPointer<NetworkReply> m_reply;
    qint64 m_maxBytes;
    qint64 m_announced = -1;
    QByteArray m_body;
    QString m_limitError;
    LowSpeedRule *m_speed;
    bool m_ended = false;
};
