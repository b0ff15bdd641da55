/*
 * Checks how camera folder listings become photo and video records. An entry maps a file name to
 * "size|time"; the constructor splits it and builds the camera path, while appendFolderListing
 * sorts entries into two lists and joins a "_thm" copy to its main video. The caller's lists carry
 * over between calls, so repeated folders and other folders meet the records already there.
 * Sorting, folder names, the link to a thumbnail view and the archive form are checked on their
 * own.
 */
#include "HVFileManagerObject.h"
#include "ArchiveDamage.h"
#include "HVThumbImageView.h"
#include "TestEnv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// The options behind the blank must not end up in a record's path, which is the folder followed by
// the file name.
const QString kFolderParam = "/tmp/fuse_d/DCIM/100MEDIA/ -D -S";

QVariantMap entry(const QString &name, const QString &value)
{
    return {{name, value}};
}

// Malformed JSON or a missing "listing" gives an empty list instead of an error, so a typo in a
// test's text shows up as missing records.
QVariantList listingOf(const char *json)
{
    return QJsonDocument::fromJson(json).object().value("listing").toArray().toVariantList();
}

QStringList namesOf(const QList<HVFileManagerObject::Ptr> &records)
{
    QStringList names;
    for (const auto &record : records)
        names.append(record->name);
    return names;
}

TEST(HVFileManagerObjectTest, PhotoAndPlainVideoFromAListingEntry)
{
    const HVFileManagerObject photo(entry("ZRVK0001.jpg", "900 bytes|2016-01-02 03:04:05"), kFolderParam, 0, true,
                                    false);
    EXPECT_EQ(photo.name, "ZRVK0001.jpg");
    EXPECT_EQ(photo.path, "/tmp/fuse_d/DCIM/100MEDIA/ZRVK0001.jpg");
    EXPECT_EQ(photo.size, 900);
    EXPECT_EQ(photo.time, "2016-01-02 03:04:05");
    // A photo has no main file, and its unused texts are null, which is stricter than empty in Qt.
    EXPECT_TRUE(photo.duration.isNull());
    EXPECT_TRUE(photo.nameMain.isNull());
    EXPECT_TRUE(photo.pathMain.isNull());
    EXPECT_EQ(photo.sizeMain, 0);
    EXPECT_FALSE(photo.isLoaded);
    EXPECT_FALSE(photo.isSelect);
    EXPECT_EQ(photo.imgView(), nullptr);

    const HVFileManagerObject video(entry("ZRVK0002.mp4", "900 bytes|2016-01-02 03:04:05"), kFolderParam, 0, false,
                                    false);
    // A video without a copy is its own main file. The size argument passed in is 0, so the 900 in
    // sizeMain comes from the entry itself.
    EXPECT_EQ(video.nameMain, video.name);
    EXPECT_EQ(video.pathMain, video.path);
    EXPECT_EQ(video.sizeMain, 900);
    EXPECT_EQ(video.duration, "0");

    // The photo flag wins when both are set.
    const HVFileManagerObject both(entry("ZRVK0002.mp4", "1 x|t"), kFolderParam, 7, true, true);
    EXPECT_TRUE(both.nameMain.isNull());
    EXPECT_EQ(both.sizeMain, 0);
}

