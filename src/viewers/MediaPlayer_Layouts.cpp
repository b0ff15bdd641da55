// The video player's full screen, turning and its four layouts.
#include "MediaPlayer.h"

#include "ActivityIndicatorView.h"
#include "DeviceOrientation.h"
#include "HVPlayMediaView.h"
#include "MoviePlayerController.h"
#include "NavigationController.h"
#include "PlayerButton.h"

#include <QScrollArea>

// Takes r in the content's coordinates and moves the views that show the movie together. With
// wholeScreen the content shrinks or grows to r as well; the portrait caller passes false because
// it has already sized the content to the full screen, and the controls below the movie need that
// room.
void MediaPlayer::setMovieFrame(const QRect &r, bool wholeScreen)
{
    if (QWidget *content = contentView(); content && wholeScreen)
        content->resize(r.size());
    // Qt clips a child to its parent: the movie view follows its player's view
    // instead of keeping the portrait frame.
    if (m_playView)
        m_playView->setGeometry(r);
    // The movie view comes from the shared manager, so it is moved only while it sits inside this
    // screen's own play view. Its frame starts at (0, 0) because the play view already carries r's
    // offset.
    MoviePlayerView *movie = HVPlayMediaView::sharedManager()->view();
    if (m_playView && movie->parentWidget() == m_playView)
        movie->setGeometry(QRect(QPoint(0, 0), r.size()));
    if (ControllerView *controls = overlay())
        controls->setGeometry(r);
}

void MediaPlayer::showOverlayControls()
{
    if (ControllerView *controls = overlay())
        controls->setControlsHidden(false);
}

void MediaPlayer::centre()
{
    // Reads the movie view's current rect, so it has to run after setMovieFrame; the four layouts
    // call it in that order.
    MoviePlayerView *movie = HVPlayMediaView::sharedManager()->view();
    if (m_indicatorView)
        m_indicatorView->setCenter(movie->rect().center());
    if (ControllerView *controls = overlay())
        controls->centreBadge();
}

void MediaPlayer::fullScreen_btn_clicked()
{
    // The selected flag marks a turn that the button asked for. It must be set before the
    // orientation request below, since willRotateToInterfaceOrientation reads it to choose the
    // layout.
    if (m_fullScreen_btn)
        m_fullScreen_btn->setSelected(true);
    rotateToLandscapeJustForIOS8();
    DeviceOrientation::setOrientation(DeviceOrientation::LandscapeLeft);
}

void MediaPlayer::willRotateToInterfaceOrientation(int toOrientation, double duration)
{
    JNFatherViewController::willRotateToInterfaceOrientation(toOrientation, duration);
    // Read and cleared at once, then captured by value, so the queued layout still knows who asked
    // and a later turn of the phone does not count as a button press.
    const bool fromButton = m_fullScreen_btn && m_fullScreen_btn->isSelected();
    if (fromButton)
        m_fullScreen_btn->setSelected(false);
    // Laid out after the notice, once the interface has turned.
    QMetaObject::invokeMethod(
        this,
        [this, toOrientation, fromButton] {
            // The inline controls and the play view may not have been built when the queued call
            // runs.
            if (!m_contentBuilt)
                return;
            switch (toOrientation) {
            case DeviceOrientation::Portrait:
                rotateToPortrait();
                break;
            case DeviceOrientation::LandscapeLeft:
            case DeviceOrientation::LandscapeRight:
            // An unknown orientation is laid out as landscape, while values outside these cases
            // leave the layout as it is.
            case DeviceOrientation::Unknown:
                if (fromButton)
                    rotateToLanscapeJustForIOS8InLanscapeView();
                else
                    rotateToLandscape();
                break;
            default:
                break;
            }
        },
        Qt::QueuedConnection);
}

void MediaPlayer::rotateToLandscapeJustForIOS8()
{
    // The bounds are still portrait here: the landscape frame is them turned.
    const QSize size = screenSize();
    // Width and height change places: a 390 by 844 screen gives a movie frame of 844 by 390.
    const QRect r(0, 0, size.height(), size.width());
    setMovieFrame(r, true);
    StatusBar::setHidden(true);
    justHideControls_s();
    showOverlayControls();
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHiddenAnimated(true);
    centre();
}

void MediaPlayer::rotateToLanscapeJustForIOS8InLanscapeView()
{
    const QSize size = screenSize();
    const QRect r(0, 0, size.width(), size.height());
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHiddenAnimated(true);
    setMovieFrame(r, true);
    StatusBar::setHidden(true);
    justHideControls_s();
    showOverlayControls();
    centre();
}

void MediaPlayer::rotateToLandscape()
{
    const QSize size = screenSize();
    const QRect r(0, 0, size.width(), size.height());
    setMovieFrame(r, true);
    justHideControls_s();
    showOverlayControls();
    StatusBar::setHidden(true);
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHiddenAnimated(true);
    centre();
}

void MediaPlayer::rotateToPortrait()
{
    const QSize size = screenSize();
    if (QWidget *content = contentView())
        content->resize(size);
    // 16:9 in whole pixels: a width of 390 gives 390 * 9 / 16 = 219.
    setMovieFrame(QRect(0, 0, size.width(), size.width() * 9 / 16), false);
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHiddenAnimated(false);
    StatusBar::setHidden(false);
    justShowControls_s();
    centre();
    if (ControllerView *controls = overlay())
        controls->setControlsHidden(true);
}

void MediaPlayer::leftButtonClicked()
{
    // Only the turn and the navigation bar are requested here; the frames and inline controls are
    // restored by rotateToPortrait.
    DeviceOrientation::setOrientation(DeviceOrientation::Portrait);
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHiddenAnimated(false);
}
