/*
 * Runs the category video list against a local HTTP server and checks paging, error messages and
 * the opening of a player. The usual handler answers from the pages map, which a test fills before
 * it opens the list or pulls for more. open() pushes the list on a navigation stack and waits for
 * the first load; pullUp() then imitates the drag that asks for another page. Queries received and
 * arguments given to the player route are recorded, so tests check what was asked for as well as
 * what is shown.
 */
#include "HVAppDelegate.h"
#include "JNLoadingView.h"
#include "JNSecondAViewController.h"
#include "JNVideoViewCell.h"
#include "LoopbackHttpServer.h"
#include "PullUpFooter.h"
#include "Routes.h"
#include "ScreenHarness.h"
#include "TestEnv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMutex>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// For example, videos("r", 3, base) gives "Video r0" to "Video r2" with addresses such as
// base/v/r0.mp4, so a title tells which list and position an item came from.
QJsonArray videos(const QString &prefix, int count, const QString &base)
{
    QJsonArray items;
    for (int i = 0; i < count; ++i) {
        const QString n = prefix + QString::number(i);
        auto text = [](const QString &t) { return QJsonValue(t); };
        items.append(
            QJsonObject{{QStringLiteral("videoName"), text(QStringLiteral("Video ") + n)},
                        {QStringLiteral("videoAuthor"), text(QStringLiteral("by ") + n)},
                        {QStringLiteral("thumbnailUrl"), text(base + QStringLiteral("/pic.png"))},
                        {QStringLiteral("videoUrl"), text(base + QStringLiteral("/v/") + n + QStringLiteral(".mp4"))},
                        {QStringLiteral("shareUrl"), text(base + QStringLiteral("/share/") + n)}});
    }
    return items;
}

class SecondCategoryListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        server.setPng(QStringLiteral("/pic.png"), 160, 90, 0x2e7d32);
        // Pages by number ("" for the first); a missing page answers 500.
        server.setHandler(QStringLiteral("/video/levelPage"), [this](const LoopbackHttpServer::Request &r) {
            // Handlers run on the server's thread while the test thread edits the map, so both
            // sides take the mutex.
            QMutexLocker lock(&mutex);
            LoopbackHttpServer::Response response;
            // A query without the parameter yields an empty string: typeId=7 looks up "" and
            // typeId=7&page=2 looks up "2".
            const QString page = r.params.value(QStringLiteral("page"));
            if (!pages.contains(page)) {
                response.status = 500;
                return response;
            }
            response.body = pages.value(page);
            return response;
        });
        // Replaces the real player with a plain screen and keeps the arguments. The factory
        // captures this fixture and its registration outlasts the test body, so TearDown has to
        // put the application's routes back.
        Routes::registerFactory(Route::MediaPlayer, [this](const QVariantMap &args) {
            playerArgs << args;
            return new ViewController();
        });
    }
    void TearDown() override { HVAppDelegate::installRoutes(); }

    void setPage(const QString &page, const QJsonObject &body)
    {
        QMutexLocker lock(&mutex);
        pages.insert(page, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }
    void setRawPage(const QString &page, const QByteArray &body)
    {
        QMutexLocker lock(&mutex);
        pages.insert(page, body);
    }
    void dropPage(const QString &page)
    {
        QMutexLocker lock(&mutex);
        pages.remove(page);
    }
    QString firstPageUrl() const { return server.baseUrl() + QStringLiteral("/video/levelPage?typeId=7"); }

    JNSecondAViewController *open(ScreenHarness &harness)
    {
        auto *list = new JNSecondAViewController();
        list->setRequestURLString(firstPageUrl());
        list->setTitle(QStringLiteral("Ski"));
        harness.push(list);
        // The loading view goes away on failure as well as success, so this returns in either
        // case. EXPECT is used because ASSERT cannot return from a function that has a result.
        EXPECT_TRUE(waitUntil([&] { return !list->loadingView(); }));
        return list;
    }
    // The user drags the grid up past its end and lets go.
    void pullUp(JNSecondAViewController *list, int distance = 120)
    {
        QWidget *content = list->collectionView()->widget();
        const QPoint from(180, 200);
        QTest::mousePress(content, Qt::LeftButton, {}, from);
        // Multiplying first keeps the steps even: a distance of 120 gives moves of 30, 60, 90 and
        // 120 pixels upward, and 30 gives 7, 15, 22 and 30.
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(content, from - QPoint(0, distance * step / 4));
        QTest::mouseRelease(content, Qt::LeftButton, {}, from - QPoint(0, distance));
    }
    QStringList pagesAsked() const
    {
        QStringList asked;
        for (const auto &r : server.requests(QStringLiteral("/video/levelPage")))
            asked << r.rawQuery;
        return asked;
    }

    LoopbackHttpServer server;
    QMutex mutex;
    QMap<QString, QByteArray> pages;
    QList<QVariantMap> playerArgs;
};

} // namespace

