// The square's picture carousel on the manual clock: its 4 s advance, the wrap
// to the first page, drags and taps.
#include "ADPageControl.h"
#include "ADScrollPagingView.h"
#include "Clock.h"
#include "CommunityScrollView.h"
#include "MainScreen.h"
#include "Swipe.h"
#include "TestEnv.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Keeps the tag property of each button the carousel reports as tapped, in order. A button without
// that property would read as 0, the same as page 0.
class TapRecorder : public ADScrollPagingViewDelegate
{
public:
    void scrollPagingViewWithButtons(QAbstractButton *sender) override { tags << sender->property("tag").toInt(); }
    QList<int> tags;
};

class CarouselTest : public ::testing::Test
{
protected:
    // The screen size is shared by the whole process, so TearDown resets it; otherwise later tests
    // would run on 320 x 568.
    void SetUp() override { MainScreen::setSize(QSize(320, 568)); }
    void TearDown() override { MainScreen::reset(); }

    // A shown carousel of n items, 320 x 180, built on the manual clock.
    ADScrollPagingView *make(int n)
    {
        // A second call deletes the previous host and the carousel it owns, so a pointer from an
        // earlier make() is dead afterwards.
        host = std::make_unique<QWidget>();
        host->resize(320, 180);
        auto *carousel = new ADScrollPagingView(host.get());
        carousel->setGeometry(0, 0, 320, 180);
        QVariantList items;
        for (int i = 0; i < n; ++i)
            items << QVariantMap{{"thumbnailUrl", QString()}, {"type", "1"}};
        carousel->setCarousel(items);
        carousel->setDelegateInADScrollPagingView(&recorder);
        host->show();
        return carousel;
    }
    double offset(ADScrollPagingView *carousel) const { return carousel->scrollView()->contentOffset().x(); }

    // Members are destroyed in reverse order: the host goes first with its carousel, while the
    // recorder and the clock it uses still exist.
    ManualClock clock;
    TapRecorder recorder;
    std::unique_ptr<QWidget> host;
};

} // namespace

TEST_F(CarouselTest, AdvancesEveryFourSecondsAfterTheLastMoveAndWraps)
{
    ADScrollPagingView *carousel = make(3);
    EXPECT_EQ(carousel->pageControl()->numberOfPages(), 3);
    EXPECT_EQ(carousel->pageControl()->geometry().center(), QPoint(320 - 27, 180 - 15));
    EXPECT_EQ(carousel->imageViews().size(), 3);
    EXPECT_TRUE(carousel->imageViews().first()->testAttribute(Qt::WA_TransparentForMouseEvents));

    const double expected[] = {320, 640, 0, 320};
    // Each round takes 3990 + 10 + 300 = 4300 ms, because the 4 s count from the end of the last
    // move. With fixed 4 s ticks the third move would fall at 12000 ms, 3400 ms into its round,
    // and the check at 3990 would fail.
    for (double x : expected) {
        clock.advance(3990);
        EXPECT_NE(offset(carousel), x) << "not before 4 s";
        clock.advance(10 + 300); // the advance and its short scroll
        EXPECT_EQ(offset(carousel), x);
        EXPECT_EQ(carousel->currentPage(), qint64(x / 320));
        EXPECT_EQ(carousel->pageControl()->currentPage(), int(x / 320));
    }
}

TEST_F(CarouselTest, OneOrNoItemStaysPut)
{
    for (int n : {0, 1}) {
        ADScrollPagingView *carousel = make(n);
        EXPECT_EQ(carousel->pageControl()->numberOfPages(), n);
        // Three full rounds, 12.9 s, in which a carousel of several pages would have moved three
        // times.
        clock.advance(3 * 4300);
        EXPECT_EQ(offset(carousel), 0) << n;
        EXPECT_TRUE(carousel->isTimerRunning()) << "it runs for as long as it exists";
    }
}

TEST_F(CarouselTest, DragPastHalfTurnsThePageAndDelaysTheAdvance)
{
    ADScrollPagingView *carousel = make(3);
    clock.advance(2000);
    auto *page = carousel->findChild<QPushButton *>("carouselPage0");
    ASSERT_NE(page, nullptr);
    swipe(page, QPoint(200, 90), QPoint(-170, 0)); // 170 of 320 points
    clock.advance(300);
    EXPECT_EQ(offset(carousel), 320);
    EXPECT_EQ(carousel->currentPage(), 1);
    EXPECT_TRUE(recorder.tags.isEmpty()) << "a drag is no tap";

    // The clock has now run at least 2000 + 300 + 3900 ms. An advance counted from the start would
    // have come at 4000 ms and left the offset at 640.
    clock.advance(3900); // 4 s after the drag ended, not after the last advance
    EXPECT_EQ(offset(carousel), 320);
    clock.advance(400);
    EXPECT_EQ(offset(carousel), 640);
}

TEST_F(CarouselTest, ATapOnAPageGivesItsIndex)
{
    ADScrollPagingView *carousel = make(3);
    // One advance first, so that the expected tag is 1 and cannot be mistaken for the 0 of a
    // missing tag.
    clock.advance(4300);
    ASSERT_EQ(carousel->currentPage(), 1);
    QTest::mouseClick(carousel->findChild<QPushButton *>("carouselPage1"), Qt::LeftButton);
    EXPECT_EQ(recorder.tags, QList<int>{1});
    settleEvents();
    saveScreenshot(host.get(), QStringLiteral("community_carousel"));
}
