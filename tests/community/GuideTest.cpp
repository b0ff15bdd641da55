// The camera network guide: its three pages, their buttons, swiping, and the
// way back to the square with its bar.
#include "Clock.h"
#include "CommunityScrollView.h"
#include "JNFatherNavigationController.h"
#include "JNGuidingViewController.h"
#include "LightText.h"
#include "Localization.h"
#include "MainScreen.h"
#include "NavigationController.h"
#include "Swipe.h"
#include "TestEnv.h"
#include "TextFit.h"
#include "ViewController.h"
#include "Window.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class GuideTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MainScreen::reset();
        window = std::make_unique<Window>();
        root = new ViewController();
        nav = new JNFatherNavigationController(root);
        window->setRootViewController(nav);
        window->resize(MainScreen::size());
        window->show();
        guide = new JNGuidingViewController();
        nav->pushViewController(guide, false);
        settleEvents();
    }
    void TearDown() override { window.reset(); }

    QPushButton *button(const char *name) const { return guide->findChild<QPushButton *>(QString::fromLatin1(name)); }
    double x() const { return guide->pager()->contentOffset().x(); }

    ManualClock clock;
    std::unique_ptr<Window> window;
    ViewController *root = nullptr;
    JNFatherNavigationController *nav = nullptr;
    JNGuidingViewController *guide = nullptr;
};

// Text drawn in ink on the page's colour has only pixels between the two,
// channel by channel (the edges of its strokes), and some in the ink itself.
// The pixels of text's rectangle outside that blend:
int strayPixels(const QImage &shot, const QRect &text, const QColor &page, const QColor &ink)
{
    const auto between = [](int v, int a, int b) { return v >= qMin(a, b) - 1 && v <= qMax(a, b) + 1; };
    int count = 0;
    const QRect inside = text & shot.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor p = shot.pixelColor(x, y);
            if (!between(p.red(), page.red(), ink.red()) || !between(p.green(), page.green(), ink.green()) ||
                !between(p.blue(), page.blue(), ink.blue()))
                ++count;
        }
    return count;
}

// The pixels of text's rectangle in the ink itself (a translucent ink's blend
// rounds either way).
int inkPixels(const QImage &shot, const QRect &text, const QColor &ink)
{
    int count = 0;
    const QRect inside = text & shot.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += LightText::near(shot.pixel(x, y), ink.rgb(), 1) ? 1 : 0;
    return count;
}

} // namespace

