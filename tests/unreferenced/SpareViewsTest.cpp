/*
 * Exercises the spare grid views, the title bar, the thumbnail record and the network check
 * against a loopback server and a faked reachability monitor. The grids take a list of maps and
 * build one button per entry, with frames worked out from the shared screen width. Their pictures
 * arrive later over HTTP, so tests that look at pictures wait for them first. The network test
 * replaces handlers on a shared monitor and has to detach them before its local lists go away.
 */
#include "AlertView.h"
#include "JNCategoryView.h"
#include "JNHotPhotosView.h"
#include "JNThumbnailData.h"
#include "JNThumbnailView.h"
#include "JNTitleView.h"
#include "JNWhetherWifi.h"
#include "LightText.h"
#include "Localization.h"
#include "LoopbackHttpServer.h"
#include "MainScreen.h"
#include "ReachabilityMonitor.h"
#include "RemotePictureView.h"
#include "TestEnv.h"

#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// One map carries the keys for all the grids, so the same list can be given to each of them. The
// index is part of each text, which lets a test tell which entry a label came from.
QVariantList items(int count, const QString &picture)
{
    QVariantList list;
    for (int i = 0; i < count; ++i) {
        list << QVariantMap{{QStringLiteral("typeName"), QStringLiteral("Type %1").arg(i)},
                            {QStringLiteral("typePic"), picture},
                            {QStringLiteral("thumbnailUrl"), picture},
                            {QStringLiteral("videoName"), QStringLiteral("Video %1").arg(i)},
                            {QStringLiteral("videoAuthor"), QStringLiteral("Author %1").arg(i)}};
    }
    return list;
}

// Keeps the order of the buttons. A button without a tag would read as 0, because an unset
// property converts to 0.
QList<int> tags(const QList<QPushButton *> &buttons)
{
    QList<int> result;
    for (QPushButton *b : buttons)
        result << b->property("tag").toInt();
    return result;
}

class SpareViewsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MainScreen::reset();
        // The server has to be running before the picture's address is built from its base URL.
        ASSERT_TRUE(server.start());
        server.setPng(QStringLiteral("/p.png"), 40, 40, 0xc62828);
        picture = server.baseUrl() + QStringLiteral("/p.png");
    }
    void TearDown() override { MainScreen::reset(); }
    LoopbackHttpServer server;
    QString picture;
};

} // namespace

TEST_F(SpareViewsTest, GridFramesFollowTheScreenWidth)
{
    for (const int width : {375, 320}) {
        MainScreen::setSize(QSize(width, width == 375 ? 667 : 568));
        // Three squares share the width with four gaps of 4, two thumbnails with three: at 375, s
        // = 359 / 3 = 119.67, w = 363 / 2 = 181.5 and h = 102.09. At 320 they are 101.33, 154 and
        // 86.625.
        const double s = (width - 16.0) / 3.0;
        const double w = (width - 12.0) / 2.0;
        const double h = w * 9.0 / 16.0;

        JNCategoryView categories;
        categories.loadCategoryWithData(items(4, picture));
        const QList<QPushButton *> squares = categories.categoryButtons();
        ASSERT_EQ(squares.size(), 4);
        // The third square ends the first row at x = 12 + 2 * 119.67 = 251.33, and the fourth
        // wraps to x = 4 at y = 119.67 + 8 = 127.67, below a top margin and one gap.
        EXPECT_EQ(squares[2]->geometry(), QRectF(12 + 2 * s, 4, s, s).toRect()) << width;
        EXPECT_EQ(squares[3]->geometry(), QRectF(4, s + 8, s, s).toRect()) << width;
        EXPECT_EQ(squares[3]->findChild<QLabel *>()->text(), QStringLiteral("Type 3"));
        EXPECT_EQ(squares[3]->findChild<QLabel *>()->geometry(), QRect(7, 7, 100, 20));

        JNHotPhotosView photos;
        photos.loadHotPhotosData(items(4, picture));
        const QList<QPushButton *> cells = photos.hotPhotosButtons();
        ASSERT_EQ(cells.size(), 4);
        // This grid has no top margin, so its second row starts at s + 4 where the category grid's
        // starts at s + 8.
        EXPECT_EQ(cells[0]->geometry(), QRectF(4, 0, s, s).toRect()) << width;
        EXPECT_EQ(cells[3]->geometry(), QRectF(4, s + 4, s, s).toRect()) << width;
        // The picture is reached separately from its button but must cover the same area.
        EXPECT_EQ(photos.hotPhotosPics()[3]->geometry(), cells[3]->geometry());

        JNThumbnailView thumbs;
        thumbs.loadThumbnailView(items(3, picture));
        const QList<QPushButton *> videos = thumbs.thumbnailButtons();
        ASSERT_EQ(videos.size(), 3);
        EXPECT_EQ(videos[1]->geometry(), QRectF(8 + w, 0, w, h).toRect()) << width;
        // Thumbnail rows leave 38 below each picture: at 375 the second row starts at 102.09 + 38
        // = 140.09.
        EXPECT_EQ(videos[2]->geometry(), QRectF(4, h + 38, w, h).toRect()) << width;

        // An empty list must leave the view without children, not with an empty placeholder cell.
        JNCategoryView empty;
        empty.loadCategoryWithData({});
        EXPECT_TRUE(empty.categoryButtons().isEmpty());
        EXPECT_TRUE(empty.children().isEmpty());
    }
}

