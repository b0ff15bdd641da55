#pragma once

#include <QStringList>
#include <QVariantMap>
#include <optional>

class QObject;

// Fills a model from JSON: each key of the object sets the writable Qt property
// of the same name, converted to the property's type. Keys without such a
// property, and values that do not convert, are left out.
namespace JsonModelMapper {
// Returns the names of the properties it set. A number beyond the range of an
// integer property is left out, like any value that does not convert.
QStringList apply(QObject *model, const QVariantMap &json);

// A JSON number as a 64-bit integer: only when it is whole and within range
// (a server's 1e300 or 2.5 is none).
std::optional<qint64> wholeNumber(const QVariant &number);
// The text of a JSON number as the server meant it: a whole number in decimal,
// any other as it reads; empty for a number beyond the 64-bit range, which
// counts as missing.
QString numberText(const QVariant &number);
} // namespace JsonModelMapper
