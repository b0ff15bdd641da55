#include "HVHttpTransfer.h"

#include "Localization.h"
#include "NetworkAccess.h"
#include "NetworkReply.h"
#include "WebAddress.h"

#include <QRegularExpression>

namespace {
constexpr qint64 kReadBuffer = 256 * 1024; // keeps memory flat whatever the file size
constexpr qsizetype kMaxHead = 64 * 1024;
constexpr double kConnectTimeoutSeconds = 20;

int defaultPort(const QUrl &url)
{
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

bool isLoopback(const QUrl &url)
{
    return WebAddress::isLoopbackHost(url.host());
}
} // namespace

HVHttpTransfer::HVHttpTransfer(NetworkAccess *network, const QUrl &url, const QString &filePath, qint64 offset,
                               QObject *parent)
    : QObject(parent), m_network(network), m_url(url), m_currentUrl(url), m_file(filePath),
      m_offset(qMax<qint64>(0, offset))
{
    m_idleTimer.setSingleShot(true);
    connect(&m_idleTimer, &ClockTimer::timeout, this, [this] { fail(localized("download_timed_out")); });
    connect(&m_speed, &LowSpeedRule::tooSlow, this, [this] { fail(localized("download_too_slow")); });
}

HVHttpTransfer::~HVHttpTransfer()
{
    stop();
}

bool HVHttpTransfer::redirectAllowed(Redirects policy, const QUrl &from, const QUrl &to)
{
    if (!to.isValid())
        return false;
    if (policy == Redirects::SameHost) {
        return to.scheme() == from.scheme() && to.host().compare(from.host(), Qt::CaseInsensitive) == 0 &&
               defaultPort(to) == defaultPort(from);
    }
    if (to.scheme() == QLatin1String("https"))
        return true;
    return policy == Redirects::HttpsOnly && to.scheme() == QLatin1String("http") && isLoopback(to);
}

void HVHttpTransfer::start()
{
    if (m_running)
        return;
    m_running = true;
    // Unbuffered: each chunk goes to disk in one write, without a copy.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        const QString error = m_file.errorString();
        QMetaObject::invokeMethod(
            this, [this, error] { fail(error); }, Qt::QueuedConnection);
        return;
    }
    // The file may have changed since the caller measured it.
    if (m_file.size() != m_offset)
        m_offset = m_file.size();

    NetworkRequest request;
    if (requestFor) {
        request = requestFor(m_url, m_offset);
    } else {
        request.setUrl(m_url);
        request.setRawHeader("Range", QByteArray("bytes=") + QByteArray::number(m_offset) + '-');
    }
    // The request's time-out becomes ours, on the application's clock.
    if (request.transferTimeout() > 0)
        m_timeoutMs = request.transferTimeout();
    request.setTransferTimeout(0);
    m_request = request;
    if (m_timeoutMs > 0)
        m_idleTimer.start(m_timeoutMs);
    m_speed.start();
    if (m_url.scheme() == QLatin1String("http"))
        startSocket(m_url);
    else
        startReply(request);
}

void HVHttpTransfer::pause()
{
    stop();
}

void HVHttpTransfer::stop()
{
    m_running = false;
    m_idleTimer.stop();
    m_speed.stop();
    if (m_reply) {
        NetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort(); // closes the connection at once
        reply->deleteLater();
    }
    dropSocket();
    if (m_file.isOpen()) {
        m_file.flush();
        m_file.close();
    }
}

void HVHttpTransfer::fail(const QString &error, bool keepsFile)
{
    if (!m_running)
        return;
    qCWarning(m_logCategory).noquote() << "download of" << WebAddress::forLog(m_currentUrl) << "into"
                                       << m_file.fileName() << "failed:" << error;
    m_failureKeepsFile = keepsFile;
    stop();
    if (onFailure)
        onFailure(error);
}

