/*
 * Drives the video category list and the hot photo grid against an HTTP server inside the test
 * process. A test stores JSON bodies by path and page number, opens a screen on a navigation
 * stack, and waits for its loading view to go. It then compares the queries the server recorded
 * with the cells, message and footer on the screen. Taps end in replaced route factories that
 * record their arguments, so no real player or browser opens. A page has to be stored before the
 * screen is opened or pulled, because a page that is not there counts as a server failure. The
 * last test checks the server's held replies without a screen.
 */
#include "CommunityHarness.h"
#include "HVAppDelegate.h"
#include "JNLoadingView.h"
#include "JNPicBrowerVC.h"
#include "JNPicBrowserCell.h"
#include "JNSecondBViewController.h"
#include "JNVideoViewCell.h"
#include "LightText.h"
#include "Localization.h"
#include "LoopbackHttpServer.h"
#include "PullUpFooter.h"
#include "Routes.h"
#include "TestEnv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMutex>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>
#include <httplib.h>
#include <memory>

namespace {

// Numbers the items from 0 after the prefix: "b" with count 2 gives b0 and b1. Different prefixes
// for different pages let a test tell which page a cell came from. All items share one thumbnail,
// while the video and share addresses are unique.
QJsonArray videos(const QString &prefix, int count, const QString &base)
{
    QJsonArray items;
    for (int i = 0; i < count; ++i) {
        const QString n = prefix + QString::number(i);
        items.append(QJsonObject{{"videoName", QString(QStringLiteral("Video ") + n)},
                                 {"videoAuthor", QString(QStringLiteral("by ") + n)},
                                 {"thumbnailUrl", QString(base + QStringLiteral("/pic.png"))},
                                 {"videoUrl", QString(base + QStringLiteral("/v/") + n + QStringLiteral(".mp4"))},
                                 {"shareUrl", QString(base + QStringLiteral("/share/") + n)}});
    }
    return items;
}

// Like videos(), with one shared thumbnail and a full picture address for each item. The /full/
// addresses are only compared as text, so the fixture serves nothing there.
QJsonArray pictures(const QString &prefix, int count, const QString &base)
{
    QJsonArray items;
    for (int i = 0; i < count; ++i) {
        const QString n = prefix + QString::number(i);
        items.append(QJsonObject{{"thumbnailUrl", QString(base + QStringLiteral("/pic.png"))},
                                 {"picUrl", QString(base + QStringLiteral("/full/") + n + QStringLiteral(".jpg"))}});
    }
    return items;
}

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The community server's two paged lists. Pages are kept by their "page"
// parameter ("" for the first); a page that is not there answers 500.
class CommunityListsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // When this fails, gtest leaves out the test body but still runs TearDown, which copes
        // with a serverUrl that was never set.
        ASSERT_TRUE(server.start());
        serverUrl = std::make_unique<CommunityServerUrl>(server.baseUrl());
        server.setPng(QStringLiteral("/pic.png"), 160, 90, 0x1565c0);
        for (const QString &path : {QStringLiteral("/video/levelPage"), QStringLiteral("/pic/levelPage")}) {
            // The path is captured by value because the loop variable is gone by the time a
            // request comes. The lock keeps a lookup apart from setPage() and dropPage() on the
            // test's thread.
            server.setHandler(path, [this, path](const LoopbackHttpServer::Request &r) {
                QMutexLocker lock(&mutex);
                LoopbackHttpServer::Response response;
                // A request with page=2 looks up "/video/levelPage#2". One without the parameter
                // gets an empty value and so looks up "/video/levelPage#", the first page.
                const QString key = path + QLatin1Char('#') + r.params.value(QStringLiteral("page"));
                if (!pages.contains(key)) {
                    response.status = 500;
                    return response;
                }
                response.body = pages.value(key);
                response.contentType = contentType;
                return response;
            });
        }
        // Both factories note their arguments and return an empty screen, so a tap can be checked
        // by what it passes on. They replace the registered ones for the whole process, not just
        // for this fixture.
        Routes::registerFactory(Route::MediaPlayer, [this](const QVariantMap &args) {
            playerArgs << args;
            return new ViewController();
        });
        Routes::registerFactory(Route::PhotoBrowser, [this](const QVariantMap &args) {
            browserArgs << args;
            return new ViewController();
        });
    }
    void TearDown() override
    {
        // The factories from SetUp hold a pointer to this fixture, so the routes have to be
        // installed again before it is destroyed.
        HVAppDelegate::installRoutes();
        serverUrl.reset();
    }

    // An empty page name stands for the first page. Storing a page again replaces its body, which
    // the next request then gets.
    void setPage(const QString &path, const QString &page, const QByteArray &body)
    {
        QMutexLocker lock(&mutex);
        pages.insert(path + QLatin1Char('#') + page, body);
    }
    // Makes requests for this page answer 500 again. Removing a page that was never stored does
    // nothing.
    void dropPage(const QString &path, const QString &page)
    {
        QMutexLocker lock(&mutex);
        pages.remove(path + QLatin1Char('#') + page);
    }
    // The raw queries in the order they were recorded since the last clearRequests(). Requests
    // answered with 500 are among them, and a request without parameters gives an empty string.
    QStringList asked(const QString &path) const
    {
        QStringList queries;
        for (const auto &r : server.requests(path))
            queries << r.rawQuery;
        return queries;
    }

    // Returns when the loading view has gone, which happens after a failed first page as well as
    // after a good one. The caller still has to look at whether a grid or a message came up.
    JNSecondBViewController *openCategory(CommunityHarness &harness, const QString &type = QStringLiteral("7"))
    {
        // As the square opens it: the route with the category's id and name.
        auto *list = qobject_cast<JNSecondBViewController *>(
            Routes::create(Route::CommunityCategory, {{"type", type}, {"title", QStringLiteral("Ski")}}));
        EXPECT_TRUE(list);
        harness.push(list);
        EXPECT_TRUE(waitUntil([&] { return !list->loadingView(); }));
        return list;
    }
    // As openCategory(), but the route takes no arguments and the title is the screen's own.
    JNPicBrowerVC *openHotPhotos(CommunityHarness &harness)
    {
        auto *grid = qobject_cast<JNPicBrowerVC *>(Routes::create(Route::CommunityHotPhotos));
        EXPECT_TRUE(grid);
        harness.push(grid);
        EXPECT_TRUE(waitUntil([&] { return !grid->loadingView(); }));
        return grid;
    }
    // The user drags the grid up past its end and lets go, then the page answers.
    static void pullUp(QScrollArea *grid, int distance = 120)
    {
        // The events go to the scrolled content, so the points are in its coordinates and not the
        // viewport's. The default distance is covered in four moves, to 30, 60, 90 and 120 points
        // above the start, before the release.
        QWidget *content = grid->widget();
        const QPoint from(180, 200);
        QTest::mousePress(content, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(content, from - QPoint(0, distance * step / 4));
        QTest::mouseRelease(content, Qt::LeftButton, {}, from - QPoint(0, distance));
    }
    // A footer that was never pulled is idle too and gives true at once, so this only means
    // something straight after pullUp(). It is also true after a failed page; the item count or
    // the next page number tells the two apart.
    static bool pullAnswered(PullUpFooter *footer)
    {
        return waitUntil([&] { return footer->state() == PullUpFooter::Idle; }, 10000);
    }

    LoopbackHttpServer server;
    std::unique_ptr<CommunityServerUrl> serverUrl;
    QMutex mutex;
    QMap<QString, QByteArray> pages;
    // The type under which the category list accepts its JSON. The same kind of body sent as
    // application/json is treated as a network error, as the first table shows.
    QString contentType = QStringLiteral("text/html");
    QList<QVariantMap> playerArgs;
    QList<QVariantMap> browserArgs;
};

