#include "HVHttpTransfer.h"

#include "Localization.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

namespace {
constexpr qint64 kReadBuffer = 1 << 20; // keeps memory flat whatever the file size
constexpr int kSpeedTickMs = 1000;

int defaultPort(const QUrl &url)
{
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

bool isLoopback(const QUrl &url)
{
    if (url.host() == QLatin1String("localhost"))
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}
} // namespace

HVHttpTransfer::HVHttpTransfer(QNetworkAccessManager *network, const QUrl &url, const QString &filePath, qint64 offset,
                               QObject *parent)
    : QObject(parent), m_network(network), m_url(url), m_currentUrl(url), m_file(filePath),
      m_offset(qMax<qint64>(0, offset))
{
    m_idleTimer.setSingleShot(true);
    connect(&m_idleTimer, &ClockTimer::timeout, this, [this] { fail(localized("download_timed_out")); });
    m_speedTimer.setInterval(kSpeedTickMs);
    connect(&m_speedTimer, &ClockTimer::timeout, this, &HVHttpTransfer::onSpeedTick);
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
    return to.scheme() == QLatin1String("http") && isLoopback(to);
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

    QNetworkRequest request;
    if (requestFor) {
        request = requestFor(m_url, m_offset);
    } else {
        request.setUrl(m_url);
        request.setRawHeader("Range", QByteArray("bytes=") + QByteArray::number(m_offset) + '-');
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    }
    // The request's time-out becomes ours, on the application's clock.
    if (request.transferTimeout() > 0)
        m_timeoutMs = request.transferTimeout();
    request.setTransferTimeout(0);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    m_reply = m_network->get(request);
    m_reply->setReadBufferSize(kReadBuffer);
    connect(m_reply, &QNetworkReply::readyRead, this, &HVHttpTransfer::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &HVHttpTransfer::onFinished);
    connect(m_reply, &QNetworkReply::redirected, this, &HVHttpTransfer::onRedirected);
    if (m_timeoutMs > 0)
        m_idleTimer.start(m_timeoutMs);
    m_readAtTick = 0;
    m_slowSinceMs = -1;
    m_speedTimer.start();
}

void HVHttpTransfer::pause()
{
    stop();
}

void HVHttpTransfer::stop()
{
    m_running = false;
    m_idleTimer.stop();
    m_speedTimer.stop();
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort(); // closes the connection at once
        reply->deleteLater();
    }
    if (m_file.isOpen()) {
        m_file.flush();
        m_file.close();
    }
}

void HVHttpTransfer::fail(const QString &error, bool keepsFile)
{
    if (!m_running)
        return;
    m_failureKeepsFile = keepsFile;
    stop();
    if (onFailure)
        onFailure(error);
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
    Q_EMIT m_reply->redirectAllowed();
}

void HVHttpTransfer::onSpeedTick()
{
    if (!m_running)
        return;
    const qint64 now = Clock::nowMs();
    const qint64 bytes = m_read - m_readAtTick;
    m_readAtTick = m_read;
    if (bytes * 1000 >= kLowSpeedBytesPerSecond * kSpeedTickMs) {
        m_slowSinceMs = -1;
        return;
    }
    if (m_slowSinceMs < 0)
        m_slowSinceMs = now - kSpeedTickMs;
    // A trickle holds the only transfer slot: give it up, the bytes stay.
    if (now - m_slowSinceMs >= kLowSpeedTimeMs)
        fail(localized("download_too_slow"));
}

// Decides, before the first byte is written, whether the body belongs in the file
// and where: a 206 must start exactly where the file ends, a 200 replaces it.
bool HVHttpTransfer::checkReply()
{
    if (m_checked)
        return true;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299)
        return false; // reported when the reply finishes
    m_checked = true;

    qint64 rangeTotal = -1;
    if (status == 206) {
        static const QRegularExpression re(QStringLiteral("^bytes\\s+(\\d+)-(\\d+)/(\\d+|\\*)$"));
        // A repeated header arrives joined by ", "; every copy must say the same.
        const QStringList values = QString::fromLatin1(m_reply->rawHeader("Content-Range")).split(QLatin1Char(','));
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
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() >= 0)
        m_announced = length.toLongLong();
    else if (rangeTotal >= 0)
        m_announced = rangeTotal - m_offset;
    // The file is whole at the total the server named for the file; a 200's
    // length is the whole file; otherwise the size the caller knows.
    if (rangeTotal >= 0)
        m_total = rangeTotal;
    else if (status != 206 && m_announced >= 0)
        m_total = m_announced;
    else
        m_total = m_expectedTotal;
    return true;
}

bool HVHttpTransfer::writeAvailable()
{
    qint64 available = m_reply->bytesAvailable();
    if (available <= 0)
        return true;
    if (m_timeoutMs > 0)
        m_idleTimer.start(m_timeoutMs);
    // Never past the announced end: a server that sends more is cut off there.
    const qint64 room = m_total >= 0 ? m_total - m_offset - m_read : -1;
    bool overflow = false;
    if (room >= 0 && available > room) {
        available = room;
        overflow = true;
    }
    if (available > 0) {
        const QByteArray data = m_reply->read(available);
        if (m_file.write(data) != data.size()) {
            fail(m_file.errorString());
            return false;
        }
        m_read += data.size();
        if (onProgress)
            onProgress(data.size(), m_read, m_announced);
        if (!m_running)
            return false;
    }
    if (overflow) {
        finishIfComplete();
        return false;
    }
    return m_running;
}

void HVHttpTransfer::onReadyRead()
{
    if (!m_running || !m_reply)
        return;
    if (!checkReply())
        return;
    writeAvailable();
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
    QNetworkReply *reply = m_reply;
    m_running = false;
    m_reply = nullptr;
    m_idleTimer.stop();
    m_speedTimer.stop();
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

void HVHttpTransfer::onFinished()
{
    if (!m_running || !m_reply)
        return;
    QNetworkReply *reply = m_reply;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
        // A lost connection leaves good bytes to resume from; an answer that
        // refuses the request (404, 416, ...) does not.
        fail(reply->errorString(), reply->error() < QNetworkReply::ProxyConnectionRefusedError);
        return;
    }
    if (status < 200 || status > 299) {
        fail(localized("download_http_error").arg(status), false);
        return;
    }
    if (!checkReply() || !writeAvailable())
        return;
    finishIfComplete();
}
