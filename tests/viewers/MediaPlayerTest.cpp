/*
 * Opens the video player inside a phone-sized window and checks it from the outside through its
 * labels, sliders, buttons and alerts, and through the movie behind them. The fixture fakes the
 * network status and builds the navigation stack, and each player pushed on it is driven with
 * mouse events, clock ticks and notifications. One shared movie controller outlives each player
 * and each test, so state left in it (address, volume, frame count) carries over unless it is
 * reset or measured from a starting value. Clips are generated on the spot and served over
 * loopback HTTP, and decoding runs in real time. For that reason checks on the movie wait with a
 * limit, while the player's own timers are moved by a manual clock.
 */
#include "MediaPlayer.h"
#include "ActionSheet.h"
#include "AlertView.h"
#include "Clock.h"
#include "ControllerView.h"
#include "DeviceOrientation.h"
#include "HVDownTask.h"
#include "HVFileDownManager.h"
#include "HVPlayMediaView.h"
#include "HttpFileServer.h"
#include "JNFatherNavigationController.h"
#include "LightText.h"
#include "Localization.h"
#include "MoviePlayerController.h"
#include "NotificationCenter.h"
#include "PhotoLibrary.h"
#include "PlayerButton.h"
#include "PlayerSlider.h"
#include "PlayerTestSupport.h"
#include "PlayerTimer.h"
#include "ReachabilityMonitor.h"
#include "Routes.h"
#include "ShareService.h"
#include "TextFit.h"
#include "UrlOpener.h"
#include "Window.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The player opened from a list on the square, as the community side opens it.
class MediaPlayerTest : public ::testing::Test
{
protected:
    std::unique_ptr<Window> window;
    // Plain pointer that the fixture never deletes. It is set after the window exists and must not
    // be used once TearDown has reset the window.
    JNFatherNavigationController *nav = nullptr;

    void SetUp() override
    {
        // The fake status has to be in place before any player opens, because opening one consults
        // the network. WiFi is the default here since it lets a movie start with no alert in the
        // way.
        ReachabilityMonitor::sharedManager().useFake(true);
        ReachabilityMonitor::sharedManager().setFakeStatus(ReachabilityMonitor::ReachableViaWiFi);
        window = std::make_unique<Window>();
        auto *root = new ViewController();
        root->setTitle(QStringLiteral("Square"));
        nav = new JNFatherNavigationController(root);
        window->setRootViewController(nav);
        window->show();
    }
    void TearDown() override
    {
        // Alerts go first, then the window with its screens, and the pending events are run before
        // the shared movie is stopped. The volume goes back to 1.0 because the drag test leaves it
        // near 0.7, and the next test would inherit that.
        AlertView::dismissAll();
        window.reset();
        settleEvents();
        HVPlayMediaView::sharedManager()->stop();
        HVPlayMediaView::sharedManager()->setVolume(1.0f);
        ReachabilityMonitor::sharedManager().useFake(false);
    }

    // Builds the player through the route table with string parameters, as other screens do, and
    // returns once the push has settled. The share link and image are fixed here, and the share
    // test expects these same strings back in the service's query.
    MediaPlayer *open(const QString &url, const QString &title = QStringLiteral("Ride"))
    {
        auto *player =
            qobject_cast<MediaPlayer *>(Routes::create(Route::MediaPlayer, {{"url", url},
                                                                            {"title", title},
                                                                            {"shareUrl", "http://127.0.0.1:9/share/1"},
                                                                            {"image", "http://127.0.0.1:9/1.jpg"}}));
        nav->pushViewController(player, true);
        settleEvents();
        return player;
    }

    // Serves a clip of seconds over loopback HTTP and opens it.
    MediaPlayer *openServedClip(HttpFileServer &server, double seconds)
    {
        // The clip goes into the folder that each calling test gives its server as root, so the
        // path in the address is just the file name. An empty name means the clip could not be
        // made; the caller then gets null and has to assert on it.
        const QString clip = PlayerTest::makeClip(testHome() + "/www", "clip.mp4", seconds);
        if (clip.isEmpty() || !server.start())
            return nullptr;
        return open(server.baseUrl() + "/clip.mp4");
    }

