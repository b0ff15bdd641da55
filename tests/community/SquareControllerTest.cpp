// The community square against a loopback server: where its feed comes from,
// what it caches, what it shows, and where its taps lead.
#include "ADScrollPagingView.h"
#include "AlertView.h"
#include "Clock.h"
#include "CommunityScrollView.h"
#include "Endpoints.h"
#include "FeedCacheDamage.h"
#include "FeedCacheSupport.h"
#include "FirstFrame.h"
#include "HVAppDelegate.h"
#include "HVLeadImgView.h"
#include "HttpFileServer.h"
#include "JNFatherNavigationController.h"
#include "JNFeedCacheTool.h"
#include "JNFirstSquareProperties.h"
#include "JNLoadingView.h"
#include "JNNewCell.h"
#include "JNSecondBViewController.h"
#include "JNSquareController.h"
#include "LightText.h"
#include "Localization.h"
#include "LoopbackHttpServer.h"
#include "MainScreen.h"
#include "PhotoLibrary.h"
#include "ReachabilityMonitor.h"
#include "Routes.h"
#include "SimCommunityFeed.h"
#include "SquareCollectionView.h"
#include "SquareSegmentedControl.h"
#include "Swipe.h"
#include "TestEnv.h"
#include "TextFit.h"
#include "UserDefaults.h"
#include "Window.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString kFeedPath = QStringLiteral("/index/allData");

// A feed whose pictures the server serves in one colour per feed, so a test
// can tell which feed a tile shows.
QByteArray makeFeed(LoopbackHttpServer &server, const QString &tag, unsigned rgb)
{
    const QString base = server.baseUrl();
    auto picture = [&](const QString &name) {
        const QString path = QStringLiteral("/pic/%1_%2.png").arg(tag, name);
        server.setPng(path, 160, 160, rgb);
        return QString(base + path);
    };
    const QJsonArray carousel{
        QJsonObject{{"type", "2"},
                    {"name", "Coast ride"},
                    {"url", QString(base + "/v/ride.mp4")},
                    {"shareUrl", QString(base + "/share/1")},
                    {"thumbnailUrl", picture("banner0")}},
        QJsonObject{{"type", "3"}, {"thumbnailUrl", picture("banner1")}},
        QJsonObject{{"type", 2}, {"thumbnailUrl", picture("banner2")}}, // a number is no type
        QJsonObject{{"type", "7"}, {"thumbnailUrl", picture("banner3")}},
    };
    const QJsonArray types{
        QJsonObject{{"typeId", "11"}, {"typeName", QString("Surf " + tag)}, {"typePic", picture("type0")}},
        QJsonObject{{"typeId", 12}, {"typeName", "Bike"}, {"typePic", picture("type1")}},
        QJsonObject{{"typeId", "5&page=9"}, {"typeName", "Odd"}, {"typePic", picture("type2")}},
    };
    QJsonArray photos;
    for (int i = 0; i < 4; ++i) {
        photos.append(QJsonObject{{"thumbnailUrl", picture(QStringLiteral("hot%1").arg(i))},
                                  {"picUrl", QString(base + QStringLiteral("/full/%1_%2.jpg").arg(tag).arg(i))}});
    }
    return QJsonDocument(QJsonObject{{"code", "20000"},
                                     {"indexCarouselData", carousel},
                                     {"typeInfoData", types},
                                     {"picInfoData", photos}})
        .toJson(QJsonDocument::Compact);
}

struct RouteCall
{
    Route route;
    QVariantMap args;
};

class SquareTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MainScreen::reset();
        ReachabilityMonitor &monitor = ReachabilityMonitor::sharedManager();
        monitor.useFake(true);
        monitor.stopMonitoring();
        ASSERT_TRUE(server.start());
        qputenv("ZORVIK_SERVER_URL", server.baseUrl().toUtf8());
        serve(200, QByteArray());
        JNSquareController::setLeadImagePresenter([this](const QString &name) { leadImages << name; });
        for (Route route : {Route::CommunityCategory, Route::CommunityHotPhotos, Route::CommunityStore,
                            Route::CommunitySettings, Route::CommunityAlbum, Route::PhotoBrowser, Route::MediaPlayer}) {
            Routes::registerFactory(route, [this, route](const QVariantMap &args) {
                calls.push_back({route, args});
                return new ViewController();
            });
        }
    }
    void TearDown() override
    {
        window.reset();
        ReachabilityMonitor::sharedManager().stopMonitoring();
        ReachabilityMonitor::sharedManager().setFakeStatus(ReachabilityMonitor::Unknown);
        qputenv("ZORVIK_SERVER_URL", "http://127.0.0.1:9");
        HVAppDelegate::installRoutes();
        HVAppDelegate::installHooks();
        MainScreen::reset();
    }

    // What "/index/allData" answers from now on.
    void serve(int status, const QByteArray &body, const QString &type = QStringLiteral("text/html"))
    {
        LoopbackHttpServer::Response response;
        response.status = status;
        response.body = body;
        response.contentType = type;
        server.setReply(kFeedPath, response);
    }
    int feedRequests() const { return int(server.requests(kFeedPath).size()); }

    // The application's own launch; the square it opens on, or none when it
    // did not finish launching.
    static JNSquareController *launchApplication(HVAppDelegate &app)
    {
        HVAppDelegate::installHooks();
        if (!app.applicationDidFinishLaunchingWithOptions())
            return nullptr;
        return qobject_cast<JNSquareController *>(app.navigationController()->topViewController());
    }

    JNSquareController *launch(bool waitForTheCache = true)
    {
        window = std::make_unique<Window>();
        window->resize(MainScreen::size());
        square = new JNSquareController();
        nav = new JNFatherNavigationController(square);
        window->setRootViewController(nav);
        window->show();
        // The square draws once the cache's thread has read the cache.
        if (waitForTheCache) {
            QSignalSpy ready(square, &JNSquareController::firstPictureReady);
            EXPECT_TRUE(ready.wait(20000));
        }
        return square;
    }
    JNNewCell *cell(int section, int row) const
    {
        return square->findChild<JNNewCell *>(QStringLiteral("newCell_%1_%2").arg(section).arg(row));
    }
    // The colour in the middle of a picture shown by a label.
    static QColor centreColour(QLabel *label)
    {
        const QImage image = label->pixmap().toImage();
        return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() - 2);
    }
    bool showsColour(QLabel *label, unsigned rgb) const
    {
        const QColor c = centreColour(label);
        const QColor want = QColor::fromRgb(rgb).darker(150); // the hill at the picture's foot
        return c.isValid() && qAbs(c.red() - want.red()) < 12 && qAbs(c.green() - want.green()) < 12 &&
               qAbs(c.blue() - want.blue()) < 12;
    }
    bool feedShown(unsigned rgb) const
    {
        JNNewCell *tile = cell(0, 0);
        return square->collectionView() && tile && showsColour(tile->imageView(), rgb);
    }
    // Over a damaged cache: this start fetches the feed and shows it; the
    // next, with the server failing, shows it from the cache it made.
    void expectFeedFetchedThenShownFromTheCache(unsigned rgb)
    {
        serve(200, makeFeed(server, "heal", rgb));
        launch();
        ASSERT_TRUE(waitUntil([&] { return feedShown(rgb); }, 30000));
        serve(500, QByteArray());
        launch();
        EXPECT_EQ(square->loadingView(), nullptr) << "drawn from the cache";
        ASSERT_TRUE(waitUntil([&] { return feedShown(rgb); }, 30000));
        EXPECT_EQ(feedRequests(), 1);
    }
    QList<Route> routes() const
    {
        QList<Route> out;
        for (const RouteCall &call : calls)
            out << call.route;
        return out;
    }

    LoopbackHttpServer server;
    std::unique_ptr<Window> window;
    JNSquareController *square = nullptr;
    JNFatherNavigationController *nav = nullptr;
    QStringList leadImages;
    QList<RouteCall> calls;
};

// Runs once at the first paint of a view.
class PaintSpy : public QObject
{
public:
    PaintSpy(QWidget *view, std::function<void()> atFirstPaint) : m_atFirstPaint(std::move(atFirstPaint))
    {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_atFirstPaint) {
            std::exchange(m_atFirstPaint, nullptr)();
            watched->removeEventFilter(this);
        }
        return false;
    }

private:
    std::function<void()> m_atFirstPaint;
};

constexpr unsigned kRed = 0xc04030;
constexpr unsigned kBlue = 0x3050c0;
// These tests open the first-picture gate themselves; its own fallback (2 s on
// the real clock) would open it early on a loaded machine.
constexpr int kGateOpenedByTheTest = 10 * 60 * 1000;

} // namespace

TEST_F(SquareTest, FirstLaunchFetchesShowsAndCaches)
{
    serve(200, makeFeed(server, "a", kRed));
    launch();
    ASSERT_NE(square->loadingView(), nullptr) << "nothing cached: the ring turns while the feed comes";
    EXPECT_EQ(square->loadingView()->parentWidget(), square->discoverAndMineView());
    ASSERT_TRUE(waitUntil([&] { return feedShown(kRed); }, 30000));
    EXPECT_EQ(square->loadingView(), nullptr);
    EXPECT_EQ(feedRequests(), 1);
    EXPECT_EQ(square->errorLabel(), nullptr);

    // The cache holds the feed as the model gives it back.
    const std::optional<QVariantMap> cached = cachedDictionary();
    ASSERT_TRUE(cached.has_value());
    EXPECT_EQ(cached->value("typeInfoData").toList().size(), 3);
    EXPECT_EQ(cached->value("code").toString(), QStringLiteral("20000"));

    // Grid and carousel: three tiles, a header, four photos, four banners.
    SquareCollectionView *grid = square->collectionView();
    EXPECT_EQ(grid->parentWidget(), square->discoverAndMineView()->contentView());
    grid->scrollToItem(1, 3);
    ASSERT_NE(cell(1, 3), nullptr);
    ASSERT_TRUE(waitUntil(
        [&] {
            for (int row = 0; row < 4; ++row) {
                if (!cell(1, row) || !showsColour(cell(1, row)->imageView(), kRed))
                    return false;
            }
            return true;
        },
        30000));
    settleEvents();
    saveScreenshot(window.get(), QStringLiteral("community_square_hot_photos"));
    grid->setContentOffset(QPointF(0, 0));
    ADScrollPagingView *carousel = square->scrollViewTop();
    ASSERT_NE(carousel, nullptr);
    EXPECT_EQ(carousel->pictures().size(), 4);
    EXPECT_EQ(carousel->geometry(), QRect(0, 0, 375, qRound(375 * 9.0 / 16.0)));
    ASSERT_TRUE(waitUntil([&] { return showsColour(carousel->imageViews().first(), kRed); }, 30000));
    settleEvents();
    saveScreenshot(window.get(), QStringLiteral("community_square_feed"));
}

