/*
 * Checks how the photo browser lays out, reuses and unloads its pages, and how it behaves when
 * opened at different indexes, with no photos, or from a route's parameters. The tests open a
 * browser through a Screen or push it on the navigation stack, wait until it is active, then swipe
 * or click and compare the browser's state with the Source behind it. Except in the case without
 * photos there is no manual clock, so animations run by themselves and the tests wait for them to
 * end before reading positions.
 */
#include "Clock.h"
#include "Localization.h"
#include "NavigationController.h"
#include "RQPhotoBrowser.h"
#include "Routes.h"
#include "ViewerTestSupport.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace ViewerTest;

namespace {

// Expected frame of a page inside the pager. Pages repeat every width + 20 and start 10 in, which
// leaves 10 free on both sides: at a width of 375, page 3 starts at 395 * 3 + 10 = 1195.
QRect pageRect(int width, int height, quint64 i)
{
    return QRect(int((width + 20) * i) + 10, 0, width, height);
}

// Tells whether a photo has its decoded picture in memory at the moment; the photo object itself
// stays in the source either way.
bool holdsPicture(const RQPhotoPtr &photo)
{
    return !photo->underlyingImage().isNull();
}

} // namespace

// Walks through 12 pages and back while checking the loaded window: on page 5 the photos 4, 5 and
// 6 hold pictures and the others have let theirs go, while on page 11 just 10 and 11 do.
TEST(PhotoBrowserPages, GeometryTilingAndTheKeepLoadedWindow)
{
    Screen screen;
    Source source;
    source.fillWithPictures(12);
    auto *browser = new RQPhotoBrowser(&source);
    browser->setDisplayActionButton(false);
    screen.open(browser, 0, false);
    ASSERT_TRUE(waitUntil([&] { return browser->isViewActive(); }));

    // The pager is the view widened by 10 on each side; pages keep 10 apart.
    const int w = browser->width();
    const int h = browser->height();
    EXPECT_EQ(w, Window::kWidth);
    EXPECT_EQ(h, Window::kHeight); // the stack's bar makes way for the browser's own
    EXPECT_EQ(browser->pagingScrollView()->geometry(), QRect(-10, 0, w + 20, h));
    EXPECT_EQ(browser->pagingScrollView()->contentSize(), QSizeF((w + 20) * 12, h));
    EXPECT_EQ(browser->frameForPageAtIndex(3), pageRect(w, h, 3));
    // The offset leaves out the 10 that the page's frame has, because the pager itself starts at
    // -10; the two cancel out and the page lands flush with the view.
    EXPECT_EQ(browser->contentOffsetForPageAtIndex(3), QPoint((w + 20) * 3, 0));
    // Taken after opening and compared again after the swipes: turning pages must work from the
    // count already known instead of asking the source again.
    const int asked = source.countAsked; // once for the opener's index, once for the load

    // Swipe through every page and back: one page at rest, at most two spares.
    for (int turn = 1; turn < 12; ++turn) {
        dragPage(currentPage(browser), -w / 2);
        // The checks below hold for a pager at rest; during the turn two pages can be on screen
        // together.
        ASSERT_TRUE(waitUntil([&] { return !browser->pagingScrollView()->isAnimating(); }));
        EXPECT_EQ(browser->currentIndex(), quint64(turn));
        EXPECT_EQ(browser->visiblePages().size(), 1);
        EXPECT_LE(browser->recycledPageCount(), 2);
        EXPECT_EQ(currentPage(browser)->geometry(), pageRect(w, h, quint64(turn)));
        // Only the current page and its neighbours keep their pictures.
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(holdsPicture(source.photos.at(i)), qAbs(i - turn) <= 1) << "page " << i << " while on " << turn;
    }
    // Past the last page nothing moves.
    dragPage(currentPage(browser), -w / 2);
    ASSERT_TRUE(waitUntil([&] { return !browser->pagingScrollView()->isAnimating(); }));
    EXPECT_EQ(browser->currentIndex(), 11u);
    // Starts at 10 because the failed swipe left the browser on page 11.
    for (int turn = 10; turn >= 0; --turn) {
        dragPage(currentPage(browser), w / 2);
        ASSERT_TRUE(waitUntil([&] { return !browser->pagingScrollView()->isAnimating(); }));
        EXPECT_EQ(browser->currentIndex(), quint64(turn));
        EXPECT_LE(browser->recycledPageCount(), 2);
    }
    EXPECT_EQ(source.countAsked, asked);
    // The source's record of displayed indexes has to begin and end with page 0, matching the
    // round trip.
    EXPECT_EQ(source.displayed.constFirst(), 0u);
    EXPECT_EQ(source.displayed.constLast(), 0u);
    EXPECT_EQ(browser->titleLabel()->text(), QStringLiteral("1 / 12"));

    // A short drag springs back; a memory warning keeps only the current picture.
    dragPage(currentPage(browser), -30);
    ASSERT_TRUE(waitUntil([&] { return !browser->pagingScrollView()->isAnimating(); }));
    EXPECT_EQ(browser->currentIndex(), 0u);
    EXPECT_EQ(browser->pagingScrollView()->contentOffset(), QPointF(0, 0));
    browser->didReceiveMemoryWarning();
    // At page 0 the neighbour 1 was loaded as well; the warning drops that picture and the spare
    // pages but must leave the visible one alone.
    EXPECT_TRUE(holdsPicture(source.photos.at(0)));
    EXPECT_FALSE(holdsPicture(source.photos.at(1)));
    EXPECT_EQ(browser->recycledPageCount(), 0);
}