// Decides, before the first byte is written, whether the body belongs in the file
// and where: a 206 must start exactly where the file ends, a 200 replaces it.
bool HVHttpTransfer::checkHead(const Head &head)
{
    if (m_checked)
        return true;
    if (head.status < 200 || head.status > 299) {
        fail(localized("download_http_error").arg(head.status), false);
        return false;
    }
    m_checked = true;

    qint64 rangeTotal = -1;
    if (head.status == 206) {
        static const QRegularExpression re(QStringLiteral("^bytes\\s+(\\d+)-(\\d+)/(\\d+|\\*)$"));
        // A repeated header arrives joined by ", "; every copy must say the same.
        const QStringList values = QString::fromLatin1(head.contentRange).split(QLatin1Char(','));
        const QString first = values.first().trimmed();
        bool same = true;
        for (const QString &v : values)
            same = same && v.trimmed() == first;
        const auto match = re.match(first);
        if (!same || !match.hasMatch() || match.captured(1).toLongLong() != m_offset ||
            match.captured(2).toLongLong() < m_offset) {
            fail(localized("download_wrong_range"), false);
            return false;
        }
        if (match.captured(3) != QLatin1String("*"))
            rangeTotal = match.captured(3).toLongLong();
    } else if (m_offset > 0) {
        // The server sent the whole file: start it again rather than append it
        // after the part already on disk.
        if (!m_file.resize(0)) {
            fail(m_file.errorString());
            return false;
        }
        m_file.seek(0);
        m_offset = 0;
        if (onRestartFromZero)
            onRestartFromZero();
    }
    if (head.contentLength >= 0)
        m_announced = head.contentLength;
    else if (rangeTotal >= 0)
        m_announced = rangeTotal - m_offset;
    // The file is whole at the total the server named for the file; a 200's
    // length is the whole file; otherwise the size the caller knows.
    if (rangeTotal >= 0)
        m_total = rangeTotal;
    else if (head.status != 206 && m_announced >= 0)
        m_total = m_announced;
    else
        m_total = m_expectedTotal;
    if (m_maxTotal > 0 && (m_total > m_maxTotal || (m_announced >= 0 && m_offset + m_announced > m_maxTotal))) {
        fail(localized("download_too_large"), false);
        return false;
    }
    return true;
}

// Writes body bytes, never past the announced end; false once the transfer
// has ended (failed, or complete at the end).
bool HVHttpTransfer::writeBody(const char *data, qsizetype size)
{
    if (m_timeoutMs > 0)
        m_idleTimer.start(m_timeoutMs);
    const qint64 room = m_total >= 0 ? m_total - m_offset - m_read : -1;
    bool overflow = false;
    if (room >= 0 && size > room) {
        // A server that sends more than it announced is cut off there.
        size = qsizetype(room);
        overflow = true;
    }
    if (m_maxTotal > 0 && m_offset + m_read + size > m_maxTotal) {
        // No total to stop at, and more than any such file can be.
        fail(localized("download_too_large"), false);
        return false;
    }
    if (size > 0) {
        if (m_file.write(data, size) != size) {
            fail(m_file.errorString());
            return false;
        }
        m_read += size;
        m_speed.count(size);
        if (onProgress)
            onProgress(size, m_read, m_announced);
        if (!m_running)
            return false;
    }
    if (overflow || (m_total >= 0 && m_offset + m_read >= m_total && m_socket)) {
        finishIfComplete();
        return false;
    }
    return true;
}

void HVHttpTransfer::finishIfComplete()
{
    if (!m_file.flush()) {
        fail(m_file.errorString());
        return;
    }
    const qint64 size = m_file.size();
    // Exact or failed: a short range, an early end or a file that does not match
    // the announced total is kept for a resume, never reported as done.
    if ((m_total >= 0 && size != m_total) || (m_total < 0 && m_announced >= 0 && m_read < m_announced)) {
        fail(localized("download_incomplete"));
        return;
    }
    complete();
}

void HVHttpTransfer::complete()
{
    NetworkReply *reply = m_reply;
    m_running = false;
    m_reply = nullptr;
    m_idleTimer.stop();
    m_speed.stop();
    if (reply) {
        reply->disconnect(this);
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    }
    dropSocket();
    m_file.close();
    if (onSuccess)
        onSuccess();
}

// ---------------------------------------------------------------- NetworkAccess

void HVHttpTransfer::startReply(const NetworkRequest &requestIn)
{
    NetworkRequest request = requestIn;
    request.setRedirectPolicy(NetworkRequest::RedirectPolicy::UserVerified);
    m_reply = m_network->get(request);
    m_reply->setReadBufferSize(kReadBuffer);
    connect(m_reply, &NetworkReply::readyRead, this, &HVHttpTransfer::onReadyRead);
    connect(m_reply, &NetworkReply::finished, this, &HVHttpTransfer::onFinished);
    connect(m_reply, &NetworkReply::redirected, this, &HVHttpTransfer::onRedirected);
}

