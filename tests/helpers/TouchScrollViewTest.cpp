/*
 * Checks how a sideways drag turns into a value: more than 30 pixels to the left reports 1, more
 * than 30 to the right reports 0, at most once per touch and only when the view does not hold that
 * value yet. The delegate hears the report first, then the view takes the new value and shows a
 * short blurred flash. Most tests feed touches straight into the view through swipe(), one uses
 * real mouse events. The system version, which decides whether there is a flash, is shared by all
 * views, so the fixture sets it again around each test.
 */
#include "HVTouchScrollView.h"
#include "TestEnv.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Qt's list compare hands null to memcmp for empty lists of plain values,
// which the sanitizer build rejects; compare as standard vectors.
std::vector<int> vec(const QList<int> &list)
{
    return std::vector<int>(list.begin(), list.end());
}

struct RecordingDelegate : HVTouchScrollViewDelegate
{
    void touchScrollViewValue(HVTouchScrollView *view, int value) override
    {
        // Keeps the reported value beside the one the view still holds at this moment, since the
        // order of the two cannot be told after the call.
        reports.push_back(value);
        valueDuringCall.push_back(view->value());
    }
    QList<int> reports;
    QList<int> valueDuringCall;
};

class TouchScrollViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets a new view, and the tests rely on its starting state: value 0 and no
        // flashes counted.
        view = std::make_unique<HVTouchScrollView>();
        view->resize(375, 667);
        auto *content = new QLabel(QStringLiteral("live picture"));
        content->setAlignment(Qt::AlignCenter);
        content->setStyleSheet(QStringLiteral("background: rgb(30, 90, 160); color: white; font-size: 40px;"));
        content->resize(375, 667);
        view->setWidget(content);
        view->setDelegateTouch(&delegate);
        HVTouchScrollView::setSystemVersion(17.0);
    }
    // Without this, the 6.1 set by one test would stay in the class after its view is gone.
    void TearDown() override { HVTouchScrollView::setSystemVersion(17.0); }

    // One touch: begins at x 100, moves through the given offsets, ends at the last.
    void swipe(const QList<double> &moves, double endDx)
    {
        view->touchesBegan(QPointF(100, 300));
        for (double dx : moves)
            view->touchesMoved(QPointF(100 + dx, 300));
        // The end offset is separate from the moves so that a touch can cross the limit only as
        // the finger lifts, as with moves down to -29 and an end at -31.
        view->touchesEnded(QPointF(100 + endDx, 300));
    }

    // Declared before the view and so destroyed after it: the view never holds a pointer to a
    // delegate that is gone.
    RecordingDelegate delegate;
    std::unique_ptr<HVTouchScrollView> view;
};

} // namespace

TEST_F(TouchScrollViewTest, ThresholdAndOncePerTouch)
{
    struct Case
    {
        int startValue;
        QList<double> moves;
        double end;
        QList<int> reports;
        int valueAfter;
        // How many flashes this touch adds, not the view's total.
        int flashes;
    };
    const Case cases[] = {
        {0, {30}, 30, {}, 0, 0}, // exactly 30: nothing
        {0, {-30}, -30, {}, 0, 0},
        {0, {-30.5}, -30.5, {1}, 1, 1},       // left: photo side
        {1, {30.5}, 30.5, {0}, 0, 1},         // right: record side
        {1, {-40, 80}, 80, {}, 1, 0},         // already on that side: nothing, and no other report in this touch
        {0, {-10, -20, -29}, -31, {1}, 1, 1}, // slow swipe, reported when the finger lifts
        {0, {-40, -60, -90}, -90, {1}, 1, 1}, // several far moves: one report
    };
    for (const Case &c : cases) {
        // One view serves all the cases, so the reports are cleared, the start value is set by
        // hand and flashes are counted as a difference.
        delegate.reports.clear();
        view->setValue(c.startValue);
        const int flashesBefore = view->flashCount();
        // For the moves -40, -60, -90 from value 0, the first already passes -30 and reports 1;
        // the other two and the lift belong to the same touch and add nothing.
        swipe(c.moves, c.end);
        EXPECT_EQ(vec(delegate.reports), vec(c.reports)) << c.end;
        EXPECT_EQ(view->value(), c.valueAfter) << c.end;
        EXPECT_EQ(view->flashCount() - flashesBefore, c.flashes) << c.end;
    }
}

TEST_F(TouchScrollViewTest, DelegateSeesTheOldValueDuringItsCall)
{
    swipe({-50}, -50);
    ASSERT_EQ(vec(delegate.reports), std::vector<int>{1});
    // The view changes from 0 to 1 only after the delegate returns, so a delegate can compare the
    // old value with the reported one.
    EXPECT_EQ(vec(delegate.valueDuringCall), std::vector<int>{0});
    EXPECT_EQ(view->value(), 1);
}