TEST_F(SquareTest, LaterLaunchShowsTheCacheAtOnceAndRefreshesOncePerRun)
{
    JNFeedCacheTool::addTotalInfo(QJsonDocument::fromJson(makeFeed(server, "old", kRed)).toVariant().toMap());
    serve(200, makeFeed(server, "new", kBlue));
    launch();
    EXPECT_EQ(square->loadingView(), nullptr) << "the cache is drawn at once";
    ASSERT_NE(square->collectionView(), nullptr);
    ASSERT_NE(square->object(), nullptr);
    EXPECT_EQ(square->object()->typeInfoData().first().toMap().value("typeName"), QStringLiteral("Surf old"));
    ASSERT_TRUE(waitUntil([&] { return feedShown(kRed); }, 30000));
    settleEvents();
    EXPECT_EQ(feedRequests(), 0) << "no network report yet: nothing asked";

    // The first report of a reachable network refreshes the feed, once.
    ReachabilityMonitor &monitor = ReachabilityMonitor::sharedManager();
    monitor.setFakeStatus(ReachabilityMonitor::ReachableViaWiFi);
    monitor.startMonitoring();
    ASSERT_TRUE(waitUntil([&] { return feedShown(kBlue); }, 30000));
    EXPECT_EQ(square->object()->typeInfoData().first().toMap().value("typeName"), QStringLiteral("Surf new"));
    EXPECT_EQ(cachedDictionary()->value("typeInfoData").toList().first().toMap().value("typeName"),
              QStringLiteral("Surf new"));
    monitor.setFakeStatus(ReachabilityMonitor::ReachableViaWWAN);
    monitor.setFakeStatus(ReachabilityMonitor::ReachableViaWiFi);
    settleEvents();
    EXPECT_EQ(feedRequests(), 1);
}

// At launch the square builds what its first picture shows, the discover page
// from the cache with the carousel's first page and the tiles in sight; the
// mine page beside it, the hot photos' header below the categories, the tiles
// kept ahead of a scroll, the carousel's other pages and the pictures'
// look-ups come once that picture is on screen.
TEST_F(SquareTest, WhatIsOutOfSightWaitsForTheFirstPicture)
{
    JNFeedCacheTool::addTotalInfo(QJsonDocument::fromJson(makeFeed(server, "old", kRed)).toVariant().toMap());
    FirstFrame::hold(kGateOpenedByTheTest);
    launch();
    ASSERT_NE(square->collectionView(), nullptr) << "the cached feed is in the first picture";
    ASSERT_NE(cell(0, 0), nullptr);
    EXPECT_EQ(square->mineTable(), nullptr);
    const auto carouselPages = [&] { return square->scrollViewTop()->findChildren<QPushButton *>().size(); };
    EXPECT_EQ(carouselPages(), 1);
    EXPECT_EQ(square->collectionView()->headerView(1), nullptr) << "the hot photos' header is below the categories";
    EXPECT_EQ(square->collectionView()->cellForItem(1, 0), nullptr) << "tiles kept ahead of a scroll come later";
    settleEvents();
    EXPECT_FALSE(showsColour(cell(0, 0)->imageView(), kRed)) << "the placeholder until then";
    // Drawn at the tiles' own size: the first paint scales no picture.
    for (JNNewCell *tile : square->findChildren<JNNewCell *>()) {
        if (tile->isVisibleTo(square)) {
            EXPECT_EQ(tile->imageView()->pixmap().size(), tile->size()) << tile->objectName().toStdString();
        }
    }
    saveScreenshot(window.get(), QStringLiteral("square_first_picture_from_cache"));

    FirstFrame::release();
    EXPECT_EQ(carouselPages(), 4);
    ASSERT_NE(square->collectionView()->headerView(1), nullptr);
    EXPECT_EQ(square->collectionView()->headerView(1)->geometry(),
              square->collectionView()->headerFrame(1).toAlignedRect());
    EXPECT_TRUE(square->collectionView()->headerView(1)->isVisibleTo(square->collectionView()));
    EXPECT_NE(square->collectionView()->cellForItem(1, 0), nullptr);
    ASSERT_TRUE(waitUntil([&] { return feedShown(kRed); }, 30000));
    ASSERT_NE(square->mineTable(), nullptr);
    EXPECT_TRUE(square->mineTable()->isVisibleTo(square->discoverAndMineView()));
    square->segmentedChange(1);
    ASSERT_TRUE(waitUntil([&] { return square->discoverAndMineView()->contentOffset().x() == MainScreen::width(); }));
    saveScreenshot(window.get(), QStringLiteral("square_mine_page_after_first_picture"));
    QTest::mouseClick(square->mineTable()->findChild<QPushButton *>("mineRow1"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return routes().contains(Route::CommunityAlbum); }));
}

// A cached feed with thousands of hot photos: the launch counts them without
// reading them, and they are read once the first picture is on screen, so
// the last of them shows its picture when the grid scrolls to it.
TEST_F(SquareTest, ThousandsOfCachedHotPhotosAreReadAfterTheFirstPicture)
{
    QVariantMap feed = QJsonDocument::fromJson(makeFeed(server, "long", kRed)).toVariant().toMap();
    const QVariant photo = feed.value("picInfoData").toList().first();
    feed.insert("picInfoData", QVariantList(3000, photo));
    JNFeedCacheTool::addTotalInfo(feed);
    FirstFrame::hold(kGateOpenedByTheTest);
    launch();
    ASSERT_NE(square->object(), nullptr);
    EXPECT_EQ(square->object()->picInfoCount(), 3000);
    ASSERT_TRUE(square->object()->picInfoReader()) << "not read for the first picture";

    FirstFrame::release();
    ASSERT_TRUE(waitUntil([&] { return !square->object()->picInfoReader(); }, 20000)) << "read once it is on screen";
    EXPECT_EQ(square->object()->picInfoData().size(), 3000);
    square->collectionView()->scrollToItem(1, 2999);
    ASSERT_TRUE(waitUntil([&] { return cell(1, 2999) && showsColour(cell(1, 2999)->imageView(), kRed); }, 30000));
}

