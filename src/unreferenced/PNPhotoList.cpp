/*
 * Cuts one day's photos into table rows: ten photos give rows of 4, 4 and 2, and a day without
 * photos gives no rows.
 */
#include "PNPhotoList.h"

#include "PNPhotoPage.h"

void PNPhotoList::initWithData(const QVariantMap &dayRecord)
{
    m_photoLines.clear();
    const QList<Photo> items = PNPhotoPage(dayRecord).photoItems();
    const qsizetype n = items.size();
    for (qsizetype i = 0; i < n / kPhotosPerRow; ++i)
        m_photoLines.append(items.mid(i * kPhotosPerRow, kPhotosPerRow));
    if (n % kPhotosPerRow > 0)
        m_photoLines.append(items.mid((n / kPhotosPerRow) * kPhotosPerRow));
}
