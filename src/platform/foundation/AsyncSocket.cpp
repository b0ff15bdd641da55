/*
 * Runs queued reads and writes over a QTcpSocket and reports each result to a delegate. Arriving
 * bytes gather in m_buffer until the read at the front of its queue can be met, and writes go out
 * one at a time. Errors, time-outs and a close by the peer pass through closeWithError(), which
 * announces the end and then calls close(). A delegate may destroy this object inside a report, so
 * code that goes on after one checks a QPointer first.
 */
#include "AsyncSocket.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QTcpSocket>

#ifdef __linux__
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {
// 1.5 seconds give 1500; a fraction of a millisecond is cut off, so 0.0004 gives 0.
int toMs(double seconds)
{
    return int(seconds * 1000.0);
}
} // namespace

AsyncSocket::AsyncSocket(AsyncSocketDelegate *delegate, QObject *parent) : QObject(parent), m_delegate(delegate)
{
    m_connectTimer.setSingleShot(true);
    m_readTimer.setSingleShot(true);
    m_writeTimer.setSingleShot(true);
    connect(&m_connectTimer, &ClockTimer::timeout, this, &AsyncSocket::onConnectTimeout);
    connect(&m_readTimer, &ClockTimer::timeout, this, &AsyncSocket::onReadTimeout);
    connect(&m_writeTimer, &ClockTimer::timeout, this, &AsyncSocket::onWriteTimeout);
}

AsyncSocket::~AsyncSocket()
{
    // No reports from a socket that is being destroyed.
    m_delegate = nullptr;
    m_socket.reset();
    releaseWatch();
}

bool AsyncSocket::peerReset() const
{
#ifdef __linux__
    // After a reset the connection is closed outright; after a clean close by
    // the peer it waits for our side to close (CLOSE_WAIT).
    if (m_watchFd < 0)
        return false;
    tcp_info info{};
    socklen_t length = sizeof(info);
    // A query that fails counts as no reset, and the end is then treated as a clean close.
    if (::getsockopt(m_watchFd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0)
        return false;
    return info.tcpi_state == TCP_CLOSE;
#else
    return false;
#endif
}

void AsyncSocket::releaseWatch()
{
#ifdef __linux__
    if (m_watchFd >= 0)
        ::close(m_watchFd);
#endif
    // The value -1 stands for no watch, so a second call closes nothing.
    m_watchFd = -1;
}

void AsyncSocket::SocketRelease::operator()(QTcpSocket *socket) const
{
    // Signals are cut first, because abort() emits disconnected and would lead back into
    // onPeerDisconnected().
    QObject::disconnect(socket, nullptr, nullptr, nullptr);
    socket->abort();
    socket->deleteLater();
}

qintptr AsyncSocket::socketDescriptor() const
{
    return m_socket ? m_socket->socketDescriptor() : -1;
}

void AsyncSocket::applyKeepAlive()
{
    // An idle time of 0 or less leaves keep-alive off.
    if (m_keepAlive.idleSeconds <= 0 || !m_socket)
        return;
    m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
#ifdef __linux__
    const int fd = int(m_socket->socketDescriptor());
    if (fd < 0)
        return;
    const int idle = m_keepAlive.idleSeconds;
    // Linux refuses an interval or a probe count below 1, so a 0 is raised to 1.
    const int interval = qMax(1, m_keepAlive.intervalSeconds);
    const int probes = qMax(1, m_keepAlive.probes);
    // Keep-alive probes go out only while nothing waits to be acknowledged; a
    // command written to a peer that has gone is bounded by the user time-out.
    const unsigned userTimeoutMs = unsigned(m_keepAlive.deadAfterSeconds()) * 1000u;
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
    ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeoutMs, sizeof userTimeoutMs);
#endif
}

