#pragma once

#include <QStringList>
#include <QVariantMap>

class QObject;

// Fills a model from JSON: each key of the object sets the writable Qt property
// of the same name, converted to the property's type. Keys without such a
// property, and values that do not convert, are left out.
namespace JsonModelMapper {
// Returns the names of the properties it set.
QStringList apply(QObject *model, const QVariantMap &json);
} // namespace JsonModelMapper