void HVHttpTransfer::onRedirected(const QUrl &target)
{
    if (!m_running || !m_reply)
        return;
    if (!redirectAllowed(m_redirects, m_currentUrl, target)) {
        fail(localized("download_bad_redirect"), false);
        return;
    }
    m_currentUrl = target;
    m_reply->redirectAllowed();
}

bool HVHttpTransfer::writeAvailable()
{
    const qint64 available = m_reply->bytesAvailable();
    if (available <= 0)
        return true;
    const QByteArray data = m_reply->read(available);
    return writeBody(data.constData(), data.size());
}

void HVHttpTransfer::onReadyRead()
{
    if (!m_running || !m_reply)
        return;
    const int status = m_reply->statusCode();
    if (status < 200 || status > 299)
        return; // reported when the reply finishes
    Head head;
    head.status = status;
    head.contentRange = m_reply->rawHeader("Content-Range");
    head.contentLength = m_reply->contentLength();
    if (!checkHead(head))
        return;
    writeAvailable();
}

void HVHttpTransfer::onFinished()
{
    if (!m_running || !m_reply)
        return;
    NetworkReply *reply = m_reply;
    const int status = reply->statusCode();
    if (reply->error() != NetworkReply::Error::None) {
        // A lost connection leaves good bytes to resume from; an answer that
        // refuses the request (404, 416, ...) does not.
        fail(reply->errorString(), reply->error() == NetworkReply::Error::Connection);
        return;
    }
    if (status < 200 || status > 299) {
        fail(localized("download_http_error").arg(status), false);
        return;
    }
    onReadyRead();
    if (!m_running || m_reply != reply)
        return;
    finishIfComplete();
}

// ---------------------------------------------------------------- socket (plain HTTP)

void HVHttpTransfer::startSocket(const QUrl &url)
{
    dropSocket();
    m_currentUrl = url;
    m_headBytes.clear();
    m_headDone = false;
    m_chunked = false;
    m_chunkLeft = 0;
    m_chunkLine.clear();
    m_chunkStage = 0;
    m_socket = new AsyncSocket(this, this);
    m_socket->setReadLimit(kReadBuffer);
    QString why;
    if (!m_socket->connectToHostOnPortWithTimeout(url.host(), quint16(defaultPort(url)), kConnectTimeoutSeconds,
                                                  &why)) {
        QMetaObject::invokeMethod(
            this, [this, why] { fail(why); }, Qt::QueuedConnection);
    }
}

void HVHttpTransfer::dropSocket()
{
    if (!m_socket)
        return;
    AsyncSocket *socket = m_socket;
    m_socket = nullptr;
    socket->setDelegate(nullptr);
    socket->disconnect();
    socket->deleteLater();
}

void HVHttpTransfer::onSocketDidConnectToHostPort(AsyncSocket *sock, const QString &, quint16)
{
    if (sock != m_socket)
        return;
    QByteArray path = m_currentUrl.path(QUrl::FullyEncoded).toLatin1();
    if (path.isEmpty())
        path = "/";
    if (m_currentUrl.hasQuery())
        path += '?' + m_currentUrl.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = m_currentUrl.host(QUrl::FullyEncoded).toLatin1();
    if (m_currentUrl.port() > 0)
        host += ':' + QByteArray::number(m_currentUrl.port());
    QByteArray request = "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const QPair<QByteArray, QByteArray> &header : m_request.rawHeaders())
        request += header.first + ": " + header.second + "\r\n";
    request += "Connection: close\r\nAccept-Encoding: identity\r\n\r\n";
    sock->writeDataWithTimeoutTag(request, -1, 0);
    sock->readDataWithTimeoutTag(-1, 0);
}

void HVHttpTransfer::onSocketDidReadDataWithTag(AsyncSocket *sock, const QByteArray &data, long)
{
    if (sock != m_socket)
        return;
    readSocketBytes(data.constData(), data.size());
    if (m_running && sock == m_socket)
        sock->readDataWithTimeoutTag(-1, 0);
}

void HVHttpTransfer::readSocketBytes(const char *data, qsizetype size)
{
    if (!m_headDone) {
        m_headBytes.append(data, size);
        const qsizetype end = m_headBytes.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_headBytes.size() > kMaxHead)
                fail(localized("download_http_error").arg(0), false);
            return;
        }
        const QByteArray rest = m_headBytes.mid(end + 4);
        m_headBytes.truncate(end + 2);
        m_headDone = true;
        if (!parseHead() || !m_running || !m_socket)
            return;
        if (!rest.isEmpty())
            takeBody(rest.constData(), rest.size());
        return;
    }
    takeBody(data, size);
}

