/*
 * Checks DiskCache against real files under the test's home folder: values come back by key,
 * entries run out, and a damaged file counts as no entry. The tests look at the folder as well as
 * at the getters, since a getter alone can't show whether a file was left behind.
 */
#include "DiskCache.h"
#include "Paths.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

TEST(DiskCache, StoresStringsDataAndImagesByKey)
{
    DiskCache cache(QStringLiteral("TestCache"));
    cache.setStringForKey(QString::fromUtf8("12 s \xe2\x82\xac"), "/tmp/fuse_d/a.mp4time", 86400);
    // The length is given because the bytes begin with a NUL, which would otherwise end the
    // literal at once.
    cache.setDataForKey(QByteArray("\x00\x01\x02", 3), "data", 0);
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    cache.setImageForKey(image, "img", 60);

    EXPECT_EQ(cache.stringForKey("/tmp/fuse_d/a.mp4time"), QString::fromUtf8("12 s \xe2\x82\xac"));
    EXPECT_EQ(cache.dataForKey("data"), QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(cache.imageForKey("img").pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_TRUE(cache.stringForKey("missing").isEmpty());
    EXPECT_TRUE(cache.folderPath().startsWith(Paths::caches()));
    // Keys never become paths of their own.
    EXPECT_TRUE(QFile::exists(cache.folderPath() + "/" + DiskCache::fileNameForKey("/tmp/fuse_d/a.mp4time")));
    // One file for each of the three entries, directly in the folder: the slashes in the first key
    // made no subfolders.
    EXPECT_EQ(QDir(cache.folderPath()).entryList(QDir::Files).size(), 3);

    cache.removeEntryForKey("data");
    EXPECT_FALSE(cache.hasEntryForKey("data"));
    cache.clear();
    EXPECT_FALSE(cache.hasEntryForKey("img"));
    EXPECT_FALSE(QDir(cache.folderPath()).exists());
}

TEST(DiskCache, EntriesExpire)
{
    DiskCache cache(QStringLiteral("TestCache"));
    cache.setStringForKey("soon", "a", 1);
    cache.setStringForKey("later", "b", 3600);
    EXPECT_EQ(cache.stringForKey("a"), QString("soon"));
    // Expiry runs on real time here, so the one-second entry is polled for up to 3 s.
    ASSERT_TRUE(waitUntil([&] { return cache.stringForKey("a").isEmpty(); }, 3000));
    cache.removeExpiredEntries();
    // Only the file of "b", with its 3600 s, is left after the sweep.
    EXPECT_EQ(QDir(cache.folderPath()).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(cache.stringForKey("b"), QString("later"));
}

TEST(DiskCache, CorruptEntryReadsAsMissing)
{
    DiskCache cache(QStringLiteral("TestCache"));
    cache.setStringForKey("x", "k", 0);
    QFile file(cache.folderPath() + "/" + DiskCache::fileNameForKey("k"));
    // WriteOnly truncates, so "junk" replaces the whole entry under the name the cache will look
    // up.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("junk");
    file.close();
    EXPECT_TRUE(cache.stringForKey("k").isEmpty());
}

TEST(DiskCache, SharedCacheFollowsTheHomeFolder)
{
    DiskCache::shared().setStringForKey("v", "k", 0);
    EXPECT_TRUE(DiskCache::shared().folderPath().startsWith(testHome()));
    EXPECT_EQ(DiskCache::shared().stringForKey("k"), QString("v"));
}
