/*
 * Taps through the settings screen and the help screens behind it on a real navigation stack, with
 * the web pages served by a loopback server. Each fixture starts that server, points the community
 * address at it and gives each path a small page with a known title and a coloured band. The tests
 * then tap, wait for a title or a screen, and check the stack, the bar, the HUD texts and the
 * requests the server saw. Pushes and page loads may finish after the tap that causes them, so
 * positive checks wait for a condition and negative ones settle the events first.
 */
#include "ADPageControl.h"
#include "AlertView.h"
#include "AppNames.h"
#include "Clock.h"
#include "CommunityHarness.h"
#include "CommunityWebView.h"
#include "HVAppDelegate.h"
#include "HVUserDefaultsUtils.h"
#include "JNFAQCollectionViewCell.h"
#include "JNFAQDetailViewController.h"
#include "JNFAQViewController.h"
#include "JNFatherViewController.h"
#include "JNMallViewController.h"
#include "JNSettingViewController.h"
#include "JNUserGuideViewController.h"
#include "JNWechatGuidingViewController.h"
#include "JNWechatServiceViewController.h"
#include "Localization.h"
#include "LoopbackHttpServer.h"
#include "Paths.h"
#include "PhotoLibrary.h"
#include "Routes.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// Web pages under AddressSanitizer: Chromium's allocator pairs differ on purpose.
extern "C" const char *__asan_default_options()
{
    // AddressSanitizer's runtime finds this function by its exact name, hence the C linkage;
    // options not named in the string keep their defaults.
    return "new_delete_type_mismatch=0";
}

namespace {

// Builds one reply. The title goes in twice: into the title element, which loaded() waits for, and
// into the band, whose colour drawn() looks for, so a change of that colour must be made in both
// places. The two-argument arg() fills %1 and %2 in one pass, so a percent sign inside the body is
// not taken for another placeholder.
LoopbackHttpServer::Response page(const QString &title, const QString &body)
{
    LoopbackHttpServer::Response r;
    // A coloured band on top tells when the page has been drawn.
    r.body = QStringLiteral("<html><head><title>%1</title></head><body style='margin:0'>"
                            "<div style='background:#ce4331;color:white;height:40px;font:20px sans-serif'>%1</div>"
                            "%2</body></html>")
                 .arg(title, body)
                 .toUtf8();
    return r;
}

// The server belongs to one test, but the version source, the saved flag and the route factories
// are static and outlive it. SetUp therefore sets them anew for each test, and TearDown installs
// the application's routes and hooks again.
class HelpScreensTest : public ::testing::Test
{
protected:
    // A fatal failure here skips the test's body, yet TearDown still runs; resetting a serverUrl
    // that was never made does nothing.
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        serverUrl = std::make_unique<CommunityServerUrl>(server.baseUrl());
        // The category asked for comes back in the title: typeId=4 gives "FAQ 4", so a wrong
        // number shows up as a title that never arrives. The link is a block 300 pixels high right
        // under the 40 pixel band, an easy target for a click at a fixed point.
        server.setHandler(QStringLiteral("/mb/list"), [](const LoopbackHttpServer::Request &r) {
            const QString type = r.params.value(QStringLiteral("typeId"));
            return page(QStringLiteral("FAQ ") + type,
                        QStringLiteral("<a id='more' href='/mb/detail?q=1' style='display:block;height:300px'>"
                                       "Answers %1: more</a>")
                            .arg(type));
        });
        server.setHandler(QStringLiteral("/mb/detail"), [](const LoopbackHttpServer::Request &) {
            return page("Detail", "<p>The whole answer</p>");
        });
        // The frame is a load of its own inside the page, which lets a test see whether frames
        // leave a loading HUD behind. The store's page below has two of them.
        server.setHandler(QStringLiteral("/guide/index.html"), [](const LoopbackHttpServer::Request &) {
            return page("Guide", "<h1>User guide</h1><iframe src='/guide/frame.html'></iframe>");
        });
        server.setHandler(QStringLiteral("/guide/frame.html"),
                          [](const LoopbackHttpServer::Request &) { return page("Frame", "<p>inside</p>"); });
        server.setHandler(QStringLiteral("/store/index.html"), [](const LoopbackHttpServer::Request &) {
            return page("Store", "<h1>Store</h1><iframe src='/store/a.html'></iframe><iframe src='/store/b.html'>"
                                 "</iframe>");
        });
        // The source gives the bare number; the "v" that the tests expect in front of it is added
        // by the application.
        JNSettingViewController::setVersionSource([] { return QStringLiteral("1.2.3"); });
        // The flag lasts for the whole run, not for one screen, so without this reset a test's
        // result would depend on which tests ran before it.
        JNWechatServiceViewController::resetSavedForTesting();
        // A plain screen takes the place of the firmware one: its object name is what the row test
        // compares, and the counter tells one push from two. The lambda captures the fixture, so
        // it must not be called once the fixture is gone.
        Routes::registerFactory(Route::FirmwareDownload, [this](const QVariantMap &) {
            ++firmwareScreens;
            auto *screen = new ViewController();
            screen->setObjectName(QStringLiteral("firmwareDownload"));
            return screen;
        });
    }
    void TearDown() override
    {
        AlertView::dismissAll();
        HVAppDelegate::installRoutes();
        HVAppDelegate::installHooks();
        serverUrl.reset();
    }

