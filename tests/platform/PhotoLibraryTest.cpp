/*
 * Runs the photo library on real files under the test home: saving pictures and videos as assets,
 * filing them into albums and refusing bad input. The saving and album calls return an error text,
 * where an empty string means success, and the save calls hand the asset's URL back through a
 * pointer. That URL is what the album calls and filePathForAssetUrl take. The first test expects
 * exact totals, so it needs a library with nothing saved and no albums.
 */
#include "PhotoLibrary.h"
#include "AlbumHelper.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {
// The image format follows from the extension in the name, as save() is given none. Calling it
// again with the same name overwrites the earlier file.
QString writeImageFile(const QString &name, QColor colour)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = QDir(testHome()).filePath(name);
    image.save(path);
    return path;
}
} // namespace

TEST(PhotoLibraryTest, SaveImagesAndVideosThenFileThemIntoAnAlbum)
{
    PhotoLibrary &library = PhotoLibrary::shared();
    EXPECT_TRUE(library.rootPath().startsWith(testHome()));

    QString photoUrl;
    ASSERT_EQ(library.saveImageFile(writeImageFile(QStringLiteral("a.png"), Qt::red), &photoUrl), QString());
    QString secondUrl;
    // The source a.png is now blue, yet the first asset must stay red, as its thumbnail shows
    // below. An asset therefore has to hold its own copy of the pixels.
    ASSERT_EQ(library.saveImageFile(writeImageFile(QStringLiteral("a.png"), Qt::blue), &secondUrl), QString());
    EXPECT_NE(photoUrl, secondUrl); // same name, two assets

    const QString videoPath = QDir(testHome()).filePath(QStringLiteral("clip.mp4"));
    QFile video(videoPath);
    ASSERT_TRUE(video.open(QIODevice::WriteOnly));
    video.write("video bytes");
    video.close();
    QString videoUrl;
    ASSERT_EQ(library.saveVideoFile(videoPath, &videoUrl), QString());

    QString drawnUrl;
    QImage drawn(10, 10, QImage::Format_RGB32);
    drawn.fill(Qt::green);
    ASSERT_EQ(library.saveImage(drawn, QStringLiteral("drawn"), &drawnUrl), QString());
    // Two pictures from files, one video and one drawn image make 4.
    EXPECT_EQ(library.savedPhotos().size(), 4);

    EXPECT_FALSE(library.albumExists(QStringLiteral("zorvik")));
    EXPECT_FALSE(library.addAssetToAlbum(photoUrl, QStringLiteral("zorvik")).isEmpty()); // no album yet
    ASSERT_EQ(library.createAlbum(QStringLiteral("zorvik")), QString());
    EXPECT_EQ(library.albumNames(), QStringList{QStringLiteral("zorvik")});
    ASSERT_EQ(library.addAssetToAlbum(photoUrl, QStringLiteral("zorvik")), QString());
    ASSERT_EQ(library.addAssetToAlbum(videoUrl, QStringLiteral("zorvik")), QString());

    // The size is an upper bound for the thumbnails: 64x48 scaled in proportion to fit 16x16 gives
    // 16x12, which still holds the pixel (2, 2) read below.
    const QList<PhotoAsset> assets = library.assetsInAlbum(QStringLiteral("zorvik"), QSize(16, 16));
    ASSERT_EQ(assets.size(), 2);
    int videos = 0;
    for (const PhotoAsset &asset : assets) {
        if (asset.isVideo) {
            ++videos;
            continue;
        }
        ASSERT_FALSE(asset.thumbnail.isNull());
        EXPECT_LE(asset.thumbnail.width(), 16);
        EXPECT_EQ(asset.thumbnail.pixelColor(2, 2), QColor(Qt::red));
    }
    EXPECT_EQ(videos, 1);
}

TEST(PhotoLibraryTest, RefusesWhatIsNotItsOwn)
{
    PhotoLibrary &library = PhotoLibrary::shared();
    // The name says JPEG but the bytes are text, so the refusal has to come from the content and
    // not from the extension.
    const QString notImage = QDir(testHome()).filePath(QStringLiteral("fake.jpg"));
    QFile f(notImage);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("text, not pixels");
    f.close();
    EXPECT_FALSE(library.saveImageFile(notImage, nullptr).isEmpty());
    EXPECT_FALSE(library.saveVideoFile(QDir(testHome()).filePath(QStringLiteral("none.mp4")), nullptr).isEmpty());
    for (const QString &name : {QString(), QStringLiteral(".."), QStringLiteral("../up"), QStringLiteral("a/b"),
                                QStringLiteral("Saved Photos")})
        EXPECT_FALSE(library.createAlbum(name).isEmpty()) << name.toStdString();
    // An error text alone would not prove that nothing was made, so this looks for the folder
    // "../up" would have left beside the root.
    EXPECT_FALSE(QDir(QDir(library.rootPath()).filePath(QStringLiteral(".."))).exists(QStringLiteral("up")));
    // Neither a path that climbs out of the library nor a URL of another scheme may lead to a
    // file; both give an empty path.
    EXPECT_TRUE(library.filePathForAssetUrl(QStringLiteral("assets-library://asset/../../etc/passwd")).isEmpty());
    EXPECT_TRUE(library.filePathForAssetUrl(QStringLiteral("file:///etc/passwd")).isEmpty());
}

TEST(PhotoLibraryTest, AlbumStepCreatesTheAlbumWhenMissing)
{
    QString url;
    ASSERT_EQ(PhotoLibrary::shared().saveImageFile(writeImageFile(QStringLiteral("b.png"), Qt::yellow), &url),
              QString());
    // An empty string already means success, so a separate text marks that the callback has not
    // come yet.
    QString result = QStringLiteral("pending");
    QObject context;
    AlbumHelper::addAssetToAlbum(url, QStringLiteral("trip"), &context, [&](const QString &error) { result = error; });
    ASSERT_TRUE(waitUntil([&] { return result != QLatin1String("pending"); }));
    EXPECT_EQ(result, QString());
    EXPECT_EQ(PhotoLibrary::shared().assetsInAlbum(QStringLiteral("trip")).size(), 1);

    // The album "trip" exists by now, so this error can only come from the missing asset.
    result = QStringLiteral("pending");
    AlbumHelper::addAssetToAlbum(QStringLiteral("assets-library://asset/missing.png"), QStringLiteral("trip"), &context,
                                 [&](const QString &error) { result = error; });
    ASSERT_TRUE(waitUntil([&] { return result != QLatin1String("pending"); }));
    EXPECT_FALSE(result.isEmpty());
}