    // Asks the shared movie and not a player, so it can be static and serve in lambdas that
    // capture nothing.
    static bool playing()
    {
        return HVPlayMediaView::sharedManager()->playbackState() == MoviePlayerController::Playing;
    }
};

} // namespace

// Each row opens a player under one network status, answers the alert if there is one, and counts
// the screens left. Going back one screen and going back to the square are different outcomes, and
// the stack depth tells them apart.
TEST_F(MediaPlayerTest, NetworkCheckDecidesBeforeAnythingPlays)
{
    struct Case
    {
        int status;
        int alertTag;   // 0: no alert
        // The value -1 fills the rows without an alert and is never pressed, since the click
        // happens only when an alert was found.
        int button;     // pressed on that alert
        bool plays;     // the movie is built
        // The player is pushed as the third screen. With no network the answer removes it alone
        // and leaves 2; declining mobile data goes back to the square and leaves 1.
        int stackAfter; // screens left: square, a list, the player
    };
    const Case cases[] = {
        {ReachabilityMonitor::ReachableViaWiFi, 0, -1, true, 3},
        {ReachabilityMonitor::NotReachable, MediaPlayer::kNoNetworkAlertTag, 0, false, 2},
        {ReachabilityMonitor::ReachableViaWWAN, MediaPlayer::kMobileNetworkAlertTag, 0, true, 3},
        {ReachabilityMonitor::ReachableViaWWAN, MediaPlayer::kMobileNetworkAlertTag, 1, false, 1},
        {7, 0, -1, false, 3}, // reachable some other way: nothing at all
    };
    for (const Case &c : cases) {
        // Returns to the square so that each row starts from a stack of one, whatever the row
        // before left behind.
        nav->popToRootViewControllerAnimated(false);
        settleEvents();
        ReachabilityMonitor::sharedManager().setFakeStatus(c.status);
        // Without this middle screen, going back one step and going back to the root would both
        // leave a single screen, and the last column could not tell them apart.
        nav->pushViewController(new ViewController(), false); // the category list
        MediaPlayer *player = open(QStringLiteral("http://127.0.0.1:9/none.mp4"));
        AlertView *alert = c.alertTag ? AlertView::visibleAlertWithTag(c.alertTag) : nullptr;
        EXPECT_EQ(alert != nullptr, c.alertTag != 0) << c.status;
        // Counts the alerts as well as finding one by tag, so that a second alert with some other
        // tag would also fail the row.
        EXPECT_EQ(AlertView::visibleAlerts().size(), c.alertTag ? 1 : 0) << c.status;
        if (alert)
            alert->clickButtonAtIndex(c.button);
        settleEvents();
        EXPECT_EQ(nav->count(), c.stackAfter) << c.status << " button " << c.button;
        // The player is touched only while it is still on the stack; after a pop the pointer may
        // refer to a deleted screen.
        if (c.stackAfter == 3) {
            EXPECT_EQ(player->playView() != nullptr, c.plays) << c.status;
        }
        // The movie is shared, so a row that started it has to stop it before the next row opens
        // its player.
        HVPlayMediaView::sharedManager()->stop();
    }
}

// With the network faked as absent, the check would raise its alert if it ran. The absence of any
// alert therefore shows that an asset address skips the check.
TEST_F(MediaPlayerTest, AlbumVideoPlaysAtOnceWithoutCheckOrShare)
{
    ReachabilityMonitor::sharedManager().setFakeStatus(ReachabilityMonitor::NotReachable);
    const QString clip = PlayerTest::makeClip(testHome() + "/in", "album.mp4", 3);
    ASSERT_FALSE(clip.isEmpty());
    QString asset;
    // Saving returns an error text that is empty on success, and the asset's address comes back
    // through the second argument.
    ASSERT_TRUE(PhotoLibrary::shared().saveVideoFile(clip, &asset).isEmpty());
    ASSERT_TRUE(asset.startsWith("asset"));
    // The photo browser's play button passes the asset URL alone.
    auto *player = qobject_cast<MediaPlayer *>(Routes::create(Route::MediaPlayer, {{"url", asset}}));
    // No events are run between the push and the checks below, so the play view must already exist
    // when the push returns.
    nav->pushViewController(player, true);
    EXPECT_TRUE(MediaPlayer::isPlayingLocalVideo());
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
    EXPECT_EQ(player->rightBarButtonItem(), nullptr) << "no share button for an album video";
    ASSERT_NE(player->playView(), nullptr);
    EXPECT_TRUE(waitUntil([] { return HVPlayMediaView::sharedManager()->framesShown() > 3; }, 30000));
    // Called directly because there is no button to click, with null as the sender. The movie
    // still playing afterwards shows that the call returned without pausing it for a share.
    player->shareBtnClicked(nullptr);
    EXPECT_TRUE(playing()) << "sharing an album video does nothing";
}