    // Goes through the route rather than a constructor, so the registration is tested as well. The
    // check is an EXPECT because gtest's fatal ASSERT macros need a function that returns void.
    JNSettingViewController *openSettings(CommunityHarness &harness)
    {
        auto *settings = qobject_cast<JNSettingViewController *>(Routes::create(Route::CommunitySettings));
        EXPECT_TRUE(settings);
        harness.push(settings);
        return settings;
    }
    // Waits for a screen of the given type to be on top. The cast's result is both stored and used
    // as the condition, so a timeout leaves null, and callers assert the pointer before they use
    // it.
    template <typename Screen> static Screen *top(CommunityHarness &harness)
    {
        Screen *screen = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (screen = qobject_cast<Screen *>(harness.nav->topViewController())); }));
        return screen;
    }
    // The page has loaded (its title is in) and every loading HUD is gone.
    static bool loaded(CommunityHarness &harness, CommunityWebView *view, const QString &title)
    {
        // Both halves are needed: the title tells which page is in, also after a step back, and it
        // may be set before the loading HUD has gone.
        return waitUntil(
            [&] { return view->title() == title && !harness.hudTexts().contains(localized("sns_loading")); }, 30000);
    }

    // The page's band shows in the view.
    static bool drawn(CommunityWebView *view)
    {
        // The point (300, 5) lies inside the 40 pixel band and to the right of the short title, so
        // it meets the plain band colour and no letter. The colour must match exactly.
        return waitUntil([&] { return view->grab().toImage().pixelColor(300, 5) == QColor(0xce4331); }, 30000);
    }

    // Members are destroyed in reverse order, so the server outlives the address object declared
    // after it.
    LoopbackHttpServer server;
    std::unique_ptr<CommunityServerUrl> serverUrl;
    int firmwareScreens = 0;
};

} // namespace

