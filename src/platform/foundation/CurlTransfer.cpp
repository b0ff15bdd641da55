#include "CurlTransfer.h"

#include "CurlMulti.h"
#include "NetworkRequest.h"
#include "RedirectRule.h"
#include "WebAddress.h"

#include <curl/curl.h>

namespace {
// Curl's own limit on a connection that does not come up (real time).
constexpr long kConnectTimeoutMs = 30000;

QByteArray headerLine(const QByteArray &name, const QByteArray &value)
{
    // Our own headers: still, no line break may start another.
    QByteArray clean = value;
    clean.replace('\r', ' ').replace('\n', ' ');
    // "Name;" is how curl sends a header with an empty value.
    if (clean.isEmpty())
        return QByteArray(name).append(';');
    return QByteArray(name).append(": ").append(clean);
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}
} // namespace

CurlTransfer::CurlTransfer(const NetworkRequest &request, QObject *parent)
    : QObject(parent), m_url(request.url()), m_errorBuffer(new char[CURL_ERROR_SIZE])
{
    m_errorBuffer[0] = '\0';
    CURL *easy = curl_easy_init();
    m_easy = easy;
    if (!easy)
        return;
    const QByteArray address = m_url.toEncoded();
    curl_easy_setopt(easy, CURLOPT_URL, address.constData());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_errorBuffer);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Web addresses only, and redirects are ours to judge (never followed here).
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // No CURLOPT_ACCEPT_ENCODING: the body stays as it came (a few KB of gzip
    // never become gigabytes here).
    curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    // HTTP/1.1 alone: a paused HTTP/2 stream still takes in its whole window
    // (megabytes) ahead of the reader, past every read-ahead bound.
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    // No proxy, as before: none is set up for the application, and a proxy
    // named in the environment must not see the camera's or a loopback address.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    if (request.receiveBufferSize() > 0)
        m_receiveBuffer = request.receiveBufferSize();
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, long(m_receiveBuffer));
    if (request.transferTimeout() > 0) {
        // No byte for that long: curl's own limit, as Qt's transfer time-out was.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(qMax(1, (request.transferTimeout() + 999) / 1000)));
    }
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Mozilla/5.0");
    curl_slist *headers = nullptr;
    for (const QPair<QByteArray, QByteArray> &header : request.rawHeaders()) {
        if (header.first.compare("Accept-Encoding", Qt::CaseInsensitive) != 0)
            headers = curl_slist_append(headers, headerLine(header.first, header.second).constData());
    }
    headers = curl_slist_append(headers, "Accept-Encoding: identity");
    m_headers = headers;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CurlTransfer::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlTransfer::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
}

CurlTransfer::~CurlTransfer()
{
    if (m_multi && !m_finished)
        m_multi->remove(this);
    if (m_easy)
        curl_easy_cleanup(m_easy);
    curl_slist_free_all(static_cast<curl_slist *>(m_headers));
    delete[] m_errorBuffer;
}

bool CurlTransfer::start(CurlMulti *multi)
{
    if (!m_easy) {
        fail(CURLE_FAILED_INIT, QStringLiteral("could not make a transfer"));
        return false;
    }
    if (!WebAddress::isWeb(m_url)) {
        fail(CURLE_UNSUPPORTED_PROTOCOL, QStringLiteral("not an http or https address"));
        return false;
    }
    if (!multi || !multi->add(this)) {
        fail(CURLE_FAILED_INIT, QStringLiteral("network unavailable"));
        return false;
    }
    m_multi = multi;
    return true;
}

void CurlTransfer::abort()
{
    m_aborted = true; // nothing more is told
    if (m_finished)
        return;
    if (m_multi)
        m_multi->remove(this);
    m_finished = true;
    m_code = CURLE_ABORTED_BY_CALLBACK;
    m_error = QStringLiteral("aborted");
}

void CurlTransfer::setPublicPeersOnly()
{
    if (m_easy)
        RedirectRule::guard(m_easy, &m_refusedPeer);
}

QByteArray CurlTransfer::peerAddress() const
{
    char *address = nullptr;
    if (!m_easy || curl_easy_getinfo(m_easy, CURLINFO_PRIMARY_IP, &address) != CURLE_OK || !address)
        return QByteArray();
    return QByteArray(address);
}

void CurlTransfer::setReadBufferSize(qint64 bytes)
{
    m_readBuffer = bytes > 0 ? bytes : kDefaultReadBufferBytes;
    resumeIfRoom();
}

void CurlTransfer::setBodySink(BodySink sink)
{
    m_sink = std::move(sink);
    if (!m_sink)
        return;
    m_sinkHeld = std::exchange(m_buffer, QByteArray());
    if (!deliverToSink()) {
        stopForSink();
        return;
    }
    m_sinkHeld.reserve(qsizetype(m_receiveBuffer + CURL_MAX_WRITE_SIZE));
    resumeIfRoom();
}

bool CurlTransfer::deliverToSink()
{
    if (m_sinkHeld.isEmpty() || m_sinkStopped)
        return !m_sinkStopped;
    const bool taken = m_sink(m_sinkHeld.constData(), m_sinkHeld.size());
    m_sinkHeld.resize(0); // keeps its room for the next read
    if (!taken)
        m_sinkStopped = true;
    return taken;
}

void CurlTransfer::stopForSink()
{
    m_sinkStopped = true;
    if (m_finished)
        return;
    if (m_multi)
        m_multi->remove(this);
    fail(CURLE_WRITE_ERROR, QStringLiteral("stopped by its reader"));
}

