#pragma once

#include "ParsedJson.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>
#include <vector>

// A JSON value that keeps the members of each object in the order of the text.
// QJsonObject and QVariantMap sort their keys, but the camera's settings reply
// names each setting by "the first member" of an element, so the order matters.
struct OrderedJsonValue
{
    enum class Kind { Null, Bool, Number, String, Array, Object };

    Kind kind = Kind::Null;
    QVariant scalar;                     // Bool, Number (qint64 or double), String
    std::vector<OrderedJsonValue> items; // Array elements, or Object member values
    std::vector<QString> keys;           // Object member names, parallel to items

    bool isObject() const { return kind == Kind::Object; }
    bool isArray() const { return kind == Kind::Array; }

    // The value of the last member with this name (as a dictionary would keep it).
    const OrderedJsonValue *member(const QString &name) const;

    // Plain Qt form; objects become QVariantMap (member order is lost there).
    QVariant toVariant() const;
};

// Reads a JSON text keeping each object's member order (the settings list).
// It reads with ParsedJson, so the link and the settings store accept the same
// texts.
class OrderedJsonReader
{
public:
    // Nesting deeper than this is refused rather than risking the stack.
    static constexpr int kMaxDepth = ParsedJson::kMaxDepth;

    // The value of a complete JSON text, or nothing when the text is not JSON.
    static std::optional<OrderedJsonValue> parse(const QByteArray &text);
};