TEST_F(HelpScreensTest, SettingsRowsShowTheVersionAndOpenTheirScreens)
{
    CommunityHarness harness;
    JNSettingViewController *settings = openSettings(harness);
    EXPECT_EQ(settings->title(), localized("sns_setting"));
    // The index in this array is the row, and so it is in the array of expected screens below; a
    // new row needs an entry in both and a higher loop bound.
    const char *keys[] = {"sns_app_edition", "sns_firmware_edition", "sns_user_use_lead", "sns_normal_questions",
                          "sns_setting_feedback"};
    for (int row = 0; row < 5; ++row) {
        ASSERT_TRUE(settings->cellAt(row));
        EXPECT_EQ(settings->titleLabelAt(row)->text(), localized(keys[row]));
        EXPECT_EQ(settings->hasDisclosureIndicator(row), row != 0) << row;
    }
    // Past the last row there is no cell but null, which fixes the number of rows at five.
    EXPECT_FALSE(settings->cellAt(5));
    EXPECT_EQ(settings->detailLabelAt(0)->text(), QStringLiteral("v1.2.3"));
    // The text is stored as shown, with its "v".
    EXPECT_EQ(HVUserDefaultsUtils::valueWithKey(DefaultsKey::ShownVersion).toString(), QStringLiteral("v1.2.3"));
    saveScreenshot(harness.window.get(), QStringLiteral("community_settings"));

    // Row 0 does nothing; each other row opens its screen once per tap.
    QTest::mouseClick(settings->cellAt(0), Qt::LeftButton);
    // A push that came late would be handled here, before the check that nothing opened.
    settleEvents();
    EXPECT_EQ(harness.nav->topViewController(), settings);
    const QString expected[] = {QString(), QStringLiteral("firmwareDownload"), QStringLiteral("userGuide"),
                                QStringLiteral("faq"), QStringLiteral("wechatService")};
    for (int row = 1; row < 5; ++row) {
        QTest::mouseClick(settings->cellAt(row), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return harness.nav->topViewController() != settings; })) << row;
        EXPECT_EQ(harness.nav->topViewController()->objectName(), expected[row]);
        // The harness's root, the settings and the opened screen make 3; a second push from the
        // same tap would make 4.
        EXPECT_EQ(harness.nav->count(), 3);
        // Back the way the user goes: the bar's back item, or the screen's own
        // back button where the screen hides the bar.
        ViewController *shown = harness.nav->topViewController();
        if (auto *faq = qobject_cast<JNFAQViewController *>(shown))
            QTest::mouseClick(faq->backButton(), Qt::LeftButton);
        else if (auto *service = qobject_cast<JNWechatServiceViewController *>(shown))
            QTest::mouseClick(service->backButton(), Qt::LeftButton);
        else
            QTest::mouseClick(harness.nav->navigationBar()->backButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return harness.nav->topViewController() == settings; }));
        // Rows 3 and 4 open screens that hide the bar, so leaving them has to bring it back.
        EXPECT_FALSE(harness.nav->isNavigationBarHidden()) << row;
        EXPECT_FALSE(settings->cellAt(row)->isDown()) << "no row stays selected";
    }
    EXPECT_EQ(firmwareScreens, 1);
}

