/*
 * Drives the photo browser's controls, its thumbnail grid and the bars around it with simulated
 * clicks, drags and keys, then reads back geometry, text and visibility. The browser tests follow
 * one path: a Source is filled with pictures, a browser is built on it and configured, a Screen
 * opens it, and waitUntil holds until the view is active. Where delays matter a ManualClock is
 * advanced by hand, in milliseconds, so a test can stop just before and just after a deadline. The
 * zoom, edit bar and caption tests work on their subject directly, without a browser.
 */
#include "Clock.h"
#include "HVEditView.h"
#include "Localization.h"
#include "MainScreen.h"
#include "RQCaptionView.h"
#include "RQGridCell.h"
#include "RQGridViewController.h"
#include "RQPhotoBrowser.h"
#include "TextFit.h"
#include "ViewerTestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace ViewerTest;

// The minimum is the scale that fits the whole picture, capped at 1 so that a small picture is not
// enlarged. For 500 x 800 in 375 x 667 the two ratios are 0.75 and about 0.834: the smaller is the
// minimum, and with filling on the larger is the initial scale, so the picture covers the page.
// 640 x 480 gives about 0.586 and 1.39, shapes too far apart to fill, so it starts at the fit.
TEST(ZoomRules, ScalesForPictureAndPage)
{
    struct Case
    {
        const char *name;
        QSizeF bounds;
        QSizeF image;
        bool fill;
        bool tablet;
        // Inexact scales are written as the divisions that produce them, because EXPECT_DOUBLE_EQ
        // tolerates a difference of just a few units in the last place.
        double minimum, maximum, initial;
        bool fills;
    };
    const Case cases[] = {
        {"small picture stays at 1", {375, 667}, {100, 80}, false, false, 1, 3, 1, false},
        {"small picture on a tablet", {768, 1024}, {100, 80}, false, true, 1, 4, 1, false},
        {"wide picture fits", {375, 667}, {640, 480}, true, false, 375.0 / 640, 3, 375.0 / 640, false},
        {"close ratio fills", {375, 667}, {500, 800}, true, false, 0.75, 3, 667.0 / 800, true},
        {"close ratio, filling off", {375, 667}, {500, 800}, false, false, 0.75, 3, 0.75, false},
        {"small close ratio fills up", {375, 667}, {300, 500}, true, false, 1, 3, 667.0 / 500, true},
        {"no picture", {375, 667}, {0, 0}, true, false, 1, 1, 1, false},
    };
    for (const Case &c : cases) {
        // Adds the row's name to a failure message; the expectations are shared, so without it a
        // failure would not say which row it came from.
        SCOPED_TRACE(c.name);
        const RQZoomScales s = RQZoomScales::compute(c.bounds, c.image, c.fill, c.tablet);
        EXPECT_DOUBLE_EQ(s.minimum, c.minimum);
        EXPECT_DOUBLE_EQ(s.maximum, c.maximum);
        EXPECT_DOUBLE_EQ(s.initial, c.initial);
        EXPECT_EQ(s.fills, c.fills);
    }
}

namespace {
// Opens a browser on its first page and lets it settle. The constructor already puts 400 ms on the
// clock after the view is active, and a test that counts towards a delay has to include them.
struct Opened
{
    // Declared ahead of the screen and the source, so it is constructed before them and is in
    // place when the browser is created.
    ManualClock clock;
    Screen screen;
    Source source;
    RQPhotoBrowser *browser = nullptr;

    explicit Opened(int pages, std::function<void(RQPhotoBrowser *)> configure = {})
    {
        source.fillWithPictures(pages);
        browser = new RQPhotoBrowser(&source);
        // Runs between construction and opening, so the settings are in force when the view first
        // appears. The default is an empty std::function, which would throw if it were called.
        if (configure)
            configure(browser);
        screen.open(browser, 0, false);
        waitUntil([&] { return browser->isViewActive(); });
        clock.advance(400);
    }
    // Asks both the widget and the browser's own flag: a bar that is still visible while the
    // controls already count as hidden is not taken as shown.
    bool barShown() const { return browser->navigationBarView()->isVisible() && !browser->areControlsHidden(); }
};
} // namespace