bool AsyncSocket::connectToHostOnPortWithTimeout(const QString &host, quint16 port, double timeoutSeconds,
                                                 QString *errorText)
{
    // One connection at a time: the refusal leaves the running one untouched.
    if (m_started) {
        if (errorText)
            *errorText = QStringLiteral("Attempting to connect while connected or connecting.");
        return false;
    }
    if (host.isEmpty() || port == 0) {
        if (errorText)
            *errorText = QStringLiteral("Invalid host or port.");
        return false;
    }
    // Clears what the last connection left, including the unread bytes, which can be fetched until
    // this point.
    m_buffer.clear();
    m_unread.clear();
    m_reads.clear();
    m_writes.clear();
    m_writeInFlight = false;
    m_disconnectAfterWriting = false;
    m_closing = false;
    m_host = host;
    m_port = port;
    m_started = true;
    m_connected = false;

    // Each connection gets a new socket, wired up before it starts to connect so that no signal is
    // missed.
    m_socket.reset(new QTcpSocket);
    QTcpSocket *socket = m_socket.get();
    connect(socket, &QTcpSocket::connected, this, &AsyncSocket::onConnected);
    connect(socket, &QTcpSocket::readyRead, this, &AsyncSocket::onReadyRead);
    connect(socket, &QTcpSocket::bytesWritten, this, &AsyncSocket::onBytesWritten);
    connect(socket, &QTcpSocket::errorOccurred, this, &AsyncSocket::onSocketError);
    connect(socket, &QTcpSocket::disconnected, this, &AsyncSocket::onPeerDisconnected);
    // With Qt's buffer limited as well as m_buffer, unread data stays in the system and TCP slows
    // the sender down.
    if (m_readLimit > 0)
        m_socket->setReadBufferSize(m_readLimit);
    // A negative time-out means none.
    if (timeoutSeconds >= 0)
        m_connectTimer.start(toMs(timeoutSeconds));
    m_socket->connectToHost(host, port);
    return true;
}

