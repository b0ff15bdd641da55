/*
 * Clicks through the photo browser's sharing on a test screen and checks what comes out: addresses
 * opened, clipboard contents, HUDs and alerts. The fixture replaces the system browser with a
 * handler that collects addresses in `opened`. Browsers come either from openUrls, which goes
 * through the route arguments, or from a Source built by the test; the test then waits for the
 * page and clicks the action button. The share service, the opener and the clipboard are shared by
 * the whole process, so the fixture resets them between tests. The closing test skips the button
 * and passes sheet answers straight to the browser.
 */
#include "ActionSheet.h"
#include "ActivityViewController.h"
#include "AlertView.h"
#include "Clock.h"
#include "HUD.h"
#include "HVAppDelegate.h"
#include "HttpFileServer.h"
#include "Localization.h"
#include "PhotoLibrary.h"
#include "RQPhotoBrowser.h"
#include "Routes.h"
#include "ShareService.h"
#include "UrlOpener.h"
#include "ViewerTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace ViewerTest;

namespace {

// A page whose picture is there at once, whatever its address says.
class FixedPicturePage : public RQPhoto
{
public:
    FixedPicturePage(const QUrl &url, const QImage &picture) : RQPhoto(url), m_picture(picture) {}
    // Ends within the call and without touching the address, so a page with an unreachable URL can
    // still be opened and clicked.
    void performLoadUnderlyingImageAndNotify() override
    {
        // Set before the completion call, so that whoever reacts to the end finds the picture in
        // place.
        setUnderlyingImage(m_picture);
        imageLoadingComplete();
    }

private:
    QImage m_picture;
};

// SetUp picks these by position: 0 for the app, 1 for both QQ and QZone, 2 for WeChat, 3 and 4 for
// Weibo, 5 as QZone's second value. expectNoKeys searches for each entry, so a key registered from
// outside this list would go unnoticed.
const QStringList kKeys = {"app-key-1", "100371282", "wx-id-5", "wb-key-2", "wb-secret-3", "qz-secret-4"};

// The four services registered with keys; the system browser replaced by a
// recorder that answers as the test says.
class ShareTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShareService &share = ShareService::shared();
        share.reset();
        share.registerApp(kKeys.at(0));
        share.connectQQ(kKeys.at(1));
        share.connectWeChat(kKeys.at(2));
        share.connectSinaWeibo(kKeys.at(3), kKeys.at(4), QString());
        share.connectQZone(kKeys.at(1), kKeys.at(5));
        // The handler captures the fixture, so TearDown has to remove it before the fixture dies.
        // openerAnswers is read at the time of the call, which lets a test change the answer
        // between two clicks.
        UrlOpener::setHandler([this](const QUrl &url) {
            opened << url;
            return openerAnswers;
        });
        // A picture left by an earlier test could otherwise satisfy the clipboard checks without
        // anything having been copied.
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        // Alerts and sheets are answered first, while the screen they were opened over still
        // exists.
        AlertView::dismissAll();
        for (ActionSheet *sheet : ActionSheet::visibleSheets())
            sheet->clickButtonAtIndex(sheet->cancelButtonIndex());
        screen.reset();
        // Objects released with deleteLater wait for this event. Sending it here, with the
        // recorder still installed, keeps late destructors out of the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UrlOpener::setHandler(nullptr);
        ShareService::shared().reset();
        StatusBar::setHidden(false);
    }

    RQPhotoBrowser *openUrls(const QStringList &urls)
    {
        screen = std::make_unique<Screen>();
        browser = RQPhotoBrowser::browserForRoute({{"urls", urls}, {"pxwPlayVideo", true}});
        screen->open(browser, 0, false);
        // gtest's ASSERT macros need a void function, so a failed wait is only recorded here and
        // the browser is returned regardless; callers stop at their own
        // ASSERT_TRUE(pictureShown()).
        EXPECT_TRUE(waitUntil([&] { return browser->isViewActive(); }));
        return browser;
    }
    // Waits for an enabled button as well as a visible picture, since a disabled button ignores
    // clicks. Returns false when the wait runs out.
    bool pictureShown()
    {
        return waitUntil(
            [&] { return browser->actionButton()->isEnabled() && currentPage(browser)->photoImageView()->isVisible(); },
            15000);
    }
    // Waits, because a sheet may open some time after the click. Gives null if none with that name
    // turns up, so callers must check; with several of the same name the last in the list wins.
    static ActionSheet *sheetNamed(const QString &name)
    {
        ActionSheet *found = nullptr;
        waitUntil([&] {
            for (ActionSheet *sheet : ActionSheet::visibleSheets()) {
                if (sheet->objectName() == name)
                    found = sheet;
            }
            return found != nullptr;
        });
        return found;
    }
    // Titles come in button order, so a position in the result is also the index for
    // buttonAtIndex.
    static QStringList titlesOf(ActionSheet *sheet)
    {
        QStringList titles;
        for (int i = 0; i < sheet->numberOfButtons(); ++i)
            titles << sheet->buttonTitleAtIndex(i);
        return titles;
    }
    // A HUD on its way out may still exist with its text; skipping those that are hiding or
    // invisible keeps a finished step from looking current. Null means no match, which some tests
    // expect.
    HUD *shownHud(const QString &text) const
    {
        for (HUD *hud : browser->findChildren<HUD *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!hud->isHiding() && hud->isVisible() && hud->text() == text)
                return hud;
        }
        return nullptr;
    }
    // Gives an empty query while nothing has been opened, as constLast() must not be called on an
    // empty list.
    QUrlQuery lastQuery() const { return opened.isEmpty() ? QUrlQuery() : QUrlQuery(opened.constLast()); }
    // Fully decoded, so that an address carried inside the query compares equal to its plain form.
    QString item(const char *key) const { return lastQuery().queryItemValue(key, QUrl::FullyDecoded); }
    void expectNoKeys() const
    {
        // Searches the decoded text, so a key written with percent escapes is found too.
        for (const QUrl &url : opened) {
            for (const QString &key : kKeys)
                EXPECT_FALSE(url.toString(QUrl::FullyDecoded).contains(key)) << url.toString().toStdString();
        }
    }

    // Addresses in the order they were opened. gtest builds a new fixture for each test, so the
    // list starts empty; a test that shares several times has to clear it between rounds.
    QList<QUrl> opened;
    bool openerAnswers = true;
    std::unique_ptr<Screen> screen;
    // The fixture does not delete it: it is handed to screen->open, and the tests stop using it
    // once the screen is reset.
    RQPhotoBrowser *browser = nullptr;
};

} // namespace

