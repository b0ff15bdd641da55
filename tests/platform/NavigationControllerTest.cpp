/*
 * Drives the navigation stack and checks what its screens and its bar make of each change; two
 * short tests cover alerts and localized texts. Pushing and popping calls the appearance hooks of
 * the screens involved, puts the top screen's title, title view and right item into the bar, and
 * hands the old screen's items back. The layout tests show a real window and compare rectangles in
 * window coordinates, so they let events run before measuring.
 */
#include "NavigationController.h"
#include "AlertView.h"
#include "Localization.h"
#include "TestEnv.h"
#include "TextFit.h"
#include "ViewController.h"
#include "Window.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
// Shared by all LoggingControllers, so the order of calls between two screens can be seen. It is
// cleared before each step, and each comparison then covers that step alone.
QStringList gLog;

// Writes "name.hook" to gLog for each appearance hook. The name is also the title, which lets the
// test tell from the bar's title which screen is on top.
class LoggingController : public ViewController
{
public:
    explicit LoggingController(const QString &name) : m_name(name) { setTitle(name); }
    void viewDidLoad() override { gLog << m_name + ".load"; }
    void viewWillAppear(bool) override { gLog << m_name + ".willAppear"; }
    void viewDidAppear(bool) override { gLog << m_name + ".didAppear"; }
    void viewWillDisappear(bool) override { gLog << m_name + ".willDisappear"; }
    void viewDidDisappear(bool) override { gLog << m_name + ".didDisappear"; }

private:
    QString m_name;
};
} // namespace

TEST(NavigationController, HookOrderOnPushPopAndPopTo)
{
    gLog.clear();
    Window window;
    auto *nav = new NavigationController(new LoggingController("root"));
    window.setRootViewController(nav);
    // The window is never shown in front of this check, so the hooks follow the root controller
    // being set and not the window's visibility.
    EXPECT_EQ(gLog, (QStringList{"root.load", "root.willAppear", "root.didAppear"}));

    gLog.clear();
    auto *a = new LoggingController("a");
    nav->pushViewController(a);
    // The new screen loads first, then both "will" hooks run, then both "did" hooks, and in each
    // pair the screen that leaves comes first.
    EXPECT_EQ(gLog, (QStringList{"a.load", "root.willDisappear", "a.willAppear", "root.didDisappear", "a.didAppear"}));
    EXPECT_EQ(nav->topViewController(), a);
    EXPECT_TRUE(a->isOnScreen());

    auto *b = new LoggingController("b");
    auto *c = new LoggingController("c");
    nav->pushViewController(b);
    nav->pushViewController(c);
    // The stack is now root, a, b, c. The index used further down depends on it.
    ASSERT_EQ(nav->count(), 4);

    gLog.clear();
    // A QPointer turns null when its object is deleted, which makes the later deletion visible.
    QPointer<ViewController> popped = nav->popViewControllerAnimated(true);
    EXPECT_EQ(popped, c);
    // There is no "b.load" here: a screen that was covered keeps its view and only appears again.
    EXPECT_EQ(gLog, (QStringList{"c.willDisappear", "b.willAppear", "c.didDisappear", "b.didAppear"}));

    // Popped screens are deleted later, not inside the call.
    EXPECT_FALSE(popped.isNull());
    ASSERT_TRUE(waitUntil([&] { return popped.isNull(); }));

    gLog.clear();
    nav->pushViewController(new LoggingController("d"));
    // Drops the entries of the push, so only the pop is compared.
    gLog.clear();
    // The stack is root, a, b, d. Index 1 is a, so b and d are removed.
    const QList<ViewController *> removed = nav->popToIndexAnimated(1, true);
    EXPECT_EQ(removed.size(), 2);
    // b is removed as well but gets no hooks, because it was already covered by d and not on
    // screen.
    EXPECT_EQ(gLog, (QStringList{"d.willDisappear", "a.willAppear", "d.didDisappear", "a.didAppear"}));
    EXPECT_EQ(nav->viewControllers().size(), 2);

    gLog.clear();
    nav->popToRootViewControllerAnimated(true);
    EXPECT_EQ(gLog, (QStringList{"a.willDisappear", "root.willAppear", "a.didDisappear", "root.didAppear"}));
    EXPECT_EQ(nav->count(), 1);
    EXPECT_EQ(nav->navigationBar()->title(), "root");

    // Nothing to pop at the root, and a bad index does nothing.
    EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr);
    EXPECT_TRUE(nav->popToIndexAnimated(5).isEmpty());
    saveScreenshot(&window, "navigation-root");
}

