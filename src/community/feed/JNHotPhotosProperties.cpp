/*
 * Checks the stored value's type on reading, so only an array comes out as a list.
 */
#include "JNHotPhotosProperties.h"

std::optional<QVariantList> JNHotPhotosProperties::picInfoData() const
{
    if (m_picInfoData.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return m_picInfoData.toList();
}
