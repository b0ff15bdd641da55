/*
 * Keeps named albums and copies files into them, by default as folders under the pictures path.
 * Requests are handed to the main thread, where the album is looked up by exact name, created when
 * missing and then given the file. The calls go through library(), so a replacement set with
 * setLibrary() takes effect from the next lookup.
 */
#include "ALAssetsLibraryAddCustomAlbum.h"

#include "MainThread.h"
#include "Paths.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <memory>

namespace {
// Null selects the built-in folder library. The pointer is not owned, so the object must outlive
// its use here.
AlbumLibrary *g_library = nullptr;
QAtomicInt g_once = 0;
int g_creations = 0;

bool safeAlbumName(const QString &name)
{
    // The name becomes a single folder under the pictures path; a separator or ".." would lead
    // somewhere else.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

// Creates the album when no album has exactly that name (letter case counts).
void ensureAlbum(const QString &name)
{
    AlbumLibrary &library = ALAssetsLibraryAddCustomAlbum::library();
    if (library.albumNames().contains(name, Qt::CaseSensitive))
        return;
    // Counts the request even when the creation then fails.
    ++g_creations;
    library.createAlbum(name);
}
} // namespace

QStringList FolderAlbumLibrary::albumNames() const
{
    return QDir(Paths::pictures()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

QString FolderAlbumLibrary::albumFolder(const QString &name)
{
    return QDir(Paths::pictures()).filePath(name);
}

bool FolderAlbumLibrary::createAlbum(const QString &name)
{
    if (!safeAlbumName(name))
        return false;
    return QDir().mkpath(albumFolder(name));
}

QString FolderAlbumLibrary::addFileToAlbum(const QString &filePath, const QString &album, const QString &itemName)
{
    if (!safeAlbumName(album))
        return QStringLiteral("Invalid album name");
    const QDir dir(albumFolder(album));
    if (!dir.exists())
        return QStringLiteral("No album named %1").arg(album);
    QFile source(filePath);
    if (!source.open(QIODevice::ReadOnly))
        return source.errorString();
    // Only the last component of the item name, so a name never leaves the album.
    QString name = QFileInfo(itemName.isEmpty() ? filePath : itemName).fileName();
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    // A name that is empty or starts with a dot gets a visible stem: ".jpg" becomes "item.jpg".
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name = QStringLiteral("item") + name;
    const QFileInfo info(name);
    // Only the last suffix is split off, so a second "a.b.jpg" is stored as "a.b-1.jpg" and a
    // third as "a.b-2.jpg".
    const QString stem = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString target = dir.filePath(info.fileName());
    for (int i = 1; QFileInfo::exists(target); ++i)
        target = dir.filePath(QStringLiteral("%1-%2%3").arg(stem).arg(i).arg(suffix));
    // QSaveFile writes to a temporary file and puts it in place on commit(), so an early return
    // below leaves no partial item in the album.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return out.errorString();
    while (!source.atEnd()) {
        // Reading 1 MiB at a time keeps a large video from being held in memory whole.
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() && source.error() != QFile::NoError)
            return source.errorString();
        if (out.write(chunk) != chunk.size())
            return out.errorString();
    }
    if (!out.commit())
        return out.errorString();
    return QString();
}

AlbumLibrary &ALAssetsLibraryAddCustomAlbum::library()
{
    static FolderAlbumLibrary folders;
    return g_library ? *g_library : folders;
}

void ALAssetsLibraryAddCustomAlbum::setLibrary(AlbumLibrary *library)
{
    g_library = library;
}

void ALAssetsLibraryAddCustomAlbum::resetOnceForTesting()
{
    g_once.storeRelease(0);
    g_creations = 0;
}

int ALAssetsLibraryAddCustomAlbum::creationRequests()
{
    return g_creations;
}

void ALAssetsLibraryAddCustomAlbum::addZorvikAlbumForIOS8()
{
    // The atomic swap lets just the first caller through, even when several threads call at once.
    if (g_once.testAndSetOrdered(0, 1))
        addCustomAlbum(QString::fromLatin1(kAlbumName));
}

void ALAssetsLibraryAddCustomAlbum::addCustomAlbum(const QString &name)
{
    runOnMainThread([name] { ensureAlbum(name); });
}

void ALAssetsLibraryAddCustomAlbum::addAssetToAlbum(const QString &filePath, const QString &album,
                                                    const QString &itemName,
                                                    std::function<void(const QString &error)> completion)
{
    runOnMainThread([filePath, album, itemName, completion] {
        AlbumLibrary &lib = library();
        if (!lib.albumNames().contains(album, Qt::CaseSensitive)) {
            addZorvikAlbumForIOS8();
            // The queued creation above may not have run yet: create by name now;
            // ensureAlbum makes the later one a no-op.
            ensureAlbum(album);
        }
        // ensureAlbum() returns no result, so the names are read again to learn whether the album
        // now exists.
        const QString error = lib.albumNames().contains(album, Qt::CaseSensitive)
                                  ? lib.addFileToAlbum(filePath, album, itemName)
                                  : QStringLiteral("Cannot create the album %1").arg(album);
        if (completion)
            completion(error);
    });
}