// The grid of seven categories; the fourth opens "/mb/list?typeId=4"; back
// first steps back inside the web page; the bar hides and shows with the band.
TEST_F(HelpScreensTest, FaqGridAnswerPageAndHistoryAwareBack)
{
    CommunityHarness harness;
    JNSettingViewController *settings = openSettings(harness);
    QTest::mouseClick(settings->cellAt(3), Qt::LeftButton);
    auto *faq = top<JNFAQViewController>(harness);
    ASSERT_TRUE(faq);
    EXPECT_TRUE(harness.nav->isNavigationBarHidden());
    ASSERT_TRUE(faq->cellAt(6));
    EXPECT_FALSE(faq->cellAt(7));
    // Cells count from 0 and categories from 1: cell 3 is category 4, which gives number() 4, the
    // query typeId=4 and the title "FAQ 4" below.
    EXPECT_EQ(faq->cellAt(3)->label()->text(), localized("faq_battery"));
    EXPECT_EQ(faq->cellAt(0)->imageView()->size(), QSize(68, 68));
    settleEvents();
    saveScreenshot(harness.window.get(), QStringLiteral("community_faq"));

    // A touch shows the highlighted picture until it ends.
    JNFAQCollectionViewCell *battery = faq->cellAt(3);
    const QPoint centre = battery->imageView()->geometry().center();
    // Press and release are sent apart so that the state between them can be seen. The release on
    // the same spot is also the tap that opens the answer.
    QTest::mousePress(battery, Qt::LeftButton, {}, centre);
    EXPECT_TRUE(battery->isHighlighted());
    QTest::mouseRelease(battery, Qt::LeftButton, {}, centre);
    EXPECT_FALSE(battery->isHighlighted());
    auto *answer = top<JNFAQDetailViewController>(harness);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->number(), 4);
    EXPECT_FALSE(harness.nav->isNavigationBarHidden());
    ASSERT_TRUE(loaded(harness, answer->webView(), QStringLiteral("FAQ 4")))
        << answer->webView()->title().toStdString() << harness.hudTexts().join(",").toStdString()
        << answer->webView()->url().toString().toStdString();
    // The raw query is compared whole, so an extra parameter would fail here too.
    EXPECT_EQ(server.requests(QStringLiteral("/mb/list")).last().rawQuery, QStringLiteral("typeId=4"));
    EXPECT_TRUE(drawn(answer->webView()));
    saveScreenshot(harness.window.get(), QStringLiteral("community_faq_answer"));

    // The user follows a link inside the page, then goes back: the page goes
    // back, the screen stays.
    QWidget *surface = answer->webView()->pageSurface();
    ASSERT_TRUE(surface);
    // y = 100 is 60 pixels below the band and well inside the link, which covers 40 to 340.
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(60, 100));
    ASSERT_TRUE(loaded(harness, answer->webView(), QStringLiteral("Detail")));
    QTest::mouseClick(harness.nav->navigationBar()->backButton(), Qt::LeftButton);
    // The first back is used up by the page's own history; the title returning to "FAQ 4" shows
    // that the page moved.
    ASSERT_TRUE(loaded(harness, answer->webView(), QStringLiteral("FAQ 4")))
        << answer->webView()->title().toStdString() << harness.hudTexts().join(",").toStdString()
        << answer->webView()->url().toString().toStdString();
    EXPECT_EQ(harness.nav->topViewController(), answer);

    // Nothing left to go back to: the screen goes, the grid keeps its band.
    QTest::mouseClick(harness.nav->navigationBar()->backButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return harness.nav->topViewController() == faq; }));
    EXPECT_TRUE(harness.nav->isNavigationBarHidden());
    QTest::mouseClick(faq->backButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return harness.nav->topViewController() == settings; }));
    EXPECT_FALSE(harness.nav->isNavigationBarHidden());
}