// The launch paints its window once the square has the cache's answer: its
// first paint shows the cached feed, however late the cache's thread reads it.
TEST_F(SquareTest, TheLaunchsFirstPaintShowsTheCacheHoweverLateItIsRead)
{
    ManualClock clock; // the launch's fallback stays unarmed
    JNFeedCacheTool::addTotalInfo(QJsonDocument::fromJson(makeFeed(server, "old", kRed)).toVariant().toMap());
    UserDefaults::standard().setObjectForKey(true, QStringLiteral("sns"));
    CacheThreadHold hold;
    HVAppDelegate app;
    JNSquareController *launched = launchApplication(app);
    ASSERT_NE(launched, nullptr);
    std::optional<bool> feedAtFirstPaint;
    PaintSpy firstPaint(launched, [&] { feedAtFirstPaint = launched->collectionView() != nullptr; });
    settleEvents(); // a window that painted now would show an empty square

    hold.open();
    ASSERT_TRUE(waitUntil([&] { return feedAtFirstPaint.has_value(); }, 30000));
    EXPECT_TRUE(*feedAtFirstPaint);
    EXPECT_TRUE(hold.openedByTheTest());
    app.applicationWillTerminate();
}

// A cache that never answers leaves the window blank no longer than the
// launch's wait: then the square paints without its feed.
TEST_F(SquareTest, ACacheThatNeverAnswersStillLetsTheWindowPaint)
{
    ManualClock clock;
    JNFeedCacheTool::addTotalInfo(QJsonDocument::fromJson(makeFeed(server, "old", kRed)).toVariant().toMap());
    UserDefaults::standard().setObjectForKey(true, QStringLiteral("sns"));
    CacheThreadHold hold;
    HVAppDelegate app;
    JNSquareController *launched = launchApplication(app);
    ASSERT_NE(launched, nullptr);
    std::optional<bool> feedAtFirstPaint;
    PaintSpy firstPaint(launched, [&] { feedAtFirstPaint = launched->collectionView() != nullptr; });
    clock.advance(HVAppDelegate::kFirstPictureWaitMs);
    ASSERT_TRUE(waitUntil([&] { return feedAtFirstPaint.has_value(); }, 30000));
    EXPECT_FALSE(*feedAtFirstPaint);
    hold.open();
    app.applicationWillTerminate();
}

// A feed fetched before the cache's thread answers is newer than the cache:
// the late answer leaves it shown.
TEST_F(SquareTest, AFeedFetchedBeforeTheCacheAnswersStaysShown)
{
    JNFeedCacheTool::addTotalInfo(QJsonDocument::fromJson(makeFeed(server, "old", kRed)).toVariant().toMap());
    serve(200, makeFeed(server, "new", kBlue));
    CacheThreadHold hold;
    launch(false);
    ReachabilityMonitor &monitor = ReachabilityMonitor::sharedManager();
    monitor.setFakeStatus(ReachabilityMonitor::ReachableViaWiFi);
    monitor.startMonitoring();
    ASSERT_TRUE(waitUntil([&] { return feedShown(kBlue); }, 30000));

    QSignalSpy ready(square, &JNSquareController::firstPictureReady);
    hold.open();
    ASSERT_TRUE(ready.wait(20000));
    EXPECT_EQ(square->object()->typeInfoData().first().toMap().value("typeName"), QStringLiteral("Surf new"));
    EXPECT_TRUE(feedShown(kBlue));
    EXPECT_EQ(feedRequests(), 1);
}

TEST_F(SquareTest, FailuresAndErrorRepliesAreNotCached)
{
    struct Case
    {
        const char *what;
        int status;
        QByteArray body;
        QString type;
    };
    const Case cases[] = {
        {"server error", 500, R"({"code":"20000","typeInfoData":[]})", "text/html"},
        {"error reply", 200, R"({"code":"50001","msg":"busy"})", "text/html"},
        {"error code with lists", 200, R"({"code":"40000","typeInfoData":[],"picInfoData":[]})", "text/html"},
        {"wrong content type", 200, R"({"code":"20000","typeInfoData":[]})", "application/json"},
    };
    for (const Case &c : cases) {
        serve(c.status, c.body, c.type);
        launch();
        ASSERT_TRUE(waitUntil([&] { return square->errorLabel() != nullptr; }, 30000)) << c.what;
        EXPECT_EQ(square->collectionView(), nullptr) << c.what;
        EXPECT_EQ(square->loadingView(), nullptr);
        EXPECT_EQ(cachedDictionary(), std::optional<QVariantMap>(QVariantMap())) << c.what;
    }
    settleEvents();
    saveScreenshot(window.get(), QStringLiteral("community_square_error"));

    // A cached feed stays shown and cached when the refresh gets an error reply.
    const QVariantMap good = QJsonDocument::fromJson(makeFeed(server, "kept", kRed)).toVariant().toMap();
    JNFeedCacheTool::addTotalInfo(good);
    serve(200, R"({"code":"50001"})");
    launch();
    ReachabilityMonitor::sharedManager().setFakeStatus(ReachabilityMonitor::ReachableViaWiFi);
    ReachabilityMonitor::sharedManager().startMonitoring();
    ASSERT_TRUE(
        waitUntil([&] { return feedRequests() == int(std::size(cases)) + 1 && !square->isRequestInFlight(); }, 30000));
    EXPECT_EQ(square->errorLabel(), nullptr);
    EXPECT_NE(square->collectionView(), nullptr);
    EXPECT_EQ(cachedDictionary(), std::optional<QVariantMap>(good));
}

