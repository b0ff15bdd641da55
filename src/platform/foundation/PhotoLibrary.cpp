/*
 * Keeps a photo library as plain folders below Paths::pictures(): one for the saved photos and one
 * for each album. Saving puts a file into the saved photos folder under a free name and gives back
 * an asset URL, which is a fixed prefix and the file name; filePathForAssetUrl() resolves such a
 * URL against that same folder. Methods that write hold m_mutex from choosing the name until the
 * file is there, and report failure as a text, with an empty one for success. Listings are read
 * from disk at each call, so there is no index to keep in step.
 */
#include "PhotoLibrary.h"

#include "Background.h"
#include "Logging.h"
#include "Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMutexLocker>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kAssetPrefix = QStringLiteral("assets-library://asset/");

// A name in folder that is not taken yet: "a.jpg", "a 1.jpg", "a 2.jpg", ...
QString freeName(const QString &folder, const QString &name)
{
    // The number goes before the last suffix: "a.b.jpg" becomes "a.b 1.jpg", and "a" without a
    // suffix becomes "a 1". The name is free just at this moment, so callers hold m_mutex until
    // the file exists.
    const QFileInfo info(name);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    QString candidate = name;
    for (int i = 1; QFileInfo::exists(QDir(folder).filePath(candidate)); ++i)
        candidate = base + QStringLiteral(" ") + QString::number(i) + suffix;
    return candidate;
}

// A write the user asked for that failed leaves a line: what, and why.
QString failed(const QString &what, const QString &error)
{
    // An empty error passes through without a log line, so callers can return the result of
    // copyInto() through here whether it worked or not.
    if (!error.isEmpty())
        qCWarning(lcDownloads).noquote() << what << "failed:" << error;
    return error;
}

// The zero timer runs fn from the event loop, after the caller has returned. With a context, fn is
// dropped when that object is destroyed first; without one, the application object stands in.
void deliver(QObject *context, std::function<void()> fn)
{
    if (!context) {
        QTimer::singleShot(0, QCoreApplication::instance(), std::move(fn));
        return;
    }
    QTimer::singleShot(0, context, std::move(fn));
}
} // namespace

PhotoLibrary &PhotoLibrary::shared()
{
    static PhotoLibrary library;
    return library;
}

// Asked anew at each call; Paths::pictures() also creates the folder when it is missing.
QString PhotoLibrary::rootPath() const
{
    return Paths::pictures();
}

QString PhotoLibrary::savedPhotosPath() const
{
    return QDir(rootPath()).filePath(savedPhotosName());
}

// A name that passes is a single path component, so joining it to a folder cannot lead out of that
// folder. Callers test a name with this before they build a path from it.
bool PhotoLibrary::isPlainName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

// Goes by the suffix alone, in any case: "CLIP.MOV" is a video whatever it holds.
bool PhotoLibrary::isVideoFileName(const QString &name)
{
    static const QStringList videos = {QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v"),
                                       QStringLiteral("avi")};
    return videos.contains(QFileInfo(name).suffix().toLower());
}

// The caller must hold m_mutex, as the free name is chosen and used here in two steps. target is
// set on success alone.
QString PhotoLibrary::copyInto(const QString &source, const QString &folder, const QString &name, QString *target)
{
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return QStringLiteral("The photo library cannot be written.");
    const QString path = QDir(folder).filePath(freeName(folder, name));
    // QFile::copy() does not overwrite, so a file that appeared under this name in the meantime
    // makes the copy fail and stays as it is.
    if (!QFile::copy(source, path))
        return QStringLiteral("The photo library refused the file.");
    if (target)
        *target = path;
    return QString();
}

QString PhotoLibrary::saveImage(const QImage &image, const QString &suggestedName, QString *assetUrl)
{
    if (image.isNull())
        return failed(QStringLiteral("saving image %1 to the photo library").arg(suggestedName),
                      QStringLiteral("No image to save."));
    // An unusable name is replaced rather than refused, so the image is still saved. The suffix
    // then decides the format: "shot" becomes "shot.png" and is written as PNG, while "a.jpg" is
    // written as JPG.
    QString name = isPlainName(suggestedName) ? suggestedName : QStringLiteral("IMG.png");
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".png");
    QMutexLocker lock(&m_mutex);
    const QString folder = savedPhotosPath();
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return failed(QStringLiteral("saving image %1 to the photo library").arg(suggestedName),
                      QStringLiteral("The photo library cannot be written."));
    const QString path = QDir(folder).filePath(freeName(folder, name));
    QSaveFile file(path);
    // Nothing appears under path until commit() succeeds, so a format that Qt cannot write or a
    // full disk leaves no partial picture in the library.
    if (!file.open(QIODevice::WriteOnly) ||
        !image.save(&file, QFileInfo(path).suffix().toUpper().toLatin1().constData()) || !file.commit())
        return failed(QStringLiteral("saving image %1 to the photo library").arg(suggestedName),
                      QStringLiteral("The photo library refused the image."));
    // Taken from path, not from name, because freeName() may have added a number.
    if (assetUrl)
        *assetUrl = kAssetPrefix + QFileInfo(path).fileName();
    return QString();
}