TEST(HVFileManagerObjectTest, EntriesBreakingTheContractGiveEmptyParts)
{
    // The size is the number at the very start: "abc 5|t" gives 0, not 5. The time is the part
    // between the first and second bar, so "77 x|a|b" gives "a", and without a bar it is empty. A
    // number too long for qint64 ends as a run of nines that still fits, instead of wrapping
    // round.
    const struct
    {
        QString value;
        qint64 size;
        QString time;
    } table[] = {
        {"123", 123, QString()},
        {"abc 5|t", 0, "t"},
        {"", 0, QString()},
        {"77 x|a|b", 77, "a"},
        {"99999999999999999999999 x|t", 999999999999999999, "t"},
        {"12|date", 12, "date"},
    };
    for (const auto &row : table) {
        const HVFileManagerObject r(entry("P.jpg", row.value), kFolderParam, 0, true, false);
        EXPECT_EQ(r.size, row.size) << row.value.toStdString();
        EXPECT_EQ(r.time, row.time) << row.value.toStdString();
    }
    // A parameter too short to hold a folder still gives a path under /tmp/fuse_d/DCIM/. The
    // folder part is then empty, which leaves the double slash.
    const HVFileManagerObject shortParam(entry("P.jpg", "1 x|t"), "/tmp", 0, true, false);
    EXPECT_EQ(shortParam.path, "/tmp/fuse_d/DCIM//P.jpg");
    const HVFileManagerObject noEntry(QVariantMap(), kFolderParam, 0, false, false);
    EXPECT_EQ(noEntry.size, 0);
}

TEST(HVFileManagerObjectTest, VideoNamesInAnyLetterCase)
{
    // The match looks for ".mp4" anywhere in the name, so "a.mp4.jpg" counts as a video, while
    // "mp3.m4v" has no such part.
    for (const char *video : {"V1.mp4", "V1.MP4", "V1.Mp4", "V1_thm.mp4", "a.mp4.jpg"})
        EXPECT_TRUE(HVFileManagerObject::isVideoName(video)) << video;
    for (const char *photo : {"P1.jpg", "P1.JPG", "mp3.m4v", ""})
        EXPECT_FALSE(HVFileManagerObject::isVideoName(photo)) << photo;
    // The extension keeps its letter case, because the result has to equal the main file's name as
    // listed; "ZRVK0005_thm.MP4" pairs with "ZRVK0005.MP4" further down.
    EXPECT_EQ(HVFileManagerObject::mainNameOfCopy("ZRVK0003_thm.mp4"), "ZRVK0003.mp4");
    EXPECT_EQ(HVFileManagerObject::mainNameOfCopy("ZRVK0003_thm.MP4"), "ZRVK0003.MP4");
}

TEST(HVFileManagerObjectTest, ListingPairsCopiesListedAfterTheirMainFile)
{
    const QVariantList listing = listingOf(R"({"rval":0,"msg_id":1282,"listing":[
        {"ZRVK0001.jpg":"900 bytes|2016-01-01 10:00:00"},
        {"ZRVK0003.mp4":"500 bytes|2016-01-01 11:00:00"},
        {"ZRVK0003_thm.mp4":"40 bytes|2016-01-01 11:00:01"},
        {"ZRVK0004_thm.mp4":"30 bytes|2016-01-01 12:00:01"},
        {"ZRVK0004.mp4":"600 bytes|2016-01-01 12:00:00"},
        {"ZRVK0005.MP4":"700 bytes|2016-01-01 13:00:00"},
        {"ZRVK0005_thm.MP4":"70 bytes|2016-01-01 13:00:01"},
        {"ZRVK0002.JPG":"800 bytes|2016-01-01 14:00:00"},
        "not an entry", {"a":"1 x|t","b":"2 x|t"}]})");
    QList<HVFileManagerObject::Ptr> photos;
    QList<HVFileManagerObject::Ptr> videos;
    // The bare string and the object with two keys at the end of the listing do not name one file,
    // so they add nothing to either list.
    HVFileManagerObject::appendFolderListing(listing, kFolderParam, photos, videos);

    EXPECT_EQ(namesOf(photos), QStringList({"ZRVK0001.jpg", "ZRVK0002.JPG"}));
    // ZRVK0003 paired with its copy; ZRVK0004's copy came first and is dropped; the
    // upper-case ZRVK0005 is a video and pairs like the others.
    EXPECT_EQ(namesOf(videos), QStringList({"ZRVK0003_thm.mp4", "ZRVK0004.mp4", "ZRVK0005_thm.MP4"}));
    // A paired record describes the copy in name, path, size and time, and the main file in the
    // fields ending in Main: 40 bytes for the copy, 500 for the main.
    const auto &paired = videos[0];
    EXPECT_EQ(paired->size, 40);
    EXPECT_EQ(paired->nameMain, "ZRVK0003.mp4");
    EXPECT_EQ(paired->sizeMain, 500);
    EXPECT_EQ(paired->path, "/tmp/fuse_d/DCIM/100MEDIA/ZRVK0003_thm.mp4");
    EXPECT_EQ(paired->pathMain, "/tmp/fuse_d/DCIM/100MEDIA/ZRVK0003.mp4");
    EXPECT_EQ(paired->time, "2016-01-01 11:00:01");
    EXPECT_EQ(paired->duration, "0");
    EXPECT_EQ(videos[1]->sizeMain, 600);
    EXPECT_EQ(videos[2]->pathMain, "/tmp/fuse_d/DCIM/100MEDIA/ZRVK0005.MP4");
    EXPECT_EQ(videos[2]->sizeMain, 700);

    // Newest first: 13:00:01, then 12:00:00, then 11:00:01, which is the copies' own time where
    // there is a pair.
    HVFileManagerObject::sortByTimeThenName(videos);
    EXPECT_EQ(namesOf(videos), QStringList({"ZRVK0005_thm.MP4", "ZRVK0004.mp4", "ZRVK0003_thm.mp4"}));
}