const QString kVideos = QStringLiteral("/video/levelPage");
const QString kPictures = QStringLiteral("/pic/levelPage");

} // namespace

TEST_F(CommunityListsTest, CategoryFirstPageTable)
{
    const QString base = server.baseUrl();
    struct Case
    {
        const char *name;
        // The order of the cases does not matter, because each one sets or drops the first page
        // and sets the content type itself.
        QByteArray body; // empty: the server fails
        const char *type = "text/html";
        int cells = -1; // -1: a message label instead of the grid
        const char *message = nullptr;
    };
    const Case cases[] = {
        {"videos: the grid",
         json({{"videoInfoData", videos("i", 5, base)}, {"recommendPageData", videos("r", 1, base)}}), "text/html", 5},
        {"present but empty: an empty grid with its footer", json({{"videoInfoData", QJsonArray()}}), "text/html", 0},
        {"missing: nothing on the server", json({{"recommendPageData", videos("r", 2, base)}}), "text/html", -1,
         "sns_nothing_in_server"},
        {"an array, not a page", "[1,2]", "text/html", -1, "sns_network_error"},
        {"not JSON", "<html>", "text/html", -1, "sns_network_error"},
        {"another content type", json({{"videoInfoData", videos("i", 1, base)}}), "application/json", -1,
         "sns_network_error"},
        {"server error", QByteArray(), "text/html", -1, "sns_network_error"},
    };
    for (const Case &c : cases) {
        // Pages stay stored from one case to the next, so the failing case has to remove what an
        // earlier one left.
        if (c.body.isEmpty())
            dropPage(kVideos, QString());
        else
            setPage(kVideos, QString(), c.body);
        contentType = QString::fromLatin1(c.type);
        // Cleared for each case, so that the check below also proves that opening the screen sends
        // exactly one request.
        server.clearRequests();
        CommunityHarness harness;
        JNSecondBViewController *list = openCategory(harness);
        EXPECT_EQ(asked(kVideos), QStringList{QStringLiteral("typeId=7")}) << c.name;
        EXPECT_EQ(list->title(), QStringLiteral("Ski"));
        if (c.cells < 0) {
            ASSERT_TRUE(list->infoLabel()) << c.name;
            EXPECT_EQ(list->infoLabel()->text(), localized(c.message)) << c.name;
            EXPECT_FALSE(list->collectionView()) << c.name;
            EXPECT_FALSE(list->refreshFooter()) << c.name;
            // Converted to QByteArray to compare the characters; two const char pointers would
            // compare addresses. The message is set in each case that has no cells.
            if (QByteArray(c.message) == "sns_nothing_in_server")
                saveScreenshot(harness.window.get(), QStringLiteral("community_category_nothing"));
        } else {
            EXPECT_FALSE(list->infoLabel()) << c.name;
            ASSERT_TRUE(list->collectionView()) << c.name;
            EXPECT_EQ(list->numberOfItems(), c.cells) << c.name;
            EXPECT_TRUE(list->refreshFooter()) << c.name;
        }
    }
}

