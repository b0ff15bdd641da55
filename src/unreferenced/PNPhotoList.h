#pragma once

#include "Photo.h"

// One day of the album as the album page shows it: rows of four photos, the
// last row holding the rest.
class PNPhotoList : public PNBaseModel
{
public:
    static constexpr int kPhotosPerRow = 4;

    PNPhotoList() = default;
    // The same as initWithData.
    explicit PNPhotoList(const QVariantMap &dayRecord) { initWithData(dayRecord); }

    void initWithData(const QVariantMap &dayRecord);

    QList<QList<Photo>> photoLines() const { return m_photoLines; }
    void setPhotoLines(const QList<QList<Photo>> &lines) { m_photoLines = lines; }

private:
    QList<QList<Photo>> m_photoLines;
};
