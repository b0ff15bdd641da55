/*
 * Sends GET requests through one shared network manager and turns each outcome into a single Reply
 * for the handler. get() merges the parameters into the URL and wraps the network reply in a
 * BoundedReply, which caps the body. When that finishes, the limits, the transfer, the status, the
 * content type and the JSON are tested in this order; the first failure sets the error, and ok
 * becomes true only when all have passed.
 */
#include "HttpJsonClient.h"

#include "BoundedReply.h"
#include "Logging.h"
#include "MainThread.h"
#include "NetworkAccess.h"
#include "NetworkReply.h"
#include "NetworkRequest.h"
#include "WebAddress.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QPointer>

#include <algorithm>

namespace HttpJsonClient {

NetworkAccess *manager()
{
    static NetworkAccess *shared = livingOnMainThread(new NetworkAccess());
    return shared;
}

QString queryString(const QVariantMap &parameters)
{
    // QVariantMap iterates in ascending key order.
    QStringList pairs;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        pairs << QString::fromLatin1(QUrl::toPercentEncoding(it.key())) + QLatin1Char('=') +
                     QString::fromLatin1(QUrl::toPercentEncoding(it.value().toString()));
    }
    return pairs.join(QLatin1Char('&'));
}

QUrl urlWithParameters(const QUrl &url, const QVariantMap &parameters)
{
    if (parameters.isEmpty())
        return url;
    QUrl result = url;
    const QString existing = url.query(QUrl::FullyEncoded);
    const QString added = queryString(parameters);
    // Both halves are percent-encoded already, and strict mode takes them as they are. "a=1" with
    // the parameter b = "x&y" becomes "a=1&b=x%26y", so the ampersand in the value does not split
    // it.
    result.setQuery(existing.isEmpty() ? added : existing + QLatin1Char('&') + added, QUrl::StrictMode);
    return result;
}

namespace {
// Compares the media type alone, without case: "Text/HTML; charset=utf-8" matches "text/html". An
// empty list accepts every type.
bool acceptable(const QString &contentType, const QStringList &types)
{
    if (types.isEmpty())
        return true;
    const QString media = contentType.section(QLatin1Char(';'), 0, 0).trimmed();
    return std::any_of(types.cbegin(), types.cend(),
                       [&](const QString &t) { return media.compare(t, Qt::CaseInsensitive) == 0; });
}
} // namespace

void get(const QUrl &url, const QVariantMap &parameters, const QStringList &acceptableContentTypes, QObject *context,
         Handler handler)
{
    NetworkRequest request(urlWithParameters(url, parameters));
    request.setTransferTimeout(kTimeoutMs);
    request.setRawHeader("Accept", "application/json, text/html");
    BoundedReply::prepare(request);
    NetworkReply *reply = manager()->get(request);
    auto *bounded = new BoundedReply(reply, kMaxReplyBytes);
    QPointer<QObject> guard(context);
    // A null guard alone could mean that no context was given or that it has been destroyed; only
    // in the second case must the handler stay silent.
    const bool guarded = context != nullptr;
    QObject::connect(bounded, &BoundedReply::finished, reply, [=] {
        reply->deleteLater();
        if (guarded && !guard)
            return;
        Reply result;
        result.status = reply->statusCode();
        result.body = bounded->body();
        // Tested first, so that a body stopped at a limit is reported with that limit and not with
        // the transfer error that may come with it.
        if (!bounded->limitError().isEmpty()) {
            result.error = bounded->limitError();
        } else if (reply->error() != NetworkReply::Error::None &&
                   (result.status == 0 || (result.status >= 200 && result.status <= 399))) {
            // No answer, one cut short, or a redirect refused.
            result.error = reply->errorString();
        } else if (result.status < 200 || result.status > 299) {
            // An error status lands here even if the reply reports an error as well: a 404 reads
            // "status 404", because the branch above takes only status 0 and 200 to 399.
            result.error = QStringLiteral("status %1").arg(result.status);
        } else if (!acceptable(reply->contentType(), acceptableContentTypes)) {
            result.error = QStringLiteral("unacceptable content type");
        } else {
            QJsonParseError parse;
            const QJsonDocument doc = QJsonDocument::fromJson(result.body, &parse);
            if (parse.error != QJsonParseError::NoError || doc.isNull()) {
                result.error = QStringLiteral("not JSON: ") + parse.errorString();
            } else {
                result.ok = true;
                result.json = doc.toVariant();
            }
        }
        // A failure of the transfer itself the reply has logged already, and
        // one of the bounds the BoundedReply: one line for each failure.
        if (!result.ok && reply->error() == NetworkReply::Error::None && bounded->limitError().isEmpty()) {
            qCWarning(lcNetwork, "GET %s refused: %s", qUtf8Printable(WebAddress::forLog(request.url())),
                      qUtf8Printable(result.error));
        }
        handler(result);
    });
}

} // namespace HttpJsonClient