TEST_F(HelpScreensTest, GuideAndStoreShowOneLoadingHudPerLoadAndDropThemAll)
{
    CommunityHarness harness;
    JNSettingViewController *settings = openSettings(harness);
    QTest::mouseClick(settings->cellAt(2), Qt::LeftButton);
    auto *guide = top<JNUserGuideViewController>(harness);
    ASSERT_TRUE(guide);
    ASSERT_TRUE(loaded(harness, guide->webView(), QStringLiteral("Guide")));
    EXPECT_TRUE(harness.hudTexts().isEmpty()) << "the frame's page left no HUD behind";
    EXPECT_EQ(guide->webView()->url().toString(), server.baseUrl() + QStringLiteral("/guide/index.html"));
    EXPECT_TRUE(drawn(guide->webView()));
    saveScreenshot(harness.window.get(), QStringLiteral("community_user_guide"));

    // The store, on the setting's address.
    auto *store = qobject_cast<JNMallViewController *>(Routes::create(Route::CommunityStore));
    ASSERT_TRUE(store);
    harness.push(store);
    EXPECT_EQ(store->title(), localized("sns_buy"));
    ASSERT_TRUE(loaded(harness, store->webView(), QStringLiteral("Store")));
    EXPECT_TRUE(harness.hudTexts().isEmpty());
    EXPECT_EQ(store->webView()->url().toString(), server.baseUrl() + QStringLiteral("/store/index.html"));
    EXPECT_TRUE(drawn(store->webView()));
    saveScreenshot(harness.window.get(), QStringLiteral("community_store"));

    // Loads that start one after another (a page and its frames) each add a
    // HUD; the first that ends takes all of them away.
    for (bool isStore : {true, false}) {
        // Without animation the old screens are gone at once, so each round starts from the root
        // alone.
        harness.nav->popToViewControllerAnimated(harness.root, false);
        // The two branches have different pointer types, so one is cast to the common base to give
        // the conditional a type.
        harness.push(isStore ? static_cast<ViewController *>(new JNMallViewController())
                             : new JNUserGuideViewController());
        auto *father = qobject_cast<JNFatherViewController *>(harness.nav->topViewController());
        auto *view = father->findChild<CommunityWebView *>();
        // The real load must be over first, or its own signals would mix with those sent by hand
        // below and upset the count.
        ASSERT_TRUE(loaded(harness, view, isStore ? QStringLiteral("Store") : QStringLiteral("Guide")));
        Q_EMIT view->didStartLoad();
        Q_EMIT view->didStartLoad();
        Q_EMIT view->didStartLoad();
        // Three starts give three HUDs on this screen's own view, and a single finish then leaves
        // none. A HUD removed per finish would leave two.
        EXPECT_EQ(harness.hudTexts(father->scrolleView()).count(localized("sns_loading")), 3);
        Q_EMIT view->didFinishLoad();
        EXPECT_TRUE(harness.hudTexts(father->scrolleView()).isEmpty());
    }
}

TEST_F(HelpScreensTest, FailedLoadsShowTheErrorOnlyWhereTheScreenSaysSo)
{
    // SetUp has already handed out the server's address, so the screens still ask there and get no
    // answer.
    server.stop(); // nothing answers any more
    CommunityHarness harness;
    auto *guide = new JNUserGuideViewController();
    harness.push(guide);
    // Comparing with a list of one text asks for the error and nothing else: a loading HUD left
    // beside it would keep this waiting until it times out.
    ASSERT_TRUE(waitUntil(
        [&] { return harness.hudTexts(guide->scrolleView()) == QStringList{localized("sns_send_message_failed")}; },
        30000));
    auto *store = new JNMallViewController();
    harness.push(store);
    // Shows that the store's load did fail, so the empty HUD list below means the failure was kept
    // quiet and not that the load was still going on.
    QSignalSpy failed(store->webView(), &CommunityWebView::didFailLoad);
    ASSERT_TRUE(waitUntil([&] { return failed.count() > 0; }, 30000));
    settleEvents();
    EXPECT_TRUE(harness.hudTexts(store->scrolleView()).isEmpty()) << "the store shows no error";
}

