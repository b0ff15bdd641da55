/*
 * Previews one video on the camera: its key frame, a play button, and a count of running downloads
 * that opens the download list. viewDidLoad takes the key frame from the disk cache or asks the
 * camera for it; the answer comes as a notification to videoLoadedNotification, which decodes,
 * caches and shows it. The notifications are observed only between viewWillAppear and
 * viewWillDisappear, so the two must stay paired. The cache entry, keyed by the file's camera
 * path, is shared with actionLoad, which hands the picture to the download list.
 */
#include "HVPreviewPhotoViewController.h"

#include "DecodeFrame.h"
#include "DiskCache.h"
#include "DownloadArt.h"
#include "DownloadNames.h"
#include "Endpoints.h"
#include "Fonts.h"
#include "HVDownloadVideoViewController.h"
#include "HVFileDownManager.h"
#include "HVResultObject.h"
#include "HVSendCommandHandler.h"
#include "HVThumbClient.h"
#include "HVThumbImageView.h"
#include "KDSocketServe.h"
#include "Localization.h"
#include "MainScreen.h"
#include "MoviePlayerViewController.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "PlayerArt.h"
#include "ViewControllerHUD.h"

#include <QMouseEvent>
#include <QPushButton>

// A null file is replaced by an empty record, so m_file can be read everywhere below without a
// check.
HVPreviewPhotoViewController::HVPreviewPhotoViewController(const HVFileManagerObject::Ptr &file, QWidget *parent)
    : KDBaseViewController(parent), m_file(file ? file : std::make_shared<HVFileManagerObject>())
{
    setObjectName(QStringLiteral("HVPreviewPhotoViewController"));
    // Portrait only.
    setProperty("supportedInterfaceOrientations", 2);
}

HVPreviewPhotoViewController::~HVPreviewPhotoViewController()
{
    // The observers' callbacks hold this object's address, so they must be gone before it is. A
    // movie still open over the screen is closed with it.
    NotificationCenter::defaultCenter().removeObserver(this);
    if (m_moviePlayer)
        m_moviePlayer->dismiss();
}

// The one place where the key is made. Storing in videoLoadedNotification and reading in
// viewDidLoad and actionLoad must all use it, or the picture is not found again.
QString HVPreviewPhotoViewController::keyFrameCacheKey(const QString &path)
{
    return HVThumbClient::cacheKeyForText(path);
}

// No member keeps the button, so it is looked up by its tag among the direct children. The result
// is null until viewDidLoad has made it.
QPushButton *HVPreviewPhotoViewController::playButton() const
{
    for (QPushButton *button : findChildren<QPushButton *>(Qt::FindDirectChildrenOnly)) {
        if (button->property("tag").toInt() == kPlayButtonTag)
            return button;
    }
    return nullptr;
}

namespace {
// Moves a widget so that its geometry's centre is on point.
void centreOn(QWidget *widget, const QPoint &point)
{
    // QRect counts its right edge as left + width - 1, hence the - 1 here. A 44 wide button
    // centred on x = 187 moves to 187 - 21 = 166, spans 166 to 209, and its centre comes out as
    // 187 again. The widget must have its final size before the call.
    widget->move(point.x() - (widget->width() - 1) / 2, point.y() - (widget->height() - 1) / 2);
}
} // namespace

QPoint HVPreviewPhotoViewController::keyFrameCentre() const
{
    // The middle of the screen, 64 points higher: on 375 x 667 this is (187, 269).
    return QPoint(MainScreen::width() / 2, MainScreen::height() / 2 - 64);
}