bool HVHttpTransfer::parseHead()
{
    const QList<QByteArray> lines = m_headBytes.split('\n');
    const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
    bool ok = false;
    Head head;
    head.status = statusLine.value(1).toInt(&ok);
    if (!ok || !statusLine.value(0).startsWith("HTTP/1.")) {
        fail(localized("download_http_error").arg(0), false);
        return false;
    }
    QByteArray location;
    QByteArrayList ranges;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length")
            head.contentLength = value.toLongLong(&ok) >= 0 && ok ? value.toLongLong() : -1;
        else if (name == "content-range")
            ranges << value;
        else if (name == "transfer-encoding")
            m_chunked = value.toLower().contains("chunked");
        else if (name == "location")
            location = value;
    }
    head.contentRange = ranges.join(", ");
    if (m_chunked)
        head.contentLength = -1; // the chunks say the length
    if (head.status >= 300 && head.status < 400 && !location.isEmpty()) {
        const QUrl target = m_currentUrl.resolved(QUrl::fromEncoded(location));
        if (++m_redirectCount > kMaxRedirects || !redirectAllowed(m_redirects, m_currentUrl, target)) {
            fail(localized("download_bad_redirect"), false);
            return false;
        }
        if (target.scheme() != QLatin1String("http")) {
            // Only the camera's plain HTTP is read on the socket.
            fail(localized("download_bad_redirect"), false);
            return false;
        }
        startSocket(target);
        return false;
    }
    return checkHead(head);
}

bool HVHttpTransfer::takeBody(const char *data, qsizetype size)
{
    if (!m_chunked)
        return writeBody(data, size);
    // "size CRLF data CRLF ... 0 CRLF CRLF", one piece at a time.
    qsizetype i = 0;
    while (i < size && m_running) {
        switch (m_chunkStage) {
        case 0: {
            const char *nl = static_cast<const char *>(memchr(data + i, '\n', size_t(size - i)));
            const qsizetype upto = nl ? (nl - data) + 1 : size;
            m_chunkLine.append(data + i, upto - i);
            i = upto;
            if (m_chunkLine.size() > 1024) {
                fail(localized("download_incomplete"));
                return false;
            }
            if (!nl)
                break;
            bool ok = false;
            const QByteArray sizeText = m_chunkLine.trimmed().split(';').value(0);
            m_chunkLeft = sizeText.toLongLong(&ok, 16);
            m_chunkLine.clear();
            if (!ok || m_chunkLeft < 0) {
                fail(localized("download_incomplete"));
                return false;
            }
            m_chunkStage = m_chunkLeft == 0 ? 3 : 1;
            if (m_chunkStage == 3) {
                finishIfComplete();
                return false;
            }
            break;
        }
        case 1: {
            const qsizetype take = qsizetype(qMin<qint64>(m_chunkLeft, size - i));
            if (!writeBody(data + i, take))
                return false;
            m_chunkLeft -= take;
            i += take;
            if (m_chunkLeft == 0)
                m_chunkStage = 2;
            break;
        }
        case 2: {
            // The CRLF after a chunk's data.
            const char *nl = static_cast<const char *>(memchr(data + i, '\n', size_t(size - i)));
            if (!nl) {
                i = size;
                break;
            }
            i = (nl - data) + 1;
            m_chunkStage = 0;
            break;
        }
        default:
            return false;
        }
    }
    return m_running;
}

void HVHttpTransfer::onSocketWillDisconnectWithError(AsyncSocket *sock, const SocketError &error)
{
    if (sock != m_socket)
        return;
    // Bytes that came with the close still count.
    const QByteArray unread = sock->unreadData();
    if (!unread.isEmpty())
        readSocketBytes(unread.constData(), unread.size());
    if (m_running && sock == m_socket)
        socketEnded(error);
}

void HVHttpTransfer::onSocketDidDisconnect(AsyncSocket *sock)
{
    if (sock == m_socket)
        socketEnded(SocketError{});
}

void HVHttpTransfer::socketEnded(const SocketError &error)
{
    if (!m_running)
        return;
    if (error.isError()) {
        // Refused, unreachable, reset: the bytes so far are good to resume from.
        fail(error.message);
        return;
    }
    if (!m_headDone || (m_chunked && m_chunkStage != 3)) {
        fail(localized("download_incomplete"));
        return;
    }
    // A body without a length ends with the connection.
    finishIfComplete();
}