// Without the web engine each page screen says in its place that it cannot be
// shown; nothing loads, no HUD waits, and back leaves the screen.
TEST_F(HelpScreensTest, WithoutTheWebEngineThePageScreensSaySo)
{
    QTemporaryDir noModules;
    // The plugin folder is an empty one, so no web engine can be found there. It is set before the
    // harness and any screen exist, and as locals go in reverse order it outlasts them.
    ScopedEnv only("ZORVIK_PLUGIN_DIR", noModules.path());
    CommunityHarness harness;
    JNSettingViewController *settings = openSettings(harness);
    struct Case
    {
        const char *name;
        std::function<ViewController *()> make;
    };
    // The cases hold functions, not screens, so each screen is made only when its turn comes,
    // after the one before has been left. The answer screen gets its number before it is pushed.
    const Case cases[] = {
        {"store", [] { return Routes::create(Route::CommunityStore); }},
        {"user_guide", [] { return new JNUserGuideViewController(); }},
        {"faq_answer",
         [] {
             auto *answer = new JNFAQDetailViewController();
             answer->setNumber(2);
             return answer;
         }},
    };
    for (const Case &c : cases) {
        harness.push(c.make());
        auto *father = qobject_cast<JNFatherViewController *>(harness.nav->topViewController());
        ASSERT_TRUE(father) << c.name;
        auto *view = father->findChild<CommunityWebView *>();
        ASSERT_TRUE(view) << c.name;
        // The page reaches from under the bar down to the window's bottom, across its width.
        settleEvents();
        // Takes the view's corner into the window's coordinates, as the view may sit inside other
        // widgets.
        const QRect page(view->mapTo(harness.window.get(), QPoint(0, 0)), view->size());
        // QRect::bottom() is the last row inside the rectangle, not the one after it: a bar from 0
        // with a height of 64 ends at 63, and the page must start at 64. For the same reason the
        // page's bottom is the window's height less 1.
        EXPECT_EQ(page.top(), harness.nav->navigationBar()->geometry().bottom() + 1) << c.name;
        EXPECT_EQ(page.bottom(), harness.window->height() - 1) << c.name;
        EXPECT_EQ(page.width(), harness.window->width()) << c.name;
        EXPECT_FALSE(view->isAvailable());
        ASSERT_TRUE(view->unavailableLabel()) << c.name;
        EXPECT_TRUE(view->unavailableLabel()->isVisible()) << c.name;
        EXPECT_EQ(view->unavailableLabel()->text(), localized("web_page_unavailable"));
        // With no page history to use up, the single back click below must leave the screen.
        EXPECT_FALSE(view->canGoBack());
        settleEvents();
        EXPECT_TRUE(harness.hudTexts().isEmpty()) << c.name;
        saveScreenshot(harness.window.get(), QStringLiteral("community_no_web_engine_") + QLatin1String(c.name));
        QTest::mouseClick(harness.nav->navigationBar()->backButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return harness.nav->topViewController() == settings; })) << c.name;
    }
    // Covers all three screens: none of them sent even one request.
    EXPECT_TRUE(server.requests().isEmpty());
}