TEST_F(SecondCategoryListTest, FirstPageTable)
{
    const QString base = server.baseUrl();
    struct Case
    {
        const char *name;
        QByteArray body; // empty: the server fails
        int cells;       // -1: a message label instead of the grid
        const char *message;
    };
    // The message depends on how far the reply gets: an object without a list under
    // recommendPageData means nothing on the server, while a reply that is no object, or status
    // 500, counts as a network error. An empty list is a valid page and gives a grid with no
    // cells.
    const Case cases[] = {
        {"both lists: only the recommended ones",
         QJsonDocument(QJsonObject{{QStringLiteral("videoInfoData"), videos(QStringLiteral("i"), 5, base)},
                                   {QStringLiteral("recommendPageData"), videos(QStringLiteral("r"), 3, base)}})
             .toJson(),
         3, nullptr},
        {"empty list: empty grid",
         QJsonDocument(QJsonObject{{QStringLiteral("recommendPageData"), QJsonArray()}}).toJson(), 0, nullptr},
        {"only the other list: nothing",
         QJsonDocument(QJsonObject{{QStringLiteral("videoInfoData"), videos(QStringLiteral("i"), 2, base)}}).toJson(),
         -1, "sns_nothing_in_server"},
        {"not a list", R"({"recommendPageData":"x"})", -1, "sns_nothing_in_server"},
        {"an array, not a page", "[1,2]", -1, "sns_network_error"},
        {"server error", QByteArray(), -1, "sns_network_error"},
    };
    for (const Case &c : cases) {
        if (c.body.isEmpty())
            dropPage(QString());
        else
            setRawPage(QString(), c.body);
        server.clearRequests();
        ScreenHarness harness;
        JNSecondAViewController *list = open(harness);
        EXPECT_EQ(pagesAsked(), QStringList{QStringLiteral("typeId=7")}) << c.name;
        if (c.cells < 0) {
            ASSERT_TRUE(list->infoLabel()) << c.name;
            EXPECT_EQ(list->infoLabel()->text(), localized(c.message)) << c.name;
            EXPECT_FALSE(list->collectionView()) << c.name;
            EXPECT_FALSE(list->refreshFooter()) << c.name;
            if (QByteArray(c.message) == "sns_network_error") {
                saveScreenshot(harness.window.get(), QStringLiteral("unreferenced_second_list_error"));
            }
        } else {
            EXPECT_FALSE(list->infoLabel()) << c.name;
            ASSERT_TRUE(list->collectionView()) << c.name;
            EXPECT_EQ(list->numberOfItems(), c.cells) << c.name;
            EXPECT_TRUE(list->refreshFooter()) << c.name;
            if (c.cells > 0) {
                EXPECT_EQ(list->cellAt(0)->work()->text(), QStringLiteral("Video r0")) << c.name;
            }
        }
    }
}