// Copies the file byte for byte instead of encoding it again, so its quality and metadata stay as
// they are.
QString PhotoLibrary::saveImageFile(const QString &path, QString *assetUrl)
{
    QImageReader reader(path);
    // Reads the header, not the whole picture. A format whose plug-in reports no size is refused
    // too, since an unknown size counts as empty.
    if (!reader.canRead() || reader.size().isEmpty())
        return failed(QStringLiteral("saving photo %1 to the photo library").arg(path),
                      QStringLiteral("The file holds no readable image."));
    QMutexLocker lock(&m_mutex);
    QString target;
    const QString error = copyInto(path, savedPhotosPath(), QFileInfo(path).fileName(), &target);
    if (error.isEmpty() && assetUrl)
        *assetUrl = kAssetPrefix + QFileInfo(target).fileName();
    return failed(QStringLiteral("saving photo %1 to the photo library").arg(path), error);
}

QString PhotoLibrary::saveVideoFile(const QString &path, QString *assetUrl)
{
    const QFileInfo info(path);
    // Only the existence of the file is checked; unlike for a photo, the contents are not looked
    // at.
    if (!info.isFile())
        return failed(QStringLiteral("saving video %1 to the photo library").arg(path),
                      QStringLiteral("The video file does not exist."));
    QMutexLocker lock(&m_mutex);
    QString target;
    const QString error = copyInto(path, savedPhotosPath(), info.fileName(), &target);
    if (error.isEmpty() && assetUrl)
        *assetUrl = kAssetPrefix + QFileInfo(target).fileName();
    return failed(QStringLiteral("saving video %1 to the photo library").arg(path), error);
}

QString PhotoLibrary::createAlbum(const QString &name)
{
    // The saved photos folder lies beside the albums under the same root, so its name is reserved.
    if (!isPlainName(name) || name == savedPhotosName())
        return failed(QStringLiteral("creating album %1").arg(name), QStringLiteral("Not a valid album name."));
    QMutexLocker lock(&m_mutex);
    const QString folder = QDir(rootPath()).filePath(name);
    // mkpath() also succeeds for a folder that exists, so creating an album twice is no error. The
    // second test catches a file that stands under the name.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return failed(QStringLiteral("creating album %1").arg(name), QStringLiteral("The album cannot be created."));
    return QString();
}

QString PhotoLibrary::filePathForAssetUrl(const QString &assetUrl) const
{
    if (!assetUrl.startsWith(kAssetPrefix))
        return QString();
    const QString rest = assetUrl.mid(kAssetPrefix.size());
    // Gives the path when name is a file in the saved photos, otherwise an empty string. The name
    // is tested here, after any decoding, so a "%2F" that has turned into "/" is refused.
    auto inSavedPhotos = [this](const QString &name) {
        if (!isPlainName(name))
            return QString();
        const QString path = QDir(savedPhotosPath()).filePath(name);
        return QFileInfo(path).isFile() ? path : QString();
    };
    // A plain asset URL names the file as it is (a name may hold "?").
    const QString plain = inSavedPhotos(rest);
    // Tried first, so a file really called "a?b.jpg" is found before its "?" could be taken for
    // the start of a query.
    if (!plain.isEmpty())
        return plain;
    // The representation form: the encoded name before the query.
    const int query = rest.indexOf(QLatin1Char('?'));
    if (query < 0)
        return QString();
    // For "a%20b.jpg?id=..." the part before the "?" decodes to "a b.jpg".
    return inSavedPhotos(QUrl::fromPercentEncoding(rest.left(query).toUtf8()));
}

QString PhotoLibrary::representationUrlText(const PhotoAsset &asset)
{
    const QString name =
        asset.url.startsWith(kAssetPrefix) ? asset.url.mid(kAssetPrefix.size()) : QFileInfo(asset.filePath).fileName();
    // Encoding turns a "?" in the name into "%3F", so the first "?" of the result is the start of
    // the query, which filePathForAssetUrl() relies on. "a b.jpg" gives
    // "a%20b.jpg?id=a%20b.jpg&ext=jpg" after the prefix.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(name));
    return kAssetPrefix + encoded + QStringLiteral("?id=") + encoded + QStringLiteral("&ext=") +
           QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(name).suffix()));
}

bool PhotoLibrary::isImageFileName(const QString &name)
{
    static const QStringList images = {QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                                       QStringLiteral("gif"),  QStringLiteral("bmp"),  QStringLiteral("webp"),
                                       QStringLiteral("heic"), QStringLiteral("tif"),  QStringLiteral("tiff")};
    return images.contains(QFileInfo(name).suffix().toLower());
}