TEST_F(ShareTest, WebPictureGoesToTheChosenServiceAndEachOutcomeShows)
{
    QTemporaryDir site;
    writeFile(site.path(), "pic.jpg", encoded(numberedPicture(QSize(1600, 1200), 7, QColor(40, 90, 160)), "JPG"));
    HttpFileServer server(site.path());
    ASSERT_TRUE(server.start());
    const QString pictureUrl = server.baseUrl() + "/pic.jpg";
    openUrls({pictureUrl});
    ASSERT_TRUE(pictureShown());
    ASSERT_EQ(browser->rightBarItem(), browser->actionButton());
    // Kept as the reference for the clipboard check: this is the reduced picture on the page, not
    // the 1600 x 1200 file.
    const QImage shown = browser->imageForPhoto(browser->currentPhoto());

    // A row expects one of three outcomes, tested in this order: a successHud, else a nonzero
    // failCode for an alert, else nothing at all. The cancel row has a null successHud and
    // failCode 0, so it reaches the last branch.
    struct Case
    {
        const char *name;
        int button; // in the sheet: QQ, WeChat, Sina Weibo, QZone, Cancel
        bool opener;
        const char *successHud; // or the alert's error code below
        int failCode;
        QString error;
    };
    // The WeChat row keeps the opener willing, so its failure cannot come from a refusing browser.
    // Only the QZone row, button 3, makes the opener answer false.
    const Case cases[] = {
        {"Weibo opens its page", 2, true, "share_success", 0, {}},
        {"the browser refuses", 3, false, nullptr, ShareService::BrowserRefused, localized("share_error_browser")},
        {"WeChat has no web page", 1, true, nullptr, ShareService::NoWebPage,
         localized("share_error_no_web_page").arg(localized("share_service_wechat"))},
        {"cancel", 4, true, nullptr, 0, {}},
    };
    // All rows share one browser, so a round must not leave an address, sheet, alert or success
    // HUD for the next one.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        openerAnswers = c.opener;
        QTest::mouseClick(browser->actionButton(), Qt::LeftButton);
        ActionSheet *sheet = sheetNamed("shareSheet");
        ASSERT_NE(sheet, nullptr);
        // Fixes the button order that the table's indexes rely on: 2 is Weibo and 4 is Cancel.
        EXPECT_EQ(titlesOf(sheet), (QStringList{localized("share_service_qq"), localized("share_service_wechat"),
                                                localized("share_service_weibo"), localized("share_service_qzone"),
                                                localized("Cancel")}));
        if (c.button == 2) {
            QList<QWidget *> buttons;
            for (int i = 0; i < sheet->numberOfButtons(); ++i)
                buttons << sheet->buttonAtIndex(i);
            EXPECT_TRUE(isDrawnInsideItsWindow(sheet->findChild<QWidget *>(QStringLiteral("actionSheetPanel")), buttons,
                                               ActionSheet::kMargin));
            saveScreenshot(screen->window.get(), "photo_browser_share_sheet");
        }
        QTest::mouseClick(sheet->buttonAtIndex(c.button), Qt::LeftButton);
        if (c.successHud) {
            ASSERT_TRUE(waitUntil([&] { return shownHud(localized(c.successHud)); }));
            // The waiting HUD must have given way by the time the result shows, not stay beside
            // it.
            EXPECT_EQ(shownHud(localized("share_opening")), nullptr);
            ASSERT_EQ(opened.size(), 1);
            EXPECT_EQ(opened.constFirst().host(), "service.weibo.com");
            EXPECT_EQ(item("url"), ShareService::productPageUrl());
            EXPECT_TRUE(item("url").endsWith("/home/welcome.html"));
            EXPECT_EQ(item("title"), localized("share_iWantToShare"));
            EXPECT_EQ(item("pic"), pictureUrl);
            // The picture shown (decoded for the screen), not the file again.
            const QImage pasted = QGuiApplication::clipboard()->image();
            EXPECT_EQ(pasted.size(), shown.size());
            // Guards the comparison above: had the page shown the picture at full size, equal
            // sizes could not tell the shown picture from the file.
            EXPECT_NE(pasted.size(), QSize(1600, 1200));
            saveScreenshot(screen->window.get(), "photo_browser_share_success");
        } else if (c.failCode) {
            ASSERT_TRUE(waitUntil([] { return !AlertView::visibleAlerts().isEmpty(); }));
            AlertView *alert = AlertView::visibleAlerts().constLast();
            // The multi-argument arg() fills all the markers in one pass, so a percent sign inside
            // a localized text is not taken for a marker. The result reads title, code label:code,
            // description label:error.
            EXPECT_EQ(alert->message(), QStringLiteral("%1,%2:%3,%4:%5")
                                            .arg(localized("share_fail"), localized("share_fail_code"),
                                                 QString::number(c.failCode), localized("share_fail_desc"), c.error));
            EXPECT_EQ(alert->buttonTitles(), QStringList{localized("sns_confirm")});
            EXPECT_EQ(shownHud(localized("share_opening")), nullptr);
            EXPECT_TRUE(isDrawnInsideItsWindow(alert));
            saveScreenshot(screen->window.get(), QStringLiteral("photo_browser_share_fail_%1").arg(c.failCode));
            QTest::mouseClick(alert->buttonAtIndex(0), Qt::LeftButton);
            // Read without waiting, so the click itself has to take the alert off the list.
            EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
        } else {
            // There is no event to wait for when nothing should happen, so pending ones are run
            // first to give an unwanted share the chance to show.
            settleEvents();
            EXPECT_TRUE(opened.isEmpty());
            EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
            // Asks for no HUD object at all, not just no visible one, so those of the earlier
            // rounds must be gone by now too.
            EXPECT_TRUE(browser->findChildren<HUD *>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
        }
        // Otherwise a later wait for this text could be met at once by the old HUD. Rounds without
        // a success HUD pass straight through.
        waitUntil([&] { return !shownHud(localized("share_success")); });
    }
    expectNoKeys();
}

