#pragma once

#include "ThumbTarget.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <optional>

// One photo or video on the camera's card as the camera listed it. For a video
// with a low-resolution copy ("_thm") one record stands for both files: name,
// path and size are the copy's, the *Main fields the full-resolution file's.
class HVFileManagerObject
{
public:
    using Ptr = std::shared_ptr<HVFileManagerObject>;

    HVFileManagerObject() = default;

    // From one listing entry (a one-member object: file name -> "size ...|time"),
    // the parameter of the listing command that produced it, the main file's
    // size (used for a low-resolution copy) and the kind of record wanted.
    // The photo flag wins when both flags are set.
    HVFileManagerObject(const QVariantMap &entry, const QString &listingParam, qint64 sizeMain, bool isPhoto,
                        bool hasThum);

    QString name;
    QString nameMain;
    QString path;
    QString pathMain;
    QString time;
    qint64 size = 0;
    qint64 sizeMain = 0;
    QString duration;
    // The view that shows this file's thumbnail, so that a late thumbnail finds
    // its view. Held weakly: the view belongs to its cell and may go first.
    ThumbTarget *imgView() const;
    void setImgView(ThumbTarget *view);
    bool isLoaded = false;
    bool isSelect = false;

    // Keyed archive: only "Path" and "IsSelect" are kept.
    QByteArray archivedData() const;
    static std::optional<HVFileManagerObject> fromArchivedData(const QByteArray &data);

    static QString formatByteCount(qint64 bytes);
    void descriptionNSLog() const {}

    // Camera file names: one rule for every caller. The camera may write the
    // extension in either letter case.
    static bool isVideoName(const QString &fileName);
    static bool isLowResolutionCopyName(const QString &fileName);
    static QString mainNameOfCopy(const QString &copyName);

    // A name of a listing that can stand for a file of the folder listed: a
    // plain file name (no separator, ".", "..", control character) read
    // exactly (no character the reader put in place of bytes it could not
    // read, no half of a surrogate pair). The camera's names are not trusted.
    static bool isListableFileName(const QString &fileName);

    static constexpr const char *kCameraMediaRoot = "/tmp/fuse_d/DCIM/";
    // A media folder of the card's DCIM root: three digits, "MEDIA/", and
    // nothing else (a final line break included).
    static bool isMediaFolderName(const QString &name);
    // The camera folder a listing parameter names ("/tmp/fuse_d/DCIM/100MEDIA/ -D -S"
    // -> "/tmp/fuse_d/DCIM/100MEDIA").
    static QString directoryOfListing(const QString &listingParam);

    // Turns one folder's listing into records, in the listing's order: photos
    // go to photos, videos to videos; a "_thm" copy replaces the record of its
    // main file when the main file was listed before it, and is dropped
    // otherwise. One record per camera path: an entry whose path a record
    // already stands for (a name listed twice, or read the same twice) is
    // skipped. Entries that are not one-member objects, or whose name is not
    // listable, are skipped.
    static void appendFolderListing(const QVariantList &listing, const QString &listingParam, QList<Ptr> &photos,
                                    QList<Ptr> &videos);

    // Newest first: by time, then by name, both descending in text order.
    static void sortByTimeThenName(QList<Ptr> &records);

private:
    // The constructor's work, with the folder already known (a listing of
    // 100,000 entries reads it once).
    void fill(const QVariantMap &entry, const QString &directory, qint64 sizeMain, bool isPhoto, bool hasThum);
    static Ptr make(const QVariantMap &entry, const QString &directory, qint64 sizeMain, bool isPhoto, bool hasThum);

    ThumbTarget::Weak m_imgView;
};