// The QR code goes into the album once per run, and only a save that worked
// spends that once: a failed save can be tried again.
TEST_F(HelpScreensTest, QrCodeSaveOpensTheGuideAndIsSpentOnlyBySuccess)
{
    // Made before any screen, so the guide's delay and the HUD's time pass only when the test
    // advances the clock.
    ManualClock clock;
    CommunityHarness harness;
    JNSettingViewController *settings = openSettings(harness);
    QTest::mouseClick(settings->cellAt(4), Qt::LeftButton);
    auto *service = top<JNWechatServiceViewController>(harness);
    ASSERT_TRUE(service);
    EXPECT_TRUE(harness.nav->isNavigationBarHidden());
    settleEvents();
    saveScreenshot(harness.window.get(), QStringLiteral("community_wechat_service"));
    // The button's words keep clear of its rounded ends and its top and bottom.
    const QImage button = service->saveButton()->grab().toImage();
    // Grows to the smallest rectangle around all pixels with every channel above 200, which are
    // taken for the white letters; it stays empty if there are none.
    QRect words;
    for (int y = 0; y < button.height(); ++y)
        for (int x = 0; x < button.width(); ++x)
            if (qRed(button.pixel(x, y)) > 200 && qGreen(button.pixel(x, y)) > 200 && qBlue(button.pixel(x, y)) > 200)
                words |= QRect(x, y, 1, 1);
    ASSERT_FALSE(words.isEmpty());
    const int h = button.height();
    // The words may reach 4 pixels into each rounded end, whose radius is h / 2, and must keep 6
    // pixels from top and bottom. For a button of 200 by 40 the allowed area is x 16 to 184 and y
    // 6 to 34.
    EXPECT_TRUE(QRect(h / 2 - 4, 6, button.width() - h + 8, h - 12).contains(words))
        << words.x() << "," << words.y() << " " << words.width() << "x" << words.height();

    // The library cannot be written: a file stands where its folder should be.
    const QString root = PhotoLibrary::shared().rootPath();
    // The folder has to go first, as a file cannot be created under the name of an existing
    // folder.
    QDir(root).removeRecursively();
    {
        // Opening for writing creates the empty file, and the braces close it again before the
        // save is tried.
        QFile blocker(root);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    QTest::mouseClick(service->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return harness.hudTexts().contains(localized("save_image_fail")); }));
    // Lets the whole delay pass, so a guide wrongly scheduled after the failure would be on top by
    // the check below.
    clock.advance(JNWechatServiceViewController::kGuideDelayMs);
    settleEvents();
    EXPECT_EQ(harness.nav->topViewController(), service) << "no guide after a failed save";
    EXPECT_FALSE(JNWechatServiceViewController::hasSavedThisRun());
    AlertView::dismissAll();

    // Writable again: the next tap saves one copy, then the guide comes 0.5 s later.
    QFile::remove(root);
    clock.advance(1000); // the error HUD goes
    QTest::mouseClick(service->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return harness.hudTexts().contains(localized("save_image_success")); }));
    // The clock has not moved since the save, so the guide must not be there yet.
    EXPECT_EQ(harness.nav->topViewController(), service);
    // Reads the album afresh at each call, so the same check serves again after the later tap.
    const auto album = [] { return PhotoLibrary::shared().assetsInAlbum(QStringLiteral("zorvik")); };
    ASSERT_EQ(album().size(), 1);
    EXPECT_FALSE(QImage(album().first().filePath).isNull());
    clock.advance(JNWechatServiceViewController::kGuideDelayMs);
    auto *guide = top<JNWechatGuidingViewController>(harness);
    ASSERT_TRUE(guide);
    EXPECT_TRUE(harness.nav->isNavigationBarHidden());
    settleEvents();
    saveScreenshot(harness.window.get(), QStringLiteral("community_wechat_guide"));

    // Dragging half a page and a little shows page 2 and settles there.
    QWidget *viewport = guide->scrolleView()->viewport();
    const QPoint from(300, 300);
    // Pages are 375 wide, so the page changes past 187.5: a drag of 100 still counts as page 0 and
    // one of 190 as page 1. On release the offset is at 375 without any advance of the clock.
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, from - QPoint(100, 0));
    EXPECT_EQ(guide->pageControl()->currentPage(), 0);
    QTest::mouseMove(viewport, from - QPoint(190, 0));
    EXPECT_EQ(guide->pageControl()->currentPage(), 1);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, from - QPoint(190, 0));
    EXPECT_EQ(guide->contentOffsetX(), 375);

    // Closing returns to the settings, past the service screen.
    QTest::mouseClick(guide->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return harness.nav->topViewController() == settings; }));
    EXPECT_FALSE(harness.nav->isNavigationBarHidden());

    // Later taps in the run open the guide at once and save nothing more.
    QTest::mouseClick(settings->cellAt(4), Qt::LeftButton);
    service = top<JNWechatServiceViewController>(harness);
    ASSERT_TRUE(service);
    // The clock stands still from here on, so a guide that waited for its delay would never come
    // and top() would return null.
    QTest::mouseClick(service->saveButton(), Qt::LeftButton);
    guide = top<JNWechatGuidingViewController>(harness);
    ASSERT_TRUE(guide);
    EXPECT_EQ(album().size(), 1);
    // The finish button of the last page closes the guide too.
    QTest::mousePress(viewport = guide->scrolleView()->viewport(), Qt::LeftButton, {}, from);
    // This is a new guide with its own viewport, starting at page 0. Each drag of 300 passes the
    // middle of a page, so two of them, each released before the next, lead to index 2, the page
    // with the finish button.
    QTest::mouseMove(viewport, from - QPoint(300, 0));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, from - QPoint(300, 0));
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, from - QPoint(300, 0));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, from - QPoint(300, 0));
    EXPECT_EQ(guide->pageControl()->currentPage(), 2);
    QTest::mouseClick(guide->finishButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return harness.nav->topViewController() == settings; }));
}
