#pragma once

#include "Photo.h"

// One day of the album as copies of its photos.
class PNPhotoPage : public PNBaseModel
{
public:
    PNPhotoPage() = default;
    // The same as initWithData.
    explicit PNPhotoPage(const QVariantMap &dayRecord) { initWithData(dayRecord); }

    // photoItems := a new Photo for each element of the record's "photoKey".
    void initWithData(const QVariantMap &dayRecord);

    QList<Photo> photoItems() const { return m_photoItems; }
    void setPhotoItems(const QList<Photo> &items) { m_photoItems = items; }
    QVariantList totalArr() const { return m_totalArr; }
    void setTotalArr(const QVariantList &value) { m_totalArr = value; }
    QVariantList totalData() const { return m_totalData; }
    void setTotalData(const QVariantList &value) { m_totalData = value; }

    // The key of a day record's photos.
    static QString photoKey() { return QStringLiteral("photoKey"); }

private:
    QList<Photo> m_photoItems;
    QVariantList m_totalArr;
    QVariantList m_totalData;
};
