// The camera network guide: its three pages, their buttons, swiping, and the
// way back to the square with its bar.
#include "Clock.h"
#include "CommunityScrollView.h"
#include "JNFatherNavigationController.h"
#include "JNGuidingViewController.h"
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
#include <cmath>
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

// The contrast between two colours, from 1 (none) to 21 (black on white).
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// The strongest contrast of a label's drawn text against its page's colour.
double textContrast(const QImage &shot, const QRect &text, const QColor &page)
{
    double best = 1.0;
    for (int y = text.top(); y <= text.bottom(); ++y)
        for (int x = text.left(); x <= text.right(); ++x)
            best = qMax(best, contrast(shot.pixelColor(x, y), page));
    return best;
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
        // The subtitle reads as clearly as the header does on the page's colour.
        const QImage shot = page->grab().toImage();
        const auto drawn = [&](const char *name) {
            const QLabel *label = page->findChild<QLabel *>(QString::fromLatin1(name));
            EXPECT_TRUE(TextFit::labelFitsFrame(label)) << name;
            return textContrast(shot,
                                TextFit::labelTextInWindow(label).translated(-page->mapTo(window.get(), QPoint())),
                                pages[n - 1].colour);
        };
        EXPECT_GE(drawn("guideDetail"), 0.9 * drawn("guideHeader")) << n;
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