// A server's address plays only from the web: a local file, a device or another
// scheme plays nothing, like an address that fails to load.
TEST_F(MediaPlayerTest, OnlyWebAddressesPlayFromTheServer)
{
    // The clip really exists and could be played, so a refusal in the first two rows comes from
    // the form of the address and not from a missing file.
    const QString clip = PlayerTest::makeClip(testHome() + "/outside", "private.mp4", 1);
    ASSERT_FALSE(clip.isEmpty());
    const QString refused[] = {QUrl::fromLocalFile(clip).toString(), clip, QStringLiteral("file:///dev/zero"),
                               QStringLiteral("rtsp://127.0.0.1:9/live"), QStringLiteral("qrc:/clip.mp4")};
    for (const QString &url : refused) {
        SCOPED_TRACE(url.toStdString());
        // Plants a web address first. Finding the shared movie's address empty afterwards then
        // proves that the player cleared it, and not merely that nothing had ever been set.
        HVPlayMediaView::sharedManager()->setContentURL(QUrl(QStringLiteral("http://127.0.0.1:9/before.mp4")));
        MediaPlayer *player = open(url);
        // A refused address still gets its play view, so the screen looks the same as for a video
        // that fails to load.
        ASSERT_NE(player->playView(), nullptr);
        EXPECT_TRUE(HVPlayMediaView::sharedManager()->contentURL().isEmpty());
        nav->popViewControllerAnimated(false);
        settleEvents();
    }
    // Uses the same host and port as the refused stream address above, so the scheme is what makes
    // the difference, and the address must reach the movie unchanged.
    open(QStringLiteral("https://127.0.0.1:9/ride.mp4"));
    EXPECT_EQ(HVPlayMediaView::sharedManager()->contentURL(), QUrl(QStringLiteral("https://127.0.0.1:9/ride.mp4")));
}