// Each list counts its own pages, and a number advances only when its page
// arrived: a failed page is asked for again, and a second screen (open at the
// same time or later) starts at page 2.
TEST_F(CommunityListsTest, CategoryPagesAreExactAndCountedPerScreen)
{
    const QString base = server.baseUrl();
    setPage(kVideos, QString(), json({{"videoInfoData", videos("a", 3, base)}}));
    CommunityHarness harness;
    JNSecondBViewController *list = openCategory(harness);
    ASSERT_EQ(list->numberOfItems(), 3);
    // Two columns with 4 points before, between and after them: (375 - 12) / 2 = 181.5. A cell is
    // 181.5 * 9 / 16 + 38, about 140.1 high, so cell 1 starts at x 189.5 and cell 2 at y 148.1
    // before rounding.
    const double w = (375.0 - 12.0) / 2.0;
    EXPECT_EQ(list->cellAt(1)->geometry(), QRectF(8 + w, 4, w, w * 9 / 16 + 38).toRect());
    EXPECT_EQ(list->cellAt(2)->geometry(), QRectF(4, 8 + w * 9 / 16 + 38, w, w * 9 / 16 + 38).toRect());

    // Drops the first page's request, so that the list of queries compared further down begins
    // with the failed page 2.
    server.clearRequests();
    pullUp(list->collectionView()); // page 2 fails
    ASSERT_TRUE(pullAnswered(list->refreshFooter()));
    EXPECT_EQ(list->numberOfItems(), 3);

    // Meanwhile another category is opened on another stack: its own counter.
    {
        CommunityHarness other;
        // The server's key holds no typeId, so this page 2 answers category 9 now and category 7
        // on its second try.
        setPage(kVideos, QStringLiteral("2"), json({{"videoInfoData", videos("b", 2, base)}}));
        JNSecondBViewController *second = openCategory(other, QStringLiteral("9"));
        pullUp(second->collectionView());
        ASSERT_TRUE(waitUntil([&] { return second->numberOfItems() == 5; }));
        EXPECT_EQ(second->nextPageNumber(), 3);
    }
    EXPECT_EQ(list->nextPageNumber(), 2) << "the other list's page did not move this one";

    pullUp(list->collectionView()); // page 2 again, now there
    ASSERT_TRUE(waitUntil([&] { return list->numberOfItems() == 5; }));
    ASSERT_TRUE(pullAnswered(list->refreshFooter()));
    // Stored before the pull, since without it the server would answer 500 and the number would
    // stay at 3.
    setPage(kVideos, QStringLiteral("3"), json({{"videoInfoData", QJsonArray()}}));
    pullUp(list->collectionView()); // page 3: an empty page adds nothing but counts
    ASSERT_TRUE(pullAnswered(list->refreshFooter()));
    EXPECT_EQ(list->nextPageNumber(), 4);
    // Category 7 asks for page 2 twice, once failing and once after category 9 has been opened and
    // pulled. This comes before the next list is opened, which would add a request of its own.
    EXPECT_EQ(asked(kVideos),
              (QStringList{"typeId=7&page=2", "typeId=9", "typeId=9&page=2", "typeId=7&page=2", "typeId=7&page=3"}));
    // Cells 0 to 2 hold a0 to a2, so cell 3 is the first item of page 2.
    EXPECT_EQ(list->cellAt(3)->work()->text(), QStringLiteral("Video b0"));
    EXPECT_EQ(list->cellAt(3)->author()->text(), QStringLiteral("by b0"));

    // A list opened after this one starts at page 2 as well.
    {
        CommunityHarness later;
        EXPECT_EQ(openCategory(later)->nextPageNumber(), 2);
    }

    // Pictures load after their cells are there, so the screenshot waits for the last one.
    ASSERT_TRUE(waitUntil([&] { return list->cellAt(4)->hasPicture(); }));
    saveScreenshot(harness.window.get(), QStringLiteral("community_category_list"));
    {
        // The author lines in the light text colour, over what lies beside them.
        const QImage shot = harness.window->grab().toImage();
        const QRect text = TextFit::labelTextInWindow(list->cellAt(0)->author());
        // A sample of the background: 2 points inside the label's right edge at the height of the
        // text, which the short "by a0" does not reach.
        const QRgb beside = shot.pixel(TextFit::inWindow(list->cellAt(0)->author()).right() - 2, text.center().y());
        EXPECT_TRUE(LightText::textDrawnOver(shot, text, beside));
    }

    // A tap opens the player with exactly the item's addresses.
    QTest::mouseClick(list->collectionView()->widget(), Qt::LeftButton, {}, list->cellAt(3)->geometry().center());
    // Exactly one, which also proves that none of the pulls above was taken for a tap.
    ASSERT_EQ(playerArgs.size(), 1);
    EXPECT_EQ(playerArgs.first().value("url").toString(), base + QStringLiteral("/v/b0.mp4"));
    EXPECT_EQ(playerArgs.first().value("title").toString(), QStringLiteral("Video b0"));
    EXPECT_EQ(playerArgs.first().value("shareUrl").toString(), base + QStringLiteral("/share/b0"));
    EXPECT_EQ(playerArgs.first().value("image").toString(), base + QStringLiteral("/pic.png"));
}

