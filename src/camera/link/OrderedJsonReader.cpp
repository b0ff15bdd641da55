/*
 * Turns JSON text into a tree that keeps member order. ParsedJson first checks the whole text,
 * then its values are copied recursively into OrderedJsonValue nodes. Lookups and the conversion
 * to Qt types work on that copy alone.
 */
#include "OrderedJsonReader.h"

#include "ParsedJson.h"

#include <QVariantList>

namespace {

// Recurses once per nesting level; the depth is bounded because ParsedJson::parse refuses text
// nested past kMaxDepth.
OrderedJsonValue ordered(const ParsedJson &value)
{
    OrderedJsonValue out;
    switch (value.kind()) {
    case ParsedJson::Kind::Null:
        out.kind = OrderedJsonValue::Kind::Null;
        break;
    case ParsedJson::Kind::Bool:
        out.kind = OrderedJsonValue::Kind::Bool;
        out.scalar = value.toVariant();
        break;
    case ParsedJson::Kind::Number:
        out.kind = OrderedJsonValue::Kind::Number;
        out.scalar = value.toVariant();
        break;
    case ParsedJson::Kind::String:
        out.kind = OrderedJsonValue::Kind::String;
        out.scalar = value.toString();
        break;
    case ParsedJson::Kind::Array: {
        out.kind = OrderedJsonValue::Kind::Array;
        const QList<ParsedJson> elements = value.elements();
        out.items.reserve(size_t(elements.size()));
        for (const ParsedJson &element : elements)
            out.items.push_back(ordered(element));
        break;
    }
    case ParsedJson::Kind::Object: {
        out.kind = OrderedJsonValue::Kind::Object;
        const auto members = value.members();
        out.keys.reserve(size_t(members.size()));
        out.items.reserve(size_t(members.size()));
        // Repeated names are kept: {"a":1,"a":2} gives two keys and two items.
        for (const auto &[key, member] : members) {
            out.keys.push_back(key);
            out.items.push_back(ordered(member));
        }
        break;
    }
    }
    return out;
}

} // namespace

// The result points into items, so it is good only while this value lives unchanged.
const OrderedJsonValue *OrderedJsonValue::member(const QString &name) const
{
    if (kind != Kind::Object)
        return nullptr;
    // Searched from the back so the last duplicate wins: for {"a":1,"a":2} i starts at 1 and finds
    // the 2.
    for (size_t i = keys.size(); i-- > 0;) {
        if (keys[i] == name)
            return &items[i];
    }
    return nullptr;
}

QVariant OrderedJsonValue::toVariant() const
{
    switch (kind) {
    case Kind::Null:
        return QVariant();
    case Kind::Bool:
    case Kind::Number:
    case Kind::String:
        return scalar;
    case Kind::Array: {
        QVariantList list;
        list.reserve(qsizetype(items.size()));
        for (const auto &item : items)
            list.append(item.toVariant());
        return list;
    }
    case Kind::Object: {
        QVariantMap map;
        // insert overwrites, so a repeated name ends with its last value, as in member().
        for (size_t i = 0; i < keys.size(); ++i)
            map.insert(keys[i], items[i].toVariant());
        return map;
    }
    }
    return QVariant();
}

std::optional<OrderedJsonValue> OrderedJsonReader::parse(const QByteArray &text)
{
    const ParsedJson value = ParsedJson::parse(text);
    // Tested first because kind() reports Null for a failed parse too, which would pass as a JSON
    // null.
    if (!value.isValid())
        return std::nullopt;
    return ordered(value);
}