TEST(PhotoBrowserControls, TapTogglesLateAndDoubleTapZoomsInstead)
{
    Opened o(3);
    RQZoomingScrollView *page = currentPage(o.browser);
    ASSERT_NE(page, nullptr);
    const double minimum = page->minimumZoomScale();
    // 375 / 600 = 0.625 is the scale at which the picture's width fits the page. The middle of the
    // zoom range used further down is therefore (3 + 0.625) / 2 = 1.8125.
    EXPECT_DOUBLE_EQ(minimum, 375.0 / 600);
    EXPECT_DOUBLE_EQ(page->maximumZoomScale(), 3);
    ASSERT_TRUE(o.barShown());

    // A single tap hides the bars 0.2 s later, not before.
    QWidget *picture = page->photoImageView();
    QTest::mouseClick(picture, Qt::LeftButton, {}, picture->rect().center());
    o.clock.advance(199);
    EXPECT_TRUE(o.barShown());
    // This last millisecond reaches the 200 ms deadline; the separate 400 ms after it give the
    // hiding that starts there time to finish before visibility is read.
    o.clock.advance(1);
    o.clock.advance(400);
    EXPECT_TRUE(o.browser->areControlsHidden());
    EXPECT_FALSE(o.browser->navigationBarView()->isVisible());
    // A tap on the black around the picture shows them again.
    QTest::mouseClick(page->tapView(), Qt::LeftButton, {}, QPoint(20, 20));
    // Covers the 200 ms tap delay plus 400 ms for the bars to come back.
    o.clock.advance(600);
    EXPECT_TRUE(o.barShown());

    // A double tap: the first tap's toggle is taken back, the page zooms in to
    // the middle of its zoom range, and a second double tap zooms out.
    const QPoint at = picture->rect().center();
    // The clock is not advanced between the click and the double click, so the first tap's toggle
    // is still waiting when the second arrives and can be cancelled.
    QTest::mouseClick(picture, Qt::LeftButton, {}, at);
    QTest::mouseDClick(picture, Qt::LeftButton, {}, at);
    // Far beyond the 200 ms delay, so a toggle that had survived the double tap would show up here
    // as hidden bars.
    o.clock.advance(1000);
    EXPECT_TRUE(o.barShown());
    EXPECT_NEAR(page->zoomScale(), (3 + minimum) / 2, 1e-6);
    EXPECT_GT(page->contentSize().width(), page->width());
    // Zoomed in, a drag pans the picture and leaves the page where it is.
    const QPointF before = page->contentOffset();
    // The start point is chosen in page coordinates and mapped into the picture, which is now
    // larger than the page; its own centre need not be a visible spot. Moving left by 60 must
    // increase the horizontal offset.
    drag(page->photoImageView(), QPoint(-60, 0), page->photoImageView()->mapFrom(page, QPoint(180, 300)));
    EXPECT_GT(page->contentOffset().x(), before.x());
    EXPECT_EQ(o.browser->currentIndex(), 0u);
    QWidget *zoomed = page->photoImageView();
    QTest::mouseClick(zoomed, Qt::LeftButton, {}, zoomed->mapFrom(page, QPoint(180, 300)));
    QTest::mouseDClick(zoomed, Qt::LeftButton, {}, zoomed->mapFrom(page, QPoint(180, 300)));
    o.clock.advance(1000);
    EXPECT_NEAR(page->zoomScale(), minimum, 1e-6);
    EXPECT_TRUE(o.barShown());
}

TEST(PhotoBrowserControls, HidingTimerDragAndAlwaysShown)
{
    {
        // The browser's delay is in seconds while the clock counts milliseconds: 5 here is 5000 on
        // the clock. The 400 ms spent in Opened, the 4500 and the 100 below add up to exactly
        // that.
        Opened o(3, [](RQPhotoBrowser *b) { b->setDelayToHideElements(5); });
        ASSERT_NE(o.browser->controlVisibilityTimer(), nullptr);
        o.clock.advance(4500); // 4.9 s since it appeared
        EXPECT_TRUE(o.barShown());
        o.clock.advance(100);
        o.clock.advance(400);
        EXPECT_TRUE(o.browser->areControlsHidden());
        // Hidden: no timer runs.
        o.browser->hideControlsAfterDelay();
        // Asking for the delayed hide while the controls are already hidden must not leave a timer
        // behind.
        EXPECT_EQ(o.browser->controlVisibilityTimer(), nullptr);
        QTest::mouseClick(currentPage(o.browser)->tapView(), Qt::LeftButton, {}, QPoint(30, 30));
        o.clock.advance(600);
        EXPECT_TRUE(o.barShown());
        // Dragging the pages hides the bars at once.
        dragPage(currentPage(o.browser), -200);
        // Just 1200 ms have been advanced since the tap that brought the bars back, well short of
        // the 5 s delay, so it is the drag and not the timer that hid them.
        o.clock.advance(600);
        EXPECT_TRUE(o.browser->areControlsHidden());
        EXPECT_EQ(o.browser->currentIndex(), 1u);
    }
    {
        Opened o(3, [](RQPhotoBrowser *b) {
            b->setAlwaysShowControls(true);
            b->setDelayToHideElements(1);
        });
        // Together with the 400 ms from Opened this passes the 1 s delay more than three times
        // over. The tap that follows tries the other way of hiding; neither may win over the
        // always-shown setting.
        o.clock.advance(3000);
        QTest::mouseClick(currentPage(o.browser)->tapView(), Qt::LeftButton, {}, QPoint(30, 30));
        o.clock.advance(600);
        EXPECT_TRUE(o.barShown());
    }
}

