/*
 * Rebuilds a day's photo list from its record; a record without the key leaves the list empty.
 */
#include "PNPhotoPage.h"

void PNPhotoPage::initWithData(const QVariantMap &dayRecord)
{
    m_photoItems.clear();
    const QVariantList photos = dayRecord.value(photoKey()).toList();
    for (const QVariant &element : photos) {
        Photo copy;
        copy.initWithData(Photo::fromVariant(element));
        m_photoItems.append(copy);
    }
}