TEST_F(SquareTest, ACachedErrorReplyCountsAsNoCache)
{
    // What an older version kept: the server's error answer.
    JNFeedCacheTool::addTotalInfo(QVariantMap{{"code", "50001"}});
    serve(200, makeFeed(server, "fresh", kBlue));
    launch();
    EXPECT_NE(square->loadingView(), nullptr) << "asked for at once, as with no cache";
    ASSERT_TRUE(waitUntil([&] { return feedShown(kBlue); }, 30000));
    EXPECT_EQ(feedRequests(), 1);
    EXPECT_EQ(cachedDictionary()->value("code").toString(), QStringLiteral("20000"));
}

// A cache file that is no database: the fetched feed is shown and cached, so
// the next start, without a server, shows it from the cache.
TEST_F(SquareTest, ADamagedCacheIsMadeAgainAndTheNextStartShowsTheFeed)
{
    {
        QDir().mkpath(QFileInfo(JNFeedCacheTool::databasePath()).absolutePath());
        QFile junk(JNFeedCacheTool::databasePath());
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(8192, 'x'));
    }
    ASSERT_NO_FATAL_FAILURE(expectFeedFetchedThenShownFromTheCache(kBlue));
    EXPECT_TRUE(QFileInfo::exists(JNFeedCacheTool::databasePath() + QStringLiteral(".damaged")));
}

// Every other kind of damage the cache meets: the start fetches the feed and
// caches it, and the next start shows it from the cache; nothing outside the
// cache's folder changes.
class DamagedCacheSquareTest : public SquareTest, public ::testing::WithParamInterface<CacheDamage>
{
};

TEST_P(DamagedCacheSquareTest, TheStartFetchesTheFeedAndTheNextStartShowsItFromTheCache)
{
    const QString path = JNFeedCacheTool::databasePath();
    GetParam().make(path);
    const QByteArray outside = fileBytes(outsideDatabasePath(path));
    ASSERT_NO_FATAL_FAILURE(expectFeedFetchedThenShownFromTheCache(kBlue));
    EXPECT_TRUE(isAsideOfKind(path + QStringLiteral(".damaged"), GetParam().aside));
    EXPECT_EQ(fileBytes(outsideDatabasePath(path)), outside);
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedCacheSquareTest, ::testing::ValuesIn(cacheDamages()),
                         [](const ::testing::TestParamInfo<CacheDamage> &info) { return info.param.name; });

TEST_F(SquareTest, AFailedFirstRequestIsRetriedWhenTheNetworkComes)
{
    serve(503, QByteArray());
    launch();
    ASSERT_TRUE(waitUntil([&] { return square->errorLabel() != nullptr; }, 30000));
    serve(200, makeFeed(server, "late", kBlue));
    ReachabilityMonitor::sharedManager().setFakeStatus(ReachabilityMonitor::ReachableViaWWAN);
    ReachabilityMonitor::sharedManager().startMonitoring();
    ASSERT_TRUE(waitUntil([&] { return feedShown(kBlue); }, 30000));
    ASSERT_TRUE(waitUntil([&] { return square->errorLabel() == nullptr; }, 5000)) << "the feed replaces the error view";
    EXPECT_EQ(feedRequests(), 2);
}

// Back from a category list the window is the phone's 375 points wide, as
// it was: no strip beside the square. A category's long name changes nothing.
TEST_F(SquareTest, BackFromACategoryKeepsThePhonesWidth)
{
    HVAppDelegate::installRoutes(); // the real category list
    serve(200, makeFeed(server, "w", kRed));
    launch();
    ASSERT_TRUE(waitUntil([&] { return feedShown(kRed); }, 30000));
    const auto back = [&] {
        QTest::mouseClick(nav->navigationBar()->backButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == square; }));
        settleEvents();
    };
    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(cell(0, 0), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return qobject_cast<JNSecondBViewController *>(nav->topViewController()); }));
        settleEvents();
        EXPECT_EQ(window->width(), 375) << round;
        back();
        EXPECT_EQ(window->width(), 375) << round;
        EXPECT_EQ(nav->width(), 375) << round;
    }
    saveScreenshot(window.get(), QStringLiteral("square_back_from_category"));

    nav->pushViewController(
        Routes::create(Route::CommunityCategory, {{"type", "3"}, {"title", QString(60, QLatin1Char('W'))}}), false);
    settleEvents();
    EXPECT_EQ(window->width(), 375);
    saveScreenshot(window.get(), QStringLiteral("category_with_a_long_name"));
    back();
    EXPECT_EQ(window->width(), 375);
}