TEST_F(TouchScrollViewTest, TrackingOffLeavesEverythingAlone)
{
    view->setIsTouch(false);
    swipe({-50}, -50);
    EXPECT_TRUE(delegate.reports.isEmpty());
    // The touch began at (100, 300), so a start point still at the origin shows that the touch was
    // not even recorded.
    EXPECT_EQ(view->startPoint(), QPointF(0, 0));
    EXPECT_EQ(view->endPoint(), QPointF(0, 0));
    EXPECT_FALSE(view->isOne());
    EXPECT_EQ(view->value(), 0);
}

TEST_F(TouchScrollViewTest, NoDelegateNoReportNoChange)
{
    view->setDelegateTouch(nullptr);
    swipe({-50}, -50);
    EXPECT_FALSE(view->isOne());
    // The value follows a report, not the drag itself: with nobody to report to, even a move of 50
    // pixels leaves it at 0.
    EXPECT_EQ(view->value(), 0);
    EXPECT_EQ(view->flashCount(), 0);
}

TEST_F(TouchScrollViewTest, OldSystemReportsWithoutTheFlash)
{
    HVTouchScrollView::setSystemVersion(6.1);
    swipe({-50}, -50);
    EXPECT_EQ(vec(delegate.reports), std::vector<int>{1});
    EXPECT_EQ(view->flashCount(), 0);
    // A direct call is held back as well, so the rule for old systems does not depend on coming
    // through a swipe.
    view->beginFuzzy();
    EXPECT_EQ(view->flashCount(), 0);
}

TEST_F(TouchScrollViewTest, TwoTouchesTwoReportsTwoFlashesWithRealMouse)
{
    view->show();
    QWidget *target = view->viewport();
    // From x 200 to 150 is 50 pixels to the left, which reports 1; the second touch goes from 100
    // to 160, 60 to the right, and reports 0.
    QTest::mousePress(target, Qt::LeftButton, {}, QPoint(200, 300));
    QTest::mouseMove(target, QPoint(150, 300));
    QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(150, 300));
    ASSERT_TRUE(waitUntil([&] { return !view->blurViews()->isVisible(); }, 2000));
    QTest::mousePress(target, Qt::LeftButton, {}, QPoint(100, 300));
    QTest::mouseMove(target, QPoint(160, 300));
    QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(160, 300));
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(vec(delegate.reports), (std::vector<int>{1, 0}));
    EXPECT_EQ(view->flashCount(), 2);
}

TEST_F(TouchScrollViewTest, BlurredFlashComesAndGoes)
{
    view->show();
    view->beginFuzzy();
    EXPECT_TRUE(view->isFuzzy());
    EXPECT_TRUE(view->blurViews()->isVisible());
    EXPECT_EQ(view->blurViews()->parentWidget(), view.get());
    EXPECT_FALSE(view->blurViews()->pixmap().isNull());
    view->beginFuzzy(); // a second request during the flash starts another
    EXPECT_EQ(view->flashCount(), 2);
    // The picture is taken while the flash shows.
    EXPECT_TRUE(waitUntil(
        [&] {
            // The cast gives null when no opacity effect is set, so the effect is checked before
            // its opacity is read.
            auto *effect = qobject_cast<QGraphicsOpacityEffect *>(view->blurViews()->graphicsEffect());
            return effect && effect->opacity() > 0.5;
        },
        2000));
    saveScreenshot(view.get(), QStringLiteral("swipe_blurred_flash"));
    EXPECT_TRUE(waitUntil([&] { return !view->blurViews()->isVisible(); }, 2000));
    EXPECT_TRUE(view->isFuzzy()); // hiding does not clear it

    // The blur really smooths: a hard edge becomes a ramp.
    QImage edge(40, 10, QImage::Format_ARGB32);
    edge.fill(Qt::black);
    for (int y = 0; y < 10; ++y)
        for (int x = 20; x < 40; ++x)
            edge.setPixelColor(x, y, Qt::white);
    const QImage soft = HVTouchScrollView::blurred(edge, 10);
    // Column 20 is the first white one, 255 before the blur; a value between 60 and 200 shows that
    // its black neighbours were mixed in. Column 0, 20 pixels from the edge, has to stay fully
    // black.
    EXPECT_GT(soft.pixelColor(20, 5).red(), 60);
    EXPECT_LT(soft.pixelColor(20, 5).red(), 200);
    EXPECT_EQ(soft.pixelColor(0, 5).red(), 0);
}
