#pragma once

#include "HVFileManagerObject.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

class RQPhoto;
using RQPhotoPtr = std::shared_ptr<RQPhoto>;

// One page of the photo browser: where its picture comes from (a picture in
// memory, a photo-library asset URL, a file or a web URL), loading it on
// request off the main thread, and releasing it when the browser no longer
// needs it. The end of every loading is posted on the main thread as
// ViewerNotification::LoadingDidEnd with the page source as object; a web
// download's progress as ViewerNotification::Progress.
//
// Pictures are decoded at the size pages show them (displayTargetSize()),
// never at full size. Main thread only.
class RQPhoto : public QObject
{
    Q_OBJECT
public:
    static RQPhotoPtr photoWithImage(const QImage &image);
    // A web address or an album asset. Addresses come from servers and the
    // camera: any other (a file, a device) gives a page without a picture.
    static RQPhotoPtr photoWithURL(const QUrl &url);
    // A file the application made itself, read off the main thread.
    static RQPhotoPtr photoWithFilePath(const QString &path);

    explicit RQPhoto(const QImage &image);
    // As photoWithURL().
    explicit RQPhoto(const QUrl &url);
    ~RQPhoto() override;

    QImage underlyingImage() const { return m_underlyingImage; }
    void setUnderlyingImage(const QImage &image) { m_underlyingImage = image; }
    // One loading at a time; a picture already there ends at once (next turn).
    virtual void loadUnderlyingImageAndNotify();
    virtual void performLoadUnderlyingImageAndNotify();
    // Drops the picture. A loading still running is stopped and its result dropped.
    virtual void unloadUnderlyingImage();
    // Stops a web download (asset and file reads run to their end).
    virtual void cancelAnyLoading();
    bool loadingInProgress() const { return m_loadingInProgress; }

    // Null when there is none (no page of this system sets one).
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption) { m_caption = caption; }
    QImage image() const { return m_image; }
    QUrl photoURL() const { return m_photoURL; }
    QString filePath() const { return m_filePath; }
    // The camera file behind a camera page; none on other pages.
    HVFileManagerObject::Ptr fmobject() const { return m_fmobject; }
    void setFmobject(const HVFileManagerObject::Ptr &record) { m_fmobject = record; }

    // A thumbnail picture: shown at once by the pages and cells of this source.
    void thumbUnderLyingImage(const QImage &image);

    // The box (device pixels) every page picture is decoded into: the screen's
    // longer side both ways, so a picture fills the page in either orientation.
    static QSize displayTargetSize();
    // Reads a photo-library asset's picture at the page size (any thread);
    // a video's first frame. Null when the asset is gone or unreadable.
    static QImage readAssetImage(const QString &assetUrl, const QSize &box);

protected:
    void imageLoadingComplete();
    void postCompleteNotification();

private:
    void startWorkerRead(bool asset);
    void finishWorkerRead(quint64 generation, const QImage &image);

    bool m_loadingInProgress = false;
    quint64 m_webImageOperation = 0; // the image downloader's ticket
    // Bumped by every release or cancel: a late result of an older loading is dropped.
    quint64 m_generation = 0;
    QImage m_underlyingImage;
    QString m_caption;
    QImage m_image;
    QUrl m_photoURL;
    QString m_filePath;
    HVFileManagerObject::Ptr m_fmobject;
};