// Follows one served clip through a whole visit: start, position display, full screen by button,
// turning by orientation, and leaving. The later steps rely on the layout that the earlier ones
// restored.
TEST_F(MediaPlayerTest, PlaysAServedClipAndTurnsWithTheFullScreenButtonAndThePhone)
{
    // Created before the player opens, so that the player's timers are counted on it. The check
    // for pending timers at the very end depends on that.
    ManualClock clock;
    HttpFileServer server(testHome() + "/www");
    MediaPlayer *player = openServedClip(server, 8);
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(MediaPlayer::isPlayingLocalVideo());
    ASSERT_NE(player->rightBarButtonItem(), nullptr) << "an online video has a share button";
    MoviePlayerController *movie = HVPlayMediaView::sharedManager();
    ASSERT_TRUE(waitUntil([&] { return movie->framesShown() > 5 && movie->currentPlaybackTime() > 0.3; }, 30000))
        << movie->errorString().toStdString();
    EXPECT_NEAR(movie->duration(), 8.0, 0.2);
    ASSERT_TRUE(waitUntil([&] { return !player->indicatorView()->isVisible(); }, 30000))
        << "the spinner goes once the movie can play through";
    EXPECT_TRUE(player->play_pause_btn()->isSelected()) << "the stop image while playing";

    // The position timer on the test's clock: labels and sliders follow.
    ASSERT_TRUE(waitUntil([&] { return movie->currentPlaybackTime() >= 1.0; }, 30000));
    // The wait for a full second comes first because the elapsed time counts whole seconds. An
    // earlier tick would leave it at 0 and the checks below would fail.
    clock.advance(MediaPlayer::kPositionIntervalMs);
    EXPECT_EQ(player->totalTime(), 8);
    EXPECT_GE(player->didPlaySeconds(), 1);
    EXPECT_EQ(player->didPlayTimeLabel_s()->text(), MediaPlayer::timeText(player->didPlaySeconds()));
    // Remaining time is the whole total less the whole elapsed time: after 1 second of 8 it shows
    // 7.
    EXPECT_EQ(player->willPlayTimeLabel_s()->text(), MediaPlayer::timeText(8 - player->didPlaySeconds()));
    // One second of eight puts the slider at about 0.125, hence the bound of 0.1. The overlay's
    // slider, though hidden in portrait, must hold the same value, so that turning the phone shows
    // the right position.
    EXPECT_GT(player->slider_s()->value(), 0.1f);
    EXPECT_FLOAT_EQ(player->slider_s()->value(), player->overlay()->sliderView()->value());

    // Portrait: a 16:9 movie area at the top, the overlay's controls hidden.
    const int w = window->width();
    // The height is the width times 9 / 16 in whole numbers, so a width of 320 would give 180.
    EXPECT_EQ(player->overlay()->geometry(), QRect(0, 0, w, w * 9 / 16));
    EXPECT_FALSE(player->overlay()->leftButton()->isVisible());
    const QImage portrait = window->grab().toImage();
    // The play view's rectangle is relative to the screen below the navigation bar, and the
    // grabbed picture covers the whole window. The shift of 44 brings one to the other.
    EXPECT_TRUE(PlayerTest::showsAPicture(portrait, player->playView()->geometry().translated(0, 44)))
        << "a frame of the clip is on screen";
    saveScreenshot(window.get(), QStringLiteral("media_player_portrait_playing"));

    // The full-screen button: landscape, overlay controls shown, inline ones and the bar hidden.
    QTest::mouseClick(player->fullScreen_btn(), Qt::LeftButton);
    settleEvents();
    EXPECT_GT(window->width(), window->height());
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_FALSE(player->fullScreen_btn()->isSelected());
    EXPECT_FALSE(player->slider_s()->isVisible());
    EXPECT_EQ(player->overlay()->geometry(), QRect(0, 0, window->width(), window->height()));
    // Visibility and alpha are checked separately, because a control faded to nothing would still
    // count as visible.
    for (QWidget *control : player->overlay()->controls()) {
        EXPECT_TRUE(control->isVisible());
        EXPECT_EQ(ControllerView::alphaOf(control), 1.0);
    }
    EXPECT_EQ(player->overlay()->titleLabel()->text(), QStringLiteral("Ride"));
    settleEvents();
    EXPECT_TRUE(PlayerTest::showsAPicture(window->grab().toImage(), QRect(100, 60, 460, 250)));
    saveScreenshot(window.get(), QStringLiteral("media_player_landscape_playing"));

    // The overlay's back button: portrait again, through the turning notice.
    QTest::mouseClick(player->overlay()->leftButton(), Qt::LeftButton);
    settleEvents();
    EXPECT_LT(window->width(), window->height());
    EXPECT_FALSE(nav->isNavigationBarHidden());
    EXPECT_TRUE(player->slider_s()->isVisible());
    EXPECT_FALSE(player->overlay()->leftButton()->isVisible());
    EXPECT_EQ(player->overlay()->geometry(), QRect(0, 0, w, w * 9 / 16));

    // Turning the phone: either landscape lays out full screen, upside down changes nothing.
    struct Turn
    {
        int to;
        // The layout expected after the turn, not a property of the orientation. Upside down
        // occurs twice below: after landscape the screen stays landscape, and after portrait it
        // stays portrait.
        bool landscape;
    };
    for (const Turn t :
         {Turn{DeviceOrientation::LandscapeRight, true}, Turn{DeviceOrientation::PortraitUpsideDown, true},
          Turn{DeviceOrientation::Portrait, false}, Turn{DeviceOrientation::PortraitUpsideDown, false},
          Turn{DeviceOrientation::LandscapeLeft, true}, Turn{DeviceOrientation::Portrait, false}}) {
        DeviceOrientation::setOrientation(t.to);
        settleEvents();
        EXPECT_EQ(window->width() > window->height(), t.landscape) << t.to;
        EXPECT_EQ(nav->isNavigationBarHidden(), t.landscape) << t.to;
        EXPECT_EQ(player->overlay()->leftButton()->isVisible(), t.landscape) << t.to;
        EXPECT_EQ(player->overlay()->width(), window->width()) << t.to;
    }

    // Leaving: the movie stops and both timers with it.
    QPointer<PlayerTimer> position = player->positionTimer();
    QPointer<PlayerTimer> fade = player->playView()->hideTimer();
    nav->popViewControllerAnimated(false);
    settleEvents();
    EXPECT_EQ(movie->playbackState(), MoviePlayerController::Stopped);
    EXPECT_TRUE(!position || !position->isValid());
    EXPECT_TRUE(!fade || !fade->isValid());
    EXPECT_EQ(clock.pendingTimers(), 0);
}

