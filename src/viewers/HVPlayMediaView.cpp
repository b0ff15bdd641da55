#include "HVPlayMediaView.h"

#include "ControllerView.h"
#include "MainScreen.h"
#include "MainThread.h"
#include "MoviePlayerController.h"
#include "PhotoLibrary.h"
#include "PlayerButton.h"
#include "PlayerSlider.h"
#include "PlayerTimer.h"
#include "WebAddress.h"

#include <QUrl>

MoviePlayerController *HVPlayMediaView::sharedManager()
{
    // Kept for the whole run: every player screen reuses it. It draws into
    // the player's view, so only the main thread makes and uses it.
    ZORVIK_ASSERT_MAIN_THREAD();
    static MoviePlayerController *player = new MoviePlayerController();
    return player;
}

HVPlayMediaView::HVPlayMediaView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("playView"));
}

HVPlayMediaView *HVPlayMediaView::initPlayer(QWidget *parent)
{
    auto *view = new HVPlayMediaView(parent);
    view->setGeometry(0, 0, 0, 0);
    const int w = MainScreen::width();
    view->m_controls = new ControllerView(QRect(0, 0, w, w * 9 / 16), view);
    view->m_controls->setControlsAlpha(0.0);

    view->m_hideTimer = new PlayerTimer(kHideIntervalMs, view);
    connect(view->m_hideTimer, &PlayerTimer::timeout, view, &HVPlayMediaView::hideSlowly);
    view->m_hideTimer->start();

    PlayerSlider *slider = view->m_controls->sliderView();
    connect(slider, &PlayerSlider::touchDown, view, &HVPlayMediaView::sliderViewTouched);
    connect(slider, &PlayerSlider::touchUpInside, view, &HVPlayMediaView::sliderViewTouched);
    connect(slider, &PlayerSlider::valueChanged, view, &HVPlayMediaView::sliderViewTouched);
    connect(view->m_controls->start(), &PlayerButton::pressed, view, &HVPlayMediaView::startTouched);
    return view;
}

void HVPlayMediaView::startPlayback(const QString &urlString)
{
    QUrl url;
    if (urlString.startsWith(QLatin1String("assets-library:"))) {
        // An album video: the file behind its asset URL.
        const QString file = PhotoLibrary::shared().filePathForAssetUrl(urlString);
        if (!file.isEmpty())
            url = QUrl::fromLocalFile(file);
    } else {
        // A server's address plays only from the web; anything else plays
        // nothing, like an address that fails to load.
        const QUrl web(urlString, QUrl::StrictMode);
        if (WebAddress::isWeb(web))
            url = web;
    }
    MoviePlayerController *player = sharedManager();
    player->setContentURL(url);
    player->play();
}

void HVPlayMediaView::hideSlowly()
{
    if (!m_controls)
        return;
    for (QWidget *control : m_controls->controls())
        ControllerView::setAlpha(control, qMax(0.0, ControllerView::alphaOf(control) - kFadeStep));
}

void HVPlayMediaView::sliderViewTouched()
{
    showAndRestartFade();
}

void HVPlayMediaView::startTouched()
{
    showAndRestartFade();
}

void HVPlayMediaView::showAndRestartFade()
{
    m_hideTimer->pause();
    if (m_controls)
        m_controls->setControlsAlpha(1.0);
    m_hideTimer->fireSoon();
}
