/*
 * Looks a list up by its property name at run time; an unknown name reads as an invalid QVariant
 * and so gives no value.
 */
#include "JNSecondSquareBProperties.h"

std::optional<QVariantList> JNSecondSquareBProperties::items(const QString &key) const
{
    const QVariant value = property(key.toUtf8().constData());
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return value.toList();
}