qint64 CurlTransfer::contentLength() const
{
    bool ok = false;
    const qint64 length = rawHeader("Content-Length").trimmed().toLongLong(&ok);
    return ok && length >= 0 ? length : -1;
}

QByteArray CurlTransfer::rawHeader(const QByteArray &name) const
{
    QByteArray joined;
    for (const QPair<QByteArray, QByteArray> &header : m_head) {
        if (header.first.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (!joined.isEmpty())
            joined += ", ";
        joined += header.second;
    }
    return joined;
}

QByteArray CurlTransfer::read(qint64 maxBytes)
{
    if (maxBytes <= 0 || m_buffer.isEmpty())
        return QByteArray();
    // A copy of its own size: the buffer keeps its room for the next bytes,
    // and what a reader keeps holds no more memory than its bytes.
    const qsizetype n = qsizetype(qMin<qint64>(maxBytes, m_buffer.size()));
    QByteArray taken(m_buffer.constData(), n);
    m_buffer.remove(0, n);
    resumeIfRoom();
    return taken;
}

size_t CurlTransfer::onHeader(char *data, size_t size, size_t count, void *self)
{
    return static_cast<CurlTransfer *>(self)->header(data, size * count);
}

size_t CurlTransfer::onBody(char *data, size_t size, size_t count, void *self)
{
    return static_cast<CurlTransfer *>(self)->body(data, size * count);
}

size_t CurlTransfer::header(const char *data, size_t size)
{
    m_headBytes += qint64(size);
    if (m_headBytes > kMaxHeadBytes) {
        m_error = QStringLiteral("reply head larger than %1 bytes").arg(kMaxHeadBytes);
        return 0;
    }
    QByteArray line(data, qsizetype(size));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.startsWith("HTTP/")) {
        // A new head: an interim 1xx one is followed by the real one.
        m_head.clear();
        m_headDone = false;
        bool ok = false;
        m_status = line.split(' ').value(1).toInt(&ok);
        if (!ok)
            m_status = 0;
        return size;
    }
    if (m_headDone)
        return size; // trailers after a chunked body
    if (line.isEmpty()) {
        if (m_status >= 100 && m_status < 200)
            return size;
        m_headDone = true;
        if (m_stopAtRedirect && isRedirect(m_status)) {
            const QByteArray location = rawHeader("Location").trimmed();
            if (!location.isEmpty()) {
                // Its body is of no use: the transfer ends here.
                m_stoppedAt = location;
                return 0;
            }
        }
        post();
        return size;
    }
    if ((line.startsWith(' ') || line.startsWith('\t')) && !m_head.isEmpty()) {
        m_head.last().second += ' ' + line.trimmed();
        return size;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon > 0)
        m_head.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    return size;
}

size_t CurlTransfer::body(const char *data, size_t size)
{
    if (m_sink) {
        // No pause and no waiting for the reader's turn: a full read goes to
        // the sink here, a part of one at the latest before changed().
        if (m_sinkStopped)
            return 0;
        m_received += qint64(size);
        post();
        m_sinkHeld.append(data, qsizetype(size));
        if (m_sinkHeld.size() >= m_receiveBuffer && !deliverToSink())
            return 0; // curl ends the transfer with CURLE_WRITE_ERROR
        return size;
    }
    // Full: curl keeps these bytes, stops reading the socket, and hands them
    // over again once read() has made room.
    if (m_buffer.size() >= m_readBuffer) {
        m_paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    m_buffer.append(data, qsizetype(size));
    m_received += qint64(size);
    post();
    return size;
}

void CurlTransfer::resumeIfRoom()
{
    if (!m_paused || m_finished || !m_easy || (!m_sink && m_buffer.size() >= m_readBuffer))
        return;
    m_paused = false;
    // The bytes curl kept may come (and pause it again) inside this call.
    curl_easy_pause(m_easy, CURLPAUSE_CONT);
}

void CurlTransfer::done(int code)
{
    if (m_sink && !deliverToSink() && code == CURLE_OK)
        code = CURLE_WRITE_ERROR;
    m_finished = true;
    m_paused = false;
    if (!m_stoppedAt.isEmpty()) {
        m_code = CURLE_OK;
    } else {
        m_code = code;
        if (m_sinkStopped) {
            m_error = QStringLiteral("stopped by its reader");
        }
        if (code != CURLE_OK && m_error.isEmpty()) {
            m_error = m_errorBuffer[0] ? QString::fromUtf8(m_errorBuffer).trimmed()
                                       : QString::fromUtf8(curl_easy_strerror(CURLcode(code)));
        }
    }
    post();
}

void CurlTransfer::detached()
{
    m_multi = nullptr;
    if (m_finished)
        return;
    fail(CURLE_ABORTED_BY_CALLBACK, QStringLiteral("network closed"));
}

void CurlTransfer::fail(int code, const QString &error)
{
    m_finished = true;
    m_code = code;
    m_error = error;
    post();
}

void CurlTransfer::post()
{
    if (m_posted || m_aborted)
        return;
    m_posted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_aborted)
                return;
            m_posted = false;
            // What the sink has not had yet goes to it before anyone is told.
            if (m_sink && !m_finished && !deliverToSink())
                stopForSink();
            // Nothing of ours after this: a slot may delete us.
            Q_EMIT changed();
        },
        Qt::QueuedConnection);
}
