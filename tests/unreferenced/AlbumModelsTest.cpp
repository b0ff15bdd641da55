/*
 * Checks how a day record is cut into rows of four photos, and how photos are read from
 * dictionaries or from one another. Small helpers build photos and day records from an index or a
 * count, so an expected value comes from the same call as the input. The cases share no state and
 * need no camera or window.
 */
#include "PNBaseModel.h"
#include "PNPhotoList.h"
#include "PNPhotoPage.h"
#include "Photo.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

namespace {

// Equal indexes give equal photos, so a case can call this again for its expected value. The fixed
// time puts the photos on one day.
Photo photo(int i)
{
    return Photo(QVariantMap{
        {"name", cameraFileName(i, QStringLiteral(".jpg"), 1)},
        {"path", QString(QStringLiteral("/tmp/fuse_d/DCIM/100MEDIA/") + cameraFileName(i, QStringLiteral(".jpg"), 1))},
        {"time", "2024-05-01 10:00:00"}});
}

QVariantMap day(int count)
{
    QVariantList photos;
    for (int i = 0; i < count; ++i)
        photos << QVariant::fromValue(photo(i));
    // A count of 0 still gives the key, with an empty list, unlike the record without the key
    // checked further down.
    return {{"photoKey", photos}};
}

QList<int> rowSizes(const PNPhotoList &list)
{
    QList<int> out;
    for (const QList<Photo> &row : list.photoLines())
        out << int(row.size());
    return out;
}

} // namespace

TEST(AlbumModels, ADayBecomesRowsOfFourInItsOrder)
{
    const struct
    {
        int photos;
        QList<int> rows;
    } cases[] = {{0, {}}, {1, {1}}, {4, {4}}, {5, {4, 1}}, {8, {4, 4}}, {9, {4, 4, 1}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.photos);
        const PNPhotoList list(day(c.photos));
        EXPECT_EQ(rowSizes(list), c.rows);
        // Row sizes alone would not notice a swapped or repeated photo, so the rows are flattened
        // and compared by name: for 9 photos, 4 + 4 + 1 names, index 0 to 8.
        QStringList names;
        for (const QList<Photo> &row : list.photoLines())
            for (const Photo &p : row)
                names << p.name();
        QStringList expected;
        for (int i = 0; i < c.photos; ++i)
            expected << cameraFileName(i, QStringLiteral(".jpg"), 1);
        EXPECT_EQ(names, expected);
    }
    EXPECT_TRUE(PNPhotoList(QVariantMap{}).photoLines().isEmpty()) << "a record without photoKey";

    // Day records may also hold the photos as dictionaries.
    const PNPhotoPage page(QVariantMap{{"photoKey", QVariantList{photo(7).toMap(), QVariant::fromValue(photo(8))}}});
    ASSERT_EQ(page.photoItems().size(), 2);
    EXPECT_EQ(page.photoItems().at(0), photo(7));
    EXPECT_EQ(page.photoItems().at(1), photo(8));
    EXPECT_TRUE(page.totalArr().isEmpty());
    EXPECT_TRUE(page.totalData().isEmpty());
}

TEST(AlbumModels, PhotoReadsItsKeysFromADictionaryOrAnotherPhoto)
{
    // Width comes as a number and height as text, and both must read as floats; 4000.5 has an
    // exact float value.
    const Photo sized(QVariantMap{{"name", "A.jpg"},
                                  {"path", "/p/A.jpg"},
                                  {"time", "2024-05-01 10:00:00"},
                                  {"width", 4000.5},
                                  {"height", "3000"}});
    EXPECT_EQ(sized.name(), QString("A.jpg"));
    EXPECT_EQ(sized.path(), QString("/p/A.jpg"));
    EXPECT_EQ(sized.time(), QString("2024-05-01 10:00:00"));
    EXPECT_EQ(sized.day(), QString("2024-05-01"));
    EXPECT_FLOAT_EQ(sized.width(), 4000.5f);
    EXPECT_FLOAT_EQ(sized.height(), 3000.f);

    const Photo plain = photo(1);
    EXPECT_EQ(plain.width(), 0.f);
    EXPECT_EQ(plain.height(), 0.f);
    Photo copy;
    copy.initWithData(sized);
    EXPECT_EQ(copy, sized);
    EXPECT_TRUE(Photo(QVariantMap{}).name().isEmpty());
    EXPECT_TRUE(plain.pk().isEmpty());

    const QList<Photo> made = PNBaseModel::ArrayFromDicArr<Photo>({photo(1).toMap(), photo(2).toMap()});
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(made.at(0), photo(1));
    EXPECT_EQ(made.at(1), photo(2));
    EXPECT_TRUE(PNBaseModel::ArrayFromDicArr<Photo>({}).isEmpty());
    EXPECT_EQ(PNBaseModel::ArrayFromDicArr<PNBaseModel>({QVariantMap{{"pk", "x"}}}).size(), 1);
}