TEST_F(SquareTest, TapsRouteToTheirScreens)
{
    serve(200, makeFeed(server, "t", kRed));
    launch();
    ASSERT_TRUE(waitUntil([&] { return feedShown(kRed); }, 30000));
    auto back = [&] {
        nav->popToRootViewControllerAnimated(false);
        settleEvents();
    };

    // Category tiles: their title and first page's address (ids as text, kept inside their parameter).
    const QString api = server.baseUrl() + "/video/levelPage?typeId=";
    const QString expectedUrls[] = {api + "11", api + "12", api + "5%26page%3D9"};
    for (int row = 0; row < 3; ++row) {
        calls.clear();
        QTest::mouseClick(cell(0, row), Qt::LeftButton);
        ASSERT_EQ(routes(), QList<Route>{Route::CommunityCategory}) << row;
        EXPECT_EQ(calls.first().args.value("url").toString(), expectedUrls[row]);
        EXPECT_EQ(nav->count(), 2);
        back();
    }
    EXPECT_EQ(calls.first().args.value("title").toString(), QStringLiteral("Odd"));

    // A hot photo opens the browser over all of them at its index.
    calls.clear();
    square->collectionView()->scrollToItem(1, 2);
    QTest::mouseClick(cell(1, 2), Qt::LeftButton);
    ASSERT_EQ(routes(), QList<Route>{Route::PhotoBrowser});
    const QStringList urls = calls.first().args.value("urls").toStringList();
    ASSERT_EQ(urls.size(), 4);
    EXPECT_EQ(urls.at(3), server.baseUrl() + "/full/t_3.jpg");
    EXPECT_EQ(calls.first().args.value("index").toInt(), 2);
    EXPECT_EQ(square->photoAtIndex(4), QString()) << "no page beyond the photos";
    back();

    calls.clear();
    // Held, the "more" title turns to the light text colour; let go, it opens the photos.
    auto *more = square->findChild<QPushButton *>("moreButton");
    QTest::mousePress(more, Qt::LeftButton, {}, more->rect().center());
    EXPECT_TRUE(LightText::heldTitleIsLight(more));
    saveScreenshot(window.get(), QStringLiteral("community_square_more_held"));
    QTest::mouseRelease(more, Qt::LeftButton, {}, more->rect().center());
    EXPECT_EQ(routes(), QList<Route>{Route::CommunityHotPhotos});
    back();

    // Carousel: "2" plays, "3" opens the store, anything else (a number too) does nothing.
    square->collectionView()->setContentOffset(QPointF(0, 0));
    calls.clear();
    for (int page = 0; page < 4; ++page)
        QTest::mouseClick(square->scrollViewTop()->findChild<QPushButton *>(QStringLiteral("carouselPage%1").arg(page)),
                          Qt::LeftButton);
    ASSERT_EQ(routes(), (QList<Route>{Route::MediaPlayer, Route::CommunityStore}));
    const QVariantMap player = calls.first().args;
    EXPECT_EQ(player.value("title").toString(), QStringLiteral("Coast ride"));
    EXPECT_EQ(player.value("url").toString(), server.baseUrl() + "/v/ride.mp4");
    EXPECT_EQ(player.value("shareUrl").toString(), server.baseUrl() + "/share/1");
    EXPECT_EQ(player.value("image").toString(), server.baseUrl() + "/pic/t_banner0.png");
    back();
}

// Feed addresses that are no web addresses (a device, a picture of this phone
// outside the application's folders) show the placeholder and open nothing,
// at this start and at the next, which draws them from the cache.
TEST_F(SquareTest, FeedAddressesOutsideTheWebOpenNothingNowOrFromTheCache)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString privatePicture = QDir(outside.path()).filePath(QStringLiteral("private.png"));
    {
        QImage red(160, 160, QImage::Format_RGB32);
        red.fill(QColor::fromRgb(kRed));
        ASSERT_TRUE(red.save(privatePicture, "PNG"));
    }
    const QString local = QUrl::fromLocalFile(privatePicture).toString();
    QJsonObject feed = QJsonDocument::fromJson(makeFeed(server, "h", kBlue)).object();
    auto replace = [&feed](const char *list, int index, const char *key, const QString &value) {
        QJsonArray items = feed.value(QLatin1String(list)).toArray();
        QJsonObject item = items.at(index).toObject();
        item.insert(QLatin1String(key), value);
        items.replace(index, item);
        feed.insert(QLatin1String(list), items);
    };
    replace("typeInfoData", 0, "typePic", QStringLiteral("file:///dev/zero"));
    replace("typeInfoData", 1, "typePic", local);
    replace("indexCarouselData", 0, "thumbnailUrl", QStringLiteral("file:///dev/zero"));
    replace("picInfoData", 0, "thumbnailUrl", local);
    replace("picInfoData", 0, "picUrl", local);
    replace("picInfoData", 1, "picUrl", privatePicture);
    serve(200, QJsonDocument(feed).toJson(QJsonDocument::Compact));

    for (const char *start : {"fetched", "cached"}) {
        SCOPED_TRACE(start);
        launch();
        ASSERT_TRUE(waitUntil([&] { return cell(0, 2) && showsColour(cell(0, 2)->imageView(), kBlue); }, 30000));
        settleEvents();
        for (JNNewCell *tile : {cell(0, 0), cell(0, 1)}) {
            EXPECT_FALSE(tile->imageView()->pixmap().isNull()) << "the placeholder";
            EXPECT_FALSE(showsColour(tile->imageView(), kRed));
        }
        if (QLatin1String(start) == QLatin1String("fetched"))
            saveScreenshot(window.get(), QStringLiteral("community_square_refused_addresses"));
        calls.clear();
        square->collectionView()->scrollToItem(1, 0);
        QTest::mouseClick(cell(1, 0), Qt::LeftButton);
        ASSERT_EQ(routes(), QList<Route>{Route::PhotoBrowser});
        const QStringList urls = calls.first().args.value("urls").toStringList();
        ASSERT_EQ(urls.size(), 4);
        EXPECT_EQ(urls.at(0), QString()) << "a refused page keeps its place";
        EXPECT_EQ(urls.at(1), QString());
        EXPECT_EQ(urls.at(2), server.baseUrl() + "/full/h_2.jpg");
        nav->popToRootViewControllerAnimated(false);
        // The next start has the feed only from its cache.
        EXPECT_EQ(cachedDictionary()->value("typeInfoData").toList().first().toMap().value("typePic"),
                  QStringLiteral("file:///dev/zero"));
        serve(500, QByteArray());
    }
    EXPECT_EQ(feedRequests(), 1);
}

TEST(SquareCategoryAddress, ANumberIsItsDecimalTextAndNoneBeyondSixtyFourBits)
{
    const QString base = Endpoints::communityApiBase() + QStringLiteral("/video/levelPage?typeId=");
    const struct
    {
        QVariant typeId;
        const char *id;
    } rows[] = {{12.0, "12"}, {QStringLiteral("7"), "7"}, {7.5, "7.5"}, {1e300, ""}, {-1e19, ""}};
    for (const auto &row : rows)
        EXPECT_EQ(JNSquareController::categoryURLString(row.typeId), base + QLatin1String(row.id)) << row.id;
}