bool AsyncSocket::isConnected() const
{
    return m_connected && m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

QString AsyncSocket::connectedHost() const
{
    return m_connected ? m_host : QString();
}

quint16 AsyncSocket::connectedPort() const
{
    return m_connected ? m_port : 0;
}

QByteArray AsyncSocket::unreadData()
{
    return m_unread;
}

void AsyncSocket::readDataWithTimeoutTag(double timeoutSeconds, long tag)
{
    if (!m_started || m_closing)
        return;
    // A length of 0 marks a read that takes whatever has arrived, which is why the method below
    // refuses 0 as a fixed length.
    m_reads.push_back(PendingRead{tag, 0, timeoutSeconds});
    maybeDequeueRead();
}

void AsyncSocket::readDataToLengthWithTimeoutTag(quint64 length, double timeoutSeconds, long tag)
{
    if (!m_started || m_closing || length == 0)
        return;
    m_reads.push_back(PendingRead{tag, length, timeoutSeconds});
    maybeDequeueRead();
}

void AsyncSocket::writeDataWithTimeoutTag(const QByteArray &data, double timeoutSeconds, long tag)
{
    // An empty write would bring no bytesWritten signal and would block the queue behind it. Once
    // a disconnect after writing is asked for, no more writes are taken.
    if (!m_started || m_closing || data.isEmpty() || m_disconnectAfterWriting)
        return;
    m_writes.push_back(PendingWrite{data, tag, timeoutSeconds});
    maybeDequeueWrite();
}

void AsyncSocket::disconnect()
{
    close();
}

void AsyncSocket::disconnectAfterWriting()
{
    if (!m_started)
        return;
    // Pending reads are given up, while queued writes still go out; onBytesWritten() closes after
    // the last one. With nothing queued the close happens here.
    m_disconnectAfterWriting = true;
    m_reads.clear();
    m_readTimer.stop();
    if (m_writes.empty())
        close();
}

bool AsyncSocket::flushWrites(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QPointer<AsyncSocket> self(this);
    while (self && m_connected && !m_closing && !m_writes.empty()) {
        // The wait emits bytesWritten, and onBytesWritten() then advances the queue and may call
        // the delegate, so the loop tests everything again on each round. The floor of 1 ms covers
        // a deadline with less than a millisecond left.
        maybeDequeueWrite();
        if (deadline.hasExpired() || !m_socket->waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
    }
    return self && m_writes.empty();
}

void AsyncSocket::onConnected()
{
    m_connectTimer.stop();
    m_connected = true;
    applyKeepAlive();
#ifdef __linux__
    releaseWatch();
    // The duplicate keeps the kernel's connection open after Qt closes its own descriptor, so
    // peerReset() can still ask how it ended.
    if (m_socket->socketDescriptor() >= 0)
        m_watchFd = ::fcntl(int(m_socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
#endif
    // m_connected is already set, so the delegate can read and write inside the report. Requests
    // queued before the connection was up start after it.
    QPointer<AsyncSocket> self(this);
    if (m_delegate)
        m_delegate->onSocketDidConnectToHostPort(this, m_host, m_port);
    if (!self || !m_connected)
        return;
    maybeDequeueRead();
    maybeDequeueWrite();
}

void AsyncSocket::pullSocketBytes()
{
    if (!m_socket || m_socket->bytesAvailable() <= 0)
        return;
    if (m_readLimit <= 0) {
        m_buffer.append(m_socket->read(m_socket->bytesAvailable()));
        return;
    }
    // A fixed-length read may need more than the limit.
    const qint64 wanted = m_reads.empty() ? 0 : qint64(m_reads.front().length);
    // With a limit of 1000, 900 bytes held and a front read of 4000, there is room for 3100;
    // without that read, for 100. A result of 0 or less pulls nothing.
    const qint64 room = qMax(m_readLimit, wanted) - m_buffer.size();
    if (room > 0)
        m_buffer.append(m_socket->read(qMin(room, m_socket->bytesAvailable())));
}

void AsyncSocket::onReadyRead()
{
    pullSocketBytes();
    maybeDequeueRead();
}

void AsyncSocket::maybeDequeueRead()
{
    QPointer<AsyncSocket> self(this);
    // The delegate may queue a read, disconnect or destroy the object in its report, so all
    // conditions are tested again before the next read is served.
    while (self && m_connected && !m_closing && !m_reads.empty()) {
        pullSocketBytes();
        PendingRead &read = m_reads.front();
        QByteArray data;
        if (read.length == 0) {
            if (m_buffer.isEmpty())
                break;
            data.swap(m_buffer);
        } else {
            if (quint64(m_buffer.size()) < read.length)
                break;
            // A read of 4 with 10 bytes held takes 4 and leaves 6 for the next one.
            data = m_buffer.left(qsizetype(read.length));
            m_buffer.remove(0, qsizetype(read.length));
        }
        // Copied because the reference to the read ends with pop_front().
        const long tag = read.tag;
        m_reads.pop_front();
        m_readTimer.stop();
        if (m_delegate)
            m_delegate->onSocketDidReadDataWithTag(this, data, tag);
    }
    if (!self || !m_connected || m_closing)
        return;
    // The timer covers the front read alone. Bytes that do not complete it leave the timer
    // running, so the time-out counts from when the read began to wait.
    if (!m_reads.empty() && !m_readTimer.isActive() && m_reads.front().timeout >= 0)
        m_readTimer.start(toMs(m_reads.front().timeout));
}

void AsyncSocket::maybeDequeueWrite()
{
    // With a single write in flight, the bytes Qt reports belong to the front of the queue. The
    // next write starts when this one is done.
    if (!m_connected || m_closing || m_writeInFlight || m_writes.empty())
        return;
    PendingWrite &write = m_writes.front();
    m_writeInFlight = true;
    if (write.timeout >= 0)
        m_writeTimer.start(toMs(write.timeout));
    m_socket->write(write.data);
}

void AsyncSocket::onBytesWritten(qint64 bytes)
{
    QPointer<AsyncSocket> self(this);
    while (self && bytes > 0 && m_writeInFlight && !m_writes.empty()) {
        PendingWrite &write = m_writes.front();
        // For a write of 10 bytes reported as 6 and then 4, the first report gives a partial
        // result of 6 and the second completes it.
        const qint64 take = qMin(bytes, qint64(write.data.size()) - write.written);
        write.written += take;
        bytes -= take;
        const long tag = write.tag;
        if (write.written < write.data.size()) {
            if (m_delegate)
                m_delegate->onSocketDidWritePartialDataOfLengthTag(this, quint64(write.written), tag);
            return;
        }
        // The queue and the flag are updated before the report, so a write queued by the delegate
        // can start at once.
        m_writes.pop_front();
        m_writeInFlight = false;
        m_writeTimer.stop();
        if (m_delegate)
            m_delegate->onSocketDidWriteDataWithTag(this, tag);
        if (!self)
            return;
        if (m_writes.empty() && m_disconnectAfterWriting) {
            close();
            return;
        }
        maybeDequeueWrite();
    }
}

void AsyncSocket::onSocketError()
{
    if (!m_socket || m_closing)
        return;
    SocketError error;
    switch (m_socket->error()) {
    case QAbstractSocket::RemoteHostClosedError:
        // Qt gives the same error for a reset and a clean close, so the kernel's state has to
        // decide.
        if (peerReset()) {
            closeWithError(SocketError{SocketError::ConnectionReset, QStringLiteral("Connection reset by peer")});
            return;
        }
        // A clean close by the peer; handled by onPeerDisconnected.
        return;
    case QAbstractSocket::ConnectionRefusedError:
        error.code = SocketError::ConnectionRefused;
        break;
    case QAbstractSocket::HostNotFoundError:
        error.code = SocketError::HostNotFound;
        break;
    case QAbstractSocket::SocketTimeoutError:
        error.code = SocketError::ConnectTimeout;
        break;
    default:
        error.code = SocketError::Network;
        break;
    }
    error.message = m_socket->errorString();
    closeWithError(error);
}

void AsyncSocket::onPeerDisconnected()
{
    // An end that is already being reported, or has been, is not reported again.
    if (m_closing || !m_started)
        return;
    if (peerReset()) {
        closeWithError(SocketError{SocketError::ConnectionReset, QStringLiteral("Connection reset by peer")});
        return;
    }
    // A default error stands for a clean close by the peer.
    closeWithError(SocketError{});
}

void AsyncSocket::onConnectTimeout()
{
    closeWithError(SocketError{SocketError::ConnectTimeout, QStringLiteral("Attempt to connect to host timed out")});
}

// A time-out ends the whole connection, not just the read that waited.
void AsyncSocket::onReadTimeout()
{
    closeWithError(SocketError{SocketError::ReadTimeout, QStringLiteral("Read operation timed out")});
}

void AsyncSocket::onWriteTimeout()
{
    closeWithError(SocketError{SocketError::WriteTimeout, QStringLiteral("Write operation timed out")});
}

void AsyncSocket::closeWithError(const SocketError &error)
{
    if (!m_started || m_closing)
        return;
    // Holds off new requests, both queues and a second error while the delegate is being told.
    m_closing = true;
    // Keep whatever no read took, so the delegate can still use it.
    pullSocketBytes();
    m_unread = m_buffer;
    m_buffer.clear();
    QPointer<AsyncSocket> self(this);
    if (m_delegate)
        m_delegate->onSocketWillDisconnectWithError(this, error);
    if (!self)
        return;
    // If the delegate has already disconnected in its report, m_started is false and this close()
    // returns at once, so the final report comes once.
    m_closing = false;
    close();
}

void AsyncSocket::close()
{
    if (!m_started)
        return;
    // Cleared before anything else, so a nested call returns at the test above.
    m_started = false;
    m_connected = false;
    m_closing = false;
    m_connectTimer.stop();
    m_readTimer.stop();
    m_writeTimer.stop();
    m_reads.clear();
    m_writes.clear();
    m_writeInFlight = false;
    m_disconnectAfterWriting = false;
    // The socket goes later: this may run inside its report.
    m_socket.reset();
    // Only now does the connection really close: the watch held it open.
    releaseWatch();
    // The last step, since the delegate may destroy this object or connect again from here.
    if (m_delegate)
        m_delegate->onSocketDidDisconnect(this);
}
