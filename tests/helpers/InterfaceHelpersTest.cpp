/*
 * Tries the small interface helpers on real widgets: colours, the MD5 text, short messages, view
 * snapshots and the back button. Hints and quick messages can be shown without naming a parent and
 * then attach to the fixture's window, so it has to be showing first. ManualClock drives their
 * lifetimes, but a HUD goes away only as events run, so tests advance the clock and then wait for
 * a QPointer to turn null. The size in MainScreen and the "Heng" default are global and decide
 * where a hint sits.
 */
#include "Clock.h"
#include "CustomColors.h"
#include "DataMD5.h"
#include "HUD.h"
#include "HVAppDelegate.h"
#include "HudQuickMessages.h"
#include "MainScreen.h"
#include "OQSystemBackButton.h"
#include "TestEnv.h"
#include "TextFit.h"
#include "UserDefaults.h"
#include "ViewCommon.h"
#include "ViewController.h"
#include "ViewControllerHUD.h"
#include "Window.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {
class InterfaceHelpersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The screen size is global and one test changes it, so it is put back both before and
        // after.
        MainScreen::reset();
        window = std::make_unique<Window>();
        window->show();
    }
    void TearDown() override
    {
        MainScreen::reset();
        window.reset();
    }
    std::unique_ptr<Window> window;
};
} // namespace

TEST(ColoursAndDigest, NamedColoursAndMd5Vectors)
{
    // Components run from 0 to 255, not from 0 to 1, and the colour comes out opaque.
    EXPECT_EQ(CustomColors::colorWithRedGreenBlue(255, 255, 255), QColor(Qt::white));
    EXPECT_EQ(CustomColors::colorWithRedGreenBlue(255, 255, 255).alpha(), 255);
    EXPECT_EQ(CustomColors::customGrayColor(), QColor(197, 197, 197));
    EXPECT_EQ(CustomColors::tableViewColor(), QColor(248, 248, 248));
    EXPECT_EQ(CustomColors::cellSeparatorColor(), QColor(223, 223, 223));
    EXPECT_EQ(CustomColors::cellTextColor(), QColor(85, 85, 85));

    // RFC 1321 test suite.
    const std::pair<const char *, const char *> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto &[input, digest] : vectors)
        EXPECT_EQ(MD5(QByteArray(input)), QString::fromLatin1(digest));
    // The digest is 32 lower-case hex digits whatever the input's length, and bytes above 127 are
    // accepted.
    EXPECT_EQ(MD5(QByteArray(1000, '\xff')).size(), 32);
    EXPECT_EQ(MD5(QByteArray(1000, '\xff')), MD5(QByteArray(1000, '\xff')).toLower());
}

