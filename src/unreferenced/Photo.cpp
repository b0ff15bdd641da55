/*
 * Converts a photo to and from a map. Copying from another photo goes through toMap and back, so a
 * new field needs adding to both the reader and the writer.
 */
#include "Photo.h"

void Photo::initWithData(const QVariantMap &data)
{
    m_name = data.value(QStringLiteral("name")).toString();
    m_path = data.value(QStringLiteral("path")).toString();
    m_width = data.value(QStringLiteral("width")).toFloat();
    m_height = data.value(QStringLiteral("height")).toFloat();
    m_time = data.value(QStringLiteral("time")).toString();
}

void Photo::initWithData(const Photo &other)
{
    initWithData(other.toMap());
}

QVariantMap Photo::toMap() const
{
    return {{QStringLiteral("name"), m_name},
            {QStringLiteral("path"), m_path},
            {QStringLiteral("time"), m_time},
            {QStringLiteral("width"), m_width},
            {QStringLiteral("height"), m_height}};
}

Photo Photo::fromVariant(const QVariant &value)
{
    // The exact type is checked because canConvert also accepts convertible types. A value that
    // cannot become a map ends as an empty photo.
    if (value.canConvert<Photo>() && value.metaType() == QMetaType::fromType<Photo>())
        return value.value<Photo>();
    return Photo(value.toMap());
}
