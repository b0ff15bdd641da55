/*
 * Carries one GET through a chain of CurlTransfers, one for each hop, and turns their changed()
 * signal into the reply's own signals. begin() starts a transfer, and onChanged() reports its
 * progress and ends in onRedirect() or complete(). A redirect finishes the reply with an error,
 * waits for redirectAllowed(), or goes on to follow(), which swaps the transfer and calls begin()
 * again. Settings kept in the reply are applied to every new transfer. Once m_finished is set,
 * further changes are ignored.
 */
#include "NetworkReply.h"

#include "CurlTransfer.h"
#include "Logging.h"
#include "NetworkAccess.h"
#include "RedirectRule.h"
#include "WebAddress.h"

#include <curl/curl.h>

namespace {
// curl's errors where the peer or the link failed: the bytes so far are sound.
bool isConnectionError(int code)
{
    // Codes not listed here, CURLE_WRITE_ERROR for one, become Error::Answer in complete().
    switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_HTTP2:
    case CURLE_PARTIAL_FILE:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_ABORTED_BY_CALLBACK:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_HTTP2_STREAM:
        return true;
    default:
        return false;
    }
}

// What a failure of curl's says in our words, where curl's own would mislead:
// a head it could not read is the server's broken reply (no status line, an
// HTTP/0.9 answer, a head line past curl's 100 KB, which curl calls "Out of
// memory").
QString failureText(int code, bool headDone, const QUrl &url, const QString &curlWords)
{
    // With the head read, the failure concerns what came after it, and curl's own words fit.
    if (headDone)
        return curlWords;
    if (code == CURLE_OUT_OF_MEMORY)
        return QStringLiteral("the server's reply was broken: a head line longer than %1 bytes")
            .arg(CurlTransfer::kMaxHeadLineBytes);
    // For an http or https address the scheme itself was fine, so an unsupported protocol here
    // speaks of the reply.
    if (code == CURLE_WEIRD_SERVER_REPLY || (code == CURLE_UNSUPPORTED_PROTOCOL && WebAddress::isWeb(url)))
        return QStringLiteral("the server's reply was broken: ") + curlWords;
    return curlWords;
}

// Scheme, host and port must all match, a missing port counting as the scheme's default: https
// without a port equals https on port 443, but not http on the same host.
bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == QLatin1String("https") ? 443 : 80) ==
               b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}
} // namespace

NetworkReply::NetworkReply(const NetworkRequest &request, NetworkAccess *access)
    : QObject(access), m_request(request), m_access(access), m_currentUrl(request.url())
{
    begin(request);
}

NetworkReply::~NetworkReply() = default;

void NetworkReply::begin(const NetworkRequest &request)
{
    m_transfer = new CurlTransfer(request, this);
    m_transfer->setStopAtRedirect(request.redirectPolicy() != NetworkRequest::RedirectPolicy::Manual);
    m_transfer->setReadBufferSize(m_readBuffer);
    if (m_publicOnly)
        m_transfer->setPublicPeersOnly();
    if (m_sink)
        m_transfer->setBodySink(m_sink);
    connect(m_transfer, &CurlTransfer::changed, this, &NetworkReply::onChanged);
    // A transfer that cannot start says so on a later turn, as any failure.
    m_transfer->start(m_access ? m_access->multi() : nullptr);
}

qint64 NetworkReply::bytesAvailable() const
{
    return m_transfer->bytesAvailable();
}

QByteArray NetworkReply::read(qint64 maxBytes)
{
    return m_transfer->read(maxBytes);
}

void NetworkReply::setReadBufferSize(qint64 bytes)
{
    // Remembered for the transfers of later hops as well as set on the current one.
    m_readBuffer = bytes;
    m_transfer->setReadBufferSize(bytes);
}

void NetworkReply::setBodySink(BodySink sink)
{
    m_sink = std::move(sink);
    m_transfer->setBodySink(m_sink);
}

void NetworkReply::abort()
{
    // A reply that is done stays as it is, so finished() is not sent a second time.
    if (m_finished)
        return;
    m_transfer->abort();
    m_pendingRedirect.clear();
    // Filled in here and not through finishWith(), so a cancelled reply logs no warning. The
    // signal goes last because a slot may delete the reply.
    m_finished = true;
    m_error = Error::Connection;
    m_errorCode = CURLE_ABORTED_BY_CALLBACK;
    m_errorString = QStringLiteral("Operation canceled");
    Q_EMIT finished();
}

void NetworkReply::redirectAllowed()
{
    if (m_finished || !m_pendingRedirect.isValid())
        return;
    // The exchange empties m_pendingRedirect, so a second call does nothing.
    follow(std::exchange(m_pendingRedirect, QUrl()));
}

int NetworkReply::statusCode() const
{
    // Asks the current hop's transfer, so after follow() this is 0 again until the new head is
    // complete.
    return m_transfer->isHeadComplete() ? m_transfer->statusCode() : 0;
}

qint64 NetworkReply::contentLength() const
{
    return m_transfer->isHeadComplete() ? m_transfer->contentLength() : -1;
}

QByteArray NetworkReply::rawHeader(const QByteArray &name) const
{
    return m_transfer->isHeadComplete() ? m_transfer->rawHeader(name) : QByteArray();
}

QString NetworkReply::contentType() const
{
    return QString::fromLatin1(rawHeader("Content-Type"));
}