// Moves the position in three ways (overlay drag, inline slider, release outside) and then checks
// play and pause. The order matters: the release outside leaves the position timer paused, and the
// later play click has to wake it again.
TEST_F(MediaPlayerTest, SeekAndVolumeByDragAndTheSliders)
{
    ManualClock clock;
    HttpFileServer server(testHome() + "/www");
    MediaPlayer *player = openServedClip(server, 8);
    ASSERT_NE(player, nullptr);
    MoviePlayerController *movie = HVPlayMediaView::sharedManager();
    // Seeking turns a fraction into seconds, so the duration must be known before the first drag.
    ASSERT_TRUE(waitUntil([&] { return movie->duration() > 7 && movie->framesShown() > 2; }, 30000));
    ControllerView *overlay = player->overlay();

    // In portrait the overlay's controls are hidden, but a horizontal drag over the movie still seeks.
    clock.advance(MediaPlayer::kPositionIntervalMs);
    // Starting from 0 makes the result computable. The drag from x 40 to 290 covers 250 points and
    // adds 0.5, which in an 8 second clip is 4 seconds, hence 00:04/00:08.
    overlay->sliderView()->setValue(0);
    QTest::mousePress(overlay, Qt::LeftButton, {}, QPoint(40, 100));
    // Ten moves of 25 points each, the last ending at 290, so that the gesture arrives in steps
    // like a finger's.
    for (int x = 65; x <= 290; x += 25)
        QTest::mouseMove(overlay, QPoint(x, 100));
    EXPECT_TRUE(overlay->forward_backward()->isVisible());
    EXPECT_EQ(overlay->forward_backward()->text(), QStringLiteral("00:04/00:08"));
    // Taken before the release and compared after it: the elapsed label must wait for the position
    // timer, although the overlay's slider has moved already.
    const QString labelBefore = player->didPlayTimeLabel_s()->text();
    QTest::mouseRelease(overlay, Qt::LeftButton, {}, QPoint(290, 100));
    EXPECT_NEAR(overlay->sliderView()->value(), 0.5, 1e-6);
    EXPECT_EQ(player->didPlayTimeLabel_s()->text(), labelBefore) << "labels stand still during the drag";
    EXPECT_FALSE(overlay->forward_backward()->isVisible());
    ASSERT_TRUE(waitUntil([&] { return qAbs(movie->currentPlaybackTime() - 4.0) < 0.6; }, 20000))
        << movie->currentPlaybackTime();
    settleEvents(); // the position timer fires at once
    // The elapsed time is cut to whole seconds and not rounded, so 4.6 counts as 4.
    EXPECT_EQ(player->didPlaySeconds(), qint64(movie->currentPlaybackTime()));

    // A vertical drag over the movie sets the volume: 100 points up, a fifth louder.
    movie->setVolume(0.5f);
    // Starting at 0.5 leaves room for the rise to 0.7; from full volume a drag upwards could not
    // be seen.
    PlayerTest::dragAlong(overlay, PlayerTest::line(QPoint(200, 180), QPoint(0, -100)));
    EXPECT_NEAR(movie->volume(), 0.7, 0.01);

    // The inline slider: dragging its thumb shows the time it would go to, releasing seeks.
    PlayerSlider *slider = player->slider_s();
    clock.advance(MediaPlayer::kPositionIntervalMs);
    const QPoint thumb = slider->thumbCenter();
    // The thumb's centre can travel from 11 points inside the left end to 11 points inside the
    // right one, which takes 22 off the width. A value v therefore sits at x = 11 + track * v.
    const int track = slider->width() - 22;
    // The first step moves by a single point so that the thumb is being dragged before the jump to
    // 3/10 of the track.
    PlayerTest::dragAlong(slider, {thumb, thumb + QPoint(1, 0), QPoint(11 + track * 3 / 10, thumb.y())});
    EXPECT_NEAR(slider->value(), 0.3, 0.01);
    // A value of 0.3 in 8 seconds is 2.4 played and 5.6 left. Both are cut to whole seconds, so
    // the labels read 2 and 5 and do not add up to 8.
    EXPECT_EQ(player->didPlayTimeLabel_s()->text(), QStringLiteral("00:02"));
    EXPECT_EQ(player->willPlayTimeLabel_s()->text(), QStringLiteral("00:05"));
    ASSERT_TRUE(waitUntil([&] { return qAbs(movie->currentPlaybackTime() - 2.4) < 0.6; }, 20000));

    // Released outside: no seek, and the position timer stays paused.
    const double at = movie->currentPlaybackTime();
    const QPoint from = slider->thumbCenter();
    // A release at y 200 lies well below the slider, so the drag ends as a release outside even
    // though its x stands for 3/4 of the clip.
    PlayerTest::dragAlong(slider, {from, from + QPoint(1, 0), QPoint(11 + track * 3 / 4, 200)});
    EXPECT_TRUE(player->positionTimer()->isPaused());
    settleEvents();
    // The movie keeps playing meanwhile, so some drift is allowed. A seek to 3/4 would land at 6
    // seconds, more than 1.5 away from a position near 2.4.
    EXPECT_LT(qAbs(movie->currentPlaybackTime() - at), 1.5);

    // Play and pause from the inline button; the images follow the movie.
    QTest::mouseClick(player->play_pause_btn(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !playing(); }, 10000));
    settleEvents();
    EXPECT_FALSE(player->play_pause_btn()->isSelected());
    QTest::mouseClick(player->play_pause_btn(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return playing(); }, 10000));
    settleEvents();
    EXPECT_TRUE(player->play_pause_btn()->isSelected());
    // Playing again resumes the timer that the release outside had left paused; without this the
    // labels would stay frozen.
    EXPECT_FALSE(player->positionTimer()->isPaused());

    // A notification of any name refreshes the buttons from the movie's state.
    player->play_pause_btn()->setSelected(false);
    // The button was just set to the wrong image on purpose, so only a refresh from the movie's
    // state can select it again.
    NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("AnyOtherNotification"));
    settleEvents();
    EXPECT_TRUE(player->play_pause_btn()->isSelected());
}