void PhotoLibrary::enumerateAlbum(const QString &albumName, QObject *context, AlbumListing completion) const
{
    // Read before the work is handed over and captured by value, so the listing uses the root as
    // it was at the call.
    const QString root = rootPath();
    // Without a context the answer comes all the same.
    Background::run(
        context ? context : QCoreApplication::instance(),
        [this, albumName, root] {
            QList<PhotoAsset> assets;
            QString error;
            const QFileInfo rootInfo(root);
            const QFileInfo album(QDir(root).filePath(albumName));
            // Two cases are errors: something other than a folder at the root, and an album folder
            // that may not be read. A missing album, an unusable name or the saved photos' name
            // gives an empty list without an error. The invalid QSize() asks for no thumbnails, so
            // no picture is decoded.
            if (rootInfo.exists() && !rootInfo.isDir())
                error = QStringLiteral("The photo library cannot be read.");
            else if (album.isDir() && !album.isReadable())
                error = QStringLiteral("Global denied access");
            else if (isPlainName(albumName) && albumName != savedPhotosName() && album.isDir())
                assets = assetsIn(album.absoluteFilePath(), QSize());
            return std::make_pair(assets, error);
        },
        [completion](const std::pair<QList<PhotoAsset>, QString> &out) { completion(out.first, out.second); });
}

QString PhotoLibrary::addAssetToAlbum(const QString &assetUrl, const QString &albumName)
{
    const QString source = filePathForAssetUrl(assetUrl);
    if (source.isEmpty())
        return failed(QStringLiteral("adding %1 to album %2").arg(assetUrl, albumName),
                      QStringLiteral("The asset cannot be found."));
    // Unlike moveIntoAlbum(), this does not create the album. Both checks come before the lock,
    // which covers the copying alone.
    if (!albumExists(albumName))
        return failed(QStringLiteral("adding %1 to album %2").arg(assetUrl, albumName),
                      QStringLiteral("The album does not exist."));
    QMutexLocker lock(&m_mutex);
    return failed(QStringLiteral("adding %1 to album %2").arg(assetUrl, albumName),
                  copyInto(source, QDir(rootPath()).filePath(albumName), QFileInfo(source).fileName(), nullptr));
}

QString PhotoLibrary::moveIntoAlbum(const QString &path, const QString &albumName, bool isVideo, QString *assetUrl,
                                    const QString &name)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return failed(QStringLiteral("moving %1 into album %2").arg(path, albumName),
                      QStringLiteral("The file does not exist."));
    // Checked before anything is moved, because a successful rename takes the file away from the
    // caller's path.
    if (!isVideo) {
        QImageReader reader(path);
        if (!reader.canRead() || reader.size().isEmpty())
            return failed(QStringLiteral("moving %1 into album %2").arg(path, albumName),
                          QStringLiteral("The file holds no readable image."));
    }
    if (!isPlainName(albumName) || albumName == savedPhotosName())
        return failed(QStringLiteral("moving %1 into album %2").arg(path, albumName),
                      QStringLiteral("Not a valid album name."));
    QMutexLocker lock(&m_mutex);
    const QString saved = savedPhotosPath();
    const QString album = QDir(rootPath()).filePath(albumName);
    if (!QDir().mkpath(saved) || !QFileInfo(saved).isDir() || !QDir().mkpath(album) || !QFileInfo(album).isDir())
        return failed(QStringLiteral("moving %1 into album %2").arg(path, albumName),
                      QStringLiteral("The photo library cannot be written."));
    // An empty or unusable wish falls back to the file's own name.
    const QString wanted = !name.isEmpty() && isPlainName(name) ? name : info.fileName();
    const QString target = QDir(saved).filePath(freeName(saved, wanted));
    // A rename costs nothing on the same file system; across file systems
    // QFile::rename copies once and removes the source.
    if (!QFile::rename(path, target))
        return failed(QStringLiteral("moving %1 into album %2").arg(path, albumName),
                      QStringLiteral("The photo library refused the file."));
    // Starts from the name the file got in the saved photos. If "a.jpg" became "a 1.jpg" there,
    // the album entry is "a 1.jpg" as well, unless the album already has one.
    const QString entry = QDir(album).filePath(freeName(album, QFileInfo(target).fileName()));
    // A hard link gives the album its entry without a second copy of the data, and deleting either
    // name leaves the other usable. Where the file system allows no link, the file is copied.
    if (::link(QFile::encodeName(target).constData(), QFile::encodeName(entry).constData()) != 0 &&
        !QFile::copy(target, entry))
        return failed(QStringLiteral("moving %1 into album %2").arg(path, albumName),
                      QStringLiteral("The album refused the file."));
    if (assetUrl)
        *assetUrl = kAssetPrefix + QFileInfo(target).fileName();
    return QString();
}