TEST(PhotoBrowserControls, ToolbarArrowsAndTitleFromTheDataSource)
{
    // Replaces the browser's own "1 / 3" style of title. The index it receives counts from 0, so
    // page 0 reads "Photo 1".
    class Titled : public Source
    {
    public:
        std::optional<QString> photoBrowserTitleForPhotoAtIndex(RQPhotoBrowser *, quint64 index) override
        {
            return QStringLiteral("Photo %1").arg(index + 1);
        }
    };
    ManualClock clock;
    Screen screen;
    Titled source;
    source.fillWithPictures(3);
    auto *browser = new RQPhotoBrowser(&source);
    browser->setDisplayNavArrows(true);
    screen.open(browser, 0, false);
    ASSERT_TRUE(waitUntil([&] { return browser->isViewActive(); }));
    EXPECT_TRUE(browser->toolbar()->isVisible());
    EXPECT_EQ(browser->toolbarItemNames(),
              QStringList({QStringLiteral("fixed"), QStringLiteral("flexible"), QStringLiteral("previousButton"),
                           QStringLiteral("flexible"), QStringLiteral("nextButton"), QStringLiteral("flexible"),
                           QStringLiteral("actionButton")}));
    // The toolbar is a 44-high strip along the bottom edge, across the full width.
    EXPECT_EQ(browser->toolbar()->geometry(), QRect(0, browser->height() - 44, browser->width(), 44));
    EXPECT_FALSE(browser->previousButton()->isEnabled());
    EXPECT_EQ(browser->titleLabel()->text(), QStringLiteral("Photo 1"));
    QTest::mouseClick(browser->nextButton(), Qt::LeftButton);
    clock.advance(400);
    EXPECT_EQ(browser->currentIndex(), 1u);
    EXPECT_EQ(browser->titleLabel()->text(), QStringLiteral("Photo 2"));
    EXPECT_TRUE(browser->previousButton()->isEnabled());
    // The right arrow key must turn the page just as the next button does. It lands on the last of
    // the three pages, where the next button is disabled.
    QTest::keyClick(browser, Qt::Key_Right);
    clock.advance(400);
    EXPECT_EQ(browser->currentIndex(), 2u);
    EXPECT_FALSE(browser->nextButton()->isEnabled());
}

// The back item is a whole finger's target with the platform's chevron; it
// shows the screen below's title only where that fits whole beside the
// centred title, else "Back", else the chevron alone.
TEST(PhotoBrowserControls, BackItemIsAWholeTargetWithAWholeTitle)
{
    // One row pairs the title of the screen below with the back text expected for it. The page
    // count matters too, since it decides how much room the centred title takes.
    struct Case
    {
        QString below;
        int pages;
        QString shown;
    };
    const QString longTitle = QStringLiteral("The photos and videos of this phone's own album");
    const Case cases[] = {
        {QStringLiteral("Square"), 12, QStringLiteral("Square")},
        {localized("sns_content_personal"), 12, localized("Back")}, // the album grid below
        {QString(), 3, QString()},                                  // the camera's file browser has no title
        {longTitle, 1, localized("Back")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.below.toStdString());
        Screen screen;
        screen.root->setTitle(c.below);
        Source source;
        source.fillWithPictures(c.pages);
        auto *browser = new RQPhotoBrowser(&source);
        // Opens on the last page, so 12 pages give a counter with two digits on both sides, which
        // leaves the back item less room than page 1 would.
        screen.open(browser, quint64(c.pages - 1), false);
        ASSERT_TRUE(waitUntil([&] { return browser->isViewActive(); }));
        settleEvents();
        QPushButton *back = browser->backButton();
        EXPECT_EQ(back->text(), c.shown);
        EXPECT_FALSE(back->icon().isNull()) << "the chevron";
        EXPECT_GE(back->width(), 44);
        EXPECT_GE(back->height(), 44);
        EXPECT_GE(back->width(), back->sizeHint().width()) << "the title is whole";
        // Clear of the title, which stays centred on the screen.
        const QRect title = TextFit::labelTextInWindow(browser->titleLabel());
        // Both rectangles are taken in window coordinates, because the button and the label's text
        // could not be compared in their own widgets' coordinates.
        EXPECT_LE(TextFit::inWindow(back).right(), title.left());
        EXPECT_NEAR(title.center().x(), screen.window->width() / 2, 1);
        if (c.below == localized("sns_content_personal"))
            saveScreenshot(screen.window.get(), QStringLiteral("photo_browser_album_back"));
        // A tap at the target's far corner goes back.
        QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().bottomRight() - QPoint(2, 2));
        EXPECT_TRUE(waitUntil([&] { return screen.nav->topViewController() == screen.root; }));
    }
}