TEST(HVFileManagerObjectTest, CopiesPairOnlyWithinTheirOwnFolder)
{
    QList<HVFileManagerObject::Ptr> photos;
    QList<HVFileManagerObject::Ptr> videos;
    HVFileManagerObject::appendFolderListing(listingOf(R"({"listing":[{"ZRVK0001.mp4":"500 x|t1"}]})"),
                                             "/tmp/fuse_d/DCIM/100MEDIA/ -D -S", photos, videos);
    HVFileManagerObject::appendFolderListing(listingOf(R"({"listing":[{"ZRVK0001_thm.mp4":"40 x|t2"}]})"),
                                             "/tmp/fuse_d/DCIM/101MEDIA/ -D -S", photos, videos);
    // The second call sees the first folder's main file in the same list and must not take it for
    // its own. The copy from 101MEDIA therefore has no main and is dropped, leaving the 100MEDIA
    // record unpaired.
    ASSERT_EQ(videos.size(), 1);
    EXPECT_EQ(videos[0]->path, "/tmp/fuse_d/DCIM/100MEDIA/ZRVK0001.mp4");
}

// One record per camera path: a name listed twice, or read the same twice,
// gives the first entry's record, and a pair stands for its copy and its main
// file. A name that was not read exactly (the reader's stand-in for bytes it
// could not read, half a surrogate pair) names no file and is not listed.
TEST(HVFileManagerObjectTest, OneRecordPerCameraPathAndOnlyExactNames)
{
    const QString replaced = QStringLiteral("a") + QChar(QChar::ReplacementCharacter) + QStringLiteral(".jpg");
    const QString halfPair = QStringLiteral("b") + QChar(char16_t(0xD800)) + QStringLiteral(".jpg");
    // The sizes tell which entry won. "dup.jpg" keeps 10 and drops 11; the video keeps main size
    // 500 over 501 and copy size 50 over 51. The entry with 502 comes after the pairing, when the
    // main's name is no longer that of a record, and still has to count as known. ".." names no
    // file and is skipped.
    const QList<std::pair<QString, int>> entries{{"dup.jpg", 10},
                                                 {"dup.jpg", 11},
                                                 {replaced, 1},
                                                 {replaced, 2},
                                                 {halfPair, 3},
                                                 {"..", 4},
                                                 {"ZRVK0001.mp4", 500},
                                                 {"ZRVK0001.mp4", 501},
                                                 {"ZRVK0001_thm.mp4", 50},
                                                 {"ZRVK0001_thm.mp4", 51},
                                                 {"ZRVK0001.mp4", 502},
                                                 {"ZRVK0002.jpg", 9}};
    QVariantList listing;
    for (const auto &[name, size] : entries)
        listing << QVariantMap{{name, QStringLiteral("%1 x|t").arg(size)}};
    QList<HVFileManagerObject::Ptr> photos;
    QList<HVFileManagerObject::Ptr> videos;
    HVFileManagerObject::appendFolderListing(listing, kFolderParam, photos, videos);
    EXPECT_EQ(namesOf(photos), QStringList({"dup.jpg", "ZRVK0002.jpg"}));
    EXPECT_EQ(photos.value(0)->size, 10);
    ASSERT_EQ(namesOf(videos), QStringList({"ZRVK0001_thm.mp4"}));
    EXPECT_EQ(videos[0]->size, 50);
    EXPECT_EQ(videos[0]->sizeMain, 500);
    EXPECT_EQ(videos[0]->pathMain, "/tmp/fuse_d/DCIM/100MEDIA/ZRVK0001.mp4");

    // The same folder listed again adds no record.
    HVFileManagerObject::appendFolderListing(listing, kFolderParam, photos, videos);
    // The lists passed in already hold these paths, so the second call has to recognise them,
    // including a main file that is present only through its pair.
    EXPECT_EQ(photos.size(), 2);
    EXPECT_EQ(videos.size(), 1);
}