// A finger's drag on the videos brings the last ones into view and plays none;
// at the end the same drag pulls the next page.
TEST_F(CommunityListsTest, CategoryListFollowsTheFinger)
{
    const QString base = server.baseUrl();
    setPage(kVideos, QString(), json({{"videoInfoData", videos("a", 12, base)}}));
    // Stored before the drag, because the same movement that reaches the end also asks for this
    // page.
    setPage(kVideos, QStringLiteral("2"), json({{"videoInfoData", videos("b", 2, base)}}));
    CommunityHarness harness;
    JNSecondBViewController *list = openCategory(harness);
    ASSERT_EQ(list->numberOfItems(), 12);
    QScrollArea *grid = list->collectionView();
    QWidget *viewport = grid->viewport();
    // The content's position turns negative as the list scrolls. Adding it gives the cell's place
    // in the viewport, and the whole cell must lie inside.
    const auto inView = [&](int item) {
        const QRect cell = list->cellAt(item)->geometry().translated(grid->widget()->pos());
        return viewport->rect().contains(cell);
    };
    // Makes sure there is something to scroll: twelve videos in two columns are six rows, and the
    // last must start out of sight.
    ASSERT_FALSE(inView(11));

    const QPoint finger(100, viewport->height() - 40);
    // The drag starts on whatever widget lies under the finger, as a real touch would, hence the
    // mapping into that widget's coordinates.
    QWidget *touched = viewport->childAt(finger);
    ASSERT_TRUE(touched);
    // From 40 points above the bottom edge up to 60 below the top: (h - 40) - (h - 100) = 60, so
    // the finger stays inside the viewport.
    swipe(touched, touched->mapFrom(viewport, finger), QPoint(0, -(viewport->height() - 100)));
    ASSERT_TRUE(waitUntil([&] { return list->numberOfItems() == 14; })) << "the drag ran on past the end";
    EXPECT_TRUE(inView(11));
    EXPECT_TRUE(playerArgs.isEmpty());
    saveScreenshot(harness.window.get(), QStringLiteral("community_category_list_dragged"));
}