void HVPreviewPhotoViewController::viewDidLoad()
{
    KDBaseViewController::viewDidLoad();
    KDSocketServe::sharedSocketServe()->setDelegate(this);

    auto *count = new QPushButton();
    count->setObjectName(QStringLiteral("buttonLoad"));
    count->setFixedSize(40, 40);
    // Only a first value; refreshCount puts in the manager's number when the screen is about to
    // appear.
    count->setText(QString::number(m_loadNumber));
    count->setFont(Fonts::face(Fonts::Face::HelveticaBold, 13));
    count->setStyleSheet(QStringLiteral("QPushButton { color: white; border: 1px solid white; border-radius: 20px; "
                                        "background: transparent; }"));
    connect(count, &QPushButton::clicked, this, &HVPreviewPhotoViewController::actionLoad);
    m_buttonLoad = count;
    setRightBarButtonItem(count);

    scrolleView()->setStyleSheet(QStringLiteral("background: rgb(3, 3, 3);"));
    setTitle(m_file->name);

    auto *keyFrame = new HVThumbImageView(this);
    keyFrame->setObjectName(QStringLiteral("imageViewPlaceHolder"));
    keyFrame->setPath(m_file->path);
    m_imageViewPlaceHolder = keyFrame;
    // A cached key frame saves the request to the camera. Without one the default picture is shown
    // until videoLoadedNotification replaces it.
    const QImage cached = DiskCache::shared().imageForKey(keyFrameCacheKey(m_file->path));
    if (!cached.isNull()) {
        showKeyFrame(QPixmap::fromImage(cached), kKeyFrameWidth);
    } else {
        showKeyFrame(DownloadArt::imageNamed(QStringLiteral("video_default")), MainScreen::width());
        // Asked directly, not through the thumbnail queue.
        HVSendCommandHandler::getThumbFileParamWithType(m_file->path, QStringLiteral("idr"));
    }
    keyFrame->show();

    auto *play = new QPushButton(this);
    play->setObjectName(QStringLiteral("playButton"));
    play->setProperty("tag", kPlayButtonTag);
    play->setFlat(true);
    play->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    play->setIcon(QIcon(PlayerArt::imageNamed(QStringLiteral("bofang_bg"))));
    play->setIconSize(QSize(44, 44));
    play->resize(44, 44);
    // The key frame has been sized and placed by showKeyFrame above, so its geometry can be used
    // here. The button is made after it and therefore lies on top.
    centreOn(play, keyFrame->geometry().center());
    connect(play, &QPushButton::clicked, this, &HVPreviewPhotoViewController::actionClick);
    play->show();

    m_editView = new HVEditView(QRect(0, MainScreen::height() - 128, MainScreen::width(), 64), scrolleView());
    m_editView->setObjectName(QStringLiteral("editView"));
    m_editView->setDelegate(this);
    // A subclass of QWidget does not paint a style sheet background by itself; without this
    // attribute the bar's colour may not show.
    m_editView->setAttribute(Qt::WA_StyledBackground, true);
    m_editView->setStyleSheet(QStringLiteral("HVEditView { background: rgb(205, 67, 49); }"));
    m_editView->hide();

    // One tap anywhere on the screen shows or hides the bar.
    installEventFilter(this);
    scrolleView()->viewport()->installEventFilter(this);
    keyFrame->installEventFilter(this);
}

void HVPreviewPhotoViewController::showKeyFrame(const QPixmap &picture, int width)
{
    if (!m_imageViewPlaceHolder || picture.isNull())
        return;
    const int height = picture.height() * kKeyFrameWidth / qMax(1, picture.width());
    m_imageViewPlaceHolder->setPixmap(picture);
    m_imageViewPlaceHolder->resize(width, height);
    centreOn(m_imageViewPlaceHolder, keyFrameCentre());
}

// Tells a tap from a drag by the distance between press and release, added up over both axes. A
// move of 6 across and 3 down makes 9 and is a tap; 5 and 5 make 10 and are not.
bool HVPreviewPhotoViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressAt = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        if ((at - m_pressAt).manhattanLength() < 10)
            tapGesture();
        // A release on the key frame or the scroll area is swallowed here. Passed on to the
        // parent, it could reach this filter a second time for the screen itself and flip the bar
        // straight back.
        return watched != this;
    }
    return KDBaseViewController::eventFilter(watched, event);
}

void HVPreviewPhotoViewController::tapGesture()
{
    if (m_editView)
        m_editView->setHidden(!m_editView->isHidden());
}

void HVPreviewPhotoViewController::viewWillAppear(bool animated)
{
    KDBaseViewController::viewWillAppear(animated);
    // Set again on each appearance, not just on load, because the socket has a single delegate
    // setting and a screen shown in between may have taken it.
    KDSocketServe::sharedSocketServe()->setDelegate(this);
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Camera events need nothing here beyond the base screen's banner.
    center.addObserver(this, LinkNotification::Video, [](const Notification &) {});
    center.addObserver(this, LinkNotification::Loading, [](const Notification &) {});
    center.addObserver(this, LinkNotification::Loaded, [this](const Notification &n) { videoLoadedNotification(n); });
    center.addObserver(this, DownloadNotification::Loaded, [this](const Notification &n) { htttpPreviewLoaded(n); });
    // Downloads may have moved on while the screen was away and its observers were removed.
    refreshCount();
}

void HVPreviewPhotoViewController::viewDidAppear(bool animated)
{
    KDBaseViewController::viewDidAppear(animated);
    StatusBar::setHidden(false);
}

