/*
 * Reduces the camera's settings list to name and value pairs, from reply text or from parsed maps.
 * Both routes skip unusable elements instead of failing, and turn null into empty text. Repeated
 * names stay as separate pairs.
 */
#include "HVSettingPair.h"

#include "OrderedJsonReader.h"

#include <QVariantMap>

namespace {

QVariant storedValue(const OrderedJsonValue &value)
{
    // The store's readers expect a value for every reported name; a null from the
    // camera is kept as an empty text rather than an absent value.
    if (value.kind == OrderedJsonValue::Kind::Null)
        return QStringLiteral("");
    return value.toVariant();
}

} // namespace

namespace HVSettingPairList {

HVSettingPairs fromJsonArray(const OrderedJsonValue &array)
{
    HVSettingPairs pairs;
    if (!array.isArray())
        return pairs;
    for (const OrderedJsonValue &element : array.items) {
        if (!element.isObject() || element.keys.empty())
            continue;
        // Keys and items run in parallel, so the two front entries belong together.
        pairs.append({element.keys.front(), storedValue(element.items.front())});
    }
    return pairs;
}

HVSettingPairs fromReplyText(const QByteArray &replyText, bool *readable)
{
    const auto reply = OrderedJsonReader::parse(replyText);
    const OrderedJsonValue *param = reply ? reply->member(QStringLiteral("param")) : nullptr;
    // Tells an empty list, which is readable, from a reply without a usable one; both return no
    // pairs.
    if (readable)
        *readable = param && param->isArray();
    return param ? fromJsonArray(*param) : HVSettingPairs();
}

HVSettingPairs fromVariantList(const QVariantList &elements)
{
    HVSettingPairs pairs;
    for (const QVariant &element : elements) {
        if (element.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap map = element.toMap();
        if (map.isEmpty())
            continue;
        // QVariantMap is sorted by key, so {"b":1,"a":2} gives "a" here, where the text route
        // gives "b".
        const QVariant value = map.constBegin().value();
        pairs.append({map.constBegin().key(), value.isNull() ? QVariant(QStringLiteral("")) : value});
    }
    return pairs;
}

} // namespace HVSettingPairList
