/*
 * Fetches the feed with one GET and gives the block either a model or an error text.
 */
#include "JNFirstSquareJSON.h"

#include "Endpoints.h"
#include "HttpJsonClient.h"
#include "JNFirstSquareProperties.h"

#include <QUrl>

void JNFirstSquareJSON::loadDataWithBlock(QObject *context, Block block)
{
    const QUrl url(Endpoints::communityApiBase() + feedPath());
    HttpJsonClient::get(url, {}, {QStringLiteral("text/html")}, context, [block](const HttpJsonClient::Reply &reply) {
        if (!reply.ok) {
            block(nullptr, reply.error);
            return;
        }
        // Checked before toMap(), which would turn an array or a bare value into an empty map that
        // passes for a feed without members.
        if (reply.json.typeId() != QMetaType::QVariantMap) {
            block(nullptr, QStringLiteral("the feed is not a JSON object"));
            return;
        }
        block(JNFirstSquareProperties::fromDictionary(reply.json.toMap()), QString());
    });
}