// The item side is the width less the gutters between columns and the margins on both sides,
// divided by the columns and rounded down. For 375 with 3 columns and gutter 1 that is 373 / 3 =
// 124.33, so 124; for 480 with 4 columns, gutter 2 and margin 1 it is (480 - 6 - 2) / 4 = 118.
TEST(PhotoBrowserGrid, ColumnsItemSizeAndOpeningAPage)
{
    struct SideCase
    {
        double width, columns, gutter, margin;
        int side;
    };
    const SideCase sides[] = {{320, 3, 1, 0, 106}, {375, 3, 1, 0, 124}, {480, 4, 2, 1, 118}, {568, 5, 2, 0, 112}};
    for (const SideCase &c : sides)
        EXPECT_EQ(RQGridViewController::itemSide(c.width, c.columns, c.gutter, c.margin), c.side);
    {
        // The size has to be set before the controller is constructed, as the defaults are read
        // straight after construction. It is shared state, so it is reset before the second
        // controller and the browser below.
        MainScreen::setSize(QSize(320, 480));
        RQGridViewController shortPhone;
        EXPECT_EQ(shortPhone.columnsL, 4);
        EXPECT_EQ(shortPhone.marginL, 1);
        MainScreen::reset();
        RQGridViewController phone;
        EXPECT_EQ(phone.columns, 3);
        EXPECT_EQ(phone.gutter, 1);
        EXPECT_EQ(phone.margin, 0);
        EXPECT_EQ(phone.columnsL, 5);
        EXPECT_EQ(phone.marginL, 0);
    }

    ManualClock clock;
    Screen screen;
    Source source;
    // The grid needs thumbnails: without them a browser told to start on the grid opens its pages
    // instead.
    source.giveThumbs = true;
    source.fillWithPictures(30);
    auto *browser = new RQPhotoBrowser(&source);
    browser->setStartOnGrid(true);
    screen.open(browser, 0, false);
    ASSERT_TRUE(waitUntil([&] { return browser->isViewActive(); }));
    clock.advance(400);
    RQGridViewController *grid = browser->gridController();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->geometry(), browser->rect());
    EXPECT_EQ(browser->titleLabel()->text(), QStringLiteral("30 %1").arg(localized("photos")));
    EXPECT_TRUE(browser->toolbar()->isVisible()); // it holds the grid button
    EXPECT_EQ(grid->getColumns(), 3);
    const QRect first = grid->frameForItem(0);
    EXPECT_EQ(first.size(), QSize(124, 124));
    // Item 3 is the first of the second row: 124 for the row above plus a gutter of 1.
    EXPECT_EQ(grid->frameForItem(3).top(), 125);
    // Only the cells on screen exist, each with its thumbnail.
    const QList<RQGridCell *> cells = grid->visibleCells();
    EXPECT_LT(cells.size(), 30);
    // Fifteen cells are five rows of three.
    EXPECT_GE(cells.size(), 15);
    clock.advance(10);
    RQGridCell *cell = grid->cellForItem(4);
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !cell->imageView()->pixmap().isNull(); }));
    saveScreenshot(screen.window.get(), QStringLiteral("photo_browser_grid"));

    // Scrolling the grid brings more cells; a tap on one opens its page.
    drag(cell, QPoint(0, -300));
    EXPECT_GT(grid->collectionView()->contentOffset().y(), 0);
    // Looked up after the scroll, since cells exist just for the items on screen. Item 13 is in
    // the fifth row, whose top is at 4 * 125 = 500 before scrolling.
    RQGridCell *target = grid->cellForItem(13);
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton);
    clock.advance(400);
    EXPECT_EQ(browser->gridController(), nullptr);
    EXPECT_EQ(browser->currentIndex(), 13u);
    EXPECT_EQ(browser->titleLabel()->text(), QStringLiteral("14 / 30"));
    EXPECT_EQ(browser->pagingScrollView()->geometry(), browser->frameForPagingScrollView());
    EXPECT_EQ(currentPage(browser)->photo(), source.photos.at(13));
    // The grid button brings it back at the remembered place.
    QTest::mouseClick(browser->gridButton(), Qt::LeftButton);
    clock.advance(400);
    // The grid controller was gone while the page was open, so it is fetched afresh; the earlier
    // grid pointer must not be used here.
    ASSERT_NE(browser->gridController(), nullptr);
    EXPECT_GT(browser->gridController()->collectionView()->contentOffset().y(), 0);
}

