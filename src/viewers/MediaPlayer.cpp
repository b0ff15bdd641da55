/*
 * Runs the movie screen: decides whether the movie may start, builds the player area and takes it
 * down again. viewDidLoad sends a local video straight to theContent; other addresses go through
 * whetherWifi, which may wait for a network report or ask the user first. theContent puts the
 * process-wide player's view under this screen's overlay and starts playback and the position
 * timer. Because that player outlives the screen, leaving has to stop it, end the timers and
 * detach its view.
 */
#include "MediaPlayer.h"

#include "ActivityIndicatorView.h"
#include "AlertView.h"
#include "HVPlayMediaView.h"
#include "Localization.h"
#include "MainScreen.h"
#include "MoviePlayerController.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "PlayerArt.h"
#include "PlayerButton.h"
#include "PlayerSlider.h"
#include "PlayerTimer.h"
#include "ReachabilityMonitor.h"

#include <QLabel>
#include <QPushButton>

namespace {
bool g_isPlayingLocalVideo = false;
} // namespace

MediaPlayer::MediaPlayer(QWidget *parent) : JNFatherViewController(parent)
{
    setObjectName(QStringLiteral("mediaPlayer"));
}

MediaPlayer::~MediaPlayer()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    if (m_reachabilityListener)
        ReachabilityMonitor::sharedManager().removeListener(m_reachabilityListener);
    leaveForGood();
    // The shared player's view lives on in the next player screen: not deleted with this one.
    if (m_playView) {
        MoviePlayerView *view = HVPlayMediaView::sharedManager()->view();
        // A later player screen may already have taken the shared view through theContent; it then
        // has another parent and is left alone.
        if (view->parentWidget() == m_playView) {
            view->hide();
            view->setParent(nullptr);
        }
    }
}

bool MediaPlayer::isPlayingLocalVideo()
{
    return g_isPlayingLocalVideo;
}