void NetworkReply::onChanged()
{
    if (m_finished)
        return;
    // Checked before the signals below, so this call does not announce the redirect's head or
    // bytes as the answer's.
    if (m_transfer->isFinished() && !m_transfer->redirectLocation().isEmpty()) {
        onRedirect();
        return;
    }
    // A slot may delete or abort the reply, so both are checked after each signal before a member
    // is touched again.
    QPointer<NetworkReply> self(this);
    if (m_transfer->isHeadComplete() && !m_headTold) {
        m_headTold = true;
        Q_EMIT metaDataChanged();
        if (!self || m_finished)
            return;
    }
    // Bytes that came since the last call share one signal: with 1,000 told and 5,000 received,
    // readyRead() is sent once.
    if (m_transfer->bytesReceived() > m_toldBytes) {
        m_toldBytes = m_transfer->bytesReceived();
        Q_EMIT readyRead();
        if (!self || m_finished)
            return;
    }
    // Comes last, so bytes that arrive together with the end are announced before finished().
    if (m_transfer->isFinished())
        complete();
}

void NetworkReply::onRedirect()
{
    // A relative location is resolved against the current hop, not the address first asked for.
    const QUrl target = m_currentUrl.resolved(QUrl::fromEncoded(m_transfer->redirectLocation()));
    if (!WebAddress::isWeb(target)) {
        finishWith(Error::Answer, CURLE_UNSUPPORTED_PROTOCOL,
                   QStringLiteral("redirect to an address that is not http or https"));
        return;
    }
    const RedirectRule::Verdict verdict = RedirectRule::judge(m_currentUrl, m_transfer->peerAddress(), target);
    if (verdict == RedirectRule::Verdict::Refuse) {
        finishWith(Error::Answer, CURLE_COULDNT_CONNECT, RedirectRule::refusal(target));
        return;
    }
    // The next hop's transfer, whenever it is followed.
    m_publicOnly = verdict == RedirectRule::Verdict::FollowToPublicOnly;
    // The count includes this redirect, so exactly kMaxRedirects are followed and the next one
    // fails.
    if (++m_redirects > NetworkRequest::kMaxRedirects) {
        finishWith(Error::Answer, CURLE_TOO_MANY_REDIRECTS,
                   QStringLiteral("more than %1 redirects").arg(NetworkRequest::kMaxRedirects));
        return;
    }
    if (m_request.redirectPolicy() == NetworkRequest::RedirectPolicy::UserVerified) {
        // Stored before the signal, so a slot may call redirectAllowed() at once. Until that or
        // abort() is called the reply stays unfinished.
        m_pendingRedirect = target;
        Q_EMIT redirected(target);
        return;
    }
    if (m_currentUrl.scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https")) {
        finishWith(Error::Answer, CURLE_UNSUPPORTED_PROTOCOL, QStringLiteral("redirect from https to http refused"));
        return;
    }
    follow(target);
}

void NetworkReply::follow(const QUrl &target)
{
    NetworkRequest request = m_request;
    request.setUrl(target);
    if (!sameOrigin(m_currentUrl, target)) {
        // What proves who we are stays with the host it was meant for.
        request.removeRawHeader("Authorization");
        request.removeRawHeader("Cookie");
    }
    // Changed only after the comparison above, which needs the address of the hop being left.
    m_currentUrl = target;
    // Later: we may be inside the old transfer's own signal.
    CurlTransfer *old = std::exchange(m_transfer, nullptr);
    // Disconnected before abort(), so nothing the old transfer still signals reaches onChanged().
    old->disconnect(this);
    old->abort();
    old->deleteLater();
    begin(request);
}

void NetworkReply::complete()
{
    // Looked at before curl's code, so the error names the refused peer and not just a failed
    // connection.
    if (!m_transfer->refusedPeer().isEmpty()) {
        finishWith(Error::Answer, CURLE_COULDNT_CONNECT,
                   RedirectRule::refusal(m_currentUrl, m_transfer->refusedPeer()));
        return;
    }
    // A curl failure outranks the HTTP status: a 404 whose body breaks off is reported as a
    // connection error with curl's code, not as 404.
    const int code = m_transfer->curlCode();
    const int status = m_transfer->isHeadComplete() ? m_transfer->statusCode() : 0;
    if (code != CURLE_OK)
        finishWith(isConnectionError(code) ? Error::Connection : Error::Answer, code,
                   failureText(code, m_transfer->isHeadComplete(), m_currentUrl, m_transfer->curlError()));
    else if (status >= 400)
        finishWith(Error::Answer, status, QStringLiteral("server replied with status %1").arg(status));
    else if (!m_transfer->isHeadComplete())
        finishWith(Error::Answer, CURLE_WEIRD_SERVER_REPLY, QStringLiteral("no HTTP answer"));
    else
        finishWith(Error::None, 0, QString());
}

void NetworkReply::finishWith(Error error, int code, const QString &why)
{
    // The result is stored before finished() goes out, since a slot may read it or delete the
    // reply; nothing may touch a member after the signal.
    m_finished = true;
    m_error = error;
    m_errorCode = code;
    m_errorString = why;
    if (error != Error::None && !(m_transfer && m_transfer->stoppedBySink()))
        qCWarning(lcNetwork).noquote() << "GET" << WebAddress::forLog(m_currentUrl) << "failed:" << why;
    Q_EMIT finished();
}