// Passes the whole of moveIntoAlbum() to Background::run(). The arguments are captured by value,
// as the caller's may be gone when the work runs; the URL and the error come back as one pair.
void PhotoLibrary::moveFileIntoAlbum(const QString &path, const QString &albumName, bool isVideo, QObject *context,
                                     WriteCompletion completion, const QString &name)
{
    Background::run(
        context ? context : QCoreApplication::instance(),
        [this, path, albumName, isVideo, name] {
            QString url;
            const QString error = moveIntoAlbum(path, albumName, isVideo, &url, name);
            return std::make_pair(url, error);
        },
        [completion](const std::pair<QString, QString> &out) { completion(out.first, out.second); });
}

// The copying is finished before this returns; deliver() puts off just the answer, so completion
// does not run inside this call.
void PhotoLibrary::writeImageFileToSavedPhotos(const QString &path, QObject *context, WriteCompletion completion)
{
    QString url;
    const QString error = saveImageFile(path, &url);
    deliver(context, [completion, url, error] { completion(url, error); });
}

void PhotoLibrary::writeVideoAtPathToSavedPhotos(const QString &path, QObject *context, WriteCompletion completion)
{
    QString url;
    const QString error = saveVideoFile(path, &url);
    deliver(context, [completion, url, error] { completion(url, error); });
}

QStringList PhotoLibrary::albumNames() const
{
    QStringList names = QDir(rootPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Lies under the same root but is not an album, as in albumExists().
    names.removeAll(savedPhotosName());
    return names;
}

bool PhotoLibrary::albumExists(const QString &name) const
{
    return isPlainName(name) && name != savedPhotosName() && QFileInfo(QDir(rootPath()).filePath(name)).isDir();
}

// Takes every file in the folder, not subfolders, whatever its suffix; what is not a video by name
// has isVideo false. A thumbnail that cannot be read stays a null image and the asset is still
// listed.
QList<PhotoAsset> PhotoLibrary::assetsIn(const QString &folder, const QSize &thumbnailSize) const
{
    QList<PhotoAsset> out;
    // Oldest first, names backwards between equal times (the order of a
    // reversed time sort). Each file's time is read once: a sort that asks for
    // it at every comparison converts times over and over, which shows in big
    // albums.
    struct Entry
    {
        QFileInfo info;
        qint64 ms;
    };
    std::vector<Entry> entries;
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files, QDir::Unsorted)) {
        struct stat st;
        // Whole milliseconds: 5 s and 250000000 ns give 5250. A file that vanished since the
        // listing gets 0 and so sorts first.
        const qint64 ms = ::stat(QFile::encodeName(info.absoluteFilePath()).constData(), &st) == 0
                              ? qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000
                              : 0;
        entries.push_back(Entry{info, ms});
    }
    // Names within one folder differ, so no two entries are equal and the result does not depend
    // on the unsorted listing. With equal times "b.jpg" comes before "a.jpg".
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return a.ms != b.ms ? a.ms < b.ms : a.info.fileName() > b.info.fileName();
    });
    for (const Entry &entry : entries) {
        const QFileInfo &info = entry.info;
        PhotoAsset asset;
        asset.filePath = info.absoluteFilePath();
        asset.url = kAssetPrefix + info.fileName();
        asset.isVideo = isVideoFileName(info.fileName());
        asset.date = QDateTime::fromMSecsSinceEpoch(entry.ms, Qt::UTC);
        if (thumbnailSize.isValid() && !asset.isVideo) {
            QImageReader reader(asset.filePath);
            // Turns the picture as its orientation tag says, which the reader does not do by
            // default.
            reader.setAutoTransform(true);
            const QSize size = reader.size();
            // Set before read(), so that a decoder which can scale while decoding need not build
            // the full picture. 4000x3000 in a 200x200 box gives 200x150. With an unknown size the
            // picture is read unscaled.
            if (size.isValid())
                reader.setScaledSize(size.scaled(thumbnailSize, Qt::KeepAspectRatio));
            asset.thumbnail = reader.read();
        }
        out.push_back(asset);
    }
    return out;
}

QList<PhotoAsset> PhotoLibrary::assetsInAlbum(const QString &albumName, const QSize &thumbnailSize) const
{
    // albumExists() also refuses names that are not plain, so the path below stays inside the
    // root.
    if (!albumExists(albumName))
        return {};
    return assetsIn(QDir(rootPath()).filePath(albumName), thumbnailSize);
}

QList<PhotoAsset> PhotoLibrary::savedPhotos(const QSize &thumbnailSize) const
{
    return assetsIn(savedPhotosPath(), thumbnailSize);
}
