#include "HVHttpTransfer.h"

#include "Localization.h"
#include "NetworkAccess.h"
#include "NetworkReply.h"
#include "WebAddress.h"

#include <QRegularExpression>
#include <cerrno>
#include <unistd.h>

namespace {
// Body bytes held before the head is checked (the body then goes straight
// into the file): a few of curl's reads, whatever the file's size.
constexpr qint64 kReadAheadBeforeHead = 512 * 1024;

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
    // Unbuffered: each piece goes to disk in one write, without a copy.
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
    // Nothing waits in memory for a reader: curl may read as much as it can.
    request.setReceiveBufferSize(NetworkRequest::kLargeBodyReceiveBytes);
    if (m_timeoutMs > 0)
        m_idleTimer.start(m_timeoutMs);
    m_speed.start();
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
    if (m_file.isOpen())
        m_file.close();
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

// Inside curl's write callback: checks the bounds and writes, never past the
// announced end. Whatever it decides is acted on at the reply's next signal.
bool HVHttpTransfer::takeBody(const char *data, qint64 size)
{
    if (m_verdict != Verdict::None)
        return false;
    const qint64 room = m_total >= 0 ? m_total - m_offset - m_read : -1;
    bool whole = false;
    if (room >= 0 && size >= room) {
        // A server that sends more than it announced is cut off there.
        whole = size > room;
        size = room;
    }
    if (m_maxTotal > 0 && m_offset + m_read + size > m_maxTotal) {
        // No total to stop at, and more than any such file can be.
        m_verdict = Verdict::TooLarge;
        return false;
    }
    if (size > 0 && !writeAll(data, size)) {
        m_verdict = Verdict::WriteFailed;
        return false;
    }
    m_read += size;
    m_speed.count(size);
    if (whole) {
        m_verdict = Verdict::Whole;
        return false;
    }
    // The whole file is here: done, whether or not the body's end follows.
    if (m_total >= 0 && m_offset + m_read >= m_total)
        m_verdict = Verdict::Whole;
    return true;
}

bool HVHttpTransfer::writeAll(const char *data, qint64 size)
{
    const int fd = m_file.handle();
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            // A full disk is the user's to mend: say so, not "Unknown error".
            m_writeError =
                error == ENOSPC || error == EDQUOT ? localized("camera_file_download_error") : qt_error_string(error);
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

void HVHttpTransfer::reportProgress()
{
    if (m_read == m_told)
        return;
    if (m_timeoutMs > 0)
        m_idleTimer.start(m_timeoutMs);
    const qint64 chunk = m_read - m_told;
    m_told = m_read;
    if (onProgress)
        onProgress(chunk, m_read, m_announced);
}

// True when the sink's verdict ended the transfer.
bool HVHttpTransfer::actOnVerdict()
{
    switch (m_verdict) {
    case Verdict::None:
        return false;
    case Verdict::Whole:
        finishIfComplete();
        break;
    case Verdict::TooLarge:
        fail(localized("download_too_large"), false);
        break;
    case Verdict::WriteFailed:
        fail(m_writeError);
        break;
    }
    return true;
}

void HVHttpTransfer::finishIfComplete()
{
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
    m_file.close();
    if (onSuccess)
        onSuccess();
}

void HVHttpTransfer::startReply(const NetworkRequest &requestIn)
{
    NetworkRequest request = requestIn;
    request.setRedirectPolicy(NetworkRequest::RedirectPolicy::UserVerified);
    m_reply = m_network->get(request);
    m_reply->setReadBufferSize(kReadAheadBeforeHead);
    connect(m_reply, &NetworkReply::metaDataChanged, this, &HVHttpTransfer::onHead);
    connect(m_reply, &NetworkReply::readyRead, this, &HVHttpTransfer::onReadyRead);
    connect(m_reply, &NetworkReply::finished, this, &HVHttpTransfer::onFinished);
    connect(m_reply, &NetworkReply::redirected, this, &HVHttpTransfer::onRedirected);
}

void HVHttpTransfer::onRedirected(const QUrl &target)
{
    if (!m_running || !m_reply)
        return;
    if (++m_redirectCount > kMaxRedirects || !redirectAllowed(m_redirects, m_currentUrl, target)) {
        fail(localized("download_bad_redirect"), false);
        return;
    }
    m_currentUrl = target;
    m_reply->redirectAllowed();
}

// The final answer's head: checked before any byte of its body is written;
// from then on the body goes from curl's callback straight into the file.
void HVHttpTransfer::onHead()
{
    if (!m_running || !m_reply || m_checked)
        return;
    const int status = m_reply->statusCode();
    if (status == 0)
        return;
    Head head;
    head.status = status;
    head.contentRange = m_reply->rawHeader("Content-Range");
    head.contentLength = m_reply->contentLength();
    if (!checkHead(head))
        return;
    m_reply->setBodySink([this](const char *data, qint64 size) { return takeBody(data, size); });
    reportProgress();
    if (m_running)
        actOnVerdict();
}

void HVHttpTransfer::onReadyRead()
{
    if (!m_running || !m_reply)
        return;
    if (!m_checked) {
        onHead();
        return;
    }
    reportProgress();
    if (m_running)
        actOnVerdict();
}

void HVHttpTransfer::onFinished()
{
    if (!m_running || !m_reply)
        return;
    NetworkReply *reply = m_reply;
    if (!m_checked && reply->error() == NetworkReply::Error::None) {
        onHead();
        if (!m_running || m_reply != reply)
            return;
    }
    if (m_checked) {
        reportProgress();
        if (!m_running || actOnVerdict())
            return;
    }
    if (reply->error() != NetworkReply::Error::None) {
        if (reply->statusCode() >= 400) {
            fail(localized("download_http_error").arg(reply->statusCode()), false);
            return;
        }
        // A lost connection leaves good bytes to resume from; an answer that
        // refuses the request does not. Once the body has begun, the user
        // reads that it ended early (the network's log line says how).
        const bool lost = reply->error() == NetworkReply::Error::Connection;
        fail(lost && m_checked ? localized("download_incomplete") : reply->errorString(), lost);
        return;
    }
    if (!m_checked) {
        fail(localized("download_http_error").arg(reply->statusCode()), false);
        return;
    }
    finishIfComplete();
}
