// The action button of web pictures and of the album's items: a picture goes
// to the sharing services, an album video to the system's share sheet. Also
// the browser's own progress HUD, the play button's player, and the save,
// copy and mail answers of an action sheet the browser never shows.
#include "RQPhotoBrowser.h"

#include "ActionSheet.h"
#include "ActivityViewController.h"
#include "AlbumHelper.h"
#include "AlertView.h"
#include "Background.h"
#include "Clock.h"
#include "HUD.h"
#include "HudQuickMessages.h"
#include "Localization.h"
#include "NavigationController.h"
#include "Paths.h"
#include "PhotoLibrary.h"
#include "Routes.h"
#include "UrlOpener.h"
#include "ViewerArt.h"
#include "WebAddress.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QSaveFile>
#include <QTimer>

namespace {
constexpr double kShareJpegQuality = 0.5;
// actionSheetDidDismissWithButtonIndex() answers only to a sheet whose "tag" property holds this
// number.
constexpr int kActionSheetTag = 2000;
constexpr int kMailFailed = 3;

// What the album says of an item's kind: the text after "&ext=" of its
// address, or (for this library's own addresses) the file's suffix.
QString albumExtension(const QString &url)
{
    // Everything after the marker is taken, so "id=7&ext=mp4" gives "mp4". Without the marker, a
    // path ending in "clip.mp4" gives the same.
    const QString marker = QStringLiteral("&ext=");
    const qsizetype at = url.indexOf(marker);
    if (at >= 0)
        return url.mid(at + marker.size());
    return QFileInfo(QUrl(url).path()).suffix();
}

QString ellipsis(const char *key)
{
    return QStringLiteral("%1\u2026").arg(localized(key));
}

// Returns an empty array when the image cannot be encoded; actuallyEmailPhoto() relies on that to
// notice the failure.
QByteArray pngData(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

// ---- The action button ----

void RQPhotoBrowser::actionButtonPressed()
{
    // The delegate goes first, and a true answer means it has dealt with the press itself.
    if (RQPhotoBrowserDelegate *source = delegate()) {
        if (source->photoBrowserActionButtonPressedForPhotoAtIndex(this, m_currentPageIndex))
            return;
    }
    const RQPhotoPtr photo = photoAtIndex(m_currentPageIndex);
    if (!photo)
        return;
    const QString url = photo->photoURL().toString();
    m_internetImage = WebAddress::isWeb(url);
    m_whetherImage = false;
    // Stays false for web pictures, so true means an album picture. Anything that is not "mp4"
    // counts as a picture, including an item with no extension.
    if (!m_internetImage)
        m_whetherImage = albumExtension(url) != QLatin1String("mp4");

    if (m_internetImage) {
        // The picture as shown, not a fresh download.
        const QImage image = imageForPhoto(photo);
        if (image.isNull())
            return;
        ShareService::ShareImage shareImage = ShareService::ShareImage::jpegImage(image, kShareJpegQuality);
        shareImage.sourceUrl = url;
        setupShareWithShareImage(shareImage);
    } else if (m_whetherImage) {
        shareImageWithRQPhoto(photo);
    } else {
        shareAlbumVideo(photo);
    }
}

// Runs on a background thread for shareImageWithRQPhoto(), so it must not touch widgets or the
// browser's state. An address that is neither an album item nor a local file leaves the path empty
// and gives a null image.
QImage RQPhotoBrowser::fullResolutionImageFromALAsset(const QString &assetUrl)
{
    const QUrl url(assetUrl);
    QString path;
    if (url.scheme() == QLatin1String("assets-library"))
        path = PhotoLibrary::shared().filePathForAssetUrl(assetUrl);
    else if (url.isLocalFile())
        path = url.toLocalFile();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return QImage();
    QImageReader reader(path);
    reader.setAutoTransform(true); // the picture's orientation
    return reader.read();
}

void RQPhotoBrowser::shareImageWithRQPhoto(const RQPhotoPtr &photo)
{
    if (!photo)
        return;
    const QString url = photo->photoURL().toString();
    // The full picture is decoded and compressed off the main thread.
    Background::run(
        this,
        [url] { return ShareService::ShareImage::jpegImage(fullResolutionImageFromALAsset(url), kShareJpegQuality); },
        [this](const ShareService::ShareImage &image) {
            // An asset that is gone: nothing happens.
            if (!image.isNull())
                setupShareWithShareImage(image);
        });
}

ShareService::Content RQPhotoBrowser::shareContentWithImage(const ShareService::ShareImage &image)
{
    ShareService::Content content;
    content.text = QStringLiteral("%1").arg(localized("share_iWantToShare"));
    content.defaultText = content.text;
    content.image = image;
    content.title = localized("share_myShare");
    // The link shared is the product page. The picture's own address, where there is one, travels
    // in the image's sourceUrl.
    content.url = ShareService::productPageUrl();
    content.description = localized("share_iWantToShare");
    content.mediaType = ShareService::Image;
    return content;
}

void RQPhotoBrowser::setupShareWithShareImage(const ShareService::ShareImage &image)
{
    // The answers arrive later and the browser may be closed by then, so the callback holds a
    // guarded pointer and gives up when it is null.
    QPointer<RQPhotoBrowser> self(this);
    ShareService::shared().showShareActionSheet(
        this, {}, shareContentWithImage(image),
        [self](ShareService::ResponseState state, ShareService::Platform, const ShareService::Error &error) {
            if (!self)
                return;
            switch (state) {
            case ShareService::Begin:
                HudQuickMessages::showMessageToView(localized("share_opening"), self);
                break;
            case ShareService::Success:
                // Old HUDs go before the new message appears. The other way round, removeAllHUDs()
                // could take the success message away with them.
                self->removeAllHUDs();
                HudQuickMessages::showSuccessToView(localized("share_success"), self);
                break;
            case ShareService::Fail: {
                self->removeAllHUDs();
                // All five texts are filled in by one arg() call, so a percent sign in the
                // service's description is not taken for a placeholder. Code 7 with "no network"
                // ends in ":7", the description label and ":no network".
                const QString message =
                    QStringLiteral("%1,%2:%3,%4:%5")
                        .arg(localized("share_fail"), localized("share_fail_code"), QString::number(error.code),
                             localized("share_fail_desc"), error.description);
                auto *alert = new AlertView(QString(), message, localized("sns_confirm"), {}, nullptr, self);
                alert->show();
                break;
            }
            case ShareService::Cancel:
                self->removeAllHUDs();
                break;
            }
        });
}

void RQPhotoBrowser::shareAlbumVideo(const RQPhotoPtr &photo)
{
    // Album items are looked up in the library and other addresses must be existing local files,
    // so a video that is gone opens no sheet.
    const QUrl url = photo->photoURL();
    const bool found = url.scheme() == QLatin1String("assets-library")
                           ? !PhotoLibrary::shared().filePathForAssetUrl(url.toString()).isEmpty()
                           : url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile();
    // While a sheet is open m_activityViewController is set, and a second press does nothing. The
    // completion handler clears it.
    if (!found || m_activityViewController)
        return;
    auto *sheet = new ActivityViewController({url}, this);
    setActivityViewController(sheet);
    sheet->setExcludedActivityTypes({ActivityViewController::SaveToCameraRoll});
    // A sheet left open shows the HUD under it.
    Clock::singleShot(kActivityHudDelayMs, this, [this] {
        if (m_activityViewController)
            showProgressHUDWithMessage(QString());
    });
    QPointer<RQPhotoBrowser> self(this);
    // Finishing and cancelling are treated alike, as both arguments are ignored. Clearing the
    // pointer also stops the delayed HUD above if the sheet closes before its time is up.
    sheet->setCompletionHandler([self](const QString &, bool) {
        if (!self)
            return;
        self->m_activityViewController = nullptr;
        self->hideControlsAfterDelay();
        self->hideProgressHUD(true);
    });
    sheet->setPopoverSourceView(m_actionButton);
    sheet->presentFrom(this);
}

void RQPhotoBrowser::setActivityViewController(ActivityViewController *controller)
{
    m_activityViewController = controller;
}

// ---- Play ----

void RQPhotoBrowser::playTheVideoWithURL(const QUrl &url)
{
    // The player plays the album's video (an asset URL) as a local one.
    NavigationController *nav = navigationController();
    // Without a navigation controller to push on, or a registered player route, the play request
    // is dropped silently.
    if (!nav || !Routes::has(Route::MediaPlayer))
        return;
    QVariantMap args;
    args.insert(QStringLiteral("url"), url.toString());
    if (ViewController *player = Routes::create(Route::MediaPlayer, args))
        nav->pushViewController(player, true);
}

// ---- The progress HUD ----

HUD *RQPhotoBrowser::progressHUD()
{
    // Made on first use and kept for later messages. It is created hidden, which
    // showProgressHUDNow() needs in order to record the time of its first showing.
    if (!m_progressHUD) {
        HUD *hud = HUD::addHUDTo(this, QString(), HUD::Indeterminate);
        hud->setObjectName(QStringLiteral("browserProgressHud"));
        hud->setMinSize(QSize(kProgressHudMinSide, kProgressHudMinSide));
        auto *checkmark = new QLabel();
        checkmark->setObjectName(QStringLiteral("browserProgressHudCheckmark"));
        const QPixmap pixmap = ViewerArt::imageNamed(QStringLiteral("RQPhotoBrowser.bundle/images/Checkmark.png"));
        checkmark->setPixmap(pixmap);
        checkmark->setFixedSize(pixmap.size());
        // The checkmark is handed over now but stays hidden until showProgressHUDCompleteMessage()
        // switches the mode to the custom view.
        hud->setCustomView(checkmark);
        checkmark->hide();
        hud->hide();
        m_progressHUD = hud;
    }
    return m_progressHUD;
}

// Blocked while a progress message is up. Each way of ending one, by hiding, completing or
// removing all HUDs, has to turn touches on again.
void RQPhotoBrowser::setNavigationBarTakesTouches(bool takes)
{
    if (m_navigationBar)
        m_navigationBar->setEnabled(takes);
}

void RQPhotoBrowser::showProgressHUDNow()
{
    HUD *hud = progressHUD();
    // The clock starts only when the HUD goes from hidden to shown. A new text on a visible HUD
    // does not lengthen the minimum showing time.
    if (hud->isHidden())
        m_progressHudShownAtMs = Clock::nowMs();
    // Counts each showing, even on a visible HUD. Delayed hides remember the number and give up if
    // it has moved on.
    ++m_progressHudShowing;
    hud->raise();
    hud->show();
}

void RQPhotoBrowser::showProgressHUDWithMessage(const QString &message)
{
    HUD *hud = progressHUD();
    hud->setMode(HUD::Indeterminate);
    if (hud->customView())
        hud->customView()->hide();
    hud->setText(message);
    showProgressHUDNow();
    setNavigationBarTakesTouches(false);
}

void RQPhotoBrowser::hideProgressHUD(bool)
{
    // Touches come back at once, even if the HUD itself has to stay a little longer or was never
    // shown.
    setNavigationBarTakesTouches(true);
    if (!m_progressHUD || m_progressHUD->isHidden())
        return;
    // A HUD is kept up for a minimum time so that it does not flicker. If the minimum were 500 ms
    // and it had been up for 200, the hide would wait another 300.
    const qint64 shownFor = Clock::nowMs() - m_progressHudShownAtMs;
    if (shownFor >= kProgressHudMinShowMs) {
        m_progressHUD->hide();
        return;
    }
    // Shown again before then: that showing decides.
    const quint64 showing = m_progressHudShowing;
    Clock::singleShot(int(kProgressHudMinShowMs - shownFor), this, [this, showing] {
        if (m_progressHUD && showing == m_progressHudShowing)
            m_progressHUD->hide();
    });
}

void RQPhotoBrowser::showProgressHUDCompleteMessage(const QString &message)
{
    // A null message means just hide. An empty but non-null one still shows the checkmark.
    if (message.isNull()) {
        hideProgressHUD(true);
        return;
    }
    HUD *hud = progressHUD();
    hud->setMode(HUD::CustomView);
    if (hud->customView())
        hud->customView()->show();
    hud->setText(message);
    showProgressHUDNow();
    setNavigationBarTakesTouches(true);
    const quint64 showing = m_progressHudShowing;
    // This goes through hideProgressHUD(), so the minimum showing time still applies after the
    // delay. A message shown in the meantime has raised the count and is left alone.
    Clock::singleShot(kCompleteHudMs, this, [this, showing] {
        if (showing == m_progressHudShowing)
            hideProgressHUD(true);
    });
}

void RQPhotoBrowser::removeAllHUDs()
{
    // Direct children only, so a HUD placed inside a page or another nested widget is not touched.
    // The list is a copy, which lets a HUD change its parent or go away while the loop runs.
    for (HUD *hud : findChildren<HUD *>(QString(), Qt::FindDirectChildrenOnly))
        hud->hideNow();
    setNavigationBarTakesTouches(true);
}

// ---- Save, copy and mail (no action sheet reaches them) ----

void RQPhotoBrowser::actionSheetClickedButtonAtIndex(ActionSheet *sheet, int buttonIndex)
{
    m_theActionSheet = sheet;
    const RQPhotoPtr photo = photoAtIndex(m_currentPageIndex);
    if (!photo)
        return;
    const QString url = photo->photoURL().toString();
    // A web picture is shared by its address here, whereas actionButtonPressed() shares the pixels
    // on show. An album picture takes the same background path in both.
    if (buttonIndex == 0) {
        if (WebAddress::isWeb(url))
            setupShareWithShareImage(ShareService::ShareImage::imageWithUrl(url));
        else if (url.startsWith(QLatin1String("asset")))
            shareImageWithRQPhoto(photo);
    }
    if (sheet && sheet == m_shareAndSaveActionSheet && buttonIndex == 1) {
        AlbumHelper::addZorvikAlbumForIOS8();
        PhotoLibrary &library = PhotoLibrary::shared();
        const QString album = AlbumHelper::zorvikAlbumName();
        // createAlbum() answers with an error text, empty on success. The alert comes only when
        // the album is missing and cannot be made.
        if (!library.albumExists(album) && !library.createAlbum(album).isEmpty()) {
            auto *alert =
                new AlertView(localized("effect_save_file_error"), localized("effect_save_file_error_message"),
                              localized("sns_confirm"), {}, nullptr, this);
            alert->show();
            return;
        }
        const QImage image = imageForPhoto(photo);
        if (image.isNull())
            return;
        QString asset;
        // Saving fills in the asset that the album step needs, so the second runs only if the
        // first gave no error. An error from either leads to the failure message.
        QString error = library.saveImage(image, QStringLiteral("Photo.jpg"), &asset);
        if (error.isEmpty())
            error = library.addAssetToAlbum(asset, album);
        if (error.isEmpty())
            HudQuickMessages::showSuccessToView(localized("save_image_success"), this);
        else
            HudQuickMessages::showError(localized("save_image_fail"));
    }
}

void RQPhotoBrowser::actionSheetDidDismissWithButtonIndex(ActionSheet *sheet, int buttonIndex)
{
    // A sheet without the property reads as tag 0 and is ignored as well.
    if (!sheet || sheet->property("tag").toInt() != kActionSheetTag)
        return;
    m_actionsSheet = nullptr;
    // Cancel is ruled out first, so a cancel button that happens to have index 0, 1 or 2 starts
    // nothing. Save and copy return early because they call hideControlsAfterDelay() themselves
    // when done.
    if (buttonIndex != sheet->cancelButtonIndex()) {
        if (buttonIndex == 0) {
            savePhoto();
            return;
        }
        if (buttonIndex == 1) {
            copyPhoto();
            return;
        }
        if (buttonIndex == 2) {
            emailPhoto();
            return;
        }
    }
    hideControlsAfterDelay();
}

void RQPhotoBrowser::savePhoto()
{
    const RQPhotoPtr photo = photoAtIndex(m_currentPageIndex);
    if (!photo || imageForPhoto(photo).isNull())
        return;
    showProgressHUDWithMessage(ellipsis("Saving"));
    // The zero delay lets the event loop paint the HUD before saving blocks the main thread. The
    // photo is captured by value, so the same picture is saved even if the page changes first.
    QTimer::singleShot(0, this, [this, photo] { actuallySavePhoto(photo); });
}

void RQPhotoBrowser::actuallySavePhoto(const RQPhotoPtr &photo)
{
    const QImage image = imageForPhoto(photo);
    if (image.isNull())
        return;
    // saveImage() returns an empty text on success. No asset is asked for, since this save adds
    // nothing to an album.
    imageDidFinishSavingWithError(image, PhotoLibrary::shared().saveImage(image, QStringLiteral("Photo.png"), nullptr));
}

void RQPhotoBrowser::imageDidFinishSavingWithError(const QImage &, const QString &error)
{
    showProgressHUDCompleteMessage(localized(error.isEmpty() ? "Saved" : "Failed"));
    hideControlsAfterDelay();
}

void RQPhotoBrowser::copyPhoto()
{
    const RQPhotoPtr photo = photoAtIndex(m_currentPageIndex);
    if (!photo || imageForPhoto(photo).isNull())
        return;
    showProgressHUDWithMessage(ellipsis("Copying"));
    // Deferred for the same reason as in savePhoto(): encoding to PNG would otherwise keep the HUD
    // from appearing.
    QTimer::singleShot(0, this, [this, photo] { actuallyCopyPhoto(photo); });
}

void RQPhotoBrowser::actuallyCopyPhoto(const RQPhotoPtr &photo)
{
    const QImage image = imageForPhoto(photo);
    if (image.isNull())
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        auto *data = new QMimeData;
        // The picture is offered as PNG bytes only, so a program that pastes it must accept
        // image/png. The clipboard takes ownership of the data object.
        data->setData(QStringLiteral("image/png"), pngData(image));
        clipboard->setMimeData(data);
    }
    showProgressHUDCompleteMessage(localized("Copied"));
    hideControlsAfterDelay();
}

void RQPhotoBrowser::emailPhoto()
{
    const RQPhotoPtr photo = photoAtIndex(m_currentPageIndex);
    if (!photo || imageForPhoto(photo).isNull())
        return;
    showProgressHUDWithMessage(ellipsis("Preparing"));
    QTimer::singleShot(0, this, [this, photo] { actuallyEmailPhoto(photo); });
}

void RQPhotoBrowser::actuallyEmailPhoto(const RQPhotoPtr &photo)
{
    const QImage image = imageForPhoto(photo);
    if (image.isNull())
        return;
    // A mail link carries no attachment: the picture is written as
    // "Photo.png" and the mail names it.
    const QString path = QDir(Paths::ensure(QDir(Paths::caches()).filePath(QStringLiteral("Mail"))))
                             .filePath(QStringLiteral("Photo.png"));
    // The picture goes to a temporary file that replaces "Photo.png" on commit, so a failed write
    // leaves the earlier file as it was.
    QSaveFile file(path);
    // The steps stop at the first failure. A picture that could not be encoded writes 0 bytes and
    // counts as not written.
    bool written = file.open(QIODevice::WriteOnly) && file.write(pngData(image)) > 0 && file.commit();
    QUrl mail(QStringLiteral("mailto:"));
    // Both parts are encoded beforehand, so a space or "&" in the path cannot break the query. One
    // arg() call fills them in together, because a second pass could mistake the "%20" of the
    // first text for a placeholder.
    mail.setQuery(QStringLiteral("subject=%1&body=%2")
                      .arg(QString::fromLatin1(QUrl::toPercentEncoding(localized("Photo"))),
                           QString::fromLatin1(QUrl::toPercentEncoding(path))),
                  QUrl::StrictMode);
    // The HUD goes first, so that a failure alert does not appear with the navigation bar still
    // blocked.
    hideProgressHUD(false);
    if (!written || !UrlOpener::open(mail))
        mailComposeControllerDidFinishWithResult(kMailFailed, QString());
}

void RQPhotoBrowser::mailComposeControllerDidFinishWithResult(int result, const QString &)
{
    // Other results pass without a word. The failure comes from actuallyEmailPhoto(), when the
    // file was not written or no program took the mail link.
    if (result != kMailFailed)
        return;
    auto *alert = new AlertView(localized("Email"), localized("Email failed to send. Please try again."),
                                localized("Dismiss"), {}, nullptr, this);
    alert->show();
}