TEST(NavigationController, BarHiddenFlagAndStatusBar)
{
    NavigationController nav(new ViewController);
    nav.setNavigationBarHiddenAnimated(true);
    EXPECT_TRUE(nav.isNavigationBarHidden());
    StatusBar::setHidden(true);
    EXPECT_TRUE(StatusBar::isHidden());
    // The flag is static and would otherwise carry over into later tests.
    StatusBar::setHidden(false);
    EXPECT_FALSE(StatusBar::isHidden());
}

TEST(AlertView, ButtonsByIndexAndTag)
{
    int pressed = -1;
    // The cancel button has index 0 and the other titles follow it, so index 1 is the confirm
    // button, shown as "OK".
    auto *alert = new AlertView("title", "message", localized("sns_cancel"), {localized("sns_confirm")},
                                [&](AlertView *a, int index) {
                                    EXPECT_EQ(a->tag(), 42);
                                    pressed = index;
                                });
    alert->setTag(42);
    alert->show();
    ASSERT_EQ(AlertView::visibleAlertWithTag(42), alert);
    EXPECT_EQ(alert->buttonTitles(), (QStringList{"Cancel", "OK"}));
    // The handler runs inside this call, so pressed can be read straight after it. The alert can
    // then no longer be found by its tag.
    alert->clickButtonAtIndex(1);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(AlertView::visibleAlertWithTag(42), nullptr);
}

TEST(Localization, FallsBackToTheKey)
{
    EXPECT_EQ(localized("sns_confirm"), "OK");
    EXPECT_EQ(localized("no_such_key_anywhere"), "no_such_key_anywhere");
    setCurrentLanguage("zh-Hans");
    EXPECT_EQ(localized("sns_confirm"), QString::fromUtf8("确定"));
    // The language holds for the whole process, and other tests compare English texts such as
    // "Cancel".
    setCurrentLanguage("en");
}

TEST(NavigationController, TheBarShowsTheTopScreensTitleViewAndRightButton)
{
    Window window;
    auto *root = new ViewController();
    auto *rootTitle = new QWidget();
    auto *rootRight = new QWidget();
    // The screen owns its items and the bar only borrows them: the right item is a child of the
    // bar while the screen is on top, and goes back to the screen when another one covers it.
    root->setNavigationTitleView(rootTitle);
    root->setRightBarButtonItem(rootRight);
    auto *nav = new NavigationController(root);
    window.setRootViewController(nav);
    NavigationBar *bar = nav->navigationBar();
    EXPECT_EQ(bar->titleView(), rootTitle);
    EXPECT_EQ(bar->rightItem(), rootRight);
    EXPECT_TRUE(bar->isAncestorOf(rootRight));

    // A screen without items: the bar shows none; its title text is back.
    auto *plain = new ViewController();
    plain->setTitle(QStringLiteral("plain"));
    nav->pushViewController(plain, false);
    EXPECT_EQ(bar->titleView(), nullptr);
    EXPECT_EQ(bar->rightItem(), nullptr);
    EXPECT_EQ(rootRight->parentWidget(), root) << "kept, hidden, by its screen";
    EXPECT_TRUE(rootRight->isHidden());
    // isVisibleTo asks whether the label would show if the bar did. The window is never shown in
    // this test, so isVisible would be false either way.
    EXPECT_TRUE(bar->findChild<QLabel *>(QStringLiteral("navigationTitle"))->isVisibleTo(bar));

    // Items set while on top show at once.
    QPointer<QWidget> later = new QWidget();
    plain->setRightBarButtonItem(later);
    EXPECT_EQ(bar->rightItem(), later.data());

    nav->popViewControllerAnimated(false);
    EXPECT_EQ(bar->titleView(), rootTitle);
    EXPECT_EQ(bar->rightItem(), rootRight);
    EXPECT_FALSE(bar->findChild<QLabel *>(QStringLiteral("navigationTitle"))->isVisibleTo(bar));
    // The popped screen's item goes with it.
    ASSERT_TRUE(waitUntil([&] { return later.isNull(); }));

    // A screen that goes while the bar holds its items takes them along.
    QPointer<QWidget> title(rootTitle);
    // Root is deleted while it is still the top screen. The bar has to forget the title view at
    // that moment, or it would keep a pointer to a deleted widget.
    delete root;
    EXPECT_TRUE(title.isNull());
    EXPECT_EQ(bar->titleView(), nullptr);
}

