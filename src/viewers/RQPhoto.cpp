/*
 * Supplies one page's picture from memory, the asset library, a local file or the web, and
 * announces the end of loading by notification. loadUnderlyingImageAndNotify starts the work, the
 * matching branch stores m_underlyingImage, and imageLoadingComplete queues the announcement.
 * m_loadingInProgress admits one load at a time. Callbacks capture m_generation and give up when
 * an unload or cancel has raised it since.
 */
#include "RQPhoto.h"

#include "Background.h"
#include "Clock.h"
#include "ImageLoader.h"
#include "MainScreen.h"
#include "NotificationCenter.h"
#include "PhotoLibrary.h"
#include "VideoPoster.h"
#include "ViewerNotifications.h"
#include "WebAddress.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>
#include <QtMath>

RQPhotoPtr RQPhoto::photoWithImage(const QImage &image)
{
    return std::make_shared<RQPhoto>(image);
}

RQPhotoPtr RQPhoto::photoWithURL(const QUrl &url)
{
    return std::make_shared<RQPhoto>(url);
}

RQPhotoPtr RQPhoto::photoWithFilePath(const QString &path)
{
    auto photo = std::make_shared<RQPhoto>(QUrl());
    // Set after construction, since the URL constructor keeps just web and assets-library
    // addresses and would drop a file one.
    photo->m_photoURL = QUrl::fromLocalFile(path);
    photo->m_filePath = path;
    return photo;
}

RQPhoto::RQPhoto(const QImage &image) : m_image(image) {}

RQPhoto::RQPhoto(const QUrl &url)
    : m_photoURL(WebAddress::isWeb(url) || url.scheme() == QLatin1String("assets-library") ? url : QUrl())
{
}

RQPhoto::~RQPhoto()
{
    // Zero means that no download is running.
    if (m_webImageOperation)
        ImageLoader::shared().cancel(m_webImageOperation);
}

QSize RQPhoto::displayTargetSize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    // A square of the longer side in device pixels suits both orientations: a 320 by 568 screen at
    // ratio 2 gives 1136 by 1136.
    const int side = qCeil(qMax(MainScreen::width(), MainScreen::height()) * ratio);
    return QSize(side, side);
}

// Runs on a worker thread and is given all it needs as arguments, so it touches no photo's fields.
// A video yields its first frame; an unknown asset or unreadable file yields a null image.
QImage RQPhoto::readAssetImage(const QString &assetUrl, const QSize &box)
{
    const QString path = PhotoLibrary::shared().filePathForAssetUrl(assetUrl);
    if (path.isEmpty())
        return QImage();
    if (PhotoLibrary::isVideoFileName(path))
        return VideoPoster::firstFrame(path, box);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    return ImageLoader::decode(file.readAll(), box);
}

void RQPhoto::loadUnderlyingImageAndNotify()
{
    if (m_loadingInProgress)
        return;
    m_loadingInProgress = true;
    if (!m_underlyingImage.isNull())
        imageLoadingComplete();
    else
        performLoadUnderlyingImageAndNotify();
}