TEST(HVFileManagerObjectTest, MediaFolderNamesMatchAsAWhole)
{
    for (const char *name : {"100MEDIA/", "999MEDIA/"})
        EXPECT_TRUE(HVFileManagerObject::isMediaFolderName(QString::fromUtf8(name))) << name;
    // The newline cases catch a pattern whose end anchor also matches before a final line break.
    // The name with Arabic-Indic digits catches a Unicode digit test, since only 0 to 9 may pass.
    for (const char *name : {"101MEDIA/\n", "\n101MEDIA/", "101MEDIA", "1010MEDIA/", "10AMEDIA/", "101media/",
                             "101MEDIA/x", "101MEDIA//", "\u0661\u0660\u0661MEDIA/", ""})
        EXPECT_FALSE(HVFileManagerObject::isMediaFolderName(QString::fromUtf8(name))) << name;
}

// A card of many thousand files pairs each copy with its own main file, in the
// listing's order, the same way a short listing does (the pairing is linear;
// its speed is measured in the benchmarks).
TEST(HVFileManagerObjectTest, LargeListingPairsEveryCopy)
{
    constexpr int kVideos = 10000;
    QVariantList listing;
    // Main file i gets size 1000 + i, so a copy joined to the wrong main shows in sizeMain.
    for (int i = 0; i < kVideos; ++i)
        listing << QVariantMap{{cameraFileName(i, QStringLiteral(".mp4"), 5), QStringLiteral("%1 x|t").arg(1000 + i)}};
    // Copies in reverse order, every other one, and one whose main is missing.
    for (int i = kVideos - 1; i >= 0; i -= 2)
        listing << QVariantMap{{cameraFileName(i, QStringLiteral("_thm.mp4"), 5), QStringLiteral("7 x|t")}};
    listing << QVariantMap{{QStringLiteral("NOMAIN_thm.mp4"), QStringLiteral("7 x|t")}};
    QList<HVFileManagerObject::Ptr> photos;
    QList<HVFileManagerObject::Ptr> videos;
    HVFileManagerObject::appendFolderListing(listing, "/tmp/fuse_d/DCIM/100MEDIA/ -D -S", photos, videos);
    // 5000 unpaired mains and 5000 pairs make 10000; the copy without a main adds none. Stopping
    // here on a mismatch keeps the indexing below within the list.
    ASSERT_EQ(videos.size(), kVideos);
    // Unpaired mains keep their order; copies follow in the order they came.
    for (int k = 0; k < kVideos / 2; ++k)
        EXPECT_EQ(videos[k]->name, cameraFileName(2 * k, QStringLiteral(".mp4"), 5));
    // A pair leaves its main's old place and goes to the end. The copies were listed from 9999
    // downwards in steps of two, so k = 0 is file 9999 with main size 10999, and k = 4999 is file
    // 1 with main size 1001.
    for (int k = 0; k < kVideos / 2; ++k) {
        const auto &copy = videos[kVideos / 2 + k];
        const int i = kVideos - 1 - 2 * k;
        ASSERT_EQ(copy->name, cameraFileName(i, QStringLiteral("_thm.mp4"), 5));
        EXPECT_EQ(copy->sizeMain, 1000 + i);
    }
}

