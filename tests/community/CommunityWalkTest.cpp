/*
 * Walks through the community screens against a running simulator process and takes a screenshot
 * of each. The simulator writes its settings to a file, which is copied into this process's
 * environment before the first screen is opened. Each screen is then pushed by route or reached by
 * a click, waited for by its type, and checked for content. The steps share one window and one
 * navigation stack, so each part returns to the root or to the settings before the next begins.
 * Nearly everything arrives from another process, so the checks poll with generous time limits.
 */
#include "CommunityHarness.h"
#include "CommunityWebView.h"
#include "JNFAQCollectionViewCell.h"
#include "JNFAQDetailViewController.h"
#include "JNFAQViewController.h"
#include "JNMallViewController.h"
#include "JNMyVideoCell.h"
#include "JNMyVideosViewController.h"
#include "JNPicBrowerVC.h"
#include "JNPicBrowserCell.h"
#include "JNSecondBViewController.h"
#include "JNSettingViewController.h"
#include "JNUserGuideViewController.h"
#include "JNVideoViewCell.h"
#include "JNWechatServiceViewController.h"
#include "PhotoLibrary.h"
#include "PullUpFooter.h"
#include "Routes.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// zorvik-sim as scripts/run starts it, with the environment it writes.
struct Simulator
{
    // Starts the process and takes over its settings. It gives false when the program is missing,
    // does not start, or writes no readable settings within 120 s, and the test is then skipped.
    bool start()
    {
        const QString sim = QCoreApplication::applicationDirPath() + "/../tools/sim/zorvik-sim";
        if (!QFile::exists(sim))
            return false;
        card = testHome() + "/card";
        const QString envFile = testHome() + "/sim.env";
        process.start(sim, {"--card", card, "--env-file", envFile});
        if (!process.waitForStarted() || !waitUntil([&] { return QFile(envFile).size() > 0; }, 120000))
            return false;
        QFile file(envFile);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray &line : file.readAll().split('\n')) {
            // "export NAME=value" becomes "NAME=value" with eq at 4. The split is at the first
            // equals sign, so a value may contain more of them, and quotes would be kept as they
            // are. Other lines are cut too, but the test below drops them.
            const QByteArray assignment = line.trimmed().mid(QByteArray("export ").size());
            const int eq = assignment.indexOf('=');
            if (line.startsWith("export ") && eq > 0) {
                // The old value has to be read before the next line overwrites it; the destructor
                // puts it back.
                saved.append({assignment.left(eq), qgetenv(assignment.left(eq).constData())});
                qputenv(assignment.left(eq).constData(), assignment.mid(eq + 1));
            }
        }
        return true;
    }
    ~Simulator()
    {
        for (const auto &entry : saved)
            qputenv(entry.first.constData(), entry.second);
        // Ended without being asked, then waited for, so that the process is normally gone before
        // its QProcess object is destroyed.
        process.kill();
        process.waitForFinished(5000);
    }
    QProcess process;
    QString card;
    QList<QPair<QByteArray, QByteArray>> saved;
};

bool drawn(CommunityWebView *view)
{
    // The simulator's pages open with the community's red band.
    return waitUntil([&] { return view->grab().toImage().pixelColor(300, 5) == QColor(0xce4331); }, 30000);
}

// Waits until the top screen is of the wanted type, since a click may take a moment to lead there.
// It gives null when the time runs out, so callers assert on it. EXPECT is used here because
// ASSERT cannot return from a function that has a result.
template <typename Screen> Screen *top(CommunityHarness &harness)
{
    Screen *screen = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (screen = qobject_cast<Screen *>(harness.nav->topViewController())); }));
    return screen;
}

// Drags the content up by 120 points in four moves of 30 and lets go, which asks for the next page
// once the list is at its end.
void pullUp(QScrollArea *grid)
{
    QWidget *content = grid->widget();
    const QPoint from(180, 300);
    QTest::mousePress(content, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(content, from - QPoint(0, 30 * step));
    QTest::mouseRelease(content, Qt::LeftButton, {}, from - QPoint(0, 120));
}

} // namespace