TEST_F(ShareTest, AlbumPhotoIsSharedAtFullSize)
{
    QTemporaryDir folder;
    const QString file = writeFile(folder.path(), "ZRVK1.jpg",
                                   encoded(numberedPicture(QSize(1600, 1200), 3, QColor(150, 60, 60)), "JPG"));
    QString asset;
    // An empty return counts as success; the address of the stored photo comes back through the
    // second argument.
    ASSERT_EQ(PhotoLibrary::shared().saveImageFile(file, &asset), QString());
    openUrls({asset});
    ASSERT_TRUE(pictureShown());
    // The page holds a reduced copy, so the 1600 x 1200 picture on the clipboard at the end can
    // only come from the stored photo. A web picture, by contrast, is copied as shown.
    EXPECT_LT(browser->imageForPhoto(browser->currentPhoto()).width(), 1600);

    QTest::mouseClick(browser->actionButton(), Qt::LeftButton);
    // Both flags are read right after the click: the kind of page is settled inside it, before the
    // sheet is waited for.
    EXPECT_FALSE(browser->internetImage());
    EXPECT_TRUE(browser->whetherImage());
    ActionSheet *sheet = sheetNamed("shareSheet");
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->buttonAtIndex(0), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return shownHud(localized("share_success")); }));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.constFirst().host(), "connect.qq.com");
    EXPECT_EQ(item("title"), localized("share_myShare"));
    EXPECT_EQ(item("desc"), localized("share_iWantToShare"));
    EXPECT_EQ(item("summary"), localized("share_iWantToShare"));
    EXPECT_FALSE(lastQuery().hasQueryItem("pics")); // no web address for an album photo
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(1600, 1200));
    expectNoKeys();
}

