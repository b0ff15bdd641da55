#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

// One photo or video of the library.
struct PhotoAsset
{
    QString url;      // "assets-library://asset/<file name>"
    QString filePath; // where the bytes are
    bool isVideo = false;
    QDateTime date;
    QImage thumbnail; // filled by enumeration when asked
};

// The phone's photo library on the desktop: the saved photos and every album are
// folders under the pictures root (Paths::pictures(), looked up at each use).
// An asset lives once in "Saved Photos"; an album holds copies of the assets
// added to it. Album names are plain folder names; others are refused.
//
// The write operations finish their work at once and report through a
// completion queued to the main thread with a context object, as the phone's
// library reports from its own queue.
class PhotoLibrary
{
public:
    using WriteCompletion = std::function<void(const QString &assetUrl, const QString &error)>;
    using Completion = std::function<void(const QString &error)>;

    static PhotoLibrary &shared();

    QString rootPath() const;
    QString savedPhotosPath() const;
    static QString savedPhotosName() { return QStringLiteral("Saved Photos"); }

    // Synchronous forms; each answers an error text, empty on success.
    QString saveImage(const QImage &image, const QString &suggestedName, QString *assetUrl);
    // Copies an image file after checking that it holds a readable image.
    QString saveImageFile(const QString &path, QString *assetUrl);
    QString saveVideoFile(const QString &path, QString *assetUrl);
    QString createAlbum(const QString &name);
    QString addAssetToAlbum(const QString &assetUrl, const QString &albumName);

    // Moves a finished file into the saved photos and adds it to the album,
    // off the main thread: a rename when on the same file system (else one
    // copy), and the album's entry is a hard link where the file system has
    // them. An image must be readable. The source is gone only on success.
    // The completion runs on the main thread while context lives. The file
    // takes name (a plain name; empty: the file's own), and " 1", " 2", ...
    // before its extension only where a file of that name is there already.
    void moveFileIntoAlbum(const QString &path, const QString &albumName, bool isVideo, QObject *context,
                           WriteCompletion completion, const QString &name = QString());

    // Asynchronous forms (completion on the main thread while context lives).
    void writeImageFileToSavedPhotos(const QString &path, QObject *context, WriteCompletion completion);
    void writeVideoAtPathToSavedPhotos(const QString &path, QObject *context, WriteCompletion completion);

    QStringList albumNames() const;
    bool albumExists(const QString &name) const;
    QList<PhotoAsset> assetsInAlbum(const QString &albumName, const QSize &thumbnailSize = QSize()) const;
    QList<PhotoAsset> savedPhotos(const QSize &thumbnailSize = QSize()) const;
    // The file behind an asset URL of the saved photos, empty when unknown. The
    // representation form (representationUrlText) is understood as well.
    QString filePathForAssetUrl(const QString &assetUrl) const;

    // Lists an album off the main thread, without thumbnails, in the library's
    // order (oldest first). A missing album is an empty list; a library or
    // album that cannot be read is an error ("Global denied access" when the
    // album may not be read). The completion runs on the main thread while
    // context lives.
    using AlbumListing = std::function<void(const QList<PhotoAsset> &assets, const QString &error)>;
    void enumerateAlbum(const QString &albumName, QObject *context, AlbumListing completion) const;
    // The text form of an asset's representation URL, as the phone's library
    // gives it: the asset URL with a query that ends in "&ext=" and the stored
    // file's extension as it is written ("clip.mp4" gives "&ext=mp4").
    static QString representationUrlText(const PhotoAsset &asset);

    static bool isPlainName(const QString &name);
    static bool isVideoFileName(const QString &name);
    // A picture file the library shows (by its extension).
    static bool isImageFileName(const QString &name);

private:
    PhotoLibrary() = default;
    QString copyInto(const QString &source, const QString &folder, const QString &name, QString *target);
    QString moveIntoAlbum(const QString &path, const QString &albumName, bool isVideo, QString *assetUrl,
                          const QString &name);
    QList<PhotoAsset> assetsIn(const QString &folder, const QSize &thumbnailSize) const;
    mutable QMutex m_mutex;
};