TEST_F(GuideTest, ThreeColouredPagesSteppedByTheirButtons)
{
    EXPECT_TRUE(nav->isNavigationBarHidden());
    const int w = MainScreen::width();
    const int h = MainScreen::height();
    struct Page
    {
        QColor colour;
        const char *header;
        const char *title;
    };
    const Page pages[] = {{QColor(225, 75, 32), "sns_header_one", "sns_next"},
                          {QColor(0, 142, 190), "sns_header_two", "sns_next"},
                          {QColor(32, 181, 163), "sns_header_three", "sns_set"}};
    for (int n = 1; n <= 3; ++n) {
        auto *page = guide->findChild<QWidget *>(QStringLiteral("guidePage%1").arg(n));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->geometry(), QRect((n - 1) * w, 0, w, h));
        EXPECT_EQ(page->palette().color(QPalette::Window), pages[n - 1].colour);
        EXPECT_EQ(page->findChild<QLabel *>("guideHeader")->text(), localized(pages[n - 1].header));
        auto *next = page->findChild<QPushButton *>(QStringLiteral("guideButton%1").arg(n));
        EXPECT_EQ(next->text(), localized(pages[n - 1].title));
        EXPECT_EQ(next->geometry(), QRect(w / 2 - 145, h - 55, 290, 50));
        EXPECT_FALSE(page->findChild<QLabel *>("guidePicture")->pixmap().isNull()) << n;
        // The header in white, the subtitle in the phone's light text colour
        // (white at 60 %, tinted by the page), both whole.
        const QImage shot = page->grab().toImage();
        const auto expectDrawnIn = [&](const char *name, const QColor &ink) {
            SCOPED_TRACE(name);
            const QLabel *label = page->findChild<QLabel *>(QString::fromLatin1(name));
            EXPECT_TRUE(TextFit::labelFitsFrame(label));
            const QRect text = TextFit::labelTextInWindow(label).translated(-page->mapTo(window.get(), QPoint()));
            EXPECT_EQ(strayPixels(shot, text, pages[n - 1].colour, ink), 0);
            EXPECT_GT(inkPixels(shot, text, ink), 0);
        };
        expectDrawnIn("guideHeader", Qt::white);
        const QRgb pageColour = pages[n - 1].colour.rgb();
        expectDrawnIn("guideDetail", QColor(LightText::over(pageColour)));
        // The subtitle on one line in its own (30, 95.5, 243, 50), its top on
        // the pixel 95.5 rounds to.
        const QLabel *detail = page->findChild<QLabel *>("guideDetail");
        EXPECT_EQ(detail->geometry(), QRect(30, 96, 243, 50));
        EXPECT_FALSE(detail->wordWrap());
        // The rule below it in the same colour.
        const QWidget *rule = page->findChild<QWidget *>("guideRule");
        EXPECT_TRUE(LightText::isOver(shot.pixel(rule->geometry().center()), pageColour));
    }

    QTest::mouseClick(button("guideButton1"), Qt::LeftButton);
    clock.advance(150);
    EXPECT_GT(x(), 0);
    EXPECT_LT(x(), w) << "a 0.3 s scroll";
    clock.advance(200);
    EXPECT_EQ(x(), w);
    settleEvents();
    saveScreenshot(window.get(), QStringLiteral("community_guide_page2"));
    QTest::mouseClick(button("guideButton2"), Qt::LeftButton);
    clock.advance(350);
    EXPECT_EQ(x(), 2 * w);
    settleEvents();
    saveScreenshot(window.get(), QStringLiteral("community_guide_page3"));

    // The last page's button closes the guide; the bar is back.
    QPointer<JNGuidingViewController> gone(guide);
    QTest::mouseClick(button("guideButton3"), Qt::LeftButton);
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_FALSE(nav->isNavigationBarHidden());
    EXPECT_TRUE(waitUntil([&] { return gone.isNull(); }));
}

TEST_F(GuideTest, SwipesTurnThePagesAndBackClosesFromAnyPage)
{
    const int w = MainScreen::width();
    auto *page1 = guide->findChild<QWidget *>("guidePage1");
    settleEvents();
    saveScreenshot(window.get(), QStringLiteral("community_guide_page1"));
    swipe(page1, QPoint(300, 300), QPoint(-200, 0));
    clock.advance(300);
    EXPECT_EQ(x(), w);

    // A swipe that starts on the page's button turns the page; the button does nothing.
    auto *next = button("guideButton2");
    swipe(next, QPoint(200, 25), QPoint(90, 0), 3);
    clock.advance(300);
    EXPECT_EQ(x(), 0) << "back to page 1";
    EXPECT_EQ(nav->topViewController(), guide);

    // Page 2's button steps one page on from where the strip stands.
    QTest::mouseClick(next, Qt::LeftButton);
    clock.advance(350);
    EXPECT_EQ(x(), w);

    QTest::mouseClick(button("guideBack1"), Qt::LeftButton);
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_FALSE(nav->isNavigationBarHidden());
}

TEST_F(GuideTest, TheTitleDecidesNotThePage)
{
    // Where "next" and "set" read alike, page 1's button closes the guide too.
    button("guideButton1")->setText(localized("sns_set"));
    QTest::mouseClick(button("guideButton1"), Qt::LeftButton);
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(GuideTest, AHeldButtonsTitleTurnsToTheLightTextColour)
{
    auto *next = button("guideButton1");
    const QRect title = LightText::buttonTitleInWindow(next);
    const QImage shot = window->grab().toImage();
    const QRgb beneath = shot.pixel(title.left() - 2, title.center().y());
    EXPECT_EQ(TextFit::inkColour(shot, title, beneath), qRgb(255, 255, 255) & RGB_MASK);
    QTest::mousePress(next, Qt::LeftButton, {}, next->rect().center());
    EXPECT_TRUE(LightText::heldTitleIsLight(next));
    saveScreenshot(window.get(), QStringLiteral("community_guide_button_held"));
    QTest::mouseRelease(next, Qt::LeftButton, {}, next->rect().center());
    clock.advance(350);
    EXPECT_EQ(x(), MainScreen::width());
}
