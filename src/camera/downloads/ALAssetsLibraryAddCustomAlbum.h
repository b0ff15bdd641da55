#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The photo library as the album helper needs it: albums by name and adding a
// file to one. The application's photo-library layer provides the real one;
// FolderAlbumLibrary (albums as folders under Paths::pictures()) serves until
// it is wired and in tests.
class AlbumLibrary
{
public:
    virtual ~AlbumLibrary() = default;
    virtual QStringList albumNames() const = 0;
    // Creates the album; true when it exists afterwards.
    virtual bool createAlbum(const QString &name) = 0;
    // Adds a copy of the file to the album as a new item named after itemName
    // (the file's own name when empty), never replacing an item; returns an error
    // text, empty on success.
    virtual QString addFileToAlbum(const QString &filePath, const QString &album, const QString &itemName) = 0;
};

class FolderAlbumLibrary : public AlbumLibrary
{
public:
    QStringList albumNames() const override;
    bool createAlbum(const QString &name) override;
    QString addFileToAlbum(const QString &filePath, const QString &album, const QString &itemName) override;
    static QString albumFolder(const QString &name);
};

// The album helper: makes sure the album "zorvik" exists once per run and adds
// items to named albums. Everything runs on the main thread, one request after
// another, so an album is created once per name and each add completes once.
class ALAssetsLibraryAddCustomAlbum
{
public:
    static constexpr const char *kAlbumName = "zorvik";

    // Once per run: addCustomAlbum("zorvik").
    static void addZorvikAlbumForIOS8();
    // Returns at once; creates the album later when no album has exactly that name.
    static void addCustomAlbum(const QString &name);
    // Adds the file to the album (creating the album when missing) and calls
    // completion once on the main thread with an error text, empty on success.
    static void addAssetToAlbum(const QString &filePath, const QString &album, const QString &itemName,
                                std::function<void(const QString &error)> completion);

    static AlbumLibrary &library();
    // Replaces the library (the application's photo-library layer, or a test's).
    static void setLibrary(AlbumLibrary *library);
    // For tests: forget that the album was made in this run.
    static void resetOnceForTesting();
    // The number of album creations requested since start (for tests).
    static int creationRequests();
};