TEST_F(ShareTest, AlbumVideoGoesToTheShareSheetAndItsPlayButtonToThePlayer)
{
    QTemporaryDir folder;
    const QString clip = makeClip(folder.path(), "clip.mp4");
    // The clip is made with an external tool, so a machine without it skips this test instead of
    // failing it.
    if (clip.isEmpty())
        GTEST_SKIP() << "ffmpeg cannot make a clip";
    QString asset;
    ASSERT_EQ(PhotoLibrary::shared().saveVideoFile(clip, &asset), QString());
    QVariantMap playerArgs;
    // Stands in for the player: keeps the arguments and returns a bare controller to push. It
    // refers to the local playerArgs, so the route has to be registered anew before this test
    // returns.
    Routes::registerFactory(Route::MediaPlayer, [&playerArgs](const QVariantMap &args) {
        playerArgs = args;
        return new ViewController();
    });
    {
        // Time moves only through advance(), which lets the HUD delays be checked to the
        // millisecond on either side of their limit.
        ManualClock clock;
        openUrls({asset});
        ASSERT_TRUE(pictureShown());

        QTest::mouseClick(browser->actionButton(), Qt::LeftButton);
        EXPECT_FALSE(browser->whetherImage());
        ActionSheet *sheet = sheetNamed("activitySheet");
        ASSERT_NE(sheet, nullptr);
        ASSERT_NE(browser->activityViewController(), nullptr);
        EXPECT_EQ(titlesOf(sheet), (QStringList{localized("activity_open"), localized("activity_showInFolder"),
                                                localized("activity_copy"), localized("Cancel")}));
        // Left open, the sheet gets the browser's HUD (without text) under it.
        clock.advance(RQPhotoBrowser::kActivityHudDelayMs - 1);
        EXPECT_FALSE(browser->progressHUD()->isVisible());
        clock.advance(1);
        EXPECT_TRUE(browser->progressHUD()->isVisible());
        EXPECT_EQ(browser->progressHUD()->text(), QString());
        EXPECT_GE(browser->progressHUD()->boxRect().height(), RQPhotoBrowser::kProgressHudMinSide);
        // The bar is blocked as long as the sheet is open under the HUD, and released by the
        // sheet's answer rather than by the HUD's end.
        EXPECT_FALSE(browser->navigationBarView()->isEnabled());
        saveScreenshot(screen->window.get(), "photo_browser_album_video_sheet");

        // Closed at once: the HUD still stays its minimum time, the bar takes touches again.
        QTest::mouseClick(sheet->buttonAtIndex(0), Qt::LeftButton);
        ASSERT_EQ(opened.size(), 1);
        // Another program cannot read an album address, so the file behind it is what gets opened.
        EXPECT_EQ(opened.constFirst(), QUrl::fromLocalFile(PhotoLibrary::shared().filePathForAssetUrl(asset)));
        EXPECT_EQ(browser->activityViewController(), nullptr);
        EXPECT_TRUE(browser->navigationBarView()->isEnabled());
        EXPECT_TRUE(browser->progressHUD()->isVisible());
        // No time has passed since the HUD appeared, as the clock stood still during the click.
        // Its whole minimum is therefore left: visible one millisecond before the end, gone at the
        // end.
        clock.advance(RQPhotoBrowser::kProgressHudMinShowMs - 1);
        EXPECT_TRUE(browser->progressHUD()->isVisible());
        clock.advance(1);
        EXPECT_FALSE(browser->progressHUD()->isVisible());

        // The round play button pushes the player with the asset's address.
        QPushButton *play = currentPage(browser)->findChild<QPushButton *>("buttonPlay");
        ASSERT_NE(play, nullptr);
        ASSERT_TRUE(play->isVisible());
        QTest::mouseClick(play, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return screen->nav->topViewController() != browser; }));
        // Compares the whole map, so an additional argument would fail as well as a wrong address.
        EXPECT_EQ(playerArgs, (QVariantMap{{"url", asset}}));
        // Closed inside the block, so the browser goes before the ManualClock it ran on.
        screen.reset();
    }
    // Registers the app's routes again in place of the recording factory.
    HVAppDelegate::installRoutes();
}

