// Where the camera-file side (download and delete bar, download-count button,
// the camera's replies) and the share and play actions plug into the browser.
// What is here is what the pages need without them.
#include "RQPhotoBrowser.h"

#include "NavigationController.h"
#include "Routes.h"

void RQPhotoBrowser::setUpCameraAdditions() {}

void RQPhotoBrowser::cameraAdditionsWillAppear() {}

void RQPhotoBrowser::cameraAdditionsWillDisappear() {}

void RQPhotoBrowser::editViewClickedButtonAtIndex(HVEditView *, int) {}

void RQPhotoBrowser::socketServeSuccess(KDSocketServe *, const QVariantMap &) {}

void RQPhotoBrowser::socketServeFail(KDSocketServe *, const QVariantMap &) {}

void RQPhotoBrowser::actionButtonPressed()
{
    if (RQPhotoBrowserDelegate *source = delegate())
        source->photoBrowserActionButtonPressedForPhotoAtIndex(this, m_currentPageIndex);
}

void RQPhotoBrowser::playTheVideoWithURL(const QUrl &url)
{
    // The player plays the album's video (an asset URL) as a local one.
    NavigationController *nav = navigationController();
    if (!nav || !Routes::has(Route::MediaPlayer))
        return;
    QVariantMap args;
    args.insert(QStringLiteral("url"), url.toString());
    if (ViewController *player = Routes::create(Route::MediaPlayer, args))
        nav->pushViewController(player, true);
}
