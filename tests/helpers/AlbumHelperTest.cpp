#include "AlbumHelper.h"
#include "Paths.h"
#include "PhotoLibrary.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

// The once-token is per process; ctest runs every test in its own process.
namespace {

QString savedAsset(const QColor &colour, const QString &name)
{
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(colour);
    const QString file = QDir(testHome()).filePath(name);
    EXPECT_TRUE(image.save(file, "JPG"));
    QString url;
    EXPECT_EQ(PhotoLibrary::shared().saveImageFile(file, &url), QString());
    return url;
}

int albumsNamed(const QString &name)
{
    return int(PhotoLibrary::shared().albumNames().count(name));
}

// The first call makes "zorvik"; later calls do nothing, even after the user
// deleted the album.
TEST(AlbumHelperTest, ZorvikAlbumOncePerRun)
{
    PhotoLibrary &library = PhotoLibrary::shared();
    ASSERT_FALSE(library.albumExists(QStringLiteral("zorvik")));
    AlbumHelper::addZorvikAlbumForIOS8();
    EXPECT_EQ(albumsNamed(QStringLiteral("zorvik")), 1);
    ASSERT_TRUE(QDir(QDir(library.rootPath()).filePath(QStringLiteral("zorvik"))).removeRecursively());
    AlbumHelper::addZorvikAlbumForIOS8();
    EXPECT_FALSE(library.albumExists(QStringLiteral("zorvik")));
}

// Many callers at once, on several threads, still make one album per name,
// and an album differing only in letter case is another album.
TEST(AlbumHelperTest, OneAlbumPerNameUnderConcurrentCalls)
{
    PhotoLibrary &library = PhotoLibrary::shared();
    ASSERT_EQ(library.createAlbum(QStringLiteral("Zorvik")), QString());
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([i] {
            if (i % 2)
                AlbumHelper::addZorvikAlbumForIOS8();
            else
                AlbumHelper::addCustomAlbum(QStringLiteral("zorvik"));
        });
    }
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(albumsNamed(QStringLiteral("zorvik")), 1);
    EXPECT_EQ(albumsNamed(QStringLiteral("Zorvik")), 1);
    // An existing album is left as it is (its items stay).
    const QString url = savedAsset(Qt::red, QStringLiteral("r.jpg"));
    ASSERT_EQ(library.addAssetToAlbum(url, QStringLiteral("zorvik")), QString());
    AlbumHelper::addCustomAlbum(QStringLiteral("zorvik"));
    EXPECT_EQ(library.assetsInAlbum(QStringLiteral("zorvik")).size(), 1);
}

// Every add answers exactly once, on the main thread after the call returned:
// into an existing album, into a missing one (made first), for a missing
// asset, for a name that is no plain album name (nothing made outside the
// library).
TEST(AlbumHelperTest, EveryAddCompletesExactlyOnce)
{
    PhotoLibrary &library = PhotoLibrary::shared();
    const QString url = savedAsset(Qt::green, QStringLiteral("g.jpg"));
    ASSERT_EQ(library.createAlbum(QStringLiteral("zorvik")), QString());

    struct Case
    {
        QString asset;
        QString album;
        bool ok;
    };
    const QList<Case> cases = {
        {url, QStringLiteral("zorvik"), true},
        {url, QStringLiteral("Trips"), true},
        {QStringLiteral("assets-library://asset/missing.jpg"), QStringLiteral("zorvik"), false},
        {url, QStringLiteral("../outside"), false},
    };
    QObject context;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.album.toStdString());
        auto calls = std::make_shared<int>(0);
        auto error = std::make_shared<QString>();
        bool returned = false;
        AlbumHelper::addAssetToAlbum(c.asset, c.album, &context, [calls, error, &returned](const QString &e) {
            EXPECT_TRUE(returned);
            ++*calls;
            *error = e;
        });
        returned = true;
        ASSERT_TRUE(waitUntil([&] { return *calls > 0; }));
        settleEvents();
        EXPECT_EQ(*calls, 1);
        EXPECT_EQ(error->isEmpty(), c.ok) << error->toStdString();
        if (c.ok) {
            EXPECT_EQ(library.assetsInAlbum(c.album).size(), 1);
        }
    }
    EXPECT_EQ(albumsNamed(QStringLiteral("Trips")), 1);
    EXPECT_FALSE(QFileInfo::exists(QDir(library.rootPath()).filePath(QStringLiteral("../outside"))));

    // A context that is gone by the answer is never called.
    auto gone = std::make_unique<QObject>();
    auto calls = std::make_shared<int>(0);
    AlbumHelper::addAssetToAlbum(url, QStringLiteral("zorvik"), gone.get(), [calls](const QString &) { ++*calls; });
    gone.reset();
    settleEvents();
    EXPECT_EQ(*calls, 0);
}

} // namespace