TEST_F(ShareTest, TheAddressTellsTheKindOfPage)
{
    const QImage picture = numberedPicture(QSize(300, 200), 1, Qt::darkGreen);
    struct Case
    {
        QString url;
        bool internet;
        bool photo;
        QString sheet; // what opens, if anything
    };
    // http and https count as internet, and then whetherImage is false as well. Other addresses
    // are photos unless they contain "mp4" in small letters: asset.mp4 gives false and false,
    // asset.MP4 gives false and true. These album addresses were not saved by this test, so no
    // sheet is expected for them.
    const QList<Case> cases = {
        {"http://127.0.0.1:9/p.jpg", true, false, "shareSheet"},
        {"https://127.0.0.1:9/p.jpg", true, false, "shareSheet"},
        {"assets-library://asset/asset.mp4?id=1&ext=mp4", false, false, {}},
        {"assets-library://asset/asset.MP4?id=1&ext=MP4", false, true, {}},
        {"assets-library://asset/asset.JPG?id=1&ext=JPG", false, true, {}},
        {"assets-library://asset/gone.mp4", false, false, {}},
        {"assets-library://asset/gone.jpg", false, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        Source source;
        source.photos << std::make_shared<FixedPicturePage>(QUrl(c.url), picture);
        screen = std::make_unique<Screen>();
        browser = new RQPhotoBrowser(&source);
        screen->open(browser, 0, false);
        ASSERT_TRUE(pictureShown());
        QTest::mouseClick(browser->actionButton(), Qt::LeftButton);
        EXPECT_EQ(browser->internetImage(), c.internet);
        EXPECT_EQ(browser->whetherImage(), c.photo);
        // An asset that cannot be found: nothing at all.
        QThreadPool::globalInstance()->waitForDone();
        // The pool's work is done, but its answer may still be queued for this thread; without
        // this step an empty list of sheets would prove nothing.
        settleEvents();
        QStringList sheets;
        for (ActionSheet *sheet : ActionSheet::visibleSheets())
            sheets << sheet->objectName();
        EXPECT_EQ(sheets, c.sheet.isEmpty() ? QStringList() : QStringList{c.sheet});
        for (ActionSheet *sheet : ActionSheet::visibleSheets())
            sheet->clickButtonAtIndex(sheet->cancelButtonIndex());
        EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
        // The browser was given a pointer to this round's source, so the screen and its queued
        // deletions are dealt with before the source goes out of scope.
        screen.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// No screen shows the action sheet these answer; the answers still work.
TEST_F(ShareTest, SaveCopyAndMailAnswersOfTheActionSheet)
{
    ManualClock clock;
    Source source;
    source.fillWithPictures(1);
    screen = std::make_unique<Screen>();
    browser = new RQPhotoBrowser(&source);
    screen->open(browser, 0, false);
    ASSERT_TRUE(waitUntil([&] { return browser->isViewActive(); }));
    // Made without a parent and not shown, so the test deletes it itself. Answers follow the list:
    // 0 is Save, 1 is Copy, 2 is Email.
    auto *sheet = new ActionSheet(QString(), "Cancel", {"Save", "Copy", "Email"}, nullptr);
    sheet->setProperty("tag", 2000);

    browser->actionSheetDidDismissWithButtonIndex(sheet, 0);
    // Read before any events run, while saving is still reported as under way; the result is
    // picked up by the wait below.
    EXPECT_EQ(browser->progressHUD()->text(), localized("Saving") + QChar(0x2026));
    EXPECT_FALSE(browser->navigationBarView()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return browser->progressHUD()->text() == localized("Saved"); }));
    EXPECT_EQ(browser->progressHUD()->mode(), HUD::CustomView);
    EXPECT_TRUE(browser->navigationBarView()->isEnabled());
    EXPECT_EQ(PhotoLibrary::shared().savedPhotos().size(), 1);
    saveScreenshot(screen->window.get(), "photo_browser_saved_hud");
    // The result HUD closes by the manual clock, so it stays up for the screenshot until time is
    // moved on.
    clock.advance(RQPhotoBrowser::kCompleteHudMs);
    EXPECT_FALSE(browser->progressHUD()->isVisible());

    browser->actionSheetDidDismissWithButtonIndex(sheet, 1);
    ASSERT_TRUE(waitUntil([&] { return browser->progressHUD()->text() == localized("Copied"); }));
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    // Decodes the bytes on the clipboard, so a broken or empty entry shows up as a wrong size.
    EXPECT_EQ(QImage::fromData(copied->data("image/png"), "PNG").size(), QSize(600, 450));

    openerAnswers = false;
    browser->actionSheetDidDismissWithButtonIndex(sheet, 2);
    ASSERT_TRUE(waitUntil([] { return !AlertView::visibleAlerts().isEmpty(); }));
    EXPECT_EQ(AlertView::visibleAlerts().constLast()->message(), localized("Email failed to send. Please try again."));
    // Saving and copying opened nothing, so the mail address is the first and only entry.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.constFirst().scheme(), "mailto");
    const QString body = QUrlQuery(opened.constFirst()).queryItemValue("body", QUrl::FullyDecoded);
    EXPECT_TRUE(body.endsWith("Photo.png"));
    // The body is a file path, which QImage loads; a missing file would give an empty image and
    // fail the size check.
    EXPECT_EQ(QImage(body).size(), QSize(600, 450));
    delete sheet;
}
