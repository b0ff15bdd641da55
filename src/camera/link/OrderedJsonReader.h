#pragma once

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

// The one reader of the camera's JSON: the link splits its stream with it and
// the settings store reads the settings list with it, so both accept the same
// texts. Unlike strict JSON it keeps raw control characters inside strings, as
// the camera writes them.
class OrderedJsonReader
{
public:
    // Nesting deeper than this is refused rather than risking the stack.
    static constexpr int kMaxDepth = 64;

    // The value of a complete JSON text, or nothing when the text is not JSON.
    static std::optional<OrderedJsonValue> parse(const QByteArray &text);
    // The same grammar straight into Qt's values, for one object's text
    // (objects become QVariantMap, arrays QVariantList, integers qint64).
    // False when the text is not one JSON object.
    static bool parseObject(const char *data, qsizetype length, QVariantMap *out);
    // The object at the start of the bytes, whatever follows it; *used is its
    // length. On failure *incomplete tells whether the bytes ended too soon.
    static bool parseObjectPrefix(const char *data, qsizetype length, QVariantMap *out, qsizetype *used,
                                  bool *incomplete);
};