// What scripts/run shows: each list and help screen the square opens (through
// the same routes and arguments as its taps) comes up with the simulator's
// content, its pictures and its web pages drawn.
TEST(CommunityWalk, EveryScreenShowsTheSimulatorsContent)
{
    // Declared before the harness and so destroyed after it: the screens are gone before their
    // server is stopped.
    Simulator sim;
    if (!sim.start())
        GTEST_SKIP() << "zorvik-sim is not built";
    CommunityHarness harness;

    // A category: the simulator's six videos with their pictures, six more on a pull.
    harness.push(Routes::create(Route::CommunityCategory, {{"type", "2"}, {"title", "Cycling"}}));
    auto *list = top<JNSecondBViewController>(harness);
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitUntil([&] { return list->numberOfItems() == 6; }, 20000));
    pullUp(list->collectionView());
    ASSERT_TRUE(waitUntil([&] { return list->numberOfItems() == 12; }, 20000));
    ASSERT_TRUE(waitUntil(
        [&] {
            for (int i = 0; i < 6; ++i) {
                if (!list->cellAt(i)->hasPicture())
                    return false;
            }
            return true;
        },
        20000));
    // Cells count from 0 and the ride names from 1, so cell 7 is the second video of the pulled
    // page.
    EXPECT_EQ(list->cellAt(7)->work()->text(), QStringLiteral("Ride 8"));
    saveScreenshot(harness.window.get(), QStringLiteral("community_walk_category"));
    harness.nav->popToRootViewControllerAnimated(false);

    // The hot photos.
    harness.push(Routes::create(Route::CommunityHotPhotos));
    auto *hot = top<JNPicBrowerVC>(harness);
    ASSERT_TRUE(hot);
    ASSERT_TRUE(waitUntil([&] { return hot->allDataArray().size() == 12; }, 20000));
    ASSERT_TRUE(waitUntil([&] { return hot->cellAt(11) && hot->cellAt(11)->hasPicture(); }, 20000));
    saveScreenshot(harness.window.get(), QStringLiteral("community_walk_hot_photos"));
    harness.nav->popToRootViewControllerAnimated(false);

    // The album, holding what was downloaded before (a picture of the simulator's).
    QString asset;
    // The photo library calls return an error text, empty on success. The album must hold the
    // picture before its screen is pushed.
    ASSERT_EQ(PhotoLibrary::shared().saveImageFile(QDir(sim.card).filePath("community/hot_3.jpg"), &asset), QString());
    PhotoLibrary::shared().createAlbum(QStringLiteral("zorvik"));
    ASSERT_EQ(PhotoLibrary::shared().addAssetToAlbum(asset, QStringLiteral("zorvik")), QString());
    harness.push(Routes::create(Route::CommunityAlbum));
    auto *album = top<JNMyVideosViewController>(harness);
    ASSERT_TRUE(album);
    // The grid may not exist at first, so it is tested before asking whether the visible cells
    // have been answered.
    ASSERT_TRUE(waitUntil([&] { return album->collectionView() && album->isScreenfulAnswered(); }, 20000));
    EXPECT_FALSE(album->cellForIndex(0)->image().isNull());
    settleEvents();
    saveScreenshot(harness.window.get(), QStringLiteral("community_walk_album"));
    harness.nav->popToRootViewControllerAnimated(false);

    // The store.
    harness.push(Routes::create(Route::CommunityStore));
    auto *store = top<JNMallViewController>(harness);
    ASSERT_TRUE(store);
    ASSERT_TRUE(drawn(store->webView()));
    ASSERT_TRUE(waitUntil([&] { return store->webView()->title() == QStringLiteral("Zorvik store"); }));
    // A HUD still showing would lie over the page in the screenshot.
    ASSERT_TRUE(waitUntil([&] { return harness.hudTexts().isEmpty(); }, 30000));
    // The last product's picture has been drawn (the pictures are colourful).
    EXPECT_TRUE(
        waitUntil([&] { return store->webView()->grab().toImage().pixelColor(70, 480).hsvSaturation() > 40; }, 30000));
    saveScreenshot(harness.window.get(), QStringLiteral("community_walk_store"));
    harness.nav->popToRootViewControllerAnimated(false);

    // The settings and what they lead to.
    harness.push(Routes::create(Route::CommunitySettings));
    auto *settings = top<JNSettingViewController>(harness);
    ASSERT_TRUE(settings);
    QTest::mouseClick(settings->cellAt(2), Qt::LeftButton);
    auto *guide = top<JNUserGuideViewController>(harness);
    ASSERT_TRUE(guide);
    ASSERT_TRUE(drawn(guide->webView()));
    ASSERT_TRUE(waitUntil([&] { return harness.hudTexts().isEmpty(); }));
    saveScreenshot(harness.window.get(), QStringLiteral("community_walk_user_guide"));
    QTest::mouseClick(harness.nav->navigationBar()->backButton(), Qt::LeftButton);
    // Going back must show the very same settings object, so the pointer can be used for the
    // following rows.
    ASSERT_TRUE(waitUntil([&] { return harness.nav->topViewController() == settings; }));

    QTest::mouseClick(settings->cellAt(3), Qt::LeftButton);
    auto *faq = top<JNFAQViewController>(harness);
    ASSERT_TRUE(faq);
    // Clicks the middle of the row's picture instead of the middle of the row. Row 1 is the
    // question whose page is titled "FAQ: Connection".
    QTest::mouseClick(faq->cellAt(1), Qt::LeftButton, {}, faq->cellAt(1)->imageView()->geometry().center());
    auto *answer = top<JNFAQDetailViewController>(harness);
    ASSERT_TRUE(answer);
    ASSERT_TRUE(drawn(answer->webView()));
    ASSERT_TRUE(waitUntil([&] { return answer->webView()->title() == QStringLiteral("FAQ: Connection"); }));
    ASSERT_TRUE(waitUntil([&] { return harness.hudTexts().isEmpty(); }));
    saveScreenshot(harness.window.get(), QStringLiteral("community_walk_faq_answer"));
    QTest::mouseClick(harness.nav->navigationBar()->backButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return harness.nav->topViewController() == faq; }));
    // The FAQ screen is left by its own back button, unlike the guide and the answer, which use
    // the navigation bar's.
    QTest::mouseClick(faq->backButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return harness.nav->topViewController() == settings; }));

    QTest::mouseClick(settings->cellAt(4), Qt::LeftButton);
    // Only the screen's arrival is checked here; there is no web page to wait for, so settling the
    // events is enough before the picture.
    ASSERT_TRUE(top<JNWechatServiceViewController>(harness));
    settleEvents();
    saveScreenshot(harness.window.get(), QStringLiteral("community_walk_wechat_service"));
}