// Takes back what the two appearing steps set up: the observers go, the status bar is hidden
// again, and the edit bar is closed, so the screen returns without it.
void HVPreviewPhotoViewController::viewWillDisappear(bool animated)
{
    KDBaseViewController::viewWillDisappear(animated);
    if (m_editView)
        m_editView->hide();
    StatusBar::setHidden(true);
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.removeObserver(this, LinkNotification::Video);
    center.removeObserver(this, LinkNotification::Loading);
    center.removeObserver(this, LinkNotification::Loaded);
    center.removeObserver(this, DownloadNotification::Loaded);
}

// Shows how many downloads are running, asked afresh from the manager each time, so no count has
// to be kept in step here.
void HVPreviewPhotoViewController::refreshCount()
{
    if (m_buttonLoad)
        m_buttonLoad->setText(QString::number(HVFileDownManager::sharedFileDownManager()->downingCount()));
}

// Takes the camera's answer to the key frame request. The notification serves other requests too,
// so answers of another type or for another path are ignored.
void HVPreviewPhotoViewController::videoLoadedNotification(const Notification &notification)
{
    const HVResultObject result = notification.object.value<HVResultObject>();
    if (result.type() != QLatin1String("idr") || result.path() != m_file->path)
        return;
    // Starts as the default picture and is replaced only if the bytes decode. Whichever it ends up
    // as is stored, so as long as that entry lasts viewDidLoad finds a picture and does not ask
    // the camera again.
    QImage picture = DownloadArt::imageNamed(QStringLiteral("video_default")).toImage();
    if (!result.loadedData().isEmpty()) {
        DecodeFrame decoder(MainScreen::width());
        if (decoder.setupFFmpeg()) {
            const QImage decoded = decoder.decodeFrametoRgb(result.loadedData());
            if (!decoded.isNull())
                picture = decoded;
        }
        // Runs whether or not the setup succeeded, so a setup that stopped halfway is released
        // too.
        decoder.deinitFFmpeg();
    }
    DiskCache::shared().setImageForKey(picture, keyFrameCacheKey(m_file->path), kKeyFrameCacheSeconds);
    showKeyFrame(QPixmap::fromImage(picture), kKeyFrameWidth);
    // showKeyFrame has resized and moved the picture, so the button is centred on it anew.
    if (QPushButton *play = playButton(); play && m_imageViewPlaceHolder)
        centreOn(play, m_imageViewPlaceHolder->geometry().center());
}

// Only a file whose name contains _thm is played; for others a hint is shown and no player is
// made.
void HVPreviewPhotoViewController::actionClick()
{
    if (!m_file->name.contains(QLatin1String("_thm"))) {
        ViewControllerHUD::showHint(localized("camera_file_video_not_suport_play"));
        return;
    }
    // The low-resolution copy, from the camera's web server.
    auto *movie = new MoviePlayerViewController(QUrl(Endpoints::cameraFileUrl(m_file->path)));
    movie->moviePlayer()->setScalingMode(MoviePlayerController::ScalingModeAspectFit);
    movie->moviePlayer()->setControlStyle(MoviePlayerController::ControlStyleFullscreen);
    movie->moviePlayer()->play();
    movie->presentOver(this);
    // Kept so that the destructor and actionFail can close the movie. The dismissed signal clears
    // it, so neither reaches for a player that has already gone.
    m_moviePlayer = movie;
    connect(movie, &MoviePlayerViewController::dismissed, this, [this] { m_moviePlayer = nullptr; });
}

void HVPreviewPhotoViewController::actionLoad()
{
    auto *list = new HVDownloadVideoViewController();
    list->setIsMe(true);
    // If the key frame has not been cached yet, the list is given an empty image.
    list->setVideoImgCache(DiskCache::shared().imageForKey(keyFrameCacheKey(m_file->path)));
    if (NavigationController *nav = navigationController())
        nav->pushViewController(list, true);
}

void HVPreviewPhotoViewController::htttpPreviewLoaded(const Notification &)
{
    // Only the count: the album move saves each finished file once by itself.
    refreshCount();
}

// Leaves the preview and ends the camera session. It acts only while this screen is on the
// navigation stack, so a call after it has been popped does nothing. The movie, which lies over
// the screen, is closed before the screen beneath it goes.
void HVPreviewPhotoViewController::actionFail()
{
    NavigationController *nav = navigationController();
    if (!nav || !nav->viewControllers().contains(this))
        return;
    if (m_moviePlayer)
        m_moviePlayer->dismiss();
    HVSendCommandHandler::stopSession();
    nav->popToIndexAnimated(1, true);
}