// Uses one tick of the position timer to trigger the end, then checks that picture, sliders,
// labels, spinner and buttons agree on the start of the clip.
TEST_F(MediaPlayerTest, AtTheEndTheMoviePausesAtTheStartAndEverythingSaysSo)
{
    ManualClock clock;
    HttpFileServer server(testHome() + "/www");
    MoviePlayerController *movie = HVPlayMediaView::sharedManager();
    // The frame count carries on from earlier tests because the movie is shared. Comparing with
    // this value makes the wait below mean a frame of the new clip.
    const quint64 framesBefore = movie->framesShown();
    // Whole seconds reach the duration's 2 half a second before the clip ends, while it still plays.
    MediaPlayer *player = openServedClip(server, 2.5);
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(waitUntil([&] { return movie->framesShown() > framesBefore; }, 30000))
        << movie->errorString().toStdString();
    // Kept to recognise the start of the clip when the movie has gone back to it.
    const QImage firstPicture = movie->view()->currentImage();
    ASSERT_TRUE(waitUntil([&] { return movie->duration() > 2.0 && movie->currentPlaybackTime() >= 2.0; }, 30000))
        << movie->duration() << " " << movie->currentPlaybackTime() << " " << movie->playbackState();
    ASSERT_FALSE(player->indicatorView()->isVisible());
    // From here on nothing is loading: every load state the movie reports keeps the spinner away.
    QList<int> loadStates;
    // Serves as the key under which the observation is registered and later removed. The lambda
    // refers to local variables, so it must not outlive this test.
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(&observer, MoviePlayerController::LoadStateDidChangeNotification,
                                                    [&](const Notification &) { loadStates << movie->loadState(); });
    // Fades the controls beforehand, so that the alpha of 1.0 checked later can only come from the
    // player bringing them back at the end.
    player->overlay()->setControlsAlpha(0.3);
    const quint64 frames = movie->framesShown();
    // This tick finds 2 whole seconds played of a whole duration of 2 and ends the playback,
    // although half a second of the 2.5 second clip remains. The frame count was read just before,
    // so a higher one means a picture drawn after the tick.
    clock.advance(MediaPlayer::kPositionIntervalMs);
    // Paused, with the clip's first picture on screen again.
    ASSERT_TRUE(waitUntil(
        [&] { return movie->playbackState() == MoviePlayerController::Paused && movie->framesShown() > frames; },
        10000))
        << movie->playbackState() << " at " << movie->currentPlaybackTime();
    EXPECT_TRUE(waitUntil([&] { return movie->view()->currentImage() == firstPicture; }, 10000));
    settleEvents(); // the movie's last reports reach the screen
    EXPECT_LT(movie->currentPlaybackTime(), 0.5);
    EXPECT_EQ(player->slider_s()->value(), 0.0f);
    EXPECT_EQ(player->overlay()->sliderView()->value(), 0.0f);
    EXPECT_EQ(player->didPlaySeconds(), 0);
    EXPECT_TRUE(player->positionTimer()->isPaused());
    EXPECT_EQ(ControllerView::alphaOf(player->overlay()->leftButton()), 1.0);
    // The labels agree with the slider and the picture: at the start, the whole clip ahead.
    for (QLabel *elapsed : {player->didPlayTimeLabel_s(), player->overlay()->didPlayTimeLabel()})
        EXPECT_EQ(elapsed->text(), QStringLiteral("00:00"));
    for (QLabel *remaining : {player->willPlayTimeLabel_s(), player->overlay()->willPlayTimeLabel()})
        EXPECT_EQ(remaining->text(), QStringLiteral("00:02"));
    // Both times are whole, inside the screen and clear of the slider, whose thumb reaches its ends.
    const QRect slider = TextFit::inWindow(player->slider_s());
    for (const QLabel *label : {player->didPlayTimeLabel_s(), player->willPlayTimeLabel_s()})
        EXPECT_TRUE(TextFit::labelShowsAll(label)) << label->objectName().toStdString();
    EXPECT_LT(TextFit::labelTextInWindow(player->didPlayTimeLabel_s()).right(), slider.left());
    EXPECT_GT(TextFit::labelTextInWindow(player->willPlayTimeLabel_s()).left(), slider.right());
    {
        // The remaining time in the light text colour, over what lies beside its digits.
        const QImage shot = window->grab().toImage();
        const QRect digits = TextFit::labelTextInWindow(player->willPlayTimeLabel_s());
        // Samples a point 3 pixels to the right of the digits as the background on which the text
        // colour is judged.
        const QRgb beside = shot.pixel(digits.right() + 3, digits.center().y());
        EXPECT_TRUE(LightText::textDrawnOver(shot, digits, beside));
    }
    EXPECT_FALSE(player->indicatorView()->isVisible());
    // Each state reported since the observer was added must have both flags set and no other. An
    // empty list passes too, since no report also means nothing was loading.
    for (int state : loadStates)
        EXPECT_EQ(state, MoviePlayerController::Playable | MoviePlayerController::PlaythroughOK);
    NotificationCenter::defaultCenter().removeObserver(&observer);
    EXPECT_FALSE(player->play_pause_btn()->isSelected()) << "the play image";
    saveScreenshot(window.get(), QStringLiteral("media_player_ended"));
    // Play starts again from the beginning.
    QTest::mouseClick(player->play_pause_btn(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return playing(); }, 10000));
    settleEvents();
    // A movie resumed at its old end would already count 2 seconds, so a smaller value shows that
    // it began again at 0.
    EXPECT_LT(player->didPlaySeconds(), 2);
}