TEST_F(CommunityListsTest, HotPhotoFirstPageTable)
{
    const QString base = server.baseUrl();
    struct Case
    {
        const char *name;
        QByteArray body; // empty: the server fails
        int cells;       // -1: no grid
        bool message;
    };
    const Case cases[] = {
        {"pictures", json({{"picInfoData", pictures("p", 4, base)}}), 4, false},
        {"present but empty: empty grid, no message", json({{"picInfoData", QJsonArray()}}), 0, false},
        {"missing: message over an empty grid with footer", json({{"code", 20000}}), 0, true},
        {"an array, not a page", "[]", -1, true},
        {"server error", QByteArray(), -1, true},
    };
    for (const Case &c : cases) {
        if (c.body.isEmpty())
            dropPage(kPictures, QString());
        else
            setPage(kPictures, QString(), c.body);
        server.clearRequests();
        CommunityHarness harness;
        JNPicBrowerVC *grid = openHotPhotos(harness);
        // A list with one empty string is one request without a query; an empty list would mean
        // that nothing was asked.
        EXPECT_EQ(asked(kPictures), QStringList{QString()}) << c.name << ": the first page has no query";
        EXPECT_EQ(grid->title(), localized("sns_hot_photo"));
        EXPECT_EQ(bool(grid->infoLabel()), c.message) << c.name;
        if (c.message) {
            EXPECT_EQ(grid->infoLabel()->text(), localized("sns_network_error")) << c.name;
        }
        // Grid and footer come together. A JSON object without its list still gives both, empty,
        // while an array or a server error gives neither.
        EXPECT_EQ(bool(grid->collectionView()), c.cells >= 0) << c.name;
        EXPECT_EQ(bool(grid->refreshFooter()), c.cells >= 0) << c.name;
        if (c.cells >= 0) {
            EXPECT_EQ(grid->allDataArray().size(), c.cells) << c.name;
        }
        if (c.body.isEmpty())
            saveScreenshot(harness.window.get(), QStringLiteral("community_hot_photos_error"));
    }
}

