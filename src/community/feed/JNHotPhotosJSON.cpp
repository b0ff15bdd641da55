/*
 * Fetches one page of hot photos by GET and hands the block either a filled model or an error
 * text. The list itself is checked only when JNHotPhotosProperties::picInfoData() is called.
 */
#include "JNHotPhotosJSON.h"

#include "HttpJsonClient.h"
#include "JNHotPhotosProperties.h"
#include "JsonModelMapper.h"

#include <QUrl>

void JNHotPhotosJSON::loadDataWithURLStringBlock(const QString &urlString, QObject *context, Block block)
{
    HttpJsonClient::get(QUrl(urlString), {}, {QStringLiteral("text/html")}, context,
                        [block](const HttpJsonClient::Reply &reply) {
                            // Only an object is a page; an array or a bare value is an error.
                            if (!reply.ok || reply.json.typeId() != QMetaType::QVariantMap) {
                                block(nullptr, reply.ok ? QStringLiteral("not an object") : reply.error);
                                return;
                            }
                            auto model = std::make_shared<JNHotPhotosProperties>();
                            // An object without picInfoData still counts as a success; the model
                            // then gives no list.
                            JsonModelMapper::apply(model.get(), reply.json.toMap());
                            block(model, QString());
                        });
}