TEST_F(SpareViewsTest, LoadsAddButtonsAndPictures)
{
    JNHotPhotosView photos;
    photos.loadHotPhotosData(items(2, picture));
    const QString missing = server.baseUrl() + QStringLiteral("/missing.png");
    photos.loadHotPhotosData(items(3, missing));
    // A second load appends its buttons after the old ones and numbers them from 0 again, so a tag
    // alone does not identify a button once a view has been loaded twice.
    EXPECT_EQ(tags(photos.hotPhotosButtons()), (QList<int>{0, 1, 0, 1, 2}));
    ASSERT_EQ(photos.hotPhotosPics().size(), 3) << "only the last load's pictures";
    EXPECT_EQ(photos.hotPhotosPics()[0]->address(), missing);

    JNThumbnailView thumbs;
    thumbs.loadThumbnailView(items(2, picture));
    thumbs.loadThumbnailView(items(1, picture));
    EXPECT_EQ(tags(thumbs.thumbnailButtons()), (QList<int>{0, 1, 0}));
    // The records are replaced by the later load while the buttons add up: three buttons, one
    // record.
    EXPECT_EQ(thumbs.data().size(), 1);

    // Pictures arrive from the server; a missing one keeps its placeholder.
    QList<RemotePictureView *> shown = thumbs.findChildren<RemotePictureView *>();
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(shown.cbegin(), shown.cend(), [](RemotePictureView *v) { return v->hasPicture(); });
    }));
    const QList<RemotePictureView *> failing = photos.hotPhotosPics();
    // Waits for the loads to end, not for pictures: a view still loading has no picture either, so
    // checking earlier would prove nothing about the failed request.
    ASSERT_TRUE(waitUntil([&] {
        return std::none_of(failing.cbegin(), failing.cend(), [](RemotePictureView *v) { return v->isLoading(); });
    }));
    for (RemotePictureView *v : failing) {
        EXPECT_FALSE(v->hasPicture());
        EXPECT_FALSE(v->picture().isNull()) << "placeholder";
    }
}

TEST_F(SpareViewsTest, ThumbnailDataTakesItsOwnKeys)
{
    const auto data = JNThumbnailData::thumbnailDataWithDict(
        QVariantMap{{QStringLiteral("picture"), QStringLiteral("http://x/p.png")},
                    {QStringLiteral("works"), QStringLiteral("Ride")},
                    {QStringLiteral("author"), QStringLiteral("Kim")},
                    {QStringLiteral("objectName"), QStringLiteral("not for the server")},
                    {QStringLiteral("other"), 1}});
    EXPECT_EQ(data->picture(), QStringLiteral("http://x/p.png"));
    EXPECT_EQ(data->works(), QStringLiteral("Ride"));
    EXPECT_EQ(data->author(), QStringLiteral("Kim"));
    EXPECT_TRUE(data->objectName().isEmpty());
}

