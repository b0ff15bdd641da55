#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <functional>

class NetworkAccess;

// GET requests whose replies are JSON, for the community server. Parameters go
// into the query sorted by key and percent-encoded; a reply counts only with a
// status of 200 to 299, one of the acceptable content types (when any are given)
// and a body that parses as JSON. The body is bounded as it arrives (at most
// kMaxReplyBytes, the low-speed rule and BoundedReply::kTotalTimeMs). The
// handler runs once, on the main thread, and not at all once its context is gone.
namespace HttpJsonClient {
struct Reply
{
    bool ok = false;
    QVariant json;   // the decoded body (an object becomes a QVariantMap)
    int status = 0;  // the HTTP status, 0 without one
    QString error;   // why it failed, for diagnostics
    QByteArray body; // the raw body
};
using Handler = std::function<void(const Reply &reply)>;

void get(const QUrl &url, const QVariantMap &parameters, const QStringList &acceptableContentTypes, QObject *context,
         Handler handler);

// "a=1&b=x%26y": keys in ascending order, keys and values percent-encoded.
QString queryString(const QVariantMap &parameters);
// url with the parameters' query appended to any query it already has.
QUrl urlWithParameters(const QUrl &url, const QVariantMap &parameters);

// The one manager of the application's HTTP requests (main thread).
NetworkAccess *manager();
constexpr int kTimeoutMs = 30000;
// Far above any feed, list page or record the server sends.
constexpr qint64 kMaxReplyBytes = 8 * 1024 * 1024;
} // namespace HttpJsonClient
