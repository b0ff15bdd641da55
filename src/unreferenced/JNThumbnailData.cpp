/*
 * Builds a thumbnail record by handing the dictionary to JsonModelMapper, with a factory that
 * returns it owned.
 */
#include "JNThumbnailData.h"

#include "JsonModelMapper.h"

JNThumbnailData::JNThumbnailData(const QVariantMap &dict, QObject *parent) : QObject(parent)
{
    JsonModelMapper::apply(this, dict);
}

std::unique_ptr<JNThumbnailData> JNThumbnailData::thumbnailDataWithDict(const QVariantMap &dict)
{
    return std::make_unique<JNThumbnailData>(dict);
}