TEST(HVFileManagerObjectTest, SortByTimeThenNameDescending)
{
    QList<HVFileManagerObject::Ptr> records;
    // The times are year-first texts of fixed width, so their text order is their time order. A
    // and C share a time, and the name decides between them, also descending, which puts C first.
    for (const auto &[name, time] : QList<QPair<QString, QString>>{{"A.jpg", "2016-01-01 10:00:00"},
                                                                   {"C.jpg", "2016-01-01 10:00:00"},
                                                                   {"B.jpg", "2016-02-01 09:00:00"},
                                                                   {"D.jpg", "2015-12-31 23:59:59"}}) {
        auto record = std::make_shared<HVFileManagerObject>();
        record->name = name;
        record->time = time;
        records.append(record);
    }
    HVFileManagerObject::sortByTimeThenName(records);
    EXPECT_EQ(namesOf(records), QStringList({"B.jpg", "C.jpg", "A.jpg", "D.jpg"}));
}

TEST(HVFileManagerObjectTest, ThumbnailViewIsForgottenWhenItGoes)
{
    HVFileManagerObject record;
    auto *view = new HVThumbImageView;
    record.setImgView(view);
    EXPECT_EQ(record.imgView(), view);
    // The record does not own the view. Once the view is deleted elsewhere, the record must answer
    // null and not a dangling pointer.
    delete view;
    EXPECT_EQ(record.imgView(), nullptr);
}

TEST(HVFileManagerObjectTest, ArchiveKeepsPathAndSelectionOnly)
{
    // The fields that are not archived get values other than their defaults, such as size 40 and
    // isLoaded true, so finding defaults after the round trip proves that they were left out.
    HVFileManagerObject record(entry("V1_thm.mp4", "40 x|t"), kFolderParam, 500, false, true);
    record.isSelect = true;
    record.isLoaded = true;
    const auto restored = HVFileManagerObject::fromArchivedData(record.archivedData());
    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ(restored->path, record.path);
    EXPECT_TRUE(restored->isSelect);
    EXPECT_TRUE(restored->name.isEmpty());
    EXPECT_TRUE(restored->nameMain.isEmpty());
    EXPECT_EQ(restored->size, 0);
    EXPECT_EQ(restored->sizeMain, 0);
    EXPECT_FALSE(restored->isLoaded);
    EXPECT_FALSE(HVFileManagerObject::fromArchivedData("garbage").has_value());
    EXPECT_FALSE(HVFileManagerObject::fromArchivedData(record.archivedData().left(7)).has_value());
    // Values that overflowed the stack or asked for gigabytes read as none.
    const QByteArray beforeValue =
        streamed([](QDataStream &out) { out << quint32(0x48564631) << quint32(1) << QStringLiteral("Path"); });
    // The prefix ends right after the "Path" key, where a value would follow, so the damage is met
    // while that value is being read.
    for (const ArchiveDamage &damage : archiveDamages()) {
        EXPECT_FALSE(HVFileManagerObject::fromArchivedData(damage.make(beforeValue, record.archivedData())).has_value())
            << damage.name;
    }
}

} // namespace