QString MediaPlayer::timeText(qint64 seconds)
{
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QSize MediaPlayer::screenSize() const
{
    if (const QWidget *w = window(); w && w != this)
        return w->size();
    return MainScreen::size();
}

ControllerView *MediaPlayer::overlay() const
{
    return m_playView ? m_playView->controls() : nullptr;
}

void MediaPlayer::viewDidLoad()
{
    JNFatherViewController::viewDidLoad();
    // Needs m_urlString to be set before the view loads. The prefix covers album addresses such as
    // assets-library:, which skip the network check.
    g_isPlayingLocalVideo = m_urlString.startsWith(QLatin1String("asset"));
    if (g_isPlayingLocalVideo)
        theContent();
    else
        whetherWifi();
}

void MediaPlayer::whetherWifi()
{
    ReachabilityMonitor &monitor = ReachabilityMonitor::sharedManager();
    const int status = monitor.networkReachabilityStatus();
    // Once m_reachabilityListener is set this branch is skipped, so the call repeated from the
    // listener goes on to the switch instead of waiting again.
    if (status == ReachabilityMonitor::Unknown && monitor.isMonitoring() && !m_reachabilityListener) {
        // Opened before the monitor's first report: decide on that report, once.
        m_reachabilityListener = monitor.addListener(this, [this](int reported) {
            if (reported == ReachabilityMonitor::Unknown)
                return;
            // Removed before deciding, so a later change of network does not raise another alert
            // from here.
            ReachabilityMonitor::sharedManager().removeListener(m_reachabilityListener);
            whetherWifi();
        });
        return;
    }
    switch (status) {
    case ReachabilityMonitor::NotReachable: {
        auto *alert = new AlertView(
            localized("sns_no_network"), QString(), localized("sns_button_confirm"), {},
            [this](AlertView *a, int index) { alertViewClickedButtonAtIndex(a, index); }, this);
        alert->setTag(kNoNetworkAlertTag);
        m_noInternetAlert = alert;
        alert->show();
        break;
    }
    case ReachabilityMonitor::ReachableViaWiFi:
        theContent();
        break;
    case ReachabilityMonitor::ReachableViaWWAN: {
        auto *alert = new AlertView(
            localized("sns_take_care"), localized("sns_alert_3g_network"), localized("sns_download_go_on"),
            {localized("sns_download_cancel")},
            [this](AlertView *a, int index) { alertViewClickedButtonAtIndex(a, index); }, this);
        alert->setTag(kMobileNetworkAlertTag);
        alert->show();
        break;
    }
    default:
        // Reachable some other way: no movie, no alert.
        break;
    }
}

// The no-network alert leads one screen back whichever index comes. In the mobile network alert, 0
// starts the movie and 1 returns to the root screen. Without a navigation controller the ways back
// do nothing.
void MediaPlayer::alertViewClickedButtonAtIndex(AlertView *alert, int buttonIndex)
{
    NavigationController *nav = navigationController();
    if (alert && alert == m_noInternetAlert) {
        if (nav)
            nav->popViewControllerAnimated(true);
        return;
    }
    if (buttonIndex == 0)
        theContent();
    else if (buttonIndex == 1 && nav)
        nav->popToRootViewControllerAnimated(true);
}

void MediaPlayer::theContent()
{
    // The load, the network check and an alert answer can all lead here; a second run would build
    // a second player area and timer.
    if (m_contentBuilt)
        return;
    m_contentBuilt = true;
    const int w = screenSize().width();
    const int m = w * 9 / 16;
    QWidget *content = contentView();

    if (!g_isPlayingLocalVideo) {
        auto *share = new QPushButton();
        share->setObjectName(QStringLiteral("shareButton"));
        share->setFlat(true);
        share->setFixedSize(22, 22);
        share->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
        share->setIcon(QIcon(PlayerArt::imageNamed(QStringLiteral("share_nor"))));
        share->setIconSize(QSize(22, 22));
        connect(share, &QPushButton::clicked, this, [this, share] { shareBtnClicked(share); });
        setRightBarButtonItem(share);
    }

    m_playView = HVPlayMediaView::initPlayer(content);
    m_playView->setGeometry(0, 0, w, m);
    m_playView->setAttribute(Qt::WA_StyledBackground, true);
    m_playView->setStyleSheet(QStringLiteral("#playView { background: black; }"));
    MoviePlayerController *player = HVPlayMediaView::sharedManager();
    player->setShouldAutoplay(true);
    MoviePlayerView *movie = player->view();
    movie->setParent(m_playView);
    movie->setGeometry(m_playView->rect());
    // In Qt setParent hides a widget, so the view needs this show after it has moved.
    movie->show();
    player->setControlStyle(MoviePlayerController::ControlStyleNone);
    m_playView->show();

    setupSlider();
    setupThreeButtons();

    ControllerView *controls = overlay();
    // Hides the six controls but not the overlay, which still takes touches. A tap changes alpha
    // alone, so they stay unseen until setControlsHidden(false).
    controls->setControlsHidden(true);
    controls->setDelegate(this);

    m_time = new PlayerTimer(kPositionIntervalMs, this);
    connect(m_time, &PlayerTimer::timeout, this, &MediaPlayer::timePassing);
    m_time->start();
    controls->setTime(m_time);

    addNotification();
    m_playView->startPlayback(m_urlString);

    // A child of the shared movie view, which outlives this screen, so viewWillDisappear has to
    // delete it.
    m_indicatorView = new ActivityIndicatorView(movie);
    m_indicatorView->setCenter(movie->rect().center());
    m_indicatorView->startAnimating();
    m_indicatorView->show();

    // The overlay lies above everything in the scroll view, over the movie area.
    controls->setParent(content);
    controls->setGeometry(0, 0, w, m);
    controls->centreBadge();
    controls->show();
    controls->raise();
}

void MediaPlayer::viewWillDisappear(bool animated)
{
    JNFatherViewController::viewWillDisappear(animated);
    // Without content this screen has not used the shared player, and asking for it here could
    // create it just to stop it.
    if (m_contentBuilt)
        HVPlayMediaView::sharedManager()->stop();
    // The spinner goes at once: a load-state change still queued finds no spinner to start again.
    delete m_indicatorView.data();
    NavigationController *nav = navigationController();
    // Still being in the stack means another screen covers this one: playback stops but the timers
    // are kept. Being gone from it, or having no controller, counts as left.
    if (!nav || !nav->viewControllers().contains(this)) {
        leaveForGood();
        // Left from a landscape layout: the next screen gets its bar back.
        if (nav && nav->isNavigationBarHidden())
            nav->setNavigationBarHiddenAnimated(false);
    }
}

// Called on leaving and again by the destructor, so it may run twice; the null checks cover a
// screen left before theContent ran.
void MediaPlayer::leaveForGood()
{
    // Both timers stop, so that nothing of this screen runs once it has gone.
    if (m_time)
        m_time->invalidate();
    if (m_playView && m_playView->hideTimer())
        m_playView->hideTimer()->invalidate();
}