TEST_F(SpareViewsTest, TitleBarMorePartGoesForGood)
{
    // A page as an owner would build it: a bar over each grid.
    QWidget page;
    page.resize(375, 600);
    page.setAutoFillBackground(true);
    QPalette black = page.palette();
    black.setColor(QPalette::Window, Qt::black);
    page.setPalette(black);
    auto *titled = new JNTitleView(QStringLiteral("Hot videos"), QRect(0, 0, 375, 60), &page);
    auto *thumbs = new JNThumbnailView(&page);
    thumbs->setGeometry(0, 60, 375, 150);
    thumbs->loadThumbnailView(items(2, picture));
    auto *plain = new JNTitleView(QStringLiteral("Categories"), QRect(0, 195, 375, 60), &page);
    plain->setNeedButton(false); // before its first drawing
    auto *categories = new JNCategoryView(&page);
    categories->setGeometry(0, 250, 375, 130);
    categories->loadCategoryWithData(items(3, picture));
    // The page is the parent and deletes this bar with itself, so the test needs no pointer to it.
    new JNTitleView(QStringLiteral("Hot photos"), QRect(0, 365, 375, 60), &page);
    auto *photos = new JNHotPhotosView(&page);
    photos->setGeometry(0, 425, 375, 130);
    photos->loadHotPhotosData(items(3, picture));
    page.show();
    // The later checks read pixels and the screenshot is kept, so all the pictures have to be in
    // place first.
    ASSERT_TRUE(waitUntil([&] {
        const auto pics = page.findChildren<RemotePictureView *>();
        return std::all_of(pics.cbegin(), pics.cend(), [](RemotePictureView *v) { return v->hasPicture(); });
    }));
    (void)page.grab();
    EXPECT_TRUE(titled->moreButton());
    EXPECT_EQ(titled->moreButton()->text(), localized("sns_more"));
    EXPECT_FALSE(plain->moreButton());
    EXPECT_FALSE(plain->moreImageView());
    saveScreenshot(&page, QStringLiteral("unreferenced_spare_views"));
    // The authors in the light text colour: white at 60 % over the black page.
    {
        const QImage shot = page.grab().toImage();
        const QList<QLabel *> authors = thumbs->findChildren<QLabel *>("thumbnailAuthor");
        // Asserted first, because the loop below would pass without checking anything if no label
        // were found.
        ASSERT_EQ(authors.size(), 2);
        for (const QLabel *author : authors)
            EXPECT_TRUE(LightText::textDrawnOver(shot, TextFit::labelTextInWindow(author), qRgb(0, 0, 0)));
        // The "more" title too, while it is held.
        QPushButton *more = titled->moreButton();
        // The title's colour is checked between press and release, since the held state lasts only
        // that long.
        QTest::mousePress(more, Qt::LeftButton, {}, more->rect().center());
        EXPECT_TRUE(LightText::heldTitleIsLight(more));
        QTest::mouseRelease(more, Qt::LeftButton, {}, more->rect().center());
    }

    // Asking for the button again after the bar was drawn without it has no effect, which is why
    // the setting has to be right before the first drawing.
    plain->setNeedButton(true);
    (void)page.grab();
    EXPECT_FALSE(plain->moreButton()) << "it does not come back";
    titled->setLeftTitle(QStringLiteral("New title"));
    EXPECT_EQ(titled->label()->text(), QStringLiteral("New title"));
}

TEST_F(SpareViewsTest, WhetherWifiListensBesideTheApplicationsHandler)
{
    ReachabilityMonitor &monitor = ReachabilityMonitor::sharedManager();
    monitor.useFake(true);
    // The handlers capture these lists by reference, so they must be detached before the function
    // ends.
    QList<int> app, caller, replaced;
    monitor.setReachabilityStatusChangeBlock([&](int s) { app << s; });
    monitor.startMonitoring();
    // The monitor's first report is waited for here, so it cannot be mixed up with the steps
    // counted later.
    ASSERT_TRUE(waitUntil([&] { return app.size() == 1; }));

    // Replaced before any status reaches it: the current status is delivered after the call
    // returns, so this handler's list must still be empty at the end.
    JNWhetherWifi::whetherWifiBlock([&](int s) { replaced << s; });
    JNWhetherWifi::whetherWifiBlock([&](int s) { caller << s; }); // a new caller replaces the old
    ASSERT_TRUE(waitUntil([&] { return caller.size() == 1; }));
    EXPECT_EQ(caller, QList<int>{ReachabilityMonitor::Unknown}) << "the current status at once";
    ASSERT_EQ(AlertView::visibleAlerts().size(), 1);
    EXPECT_EQ(AlertView::visibleAlerts().first()->title(), localized("sns_unknow_network_link"));
    AlertView::dismissAll();

    struct Step
    {
        int status;
        const char *alert; // nullptr: none
    };
    // Each status differs from the one before, starting from Unknown, so each step is a real
    // change. Only the lost and the unknown network raise an alert; both kinds of working
    // connection stay silent.
    const Step steps[] = {{ReachabilityMonitor::ReachableViaWiFi, nullptr},
                          {ReachabilityMonitor::NotReachable, "sns_no_network"},
                          {ReachabilityMonitor::ReachableViaWWAN, nullptr},
                          {ReachabilityMonitor::Unknown, "sns_unknow_network_link"}};
    for (const Step &step : steps) {
        app.clear();
        caller.clear();
        // The checks follow without a wait, so the fake status has to reach both handlers before
        // this call returns.
        monitor.setFakeStatus(step.status);
        EXPECT_EQ(app, QList<int>{step.status}) << "the application's handler still hears it";
        EXPECT_EQ(caller, QList<int>{step.status});
        const QList<AlertView *> alerts = AlertView::visibleAlerts();
        // An assertion, not an expectation, because first() on an empty list below would be
        // invalid.
        ASSERT_EQ(alerts.size(), step.alert ? 1 : 0) << step.status;
        if (step.alert) {
            EXPECT_EQ(alerts.first()->title(), localized(step.alert));
            EXPECT_TRUE(alerts.first()->message().isEmpty());
            EXPECT_EQ(alerts.first()->buttonTitles(), QStringList{localized("sns_confirm")});
        }
        // Clears the alert so that the next step counts from none.
        AlertView::dismissAll();
    }
    EXPECT_TRUE(replaced.isEmpty());

    // Both handlers are removed while the lists they write to still exist; the monitor is shared
    // and outlives this test.
    JNWhetherWifi::stop();
    monitor.stopMonitoring();
    monitor.setReachabilityStatusChangeBlock(nullptr);
}
