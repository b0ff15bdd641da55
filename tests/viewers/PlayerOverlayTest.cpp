/*
 * Drives the movie player's control overlay with synthetic mouse events and checks its opacity,
 * slider, volume and badge. Each test that needs widgets builds an Overlay, which owns the host
 * widget and takes the controls from a freshly made movie view. Fading depends on a ManualClock
 * that a test moves forward by hand, while settleEvents() lets pending Qt events run. The player
 * from sharedManager() is not part of that fixture, so a volume set on it is not undone when the
 * fixture goes.
 */
#include "Clock.h"
#include "ControllerView.h"
#include "HVPlayMediaView.h"
#include "MoviePlayerController.h"
#include "PlayerButton.h"
#include "PlayerSlider.h"
#include "PlayerTestSupport.h"
#include "PlayerTimer.h"
#include "TextFit.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A movie view with its overlay on a shown widget the size of the landscape screen.
struct Overlay
{
    // Declared first on purpose: members are built in this order and destroyed in reverse, so the
    // clock exists before the view is made and outlives the host.
    ManualClock clock;
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    HVPlayMediaView *view = nullptr;
    ControllerView *controls = nullptr;

    Overlay()
    {
        host->resize(667, 375);
        // The movie's black under the transparent overlay, as the player shows it.
        host->setStyleSheet(QStringLiteral("background: black;"));
        view = HVPlayMediaView::initPlayer(host.get());
        controls = view->controls();
        // Qt hides a widget when its parent changes, so the move comes before host->show(), which
        // also shows the children that were not explicitly hidden.
        controls->setParent(host.get());
        controls->setGeometry(0, 0, 667, 375);
        controls->centreBadge();
        host->show();
        settleEvents();
    }
    double alpha() const { return ControllerView::alphaOf(controls->leftButton()); }
};

} // namespace

TEST(PlayerOverlay, ControlsFadeAndComeBackOnATouch)
{
    Overlay o;
    ASSERT_EQ(o.controls->controls().size(), 6);
    EXPECT_EQ(o.alpha(), 0.0) << "a new movie view starts with its controls invisible";
    o.controls->setControlsAlpha(1.0);
    o.clock.advance(HVPlayMediaView::kHideIntervalMs * 20);
    // Twenty intervals must take off between 0.8 and 0.85, about 0.04 each. The 1e-9 absorbs the
    // rounding of repeated subtraction, and five more intervals then use up the remaining 0.2.
    EXPECT_LT(o.alpha(), 0.2 + 1e-9);
    EXPECT_GT(o.alpha(), 0.15);
    o.clock.advance(HVPlayMediaView::kHideIntervalMs * 5);
    for (QWidget *control : o.controls->controls())
        EXPECT_EQ(ControllerView::alphaOf(control), 0.0);

    // Touching the slider: everything fully visible at once, then the fade starts over.
    o.controls->setControlsHidden(false);
    // Press and release at one point make a touch without a drag. The clock stands still between
    // them, so the full opacity checked next can only come from the press.
    QTest::mousePress(o.controls->sliderView(), Qt::LeftButton, {}, QPoint(5, 30));
    for (QWidget *control : o.controls->controls())
        EXPECT_EQ(ControllerView::alphaOf(control), 1.0);
    QTest::mouseRelease(o.controls->sliderView(), Qt::LeftButton, {}, QPoint(5, 30));
    settleEvents();
    EXPECT_NEAR(o.alpha(), 1.0 - HVPlayMediaView::kFadeStep, 1e-6) << "the timer fired at once";
    o.clock.advance(HVPlayMediaView::kHideIntervalMs);
    EXPECT_NEAR(o.alpha(), 1.0 - 2 * HVPlayMediaView::kFadeStep, 1e-6);
    saveScreenshot(o.host.get(), QStringLiteral("player_overlay_landscape"));
}

// The overlay's own background is clear: over a white movie, with the
// controls shown or faded, beside its white title and times the movie shows
// as it is.
TEST(PlayerOverlay, ItsBackgroundIsClearOverTheMovie)
{
    Overlay o;
    o.host->setStyleSheet(QStringLiteral("background: white;"));
    o.controls->titleLabel()->setText(QStringLiteral("Ride"));
    o.controls->didPlayTimeLabel()->setText(QStringLiteral("00:01"));
    o.controls->willPlayTimeLabel()->setText(QStringLiteral("00:07"));
    for (double alpha : {1.0, 0.0}) {
        SCOPED_TRACE(alpha);
        o.controls->setControlsAlpha(alpha);
        settleEvents();
        const QImage shot = o.host->grab().toImage();
        // Samples three pixels left of each label's letters, where a tinted label or overlay
        // background would show. RGB_MASK drops the alpha byte, so just the colour is compared.
        for (QLabel *text :
             {o.controls->titleLabel(), o.controls->didPlayTimeLabel(), o.controls->willPlayTimeLabel()}) {
            const QRect letters = TextFit::labelTextInWindow(text);
            EXPECT_EQ(shot.pixel(letters.left() - 3, letters.center().y()) & RGB_MASK, qRgb(255, 255, 255) & RGB_MASK)
                << text->text().toStdString();
        }
        for (const QPoint at :
             {QPoint(5, 5), QPoint(shot.width() / 2, shot.height() / 2), QPoint(shot.width() - 5, shot.height() - 5)})
            EXPECT_EQ(shot.pixel(at) & RGB_MASK, qRgb(255, 255, 255) & RGB_MASK);
        if (alpha == 1.0)
            saveScreenshot(o.host.get(), QStringLiteral("player_overlay_over_a_bright_movie"));
    }
}