TEST_F(CommunityListsTest, HotPhotoPagesAndTapOpensTheBrowserOverEveryPicture)
{
    const QString base = server.baseUrl();
    setPage(kPictures, QString(), json({{"picInfoData", pictures("a", 3, base)}}));
    CommunityHarness harness;
    JNPicBrowerVC *grid = openHotPhotos(harness);
    ASSERT_EQ(grid->allDataArray().size(), 3);
    // Three columns with four gaps of 4 points: (375 - 16) / 3 is about 119.67, so the third cell
    // starts at 4 + 2 * 123.67, about 251.3.
    const double side = (375.0 - 16.0) / 3.0;
    EXPECT_EQ(grid->cellAt(2)->geometry(), QRectF(4 + 2 * (side + 4), 4, side, side).toRect());

    server.clearRequests();
    pullUp(grid->collectionView()); // page 2 fails and is asked again
    ASSERT_TRUE(pullAnswered(grid->refreshFooter()));
    // Stored only after the failure, so the second pull shows that the screen asks for the same
    // page again.
    setPage(kPictures, QStringLiteral("2"), json({{"picInfoData", pictures("b", 3, base)}}));
    pullUp(grid->collectionView());
    ASSERT_TRUE(waitUntil([&] { return grid->allDataArray().size() == 6; }));
    ASSERT_TRUE(pullAnswered(grid->refreshFooter()));
    setPage(kPictures, QStringLiteral("3"), json({{"code", 20000}}));
    pullUp(grid->collectionView()); // a page without its list adds nothing
    ASSERT_TRUE(pullAnswered(grid->refreshFooter()));
    EXPECT_EQ(grid->allDataArray().size(), 6);
    EXPECT_EQ(asked(kPictures), (QStringList{"page=2", "page=2", "page=3"}));
    {
        // The first grid stays open meanwhile, and its own number, checked next, is still 4: page
        // 2 arrived, and page 3 counted although it added nothing.
        CommunityHarness again; // opened again: starts at page 2
        EXPECT_EQ(openHotPhotos(again)->nextPageNumber(), 2);
    }
    EXPECT_EQ(grid->nextPageNumber(), 4);

    // The cell is tested before its picture, since cellAt() may have nothing to return yet.
    ASSERT_TRUE(waitUntil([&] { return grid->cellAt(5) && grid->cellAt(5)->hasPicture(); }));
    saveScreenshot(harness.window.get(), QStringLiteral("community_hot_photos"));

    // The fifth cell: the browser over all six pictures, on the fifth.
    QTest::mouseClick(grid->collectionView()->widget(), Qt::LeftButton, {}, grid->cellAt(4)->geometry().center());
    ASSERT_EQ(browserArgs.size(), 1);
    QStringList expected;
    for (const char *n : {"a0", "a1", "a2", "b0", "b1", "b2"})
        expected << base + QStringLiteral("/full/") + QLatin1String(n) + QStringLiteral(".jpg");
    EXPECT_EQ(browserArgs.first().value("urls").toStringList(), expected);
    // The index counts from 0 over all loaded pages: a0, a1, a2, b0, b1, so 4 is b1, the second
    // picture of page 2.
    EXPECT_EQ(browserArgs.first().value("index").toInt(), 4);
    // The root, the grid and the empty screen that stands for the browser.
    EXPECT_EQ(harness.nav->count(), 3);
}

TEST_F(CommunityListsTest, LeavingWhileTheFirstPageLoadsStopsTheRingAndTheReplyIsHarmless)
{
    LoopbackHttpServer::Gate gate;
    LoopbackHttpServer::Response reply;
    reply.body = R"({"picInfoData":[]})";
    // Takes the place of the handler from SetUp for this path. The reply waits until the gate
    // opens, which keeps the screen loading for as long as the test needs.
    server.setHeldReply(kPictures, gate, reply);
    CommunityHarness harness;
    auto *grid = new JNPicBrowerVC();
    harness.push(grid);
    ASSERT_TRUE(grid->loadingView());
    EXPECT_TRUE(grid->loadingView()->isTurning());
    saveScreenshot(harness.window.get(), QStringLiteral("community_hot_photos_loading"));
    // Covers the grid without removing it. Its loading view is still there because the reply is
    // held, and only the turning stops.
    harness.push(new ViewController());
    EXPECT_FALSE(grid->loadingView()->isTurning());
    // The grid leaves the stack before the gate opens, so the reply arrives for a screen that has
    // gone. The test does not use the grid after this.
    harness.nav->popToRootViewControllerAnimated(false);
    gate.open();
    EXPECT_TRUE(waitUntil([&] { return server.requests(kPictures).size() == 1; }));
    // Lets events already on their way run while the window still exists, so that a late reply
    // would do its harm inside this test.
    settleEvents();
}

// A held page whose gate went before the request came (a test that returned
// while its screen's request was still on its way): the reply goes at once,
// and nothing of the gone gate is touched.
TEST(LoopbackHttpServerGate, ARequestAfterTheGateHasGoneIsAnsweredAtOnce)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.start());
    LoopbackHttpServer::Response reply;
    reply.body = R"({"picInfoData":[]})";
    {
        // The gate is never opened; it is destroyed at the end of this block, before the client
        // sends its request.
        auto gate = std::make_unique<LoopbackHttpServer::Gate>();
        server.setHeldReply(kPictures, *gate, reply);
    }
    httplib::Client client("127.0.0.1", server.port());
    // Were the server still waiting for the gate, the read would end after 10 s and fail the test
    // instead of hanging it.
    client.set_read_timeout(10, 0);
    const httplib::Result result = client.Get(kPictures.toStdString());
    // A failed request gives a result without a response, so this has to stop the test before the
    // result is dereferenced.
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(QByteArray::fromStdString(result->body), reply.body);
}
