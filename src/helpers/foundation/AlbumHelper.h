#pragma once

#include <QObject>
#include <QString>
#include <functional>

// The album step of the photo library: makes the album "zorvik" exist once per
// run, and adds a saved asset to an album by name (creating it when missing).
namespace AlbumHelper {
inline QString zorvikAlbumName()
{
    return QStringLiteral("zorvik");
}

void addZorvikAlbumForIOS8();
void addCustomAlbum(const QString &name);
// The completion (main thread, while context lives) gets an error text, empty on success.
void addAssetToAlbum(const QString &assetUrl, const QString &albumName, QObject *context,
                     std::function<void(const QString &error)> completion);
} // namespace AlbumHelper