TEST(PlayerOverlay, TapTogglesTheControlsAndNeverTheBadge)
{
    Overlay o;
    struct Case
    {
        double before;
        double after;
    };
    // The cases 0.21 and 0.2 pin the threshold: above 0.2 the controls count as shown and a tap
    // hides them, at 0.2 or below it brings them back to full opacity.
    for (const Case c : {Case{1.0, 0.0}, Case{0.21, 0.0}, Case{0.2, 1.0}, Case{0.0, 1.0}}) {
        o.controls->setControlsAlpha(c.before);
        QTest::mouseClick(o.controls, Qt::LeftButton, {}, QPoint(300, 150));
        for (QWidget *control : o.controls->controls())
            EXPECT_EQ(ControllerView::alphaOf(control), c.after) << c.before;
        EXPECT_FALSE(o.controls->forward_backward()->isVisible());
        EXPECT_FALSE(o.controls->forward_backward_backgroundImageView()->isVisible());
    }
}

TEST(PlayerOverlay, FirstStepOfADragDecidesSeekOrVolume)
{
    Overlay o;
    MoviePlayerController *player = HVPlayMediaView::sharedManager();
    PlayerTimer position(1000);
    position.start();
    o.controls->setTime(&position);
    // The manual clock is not advanced in this test, so the single timeout expected after the
    // release belongs to the end of the touch.
    int fired = 0;
    QObject::connect(&position, &PlayerTimer::timeout, [&] { ++fired; });

    // Horizontal first: only the slider moves, 500 points cross the whole range.
    player->setVolume(0.5f);
    o.controls->sliderView()->setValue(0);
    QTest::mousePress(o.controls, Qt::LeftButton, {}, QPoint(100, 200));
    // Ten moves of 25 points go from x = 100 to 350. That is 250 of the 500 points for the full
    // range, hence the slider value of 0.5 below.
    for (int x = 125; x <= 350; x += 25)
        QTest::mouseMove(o.controls, QPoint(x, 200));
    EXPECT_TRUE(o.controls->forward_backward()->isVisible()) << "the badge shows during a seek";
    EXPECT_TRUE(position.isPaused()) << "the position timer waits during a seek";
    QTest::mouseMove(o.controls, QPoint(350, 320)); // turns vertical: still a seek
    QTest::mouseRelease(o.controls, Qt::LeftButton, {}, QPoint(350, 320));
    EXPECT_NEAR(o.controls->sliderView()->value(), 0.5, 1e-6);
    EXPECT_FLOAT_EQ(player->volume(), 0.5f);
    EXPECT_FALSE(o.controls->forward_backward()->isVisible());
    EXPECT_EQ(o.controls->direction(), ControllerView::DirectionNone);
    settleEvents();
    EXPECT_EQ(fired, 1) << "the position timer fires at once at the end of the touch";

    // Vertical first: only the volume, up is louder; later horizontal steps do nothing.
    PlayerTest::dragAlong(o.controls, PlayerTest::line(QPoint(300, 300), QPoint(0, -100)) +
                                          PlayerTest::line(QPoint(300, 200), QPoint(200, 0)));
    // Going up 100 points adds 100 / 500 = 0.2 to the volume of 0.5. The 200 points sideways would
    // have moved the slider by 0.4 had the direction been decided again.
    EXPECT_NEAR(player->volume(), 0.7, 1e-4);
    EXPECT_NEAR(o.controls->sliderView()->value(), 0.5, 1e-6);
    // Going down 400 points would subtract 0.8 from 0.7 and give -0.1, so this drag reaches the
    // lower limit.
    PlayerTest::dragAlong(o.controls, PlayerTest::line(QPoint(300, 100), QPoint(0, 400)));
    EXPECT_FLOAT_EQ(player->volume(), 0.0f) << "the volume stays within 0 to 1";
    // The player outlives this test's overlay, so it is left at full volume instead of the 0 the
    // last drag produced.
    player->setVolume(1.0f);
}

TEST(PlayerOverlay, BadgeTextKeepsMinutesPastAnHour)
{
    struct Case
    {
        qint64 position, duration;
        const char *text;
    };
    // Minutes are not folded into hours: 3725 seconds is 62 * 60 + 5 and reads 62:05. The first
    // case covers a movie whose duration is still 0.
    for (const Case c : {Case{0, 0, "00:00/00:00"}, Case{65, 125, "01:05/02:05"}, Case{3725, 3725, "62:05/62:05"}})
        EXPECT_EQ(ControllerView::badgeText(c.position, c.duration), QString::fromLatin1(c.text));
}