void RQPhoto::performLoadUnderlyingImageAndNotify()
{
    if (!m_image.isNull()) {
        m_underlyingImage = m_image;
        imageLoadingComplete();
        return;
    }
    if (m_photoURL.isEmpty()) {
        // Nothing to load: the loading ends without a picture.
        m_underlyingImage = QImage();
        imageLoadingComplete();
        return;
    }
    if (m_photoURL.scheme() == QLatin1String("assets-library")) {
        startWorkerRead(true);
        return;
    }
    // Must come before the web branch, because a local file also has a non-empty m_photoURL.
    if (!m_filePath.isEmpty()) {
        startWorkerRead(false);
        return;
    }
    const quint64 generation = m_generation;
    ImageLoader::Options options;
    options.targetSize = displayTargetSize();
    options.retryFailed = true;
    m_webImageOperation = ImageLoader::shared().load(
        m_photoURL, this,
        [this, generation](const QImage &image, const QString &) {
            if (generation != m_generation)
                return;
            // Cleared on arrival, so a cancelAnyLoading before the queued notification finds
            // nothing to cancel and the finished picture is still announced.
            m_webImageOperation = 0;
            m_underlyingImage = image;
            imageLoadingComplete();
        },
        [this, generation](qint64 received, qint64 expected) {
            // Without a known total there is no fraction to report. 512 of 2048 bytes gives 0.25.
            if (generation != m_generation || expected <= 0)
                return;
            const float progress = float(received) / float(expected);
            QVariantMap info;
            info.insert(QStringLiteral("progress"), progress);
            info.insert(QStringLiteral("photo"), notificationObject(this));
            NotificationCenter::defaultCenter().postNotificationName(ViewerNotification::Progress, info);
        },
        options);
}

void RQPhoto::startWorkerRead(bool asset)
{
    const quint64 generation = m_generation;
    // Copied here so that the worker does not read the photo's fields while the main thread may
    // change them.
    const QString source = asset ? m_photoURL.toString() : m_filePath;
    const QSize box = displayTargetSize();
    // The picture is read and decoded on the pool and handed to the main
    // thread, which alone writes the page source's fields.
    Background::run(
        this,
        [source, box, asset] {
            if (asset)
                return readAssetImage(source, box);
            // Our own file, yet no larger than a downloaded picture may be.
            QFile file(source);
            if (!file.open(QIODevice::ReadOnly) || file.size() > ImageLoader::kMaxPictureBytes)
                return QImage();
            // The read is limited as well, because the file can grow after its size was tested.
            return ImageLoader::decode(file.read(ImageLoader::kMaxPictureBytes), box);
        },
        [this, generation](const QImage &image) { finishWorkerRead(generation, image); });
}

void RQPhoto::finishWorkerRead(quint64 generation, const QImage &image)
{
    if (generation != m_generation)
        return; // released meanwhile: the page may show another source by now
    m_underlyingImage = image;
    imageLoadingComplete();
}

void RQPhoto::imageLoadingComplete()
{
    // Cleared before the notification goes out, so an observer can start another load from its
    // handler.
    m_loadingInProgress = false;
    // Posted after the present call stack, as the run loop would; not for a
    // picture released in between.
    const quint64 generation = m_generation;
    Clock::singleShot(0, this, [this, generation] {
        // An unload in between has raised the generation, and observers would otherwise be told of
        // a picture that is gone.
        if (generation == m_generation)
            postCompleteNotification();
    });
}

void RQPhoto::postCompleteNotification()
{
    NotificationCenter::defaultCenter().postNotificationName(ViewerNotification::LoadingDidEnd,
                                                             notificationObject(this));
}

void RQPhoto::unloadUnderlyingImage()
{
    m_loadingInProgress = false;
    m_underlyingImage = QImage();
    // A worker read cannot be called back, so raising the generation is what makes its late result
    // be ignored.
    ++m_generation;
    if (m_webImageOperation) {
        ImageLoader::shared().cancel(m_webImageOperation);
        m_webImageOperation = 0;
    }
}

// Stops web downloads alone; a worker read runs on and still delivers. A cancelled download posts
// no end notification, and with the flag cleared the next load request starts afresh.
void RQPhoto::cancelAnyLoading()
{
    if (!m_webImageOperation)
        return;
    ImageLoader::shared().cancel(m_webImageOperation);
    m_webImageOperation = 0;
    m_loadingInProgress = false;
    ++m_generation;
}

void RQPhoto::thumbUnderLyingImage(const QImage &image)
{
    // Leaves any running load alone, so its result later replaces this picture.
    m_underlyingImage = image;
    NotificationCenter::defaultCenter().postNotificationName(ViewerNotification::DisplayImage,
                                                             notificationObject(this));
}