TEST_F(SquareTest, SettingsAndAlbumButtonsRestHalfASecond)
{
    ManualClock clock;
    launch();
    QPushButton *settings = square->settingsButton();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(nav->navigationBar()->rightItem(), settings);
    EXPECT_EQ(nav->navigationBar()->titleView(), square->segment());
    QTest::mouseClick(settings, Qt::LeftButton);
    QTest::mouseClick(settings, Qt::LeftButton); // within 0.5 s: the button is off
    EXPECT_EQ(routes(), QList<Route>{Route::CommunitySettings});
    EXPECT_NE(nav->navigationBar()->rightItem(), settings) << "the pushed screen has the bar";
    nav->popToRootViewControllerAnimated(false);
    EXPECT_EQ(nav->navigationBar()->rightItem(), settings);
    clock.advance(499);
    EXPECT_FALSE(settings->isEnabled());
    clock.advance(1);
    EXPECT_TRUE(settings->isEnabled());

    // The mine page's row makes the album exist, then opens its grid.
    calls.clear();
    auto *row = square->mineTable()->findChild<QPushButton *>("mineRow1");
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->findChild<QLabel *>("mineRowText"), nullptr);
    EXPECT_EQ(row->findChild<QLabel *>("mineRowText")->text(), localized("sns_content_personal"));
    QTest::mouseClick(square->mineTable()->findChild<QPushButton *>("mineRow0"), Qt::LeftButton);
    QTest::mouseClick(row, Qt::LeftButton);
    clock.advance(0);
    EXPECT_EQ(routes(), QList<Route>{Route::CommunityAlbum});
    EXPECT_TRUE(PhotoLibrary::shared().albumExists(QStringLiteral("zorvik")));
    EXPECT_FALSE(row->isEnabled());
    clock.advance(500);
    EXPECT_TRUE(row->isEnabled());
}

TEST_F(SquareTest, PagerAndSegmentFollowEachOther)
{
    ManualClock clock;
    serve(200, makeFeed(server, "p", kRed));
    launch();
    ASSERT_TRUE(waitUntil([&] { return cell(0, 0) != nullptr; }, 30000));
    CommunityScrollView *pager = square->discoverAndMineView();
    SquareSegmentedControl *segment = square->segment();
    const int controlWidth = segment->width();
    EXPECT_NEAR(square->potView()->geometry().center().x(), controlWidth / 4.0, 1);
    // A title's drawn ink: its lightest pixel's darkest channel (white 255,
    // the light text colour and the red bar below it).
    const auto titleInk = [&](int index) {
        const QImage shot = window->grab().toImage();
        const QRect area = TextFit::inWindow(segment->segmentButton(index)) & shot.rect();
        int ink = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb c = shot.pixel(x, y);
                ink = qMax(ink, qMin(qRed(c), qMin(qGreen(c), qBlue(c))));
            }
        return ink;
    };
    // The other title in the light text colour, white at 60 % over the bar.
    const auto lightTitle = [&](int index) {
        const QImage shot = window->grab().toImage();
        const QRect area = TextFit::inWindow(segment->segmentButton(index)) & shot.rect();
        return LightText::textDrawnOver(shot, area, shot.pixel(area.topLeft()));
    };
    EXPECT_GE(titleInk(0), 250) << "the selected title is white";
    EXPECT_TRUE(lightTitle(1));

    // A swipe on a tile, past the middle, turns to the mine page.
    JNNewCell *tile = cell(0, 1);
    swipe(tile, QPoint(170, 80), QPoint(-210, 5));
    EXPECT_TRUE(calls.isEmpty()) << "a swipe over a tile is no tap";
    clock.advance(300);
    EXPECT_EQ(pager->contentOffset().x(), 375);
    EXPECT_EQ(segment->selectedSegmentIndex(), 1);
    EXPECT_NEAR(square->potView()->geometry().center().x(), controlWidth * 3 / 4.0, 1);
    settleEvents();
    EXPECT_TRUE(lightTitle(0));
    EXPECT_GE(titleInk(1), 250);
    saveScreenshot(window.get(), QStringLiteral("community_square_mine"));

    // A tap on the first segment scrolls back in 0.3 s.
    QTest::mouseClick(segment->segmentButton(0), Qt::LeftButton);
    clock.advance(150);
    EXPECT_GT(pager->contentOffset().x(), 0);
    EXPECT_LT(pager->contentOffset().x(), 375);
    clock.advance(150 + 16); // the animation draws in 16 ms frames: its last one lands just after 0.3 s
    EXPECT_EQ(pager->contentOffset().x(), 0);
    EXPECT_EQ(segment->selectedSegmentIndex(), 0);
}

TEST_F(SquareTest, GridInsetsFollowTheScreenWidth)
{
    struct Case
    {
        QSize screen;
        double categoryBottom;
        double photoTop;
    };
    for (const Case &c : {Case{QSize(320, 568), 20, 4}, Case{QSize(375, 667), 30, 10}}) {
        MainScreen::setSize(c.screen);
        serve(200, makeFeed(server, "g", kRed));
        launch();
        ASSERT_TRUE(waitUntil([&] { return square->collectionView() != nullptr; }, 30000));
        SquareCollectionView *grid = square->collectionView();
        const double w = c.screen.width();
        const double side = (w - 12) / 2;
        const double top = w * 9 / 16;
        EXPECT_EQ(grid->itemFrame(0, 0), QRectF(4, top + 4, side, side));
        EXPECT_EQ(grid->itemFrame(0, 1), QRectF(8 + side, top + 4, side, side));
        const double categoriesEnd = top + 4 + 2 * side + 4 + c.categoryBottom; // two rows of tiles
        EXPECT_EQ(grid->headerFrame(1), QRectF(0, categoriesEnd, w, 44)) << w;
        EXPECT_EQ(grid->itemFrame(1, 0).top(), categoriesEnd + 44 + c.photoTop) << w;
    }
}

