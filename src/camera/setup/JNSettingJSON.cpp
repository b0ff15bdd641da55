/*
 * Asks the server for the firmware record of the last connected camera and turns the answer into
 * one completion call. The serial number comes from the user defaults, requestUrl builds the
 * address, and FirmwareTransport decides whether it may be used before the request goes out. The
 * reply is then tested step by step, and each outcome passes through the finish lambda, which
 * drops it once the context is gone.
 */
#include "JNSettingJSON.h"

#include "AppNames.h"
#include "BoundedReply.h"
#include "Endpoints.h"
#include "FirmwareTransport.h"
#include "HttpJsonClient.h"
#include "Logging.h"
#include "NetworkAccess.h"
#include "NetworkReply.h"
#include "UserDefaults.h"
#include "WebAddress.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

namespace {
// The reply is JSON served as "text/html"; any other type is refused.
bool servedAsHtml(NetworkReply *reply)
{
    // Parameters after the type are cut off first, so "Text/HTML; charset=utf-8" is accepted as
    // "text/html".
    const QString type = reply->contentType();
    return type.section(QLatin1Char(';'), 0, 0).trimmed().compare(QLatin1String("text/html"), Qt::CaseInsensitive) == 0;
}

JNSettingJSON::Error failure(const QString &description, int code = -1)
{
    return JNSettingJSON::Error{QString(), code, description};
}
} // namespace

QUrl JNSettingJSON::requestUrl(const QString &serialNumber)
{
    // A serial number "A+1&B" gives the query "serialNumber=A%2B1%26B". Percent-encoded text is
    // plain ASCII, so fromLatin1 loses nothing.
    QUrl url(Endpoints::serverUrl() + QLatin1String(kPath));
    // Encoded by hand: QUrlQuery would leave "+", "&" or "=" of a serial number
    // as they are and change what the server reads.
    url.setQuery(QStringLiteral("serialNumber=") + QString::fromLatin1(QUrl::toPercentEncoding(serialNumber)),
                 QUrl::StrictMode);
    return url;
}

bool JNSettingJSON::sendFirmwareUpdateRequestWithBlock(QObject *context, Completion completion)
{
    const QString serial = UserDefaults::standard().stringForKey(DefaultsKey::LastConnectedSerial);
    if (serial.isEmpty())
        return false;
    QPointer<QObject> guard(context);
    // Either a record or an error; never both.
    auto finish = [guard, completion](const JNSettingProperties *record, const Error *error) {
        // A null record means failure, and error must then be non-null because it is dereferenced
        // below.
        if (!guard || !completion)
            return;
        if (record)
            completion(*record, std::nullopt);
        else
            completion(std::nullopt, *error);
    };

    const QUrl url = requestUrl(serial);
    if (!FirmwareTransport::isAllowedUrl(url)) {
        qCWarning(lcFirmware).noquote() << "firmware check at" << WebAddress::forLog(url)
                                        << "refused: the server address is not secure";
        // Delivered from the event loop, so completion never runs before this method has returned,
        // just as with a real reply. The result is true here too, because the completion call is
        // still to come.
        QTimer::singleShot(0, context, [finish] {
            const Error error = failure(QStringLiteral("insecure server"));
            finish(nullptr, &error);
        });
        return true;
    }
    NetworkRequest request = FirmwareTransport::request(url);
    BoundedReply::prepare(request);
    NetworkReply *reply = FirmwareTransport::network()->get(request);
    // The record is a few texts: the reply is bounded like every JSON reply.
    auto *bounded = new BoundedReply(reply, HttpJsonClient::kMaxReplyBytes);
    QObject::connect(bounded, &BoundedReply::finished, context, [reply, bounded, finish, url] {
        // deleteLater only takes effect back in the event loop, so the reply can still be read
        // throughout this handler.
        reply->deleteLater();
        const auto fail = [&finish, &url](const Error &error) {
            qCWarning(lcFirmware).noquote()
                << "firmware check at" << WebAddress::forLog(url) << "failed:"
                << (error.description.isEmpty() ? QStringLiteral("the server answered no record") : error.description);
            finish(nullptr, &error);
        };
        // The checks go from the transport inwards: size limit, network error, HTTP status,
        // content type, JSON, server code. The first to fail decides the error, so the body is
        // parsed only after the earlier ones have passed.
        if (!bounded->limitError().isEmpty())
            return fail(failure(bounded->limitError()));
        const int status = reply->statusCode();
        if (reply->error() != NetworkReply::Error::None)
            return fail(failure(reply->errorString(), reply->errorCode()));
        // The status doubles as the error code: a 404 is reported as "HTTP 404" with code 404.
        if (status < 200 || status > 299)
            return fail(failure(QStringLiteral("HTTP %1").arg(status), status));
        if (!servedAsHtml(reply))
            return fail(failure(QStringLiteral("unacceptable content type")));
        QJsonParseError parse{};
        const QJsonDocument document = QJsonDocument::fromJson(bounded->body(), &parse);
        if (parse.error != QJsonParseError::NoError || !document.isObject())
            return fail(failure(QStringLiteral("not JSON")));
        const JNSettingProperties record = JNSettingProperties::fromServerRecord(document.object().toVariantMap());
        // The empty description marks a well-formed answer with another code; the log puts its own
        // words in, while completion receives it empty.
        if (record.code != JNSettingProperties::kSuccessCode)
            return fail(failure(QString()));
        finish(&record, nullptr);
    });
    // A reply that outlives its context is still cleaned up.
    QObject::connect(context, &QObject::destroyed, reply, [reply] {
        // QPointers to the context are already null when destroyed is emitted, so a finish set off
        // by this abort cannot reach completion.
        reply->abort();
        reply->deleteLater();
    });
    return true;
}
