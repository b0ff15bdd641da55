#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include "Clock.h"

#include <deque>
#include <memory>

class AsyncSocket;
class QTcpSocket;

// Why a socket is closing. A peer that closes cleanly gives code None; a peer
// that resets the connection gives ConnectionReset.
struct SocketError
{
    enum Code {
        None = 0,
        ConnectTimeout,
        ReadTimeout,
        WriteTimeout,
        ConnectionRefused,
        HostNotFound,
        Network,
        ConnectionReset
    };
    Code code = None;
    QString message;

    bool isError() const { return code != None; }
};

// Reports of an AsyncSocket, always on the main thread. willDisconnect comes
// before didDisconnect; didDisconnect comes at most once per connection.
class AsyncSocketDelegate
{
public:
    virtual ~AsyncSocketDelegate() = default;
    virtual void onSocketDidConnectToHostPort(AsyncSocket *sock, const QString &host, quint16 port) {}
    virtual void onSocketDidReadDataWithTag(AsyncSocket *sock, const QByteArray &data, long tag) {}
    virtual void onSocketDidWriteDataWithTag(AsyncSocket *sock, long tag) {}
    virtual void onSocketDidWritePartialDataOfLengthTag(AsyncSocket *sock, quint64 partialLength, long tag) {}
    virtual void onSocketWillDisconnectWithError(AsyncSocket *sock, const SocketError &error) {}
    virtual void onSocketDidDisconnect(AsyncSocket *sock) {}
};

// The run-loop TCP client the camera link is written against: queued reads and
// writes with tags and time-outs over one QTcpSocket. It is the only class
// that touches a socket; everything above speaks its reports.
class AsyncSocket : public QObject
{
    Q_OBJECT
public:
    explicit AsyncSocket(AsyncSocketDelegate *delegate = nullptr, QObject *parent = nullptr);
    ~AsyncSocket() override;

    AsyncSocketDelegate *delegate() const { return m_delegate; }
    void setDelegate(AsyncSocketDelegate *delegate) { m_delegate = delegate; }

    // Starts connecting; false (with a reason) when a connection is already open
    // or being made. A negative time-out waits for ever.
    bool connectToHostOnPortWithTimeout(const QString &host, quint16 port, double timeoutSeconds,
                                        QString *errorText = nullptr);

    // Reads whatever bytes are available (at least one).
    void readDataWithTimeoutTag(double timeoutSeconds, long tag);
    // Reads exactly length bytes.
    void readDataToLengthWithTimeoutTag(quint64 length, double timeoutSeconds, long tag);
    void writeDataWithTimeoutTag(const QByteArray &data, double timeoutSeconds, long tag);

    // Closes at once, dropping pending reads and writes; reports didDisconnect
    // before returning when a connection had been started.
    void disconnect();
    // Closes once every queued write has gone out.
    void disconnectAfterWriting();
    // Blocks until every queued write has gone out or timeoutMs passed; for the
    // last words before the event loop ends. True when all went out.
    bool flushWrites(int timeoutMs);

    bool isConnected() const;
    bool isDisconnected() const { return !m_started; }
    QString connectedHost() const;
    quint16 connectedPort() const;

    // The bytes no read had taken when the socket closed with an error or the
    // peer closed; valid inside onSocketWillDisconnectWithError and afterwards.
    QByteArray unreadData();

    // Bytes taken from the network ahead of the reads asked for; beyond that the
    // peer waits (TCP back-pressure). 0: no limit. Set before connecting.
    void setReadLimit(qint64 bytes) { m_readLimit = qMax<qint64>(0, bytes); }

    // TCP keep-alive for the connection: a quiet peer is probed after
    // idleSeconds and then every intervalSeconds; one that leaves that many
    // probes unanswered (or data written to it unacknowledged as long) is
    // reported as an error. A peer that is merely slow still answers them.
    // Set before connecting; idleSeconds 0 leaves the system's behaviour.
    struct KeepAlive
    {
        int idleSeconds = 0;
        int intervalSeconds = 0;
        int probes = 0;
        constexpr int deadAfterSeconds() const { return idleSeconds + intervalSeconds * probes; }
    };
    void setKeepAlive(const KeepAlive &keepAlive) { m_keepAlive = keepAlive; }
    // The connection's descriptor, -1 while there is none.
    qintptr socketDescriptor() const;

    long userData() const { return m_userData; }
    void setUserData(long value) { m_userData = value; }

private:
    struct PendingRead
    {
        long tag;
        quint64 length; // 0: whatever is available
        double timeout;
    };
    struct PendingWrite
    {
        QByteArray data;
        long tag;
        double timeout;
        qint64 written = 0;
    };

    void onConnected();
    void onReadyRead();
    void onBytesWritten(qint64 bytes);
    void onSocketError();
    void onPeerDisconnected();
    void onConnectTimeout();
    void onReadTimeout();
    void onWriteTimeout();

    void maybeDequeueRead();
    void maybeDequeueWrite();
    void closeWithError(const SocketError &error);
    void close();
    void pullSocketBytes();
    bool peerReset() const;
    void releaseWatch();
    void applyKeepAlive();

    // Lets a socket go without a word to us, later: it may be closing
    // inside one of its own signals.
    struct SocketRelease
    {
        void operator()(QTcpSocket *socket) const;
    };

    AsyncSocketDelegate *m_delegate;
    std::unique_ptr<QTcpSocket, SocketRelease> m_socket;
    ClockTimer m_connectTimer;
    ClockTimer m_readTimer;
    ClockTimer m_writeTimer;
    // A second descriptor of the connected socket: Qt reads a reset as an end of
    // stream and closes its own descriptor, so the state is read from this one.
    int m_watchFd = -1;
    std::deque<PendingRead> m_reads;
    std::deque<PendingWrite> m_writes;
    bool m_writeInFlight = false;
    QByteArray m_buffer;
    QByteArray m_unread;
    QString m_host;
    quint16 m_port = 0;
    bool m_started = false; // a connection was asked for and not yet reported closed
    bool m_connected = false;
    bool m_closing = false;
    bool m_disconnectAfterWriting = false;
    long m_userData = 0;
    qint64 m_readLimit = 0;
    KeepAlive m_keepAlive;
};