TEST(EditBar, ReportsTheTappedButtonsTag)
{
    struct Recorder : HVEditViewDelegate
    {
        // Despite the parameter's name, the values collected are the buttons' tags, not positions
        // in the bar.
        QList<int> tags;
        void editViewClickedButtonAtIndex(HVEditView *, int index) override { tags.push_back(index); }
    };
    QWidget screen;
    screen.resize(Window::kWidth, 200);
    auto *bar = new HVEditView(QRect(0, 136, Window::kWidth, 64), &screen);
    // Qt paints a style sheet background on a custom QWidget subclass only with this attribute
    // set.
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(QStringLiteral("#editView { background: rgb(205, 67, 49); }"));
    screen.show();
    // Without a delegate a tap does nothing.
    QTest::mouseClick(bar->downloadButton(), Qt::LeftButton);
    Recorder recorder;
    bar->setDelegate(&recorder);
    QTest::mouseClick(bar->deleteButton(), Qt::LeftButton);
    QTest::mouseClick(bar->downloadButton(), Qt::LeftButton);
    // The captions under the buttons are labels: a tap on the words reports nothing.
    QTest::mouseClick(bar->deleteLabel(), Qt::LeftButton);
    QTest::mouseClick(bar->downloadLabel(), Qt::LeftButton);
    // Exactly two entries, in click order: the delete button reports 10089 and the download button
    // 10088. The tap made before the delegate was set and the two label taps added nothing.
    EXPECT_EQ(recorder.tags, QList<int>({10089, 10088}));
    const int half = Window::kWidth / 2;
    // The buttons lie 44 either side of the middle: the download button ends at half - 124 + 80 =
    // half - 44, and the delete button starts at half + 44. The captions keep the same inner
    // edges, as half - 102 + 58 is also half - 44.
    EXPECT_EQ(bar->downloadButton()->geometry(), QRect(half - 124, 2, 80, 31));
    EXPECT_EQ(bar->deleteButton()->geometry(), QRect(half + 44, 2, 80, 31));
    EXPECT_EQ(bar->downloadLabel()->geometry(), QRect(half - 102, 44, 58, 16));
    EXPECT_EQ(bar->deleteLabel()->geometry(), QRect(half + 44, 44, 58, 16));
    saveScreenshot(bar, QStringLiteral("photo_edit_bar"));
}

TEST(CaptionBar, TextOrASpaceAndItsHeight)
{
    RQPhotoPtr bare = RQPhoto::photoWithImage(QImage(10, 10, QImage::Format_RGB32));
    RQCaptionView none(bare);
    // A missing caption becomes a single space rather than an empty text, and the bar still
    // measures one full line high.
    EXPECT_EQ(none.label()->text(), QStringLiteral(" "));
    RQPhotoPtr told = RQPhoto::photoWithImage(QImage(10, 10, QImage::Format_RGB32));
    told->setCaption(QStringLiteral("A long caption that needs a second line on a narrow phone"));
    RQCaptionView two(told);
    const QFontMetrics metrics(two.label()->font());
    const int oneLine = none.sizeThatFits(QSize(320, 0)).height();
    const int twoLines = two.sizeThatFits(QSize(320, 0)).height();
    // One line of text plus 20 of padding, give or take 1 for rounding.
    EXPECT_NEAR(oneLine, metrics.height() + 20, 1);
    // A lower bound, because the number of lines the caption wraps to at 320 wide depends on the
    // font.
    EXPECT_GE(twoLines, 2 * metrics.height() + 20);
}