// Opens the browser at a given index, in some rows setting it a second time, and expects page,
// offset, photo and title to agree. An index beyond the end is clamped to the last page: 40 of 7
// photos becomes 6.
TEST(PhotoBrowserPages, OpenersKeepTheirIndexThroughTheJumps)
{
    struct Case
    {
        const char *opener;
        quint64 count;
        quint64 index;
        bool indexAgain; // the community openers set the index again after the jumps
        quint64 expected;
    };
    const Case cases[] = {
        {"camera first", 7, 0, false, 0}, {"camera middle", 7, 3, false, 3}, {"camera last", 7, 6, false, 6},
        {"square middle", 7, 3, true, 3}, {"album last", 7, 6, true, 6},     {"past the end", 7, 40, true, 6},
        {"one page", 1, 0, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.opener);
        Screen screen;
        Source source;
        source.fillWithPictures(int(c.count));
        auto *browser = new RQPhotoBrowser(&source);
        browser->setEnableGrid(true);
        browser->setStartOnGrid(true); // no thumbnails: the pages open all the same
        screen.open(browser, c.index, c.indexAgain);
        ASSERT_TRUE(waitUntil([&] { return browser->isViewActive(); }));
        // Lets queued events run first, so that a late jump to another page would be caught by the
        // checks below.
        settleEvents();
        EXPECT_EQ(browser->currentIndex(), c.expected);
        EXPECT_EQ(browser->pagingScrollView()->contentOffset(),
                  QPointF(browser->contentOffsetForPageAtIndex(c.expected)));
        EXPECT_EQ(browser->gridController(), nullptr);
        // Starting on the grid with no thumbnails turns the grid off altogether, not just for the
        // first display.
        EXPECT_FALSE(browser->enableGrid());
        ASSERT_NE(currentPage(browser), nullptr);
        EXPECT_EQ(currentPage(browser)->photo(), source.photos.at(qsizetype(c.expected)));
        // The counter is one-based, so index 3 of 7 reads "4 / 7"; a single photo gets no counter.
        const QString title = c.count > 1 ? QStringLiteral("%1 / %2").arg(c.expected + 1).arg(c.count) : QString();
        EXPECT_EQ(browser->titleLabel()->text(), title);
        EXPECT_EQ(browser->backButton()->text(), QStringLiteral("Square"));
    }
}

TEST(PhotoBrowserPages, NoPagesAndTheRouteOpener)
{
    {
        ManualClock clock;
        Screen screen;
        Source source;
        auto *browser = new RQPhotoBrowser(&source);
        browser->setDelayToHideElements(1);
        screen.open(browser, 5, false);
        ASSERT_TRUE(waitUntil([&] { return browser->isViewActive(); }));
        EXPECT_EQ(browser->currentIndex(), 0u);
        ASSERT_EQ(browser->visiblePages().size(), 1);
        // Even without photos there is one page, and its photo is null, so code that walks the
        // visible pages has to allow for that.
        EXPECT_EQ(browser->visiblePages().constFirst()->photo(), nullptr);
        browser->showNextPhotoAnimated(true);
        EXPECT_EQ(browser->currentIndex(), 0u);
        // Well past the 1 s hiding delay; the tap afterwards tries the other way of hiding the
        // bars.
        clock.advance(5000);
        QTest::mouseClick(currentPage(browser)->tapView(), Qt::LeftButton);
        clock.advance(1000);
        EXPECT_FALSE(browser->areControlsHidden()); // nothing to hide them over
        EXPECT_TRUE(browser->titleLabel()->text().isEmpty());
    }
    {
        // The route table's browser: URLs, the community settings, the index.
        StatusBar::setLightContent(false);
        StatusBar::setHidden(false); // earlier screens may have left it hidden
        Screen screen;
        RQPhotoBrowser *browser = RQPhotoBrowser::browserForRoute(
            {{QStringLiteral("urls"),
              QStringList{QStringLiteral("http://127.0.0.1:9/a.jpg"), QStringLiteral("http://127.0.0.1:9/b.jpg")}},
             {QStringLiteral("index"), 1}});
        screen.nav->pushViewController(browser, true);
        ASSERT_TRUE(waitUntil([&] { return browser->isViewActive(); }));
        EXPECT_EQ(browser->currentIndex(), 1u);
        EXPECT_EQ(browser->rightBarItem(), browser->actionButton());
        // The action button sits in the navigation bar on this route, which leaves the toolbar
        // with nothing but spaces, so it stays hidden.
        EXPECT_TRUE(browser->toolbarItemNames() ==
                    QStringList({QStringLiteral("fixed"), QStringLiteral("flexible"), QStringLiteral("fixed")}));
        EXPECT_FALSE(browser->toolbar()->isVisible());
        // Checks the address given to the photo, not a loaded picture, so the test does not depend
        // on a download.
        EXPECT_EQ(currentPage(browser)->photo()->photoURL(), QUrl(QStringLiteral("http://127.0.0.1:9/b.jpg")));
        EXPECT_TRUE(screen.nav->isNavigationBarHidden());
        EXPECT_TRUE(StatusBar::isLightContent());

        // Back: the screen below gets the stack's bar and the status bar style back.
        QPointer<RQPhotoBrowser> guard(browser);
        QTest::mouseClick(browser->backButton(), Qt::LeftButton);
        EXPECT_EQ(screen.nav->count(), 1);
        EXPECT_FALSE(screen.nav->isNavigationBarHidden());
        EXPECT_FALSE(StatusBar::isLightContent());
        EXPECT_TRUE(waitUntil([&] { return guard.isNull(); }));
    }
}