// A title longer than the bar keeps its start and ends in "…" inside the room
// between the back button and the right item; a short one shows whole.
TEST(NavigationController, ALongTitleIsShortenedWithAnEllipsisInsideTheBar)
{
    Window window;
    auto *nav = new NavigationController(new ViewController());
    window.setRootViewController(nav);
    window.show();
    NavigationBar *bar = nav->navigationBar();
    auto *label = bar->findChild<QLabel *>(QStringLiteral("navigationTitle"));
    struct Case
    {
        QString title;
        bool shortened;
    };
    // W is among the widest letters, so forty of them are sure to overflow the bar.
    const QString longTitle = QStringLiteral("Cycling along the coast from ") + QString(40, QLatin1Char('W'));
    // Both screens are pushed on top of the root, so the back button is there in both rounds and
    // takes its part of the room.
    for (const Case &c : {Case{QStringLiteral("Ski"), false}, Case{longTitle, true}}) {
        SCOPED_TRACE(c.title.toStdString());
        auto *screen = new ViewController();
        screen->setTitle(c.title);
        nav->pushViewController(screen, false);
        // Lets the layout settle, because the room for the title depends on the final positions.
        QCoreApplication::processEvents();
        // The bar keeps the full title. Only the label's text is shortened.
        EXPECT_EQ(bar->title(), c.title);
        EXPECT_TRUE(TextFit::labelShowsAll(label));
        EXPECT_FALSE(TextFit::inWindow(label).intersects(TextFit::inWindow(bar->backButton())));
        // A long title must not push the bar wider than the window.
        EXPECT_LE(TextFit::inWindow(bar).width(), window.width());
        if (c.shortened) {
            EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));
            // chopped(1) takes off the ellipsis, and what is left has to be an unchanged beginning
            // of the title.
            EXPECT_TRUE(c.title.startsWith(label->text().chopped(1)));
            saveScreenshot(&window, "navigation-long-title");
        } else {
            EXPECT_EQ(label->text(), c.title);
        }
    }
}

// The phone's status bar lies over the navigation bar, 20 points in the
// bar's colour, so a screen under the bar is as high as on the phone (the
// window less 64 points) and ends on the window's bottom; with the bar
// hidden both go and the screen takes the whole window.
TEST(NavigationController, TheStatusBarLiesOverTheBarAndGoesWithIt)
{
    Window window;
    auto *screen = new ViewController();
    auto *nav = new NavigationController(screen);
    window.setRootViewController(nav);
    window.show();
    settleEvents();
    QWidget *status = nav->statusBar();
    ASSERT_TRUE(status);
    EXPECT_EQ(TextFit::inWindow(status), QRect(0, 0, window.width(), 20));
    EXPECT_EQ(TextFit::inWindow(nav->navigationBar()), QRect(0, 20, window.width(), 44));
    // 20 for the status bar and 44 for the navigation bar put the screen at y 64. In a window 568
    // high it would be 504 high.
    EXPECT_EQ(TextFit::inWindow(screen), QRect(0, 64, window.width(), window.height() - 64));
    const QColor red(206, 67, 49);
    // The bar's colour before setBarColor is called. The pixel at y 10 lies halfway down the
    // status bar.
    EXPECT_EQ(window.grab().toImage().pixelColor(window.width() / 2, 10), red);
    // One call colours both: the same pixel of the status bar is read again below.
    nav->navigationBar()->setBarColor(QColor(20, 20, 20), Qt::white);
    EXPECT_EQ(window.grab().toImage().pixelColor(window.width() / 2, 10), QColor(20, 20, 20));
    saveScreenshot(&window, "navigation-status-bar");

    nav->setNavigationBarHiddenAnimated(true);
    settleEvents();
    EXPECT_FALSE(status->isVisible());
    EXPECT_EQ(TextFit::inWindow(screen), window.rect());
    nav->setNavigationBarHiddenAnimated(false);
    settleEvents();
    EXPECT_TRUE(status->isVisible());
    // Showing the bar again must give exactly the rectangle from before it was hidden.
    EXPECT_EQ(TextFit::inWindow(screen), QRect(0, 64, window.width(), window.height() - 64));
}
