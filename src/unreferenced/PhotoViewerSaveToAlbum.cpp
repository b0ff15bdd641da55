#include "PhotoViewerSaveToAlbum.h"

#include "ActionSheet.h"
#include "AlbumHelper.h"
#include "AlertView.h"
#include "Background.h"
#include "FullScreenPhotoViewer.h"
#include "HudQuickMessages.h"
#include "Localization.h"
#include "LongPressGestureRecognizer.h"
#include "PhotoLibrary.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QScrollArea>

namespace {
const QString kHookName = QStringLiteral("saveToAlbum");
const QString kSaveTitle = QString::fromUtf8("保存到相册");
const QString kCancelTitle = QString::fromUtf8("取消");

// Runs off the main thread: writes the picture into the library and adds it
// to the album; answers an error text, empty on success.
QString savePicture(const QImage &image, const QString &name)
{
    PhotoLibrary &library = PhotoLibrary::shared();
    const QString album = AlbumHelper::zorvikAlbumName();
    QString assetUrl;
    QString error = library.saveImage(image, name, &assetUrl);
    if (error.isEmpty())
        error = library.addAssetToAlbum(assetUrl, album);
    return error;
}

QString saveName(const QString &photoName)
{
    // The camera's own name when it is a plain one; the picture is written as JPEG.
    const QString base = QFileInfo(photoName).completeBaseName();
    return PhotoLibrary::isPlainName(base) ? base + QStringLiteral(".jpg") : QStringLiteral("IMG.jpg");
}
} // namespace

void PhotoViewerSaveToAlbum::install()
{
    FullScreenPhotoViewer::setPagingViewSetupHook(
        kHookName, [](FullScreenPhotoViewer *viewer) { new PhotoViewerSaveToAlbum(viewer); });
}

void PhotoViewerSaveToAlbum::uninstall()
{
    FullScreenPhotoViewer::setPagingViewSetupHook(kHookName, nullptr);
}

bool PhotoViewerSaveToAlbum::isInstalled()
{
    return FullScreenPhotoViewer::hasPagingViewSetupHook(kHookName);
}

PhotoViewerSaveToAlbum *PhotoViewerSaveToAlbum::of(FullScreenPhotoViewer *viewer)
{
    return viewer ? viewer->findChild<PhotoViewerSaveToAlbum *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

PhotoViewerSaveToAlbum::PhotoViewerSaveToAlbum(FullScreenPhotoViewer *viewer) : QObject(viewer), m_viewer(viewer)
{
    // On the paging view's viewport, where the viewer takes its touches.
    m_recognizer = new LongPressGestureRecognizer(viewer->photoScrollView()->viewport(),
                                                  [this](LongPressGestureRecognizer *r) { handleLongPress(r); });
    m_recognizer->setMinimumPressDuration(kMinimumPressMs);
    m_recognizer->setDelaysTouchesBegan(true);
}

void PhotoViewerSaveToAlbum::handleLongPress(LongPressGestureRecognizer *recognizer)
{
    if (!recognizer || recognizer->state() != LongPressGestureRecognizer::Began || !m_viewer)
        return;
    QPointer<PhotoViewerSaveToAlbum> self(this);
    auto *sheet = new ActionSheet(QString(), kCancelTitle, {kSaveTitle}, [self](ActionSheet *s, int index) {
        if (self)
            self->actionSheetClickedButtonAtIndex(s, index);
    });
    sheet->showFromView(m_viewer->toolbar());
}

void PhotoViewerSaveToAlbum::actionSheetClickedButtonAtIndex(ActionSheet *, int buttonIndex)
{
    if (buttonIndex != 0 || !m_viewer)
        return;
    AlbumHelper::addZorvikAlbumForIOS8();
    // The album request: an album that exists already is an answer too; only
    // a library that cannot make it (no access) is a failure.
    const QString album = AlbumHelper::zorvikAlbumName();
    PhotoLibrary &library = PhotoLibrary::shared();
    if (!library.albumExists(album) && !library.createAlbum(album).isEmpty()) {
        auto *alert = new AlertView(localized("effect_save_file_error"), localized("effect_save_file_error_message"),
                                    localized("sns_confirm"), {}, nullptr, m_viewer);
        alert->show();
        return;
    }
    saveCurrentPhoto();
}

void PhotoViewerSaveToAlbum::saveCurrentPhoto()
{
    const int index = m_viewer->currentPhotoIndex();
    const QImage picture = m_viewer->loadedImageAtIndex(index);
    if (picture.isNull()) {
        HudQuickMessages::showError(localized("save_image_notExist"));
        return;
    }
    const QString name = saveName(m_viewer->photoAtIndex(index).name);
    // The hint waits for the save: it tells what happened, not what was asked.
    // The application object is the context, so the outcome shows even when
    // the viewer was closed meanwhile.
    Background::run(
        QCoreApplication::instance(), [picture, name] { return savePicture(picture, name); },
        [](const QString &error) {
            if (error.isEmpty())
                HudQuickMessages::showSuccess(localized("save_image_success"));
            else
                HudQuickMessages::showError(localized("save_image_failed"));
        });
}
