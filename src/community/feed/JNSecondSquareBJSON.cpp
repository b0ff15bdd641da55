/*
 * Fetches one page of a category list by GET and maps it onto a new model, or passes on an error
 * text. Which list the page carries is not checked here; the caller learns it from
 * JNSecondSquareBProperties::items().
 */
#include "JNSecondSquareBJSON.h"

#include "HttpJsonClient.h"
#include "JNSecondSquareBProperties.h"
#include "JsonModelMapper.h"

#include <QUrl>

void JNSecondSquareBJSON::loadDataWithURLStringWithBlock(const QString &urlString, QObject *context, Block block)
{
    HttpJsonClient::get(QUrl(urlString), {}, {QStringLiteral("text/html")}, context,
                        [block](const HttpJsonClient::Reply &reply) {
                            // Only an object is a page; an array or a bare value is an error.
                            if (!reply.ok || reply.json.typeId() != QMetaType::QVariantMap) {
                                // A failed request keeps its own error; a reply of the wrong shape
                                // gets a fixed text.
                                block(nullptr, reply.ok ? QStringLiteral("not an object") : reply.error);
                                return;
                            }
                            auto model = std::make_shared<JNSecondSquareBProperties>();
                            JsonModelMapper::apply(model.get(), reply.json.toMap());
                            block(model, QString());
                        });
}
