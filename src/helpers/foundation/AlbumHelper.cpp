/*
 * Creates albums that are missing and files assets into them. PhotoLibrary is called directly in
 * the caller's thread; only the report is put off, to a later turn of the event loop.
 */
#include "AlbumHelper.h"

#include "PhotoLibrary.h"

#include <QCoreApplication>
#include <QTimer>
#include <mutex>

namespace AlbumHelper {

void addZorvikAlbumForIOS8()
{
    static std::once_flag once;
    // Later calls in the same run do nothing, even if the album has gone since.
    std::call_once(once, [] { addCustomAlbum(zorvikAlbumName()); });
}

void addCustomAlbum(const QString &name)
{
    if (!PhotoLibrary::shared().albumExists(name))
        PhotoLibrary::shared().createAlbum(name);
}

void addAssetToAlbum(const QString &assetUrl, const QString &albumName, QObject *context,
                     std::function<void(const QString &error)> completion)
{
    PhotoLibrary &library = PhotoLibrary::shared();
    if (!library.albumExists(albumName)) {
        addZorvikAlbumForIOS8();
        library.createAlbum(albumName);
    }
    const QString error = library.addAssetToAlbum(assetUrl, albumName);
    // Without a context the application object stands in, so the completion is still delivered.
    QObject *receiver = context ? context : QCoreApplication::instance();
    QTimer::singleShot(0, receiver, [completion, error] {
        if (completion)
            completion(error);
    });
}

} // namespace AlbumHelper