TEST_F(InterfaceHelpersTest, HintOffsetsFromTheCentre)
{
    struct Case
    {
        int screenHeight;
        bool heng;
        int offset;
    };
    // With "Heng" unset, a height of 568 gives 195 and the two taller screens 145. With it set,
    // both heights tried give 75.
    const Case cases[] = {{568, false, 195}, {667, false, 145}, {736, false, 145}, {568, true, 75}, {667, true, 75}};
    for (const Case &c : cases) {
        MainScreen::setSize(QSize(320, c.screenHeight));
        if (c.heng)
            UserDefaults::standard().setObjectForKey(true, QStringLiteral("Heng"));
        else
            UserDefaults::standard().removeObjectForKey(QStringLiteral("Heng"));
        HUD *hud = ViewControllerHUD::showHint(QStringLiteral("hello"));
        ASSERT_NE(hud, nullptr);
        EXPECT_EQ(hud->yOffset(), c.offset) << c.screenHeight << c.heng;
        // Checks the place actually drawn, not just the stored number; the tolerance of 1 allows
        // for whole-pixel rounding.
        EXPECT_NEAR(QRectF(hud->boxRect()).center().y() - QRectF(hud->rect()).center().y(), c.offset, 1.0);
        EXPECT_EQ(hud->mode(), HUD::Text);
        EXPECT_EQ(hud->margin(), 10);
        // A hint must not swallow touches meant for the screen beneath it.
        EXPECT_TRUE(hud->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_EQ(hud->parentWidget(), window.get());
    }
    // The last case is still in force and would give 75, so 60 shows that a given offset replaces
    // the computed one.
    HUD *live = ViewControllerHUD::showHintWithOffsetYOffset(QStringLiteral("live"), 60);
    EXPECT_EQ(live->yOffset(), 60);
}

TEST_F(InterfaceHelpersTest, EachHintLivesItsOwnSevenTenths)
{
    // In place before the first hint, so that both lifetimes are measured on it.
    ManualClock clock;
    QPointer<HUD> first = ViewControllerHUD::showHint(QStringLiteral("one"));
    clock.advance(300);
    QPointer<HUD> second = ViewControllerHUD::showHint(QStringLiteral("two"));
    EXPECT_TRUE(first && second);
    EXPECT_TRUE(first->isVisible() && second->isVisible());
    saveScreenshot(window.get(), QStringLiteral("helpers_two_hints"));

    clock.advance(399); // 0.699 s after the first
    EXPECT_TRUE(first && first->isVisible());
    clock.advance(1);
    // At 700 ms the first hint goes, while the second has lived only 400. The next 300 bring that
    // one to its own 700, so showing it neither extended nor replaced the first.
    ASSERT_TRUE(waitUntil([&] { return first.isNull(); }, 2000));
    EXPECT_TRUE(second && second->isVisible());
    clock.advance(300);
    ASSERT_TRUE(waitUntil([&] { return second.isNull(); }, 2000));
}

TEST_F(InterfaceHelpersTest, QuickMessagesOnTheLastWindow)
{
    ManualClock clock;
    QPointer<HUD> error = HudQuickMessages::showError(QStringLiteral("failed"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->parentWidget(), window.get());
    EXPECT_EQ(error->mode(), HUD::CustomView);
    ASSERT_NE(error->customView(), nullptr);
    // The property tells which picture was chosen without comparing pixels.
    EXPECT_EQ(error->customView()->property("iconName").toString(), QStringLiteral("error.png"));
    EXPECT_EQ(error->text(), QStringLiteral("failed"));
    saveScreenshot(window.get(), QStringLiteral("helpers_error_message"));
    // Well past the message's life. The same step further down leaves the progress message
    // standing, which shows that it has no time limit.
    clock.advance(5000);
    EXPECT_TRUE(waitUntil([&] { return error.isNull(); }, 2000));

    QPointer<HUD> success = HudQuickMessages::showSuccessToView(QStringLiteral("saved"), window.get());
    EXPECT_EQ(success->customView()->property("iconName").toString(), QStringLiteral("success.png"));

    // A progress message stays; hideHUD (no view) finds nothing to hide.
    QPointer<HUD> progress = HudQuickMessages::showMessageToView(QStringLiteral("sharing"), nullptr);
    ASSERT_TRUE(progress);
    EXPECT_TRUE(progress->dimBackground());
    HudQuickMessages::hideHUD();
    clock.advance(5000);
    EXPECT_TRUE(progress && progress->isVisible());
    // Only naming the window reaches the message, so whoever shows one must hide it with its view.
    HudQuickMessages::hideHUDForView(window.get());
    EXPECT_TRUE(waitUntil([&] { return progress.isNull(); }, 1000));
}

TEST_F(InterfaceHelpersTest, ScreenHudAndSnapshot)
{
    ViewController screen;
    screen.resize(200, 100);
    QPointer<HUD> hud = ViewControllerHUD::showHudInViewHint(&screen, &screen, QStringLiteral("wait"));
    // The screen remembers its HUD, so hideHud needs no pointer to it.
    EXPECT_EQ(ViewControllerHUD::hud(&screen), hud.data());
    ViewControllerHUD::hideHud(&screen);
    EXPECT_TRUE(waitUntil([&] { return hud.isNull(); }, 1000));

    QLabel red;
    red.resize(40, 30);
    red.setStyleSheet(QStringLiteral("background: rgb(255, 0, 0);"));
    // The label was never shown, so the snapshot has to render it rather than copy it from the
    // display.
    const QImage snapshot = ViewCommon::convertViewToImage(&red);
    EXPECT_EQ(snapshot.size(), QSize(40, 30));
    EXPECT_EQ(snapshot.pixelColor(20, 15), QColor(255, 0, 0));

    // Both values are read after both setters have run, so a setter that disturbed the other side
    // would be noticed.
    ViewCommon::setWidth(&red, 70);
    ViewCommon::setHight(&red, 10);
    EXPECT_EQ(ViewCommon::width(&red), 70);
    EXPECT_EQ(ViewCommon::height(&red), 10);
}

TEST_F(InterfaceHelpersTest, BackButton)
{
    OQSystemBackButton button(window.get());
    button.move(10, 20);
    button.show();
    EXPECT_EQ(button.size(), QSize(60, 44));
    EXPECT_EQ(button.titleLabel()->text(), QStringLiteral("Back"));
    EXPECT_EQ(button.arrowView()->size(), QSize(13, 22));
    // An arrow 22 high centred in 44 runs from 11 to 32, and QRect::center rounds (11 + 32) / 2
    // down to 21.
    EXPECT_EQ(button.arrowView()->geometry().center().y(), 21); // centred at y 22
    // The whole arrow shows, and the title beside it.
    EXPECT_TRUE(button.rect().contains(button.arrowView()->geometry()));
    EXPECT_TRUE(TextFit::labelShowsAll(button.titleLabel()));
    // Both are converted to window coordinates, since positions relative to different parents
    // could not be compared.
    EXPECT_GT(TextFit::labelTextInWindow(button.titleLabel()).left(), TextFit::inWindow(button.arrowView()).right());
    saveScreenshot(&button, QStringLiteral("back_button_with_title"));
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    // The middle of the 60 by 44 button; one press and release must count as one click.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(30, 22));
    EXPECT_EQ(clicks, 1);
}