TEST_F(MediaPlayerTest, DownloadOfAnOnlineVideoNamesItFromAPlainTitle)
{
    struct Case
    {
        QString url;
        QString title;
        QString shareUrl;
        bool queued;
    };
    HVFileDownManager *manager = HVFileDownManager::sharedFileDownManager();
    // The manager is shared and keeps its list between tests, so the rows have to start from an
    // empty one.
    manager->clearFileList();
    const Case cases[] = {
        {"http://127.0.0.1:9/v1.mp4", "Ride", "http://127.0.0.1:9/s/1", true},
        {"http://127.0.0.1:9/v1.mp4", "Ride again", "http://127.0.0.1:9/s/1", false}, // the same video again
        {"http://127.0.0.1:9/v2.mp4", "../../etc/profile", "http://127.0.0.1:9/s/2", false},
        {"http://127.0.0.1:9/v3.mp4", "a/b", "http://127.0.0.1:9/s/3", false},
        {"http://127.0.0.1:9/v4.mp4", "Climb", "", false}, // no share link
    };
    for (const Case &c : cases) {
        // The player is set up by hand and never pushed on the stack, so the download works
        // without a screen being shown. Nobody else owns it, hence the delete at the end of the
        // row.
        auto *player = new MediaPlayer();
        player->setUrlString(c.url);
        player->setTitle(c.title);
        player->setShareUrlString(c.shareUrl);
        // Measured in each row because queued tasks stay listed. The second row depends on that:
        // its title differs, but the task from the first row has the same address.
        const qsizetype before = manager->fileList().size();
        player->downloadButtonClicked();
        EXPECT_EQ(manager->fileList().size(), before + (c.queued ? 1 : 0)) << c.title.toStdString();
        if (c.queued) {
            // The title becomes the file name with .mp4 added. A title with a slash in it would
            // name a path instead, which is why two of the rows above expect nothing to be queued.
            EXPECT_EQ(manager->fileList().constLast()->name(), c.title + ".mp4");
            EXPECT_EQ(manager->fileList().constLast()->url(), c.url);
        }
        delete player;
    }
    for (HVDownTask *task : manager->fileList())
        manager->deleteDownTask(task);
    manager->clearFileList();
}