TEST_F(SquareTest, CarouselStartsOverWhenTheSquareComesBack)
{
    ManualClock clock;
    serve(200, makeFeed(server, "c", kRed));
    launch();
    ASSERT_TRUE(waitUntil([&] { return square->scrollViewTop() != nullptr; }, 30000));
    clock.advance(4300);
    EXPECT_EQ(square->scrollViewTop()->currentPage(), 1);
    QTest::mouseClick(square->scrollViewTop()->findChild<QPushButton *>("carouselPage1"), Qt::LeftButton);
    ASSERT_EQ(nav->count(), 2);
    clock.advance(4300); // it keeps turning while covered
    nav->popViewControllerAnimated(false);
    EXPECT_EQ(square->scrollViewTop()->scrollView()->contentOffset(), QPointF(0, 0));
    EXPECT_EQ(square->scrollViewTop()->currentPage(), 0);
}

TEST_F(SquareTest, FirstUsePictureOnceByScreenHeight)
{
    struct Case
    {
        QSize screen;
        const char *image;
    };
    for (const Case &c : {Case{QSize(320, 480), "lead_image_sns_4"}, Case{QSize(375, 667), "lead_image_sns"}}) {
        UserDefaults::standard().removeObjectForKey(QStringLiteral("sns"));
        leadImages.clear();
        MainScreen::setSize(c.screen);
        launch();
        EXPECT_EQ(leadImages, QStringList{c.image});
        EXPECT_TRUE(UserDefaults::standard().boolForKey(QStringLiteral("sns")));
        launch();
        EXPECT_EQ(leadImages, QStringList{c.image}) << "only once";
    }
}

TEST_F(SquareTest, TheFirstLaunchShowsTheFirstUsePictureOverTheWindowUntilATouch)
{
    UserDefaults::standard().removeObjectForKey(QStringLiteral("sns"));
    HVAppDelegate::installHooks();
    HVAppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunchingWithOptions());
    HVLeadImgView *guide = HVLeadImgView::shareLeadImgView();
    ASSERT_TRUE(guide->isShown());
    EXPECT_EQ(guide->parentWidget(), app.window());
    EXPECT_EQ(guide->imageName(), QStringLiteral("lead_image_sns"));
    EXPECT_EQ(guide->geometry(), app.window()->rect());
    EXPECT_FALSE(guide->pixmap().isNull());
    EXPECT_EQ(app.window()->childAt(app.window()->rect().center()), guide) << "over the screens";
    settleEvents();
    saveScreenshot(app.window(), QStringLiteral("community_square_first_use"));
    QTest::mouseClick(guide, Qt::LeftButton);
    EXPECT_FALSE(guide->isShown());
    app.applicationWillTerminate();
}

TEST_F(SquareTest, TheSimulatorsFeedWithItsPictures)
{
    // The road scripts/run takes: the simulator's feed and pictures, the real launch.
    const QString root = QDir(testHome()).filePath("sim");
    HttpFileServer files(root);
    ASSERT_TRUE(files.start());
    files.setRoute(kFeedPath, SimCommunityFeed::write(root, QDir(root).filePath("community"), files.baseUrl()),
                   QStringLiteral("text/html; charset=utf-8"));
    qputenv("ZORVIK_SERVER_URL", files.baseUrl().toUtf8());
    UserDefaults::standard().setObjectForKey(true, QStringLiteral("sns"));
    HVAppDelegate app;
    JNSquareController *launched = launchApplication(app);
    ASSERT_NE(launched, nullptr);
    auto pictureShown = [](QLabel *label) {
        const QImage image = label ? label->pixmap().toImage() : QImage();
        // The placeholder is a flat grey; the pictures have a coloured sky.
        return !image.isNull() && image.pixelColor(image.width() / 2, 4).saturation() > 40;
    };
    ASSERT_TRUE(waitUntil(
        [&] {
            auto *tile = launched->findChild<JNNewCell *>("newCell_1_1");
            return launched->scrollViewTop() && tile && pictureShown(tile->imageView()) &&
                   pictureShown(launched->scrollViewTop()->imageViews().value(0)) &&
                   pictureShown(launched->findChild<JNNewCell *>("newCell_0_0")->imageView());
        },
        30000));
    EXPECT_EQ(launched->scrollViewTop()->pictures().size(), SimCommunityFeed::kCarouselItems);
    // Every tile's white caption stands out from what lies around it, "Snow" on its white ground too.
    for (const char *name : {"newCell_0_0", "newCell_0_1", "newCell_1_0", "newCell_1_1"}) {
        auto *tile = launched->findChild<JNNewCell *>(QString::fromLatin1(name));
        ASSERT_TRUE(waitUntil([&] { return pictureShown(tile->imageView()); }, 30000)) << name;
        const QImage picture = tile->imageView()->pixmap().toImage();
        const QRect caption(picture.width() * 3 / 10, picture.height() * 77 / 100, picture.width() * 4 / 10,
                            picture.height() * 15 / 100);
        double grey = 0;
        for (int y = caption.top(); y <= caption.bottom(); ++y)
            for (int x = caption.left(); x <= caption.right(); ++x)
                grey += qGray(picture.pixel(x, y));
        grey /= caption.width() * caption.height();
        EXPECT_LT(grey, 150) << name << ": a white caption needs a darker ground";
    }
    settleEvents();
    saveScreenshot(app.window(), QStringLiteral("community_square_simulator"));
    app.applicationWillTerminate();
}