TEST_F(SecondCategoryListTest, PullUpPagesWithTheirOwnCounterAndTapOpensThePlayer)
{
    const QString base = server.baseUrl();
    setPage(QString(), QJsonObject{{QStringLiteral("recommendPageData"), videos(QStringLiteral("a"), 3, base)}});
    ScreenHarness harness;
    JNSecondAViewController *list = open(harness);
    ASSERT_EQ(list->numberOfItems(), 3);
    // Cell frames: two columns with 4-point gaps.
    const double w = (375.0 - 12.0) / 2.0;
    // w is (375 - 12) / 2 = 181.5 after gaps at left, middle and right. A cell is 181.5 * 9 / 16 +
    // 38 = 140.09375 high, so the second column starts at x 189.5 and the second row at y
    // 148.09375, before toRect() rounds.
    EXPECT_EQ(list->cellAt(1)->geometry(), QRectF(8 + w, 4, w, w * 9 / 16 + 38).toRect());
    EXPECT_EQ(list->cellAt(2)->geometry(), QRectF(4, 8 + w * 9 / 16 + 38, w, w * 9 / 16 + 38).toRect());

    // A short drag is no pull.
    server.clearRequests();
    pullUp(list, 30);
    EXPECT_EQ(list->refreshFooter()->state(), PullUpFooter::Idle) << "no page is on its way";

    // Page 2 fails: nothing is added, and the next pull asks for page 2 again.
    pullUp(list);
    // Page 2 is not in the map yet, so the server answers 500. It is added only after the footer
    // is idle again, or the first request might already succeed.
    ASSERT_TRUE(waitUntil([&] { return list->refreshFooter()->state() == PullUpFooter::Idle; }));
    setPage(QStringLiteral("2"),
            QJsonObject{{QStringLiteral("recommendPageData"), videos(QStringLiteral("b"), 2, base)},
                        {QStringLiteral("videoInfoData"), videos(QStringLiteral("x"), 4, base)}});
    pullUp(list);
    // 3 + 2 = 5: the four items under videoInfoData are left out of later pages too.
    ASSERT_TRUE(waitUntil([&] { return list->numberOfItems() == 5; }));
    EXPECT_EQ(list->refreshFooter()->state(), PullUpFooter::Idle);
    EXPECT_EQ(list->cellAt(3)->work()->text(), QStringLiteral("Video b0"));
    EXPECT_EQ(pagesAsked(), (QStringList{QStringLiteral("typeId=7&page=2"), QStringLiteral("typeId=7&page=2")}));
    // The counter moves on only after a page has loaded, so one failure and one success take it
    // from 2 to 3.
    EXPECT_EQ(list->nextPageNumber(), 3);

    // Another list counts its own pages.
    {
        ScreenHarness other;
        JNSecondAViewController *second = open(other);
        // A counter shared between lists would not stand at 2 here, as the first list has already
        // reached 3.
        EXPECT_EQ(second->nextPageNumber(), 2);
    }
    EXPECT_EQ(list->nextPageNumber(), 3);

    ASSERT_TRUE(waitUntil([&] { return list->cellAt(4)->hasPicture(); }));
    saveScreenshot(harness.window.get(), QStringLiteral("unreferenced_second_list"));

    // A tap opens the player with the item's addresses.
    QWidget *content = list->collectionView()->widget();
    // The click point is in the content widget's coordinates, the same ones the cell frames use,
    // so it does not depend on how far the grid is scrolled.
    QTest::mouseClick(content, Qt::LeftButton, {}, list->cellAt(3)->geometry().center());
    ASSERT_EQ(playerArgs.size(), 1);
    EXPECT_EQ(playerArgs.first().value(QStringLiteral("url")).toString(), base + QStringLiteral("/v/b0.mp4"));
    EXPECT_EQ(playerArgs.first().value(QStringLiteral("title")).toString(), QStringLiteral("Video b0"));
    EXPECT_EQ(playerArgs.first().value(QStringLiteral("shareUrl")).toString(), base + QStringLiteral("/share/b0"));
    EXPECT_EQ(playerArgs.first().value(QStringLiteral("image")).toString(), base + QStringLiteral("/pic.png"));
    EXPECT_EQ(harness.nav->count(), 3);
}

TEST_F(SecondCategoryListTest, LoadingViewShowsWhileTheFirstPageLoadsAndStopsOffScreen)
{
    // The first page never comes in this test's time: the server waits for it.
    LoopbackHttpServer::Gate gate; // opened at its end: never leaves the server's thread waiting
    LoopbackHttpServer::Response reply;
    reply.body = R"({"recommendPageData":[]})";
    server.setHeldReply(QStringLiteral("/video/levelPage"), gate, reply);
    ScreenHarness harness;
    // open() cannot be used: it waits for the loading view to go, which does not happen while the
    // gate is shut.
    auto *list = new JNSecondAViewController();
    list->setRequestURLString(firstPageUrl());
    harness.push(list);
    ASSERT_TRUE(list->loadingView());
    EXPECT_TRUE(list->loadingView()->isTurning());
    saveScreenshot(harness.window.get(), QStringLiteral("unreferenced_second_list_loading"));
    harness.push(new ViewController()); // covered: the ring stops
    // The view still exists because the load is not over; only its turning stops.
    EXPECT_FALSE(list->loadingView()->isTurning());
    gate.open();
    // The reply is still handled while another screen covers the list.
    ASSERT_TRUE(waitUntil([&] { return !list->loadingView(); }));
    EXPECT_EQ(list->numberOfItems(), 0);
}