// Follows a share from the button on the bar through the sheet to the service's page, which is
// made to fail. The movie must be playing first, or the pause for the share would prove nothing.
TEST_F(MediaPlayerTest, ShareSendsTheVideosLinkAndReportsAFailure)
{
    HttpFileServer server(testHome() + "/www");
    MediaPlayer *player = openServedClip(server, 8);
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(waitUntil([] { return playing(); }, 30000));
    ShareService &share = ShareService::shared();
    share.reset();
    share.connectQQ(QStringLiteral("100371282"));
    // The system browser refuses the service's page: the share fails.
    QList<QUrl> opened;
    // Returning false stands for a browser that would not open the page. The handler refers to a
    // local list, so it has to be taken out again before the test returns.
    UrlOpener::setHandler([&](const QUrl &url) {
        opened << url;
        return false;
    });

    auto *button = qobject_cast<QPushButton *>(player->rightBarButtonItem());
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible()) << "the share button is on the navigation bar";
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([] { return !playing(); }, 10000)) << "the movie pauses for the share";
    const QList<ActionSheet *> sheets = ActionSheet::visibleSheets();
    ASSERT_EQ(sheets.size(), 1);
    QTest::mouseClick(sheets.first()->buttonAtIndex(0), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([] { return !AlertView::visibleAlerts().isEmpty(); }));
    ASSERT_EQ(opened.size(), 1);
    const QUrlQuery query(opened.constFirst());
    // The values are percent-encoded inside the query, so they are compared fully decoded. Link
    // and image are the ones given to the route when the player was opened.
    EXPECT_EQ(query.queryItemValue("url", QUrl::FullyDecoded), QStringLiteral("http://127.0.0.1:9/share/1"));
    EXPECT_EQ(query.queryItemValue("desc", QUrl::FullyDecoded),
              localized("share_iWantToShare") + QStringLiteral(" http://127.0.0.1:9/share/1"));
    EXPECT_EQ(query.queryItemValue("pics", QUrl::FullyDecoded), QStringLiteral("http://127.0.0.1:9/1.jpg"));

    const QList<AlertView *> alerts = AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1);
    // Only the beginning up to the comma is fixed; the reason that follows it is left open.
    EXPECT_TRUE(alerts.first()->message().startsWith(localized("share_fail") + QLatin1Char(',')));
    EXPECT_FALSE(playing()) << "the movie stays paused after a share";
    for (ActionSheet *sheet : ActionSheet::visibleSheets())
        sheet->deleteLater();
    UrlOpener::setHandler(nullptr);
    share.reset();
}
