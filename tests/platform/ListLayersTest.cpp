/*
 * Checks what a list screen rests on: JSON values copied onto QObject properties, HTTP requests
 * answered by a loopback server, dragging and pulling a list, and reachability reports. The
 * gesture tests build real widgets, send them synthetic mouse and wheel events, then read the
 * scroll bar, the footer's state and counters raised by callbacks. HTTP replies and the first
 * reachability report may come through the event loop, so those tests wait with waitUntil before
 * they compare.
 */
#include "DragScroller.h"
#include "HttpJsonClient.h"
#include "JsonModelMapper.h"
#include "Localization.h"
#include "LogCapture.h"
#include "LoopbackHttpServer.h"
#include "PullUpFooter.h"
#include "ReachabilityMonitor.h"
#include "TestEnv.h"

#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

namespace {

// Target for the mapper, with one property per case: a string, an int that needs conversion, a
// list, a QVariant that takes whatever comes, and one without a setter. Q_OBJECT in a .cpp file
// needs the .moc include at the end of this file.
class Model : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(int count MEMBER count)
    Q_PROPERTY(QVariantList items MEMBER items)
    Q_PROPERTY(QVariant anything MEMBER anything)
    Q_PROPERTY(QString fixed READ fixed CONSTANT)
public:
    QString fixed() const { return QStringLiteral("f"); }
    QString name;
    // Starts at -1, so a property left alone can be told from one that was set to 0.
    int count = -1;
    QVariantList items;
    QVariant anything;
};

} // namespace

TEST(ListLayersTest, JsonModelMapperSetsPropertiesNamedAfterKeys)
{
    Model model;
    const QVariantMap json{{QStringLiteral("name"), QStringLiteral("n")},
                           {QStringLiteral("count"), 12.0}, // JSON numbers are doubles
                           {QStringLiteral("items"), QVariantList{1, 2}},
                           {QStringLiteral("anything"), QVariantMap{{QStringLiteral("a"), 1}}},
                           {QStringLiteral("fixed"), QStringLiteral("x")},      // read-only
                           {QStringLiteral("objectName"), QStringLiteral("x")}, // Qt's own
                           {QStringLiteral("unknown"), 1}};
    // The result names the properties that were really set. QVariantMap keeps its keys sorted, so
    // the expected list is alphabetical and not in the order written above.
    const QStringList set = JsonModelMapper::apply(&model, json);
    EXPECT_EQ(set, (QStringList{QStringLiteral("anything"), QStringLiteral("count"), QStringLiteral("items"),
                                QStringLiteral("name")}));
    EXPECT_EQ(model.name, QStringLiteral("n"));
    EXPECT_EQ(model.count, 12);
    EXPECT_EQ(model.items, (QVariantList{1, 2}));
    // objectName is a writable property of each QObject, so a plain lookup by key would have
    // renamed the model.
    EXPECT_TRUE(model.objectName().isEmpty());
    // A value that does not convert is left out.
    Model other;
    // A list has no conversion to int, so the key is not reported and count keeps its starting
    // value.
    EXPECT_TRUE(JsonModelMapper::apply(&other, {{QStringLiteral("count"), QVariantList{1}}}).isEmpty());
    EXPECT_EQ(other.count, -1);
}

// A server's number beyond the 64-bit range (or an integer property's) is no
// number at all: it counts as missing instead of being cast.
TEST(ListLayersTest, ServerNumbersBeyondTheirRangeCountAsMissing)
{
    // Each row gives an input, the whole number expected from it and the text expected from it.
    // The two results are independent: 2.5 has a text but no whole value, and the largest unsigned
    // 64-bit number keeps its text although it does not fit qint64. Doubles outside the range,
    // infinity and NaN give neither.
    const struct
    {
        QVariant number;
        std::optional<qint64> whole;
        const char *text;
    } rows[] = {
        {20000.0, 20000, "20000"},
        {-12.0, -12, "-12"},
        {2.5, std::nullopt, "2.5"},
        {1e300, std::nullopt, ""},
        {-1e19, std::nullopt, ""},
        {9223372036854775808.0, std::nullopt, ""},
        {std::numeric_limits<double>::infinity(), std::nullopt, ""},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt, ""},
        {QVariant(qulonglong(18446744073709551615ull)), std::nullopt, "18446744073709551615"},
        {QVariant(qlonglong(7)), 7, "7"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.number.toString().toStdString());
        // The tightest row is 9223372036854775808.0, which is 2^63 and one more than the largest
        // qint64. The range has to be tested before the cast, because casting a double that does
        // not fit is undefined in C++.
        EXPECT_EQ(JsonModelMapper::wholeNumber(row.number), row.whole);
        EXPECT_EQ(JsonModelMapper::numberText(row.number), QString::fromLatin1(row.text));
    }
    // 4294967296.0 is 2^32: it fits qint64 but not the int property, and cut down to 32 bits it
    // would arrive as a believable 0.
    for (const double beyond : {1e300, 4294967296.0, -1e19}) {
        Model model;
        EXPECT_TRUE(JsonModelMapper::apply(&model, {{QStringLiteral("count"), beyond}}).isEmpty()) << beyond;
        EXPECT_EQ(model.count, -1);
    }
}

TEST(ListLayersTest, HttpJsonClientQueryAndReplies)
{
    // Keys are ordered by character code, so "B" comes before "a" and "b". Values are
    // percent-encoded as UTF-8: a space becomes %20 and not "+", and "é" becomes its two bytes C3
    // A9.
    EXPECT_EQ(HttpJsonClient::queryString({{QStringLiteral("b"), QStringLiteral("x y&z")},
                                           {QStringLiteral("a"), QStringLiteral("1/2?=")},
                                           {QStringLiteral("B"), QStringLiteral("é")}}),
              QStringLiteral("B=%C3%A9&a=1%2F2%3F%3D&b=x%20y%26z"));

    LoopbackHttpServer server;
    ASSERT_TRUE(server.start());
    struct Case
    {
        const char *body;
        // Parameters after the type do not count: "text/html; charset=utf-8" matches the accepted
        // "text/html".
        const char *type;
        int status;
        // An empty list accepts the reply whatever its type, as the third row shows.
        QStringList acceptable;
        // True only if status, type and body all pass. The 404 row fails on its status alone and
        // "{broken" on its parsing alone, while a top-level array such as "[1]" is valid.
        bool ok;
    };
    const QStringList html{QStringLiteral("text/html")};
    const Case cases[] = {
        {R"({"a":1})", "text/html; charset=utf-8", 200, html, true},
        {R"({"a":1})", "application/json", 200, html, false},
        {R"({"a":1})", "application/json", 200, {}, true},
        {R"({"a":1})", "text/html", 404, html, false},
        {"{broken", "text/html", 200, html, false},
        {"[1]", "text/html", 200, html, true},
    };
    for (const Case &c : cases) {
        LoopbackHttpServer::Response response;
        response.body = c.body;
        response.contentType = QString::fromLatin1(c.type);
        response.status = c.status;
        server.setReply(QStringLiteral("/j"), response);
        std::optional<HttpJsonClient::Reply> reply;
        QObject context;
        // A new capture for each round, so the warnings counted below belong to this one request.
        const LogCapture log;
        // The address already has a query, so the parameters are joined to it with "&" and the
        // server sees x=1&y=2.
        HttpJsonClient::get(QUrl(server.baseUrl() + QStringLiteral("/j?x=1")), {{QStringLiteral("y"), 2}}, c.acceptable,
                            &context, [&](const HttpJsonClient::Reply &r) { reply = r; });
        ASSERT_TRUE(waitUntil([&] { return reply.has_value(); })) << c.body;
        EXPECT_EQ(reply->ok, c.ok) << c.body << " " << c.type << " " << c.status;
        EXPECT_EQ(server.requests().last().rawQuery, QStringLiteral("x=1&y=2"));
        // A refused reply leaves one line with the address, without its query, and why.
        const QStringList warnings = log.warnings("zorvik.network");
        EXPECT_EQ(warnings.size(), c.ok ? 0 : 1) << warnings.join(u'\n').toStdString();
        for (const QString &line : warnings) {
            EXPECT_TRUE(line.contains(server.baseUrl() + QStringLiteral("/j"))) << line.toStdString();
            EXPECT_FALSE(line.contains(QStringLiteral("x=1"))) << line.toStdString();
        }
    }
    // A gone context hears nothing.
    bool called = false;
    // Earlier rounds left requests in the server's list, so the wait below looks for growth and
    // not for a fixed count.
    const int before = server.requests().size();
    auto *context = new QObject();
    HttpJsonClient::get(QUrl(server.baseUrl() + QStringLiteral("/j")), {}, {}, context,
                        [&](const auto &) { called = true; });
    // The context goes before the event loop has run again, so the reply can only come after it.
    // The request itself still reaches the server.
    delete context;
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() > before; }));
    // The server having seen the request does not mean the reply is back. Running the pending
    // events gives a wrongly kept callback its chance to show.
    settleEvents();
    EXPECT_FALSE(called);
}

// The state follows the distance pulled at the moment, not the furthest point reached, and only a
// release in WillRefresh loads.
TEST(ListLayersTest, PullUpFooterLoadsOncePerPull)
{
    QScrollArea area;
    area.resize(200, 300);
    auto *content = new QWidget();
    content->resize(200, 150); // shorter than the area: always at the end
    area.setWidget(content);
    area.show();
    auto *footer = new PullUpFooter(&area);
    int loads = 0;
    footer->setRefreshHandler([&] { ++loads; });

    // The finger goes up from y 140 to y 120, a pull of 20, which is short of the trigger
    // distance.
    QTest::mousePress(content, Qt::LeftButton, {}, QPoint(100, 140));
    QTest::mouseMove(content, QPoint(100, 120));
    EXPECT_EQ(footer->state(), PullUpFooter::Pulling);
    EXPECT_EQ(footer->text(), localized("refresh_FooterPullToRefresh"));
    // Five pixels beyond the trigger distance, so letting go here would load.
    QTest::mouseMove(content, QPoint(100, 140 - PullUpFooter::kTriggerDistance - 5));
    EXPECT_EQ(footer->state(), PullUpFooter::WillRefresh);
    EXPECT_EQ(footer->text(), localized("refresh_FooterReleaseToRefresh"));
    QTest::mouseMove(content, QPoint(100, 130)); // back again
    EXPECT_EQ(footer->state(), PullUpFooter::Pulling);
    // Only 10 pixels of the pull are left at the release, so the footer returns to Idle without
    // calling the handler.
    QTest::mouseRelease(content, Qt::LeftButton, {}, QPoint(100, 130));
    EXPECT_EQ(footer->state(), PullUpFooter::Idle);
    EXPECT_EQ(loads, 0);

    for (int pull = 0; pull < 2; ++pull) { // a second pull while loading asks nothing
        QTest::mousePress(content, Qt::LeftButton, {}, QPoint(100, 140));
        QTest::mouseMove(content, QPoint(100, 40));
        QTest::mouseRelease(content, Qt::LeftButton, {}, QPoint(100, 40));
    }
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(footer->isRefreshing());
    EXPECT_EQ(footer->text(), localized("refresh_FooterRefreshing"));
    EXPECT_TRUE(footer->isVisible());
    // The footer does not end a load by itself. Until this call it stays visible and ignores
    // further pulls.
    footer->endRefreshing();
    EXPECT_FALSE(footer->isVisible());

    // A wheel turned on past the end loads too.
    for (int i = 0; i < 3; ++i) {
        // A delta of -120 is one notch of an ordinary mouse wheel, turned towards the end of the
        // list. The three notches together add a single load, from 1 to 2.
        QWheelEvent wheel(QPointF(100, 100), area.viewport()->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(area.viewport(), &wheel);
    }
    EXPECT_EQ(loads, 2);
}

// Lists of either kind (rows of our own in a scroll area, an item view)
// follow a finger's drag that starts on a row, and the row gets no tap.
TEST(ListLayersTest, ListsFollowTheFingerAndTheRowGetsNoTap)
{
    // 20 rows of 40 make 800 pixels in a list 300 high, which leaves room for the 200 pixel drag
    // and still more to scroll after it.
    const int rows = 20;
    const int rowHeight = 40;
    int taps = 0;

    QScrollArea area;
    auto *content = new QWidget();
    content->setFixedWidth(200);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < rows; ++i) {
        auto *row = new QPushButton(QStringLiteral("Row %1").arg(i));
        row->setFixedHeight(rowHeight);
        // Both lists raise the same counter, the buttons here and the item view through
        // itemClicked.
        QObject::connect(row, &QPushButton::clicked, [&] { ++taps; });
        layout->addWidget(row);
    }
    area.setWidget(content);

    QListWidget items;
    for (int i = 0; i < rows; ++i)
        (new QListWidgetItem(QStringLiteral("Item %1").arg(i), &items))->setSizeHint(QSize(200, rowHeight));
    QObject::connect(&items, &QListWidget::itemClicked, [&] { ++taps; });

    for (QAbstractScrollArea *list :
         {static_cast<QAbstractScrollArea *>(&area), static_cast<QAbstractScrollArea *>(&items)}) {
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->resize(200, 300);
        list->show();
        DragScroller::enable(list);
        QScrollBar *bar = list->verticalScrollBar();
        // The range stays 0 until the list has been laid out, which may need the event loop. A
        // drag before that would have nothing to scroll.
        ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0; })) << "longer than the screen";
        QWidget *viewport = list->viewport();
        const QPoint at(30, 250);
        // In the scroll area the child at this point is a row's button. The item view paints its
        // rows itself and has no child there, so the viewport takes the events.
        QWidget *touched = viewport->childAt(at) ? viewport->childAt(at) : viewport;

        // The point is mapped into the touched widget's own coordinates. In the scroll area y 250
        // falls on row 6, which starts at 240, so the press lands 10 pixels below that row's top.
        swipe(touched, touched->mapFrom(viewport, at), QPoint(0, -200));
        EXPECT_EQ(bar->value(), 200) << "the content moved with the finger";
        // The content has moved by 200, so another row lies under the point and has to be looked
        // up again. The 2000 pixels exceed the range, and the value must stop at the maximum.
        swipe(viewport->childAt(at) ? viewport->childAt(at) : viewport, QPoint(5, 5), QPoint(0, -2000));
        EXPECT_EQ(bar->value(), bar->maximum()) << "as far as the last row";
        EXPECT_EQ(taps, 0);
        // A tap is still a tap.
        touched = viewport->childAt(at) ? viewport->childAt(at) : viewport;
        QTest::mouseClick(touched, Qt::LeftButton, {}, touched->mapFrom(viewport, at));
        EXPECT_EQ(taps, 1);
        // The second list starts counting from zero again.
        taps = 0;
    }
}

// On a list longer than its area one drag runs to the end and pulls on past it.
TEST(ListLayersTest, PullUpFooterPullsPastTheEndOfADraggedList)
{
    QScrollArea area;
    area.resize(200, 300);
    // Without a frame the viewport has the full 300 pixels, so the scroll range is exactly 500 -
    // 300 = 200, which the distances below rely on.
    area.setFrameShape(QFrame::NoFrame);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget();
    content->resize(200, 500); // 200 more than the area
    area.setWidget(content);
    area.show();
    DragScroller::enable(&area);
    auto *footer = new PullUpFooter(&area);
    int loads = 0;
    footer->setRefreshHandler([&] { ++loads; });

    const QPoint start = area.viewport()->mapToGlobal(QPoint(100, 280));
    QTest::mousePress(area.viewport(), Qt::LeftButton, {}, QPoint(100, 280));
    // 150 of the 200 pixels are scrolled, so 50 are left and the footer must not react yet.
    QTest::mouseMove(area.viewport(), area.viewport()->mapFromGlobal(start - QPoint(0, 150)));
    EXPECT_EQ(footer->state(), PullUpFooter::Idle) << "still short of the end";
    // Of these 220 pixels the first 200 scroll the list to its end, and only the remaining 20
    // count as a pull.
    QTest::mouseMove(area.viewport(), area.viewport()->mapFromGlobal(start - QPoint(0, 200 + 20)));
    EXPECT_EQ(footer->state(), PullUpFooter::Pulling) << "20 past the end";
    // 280 - 200 leaves a pull of 80, enough to load on release.
    QTest::mouseMove(area.viewport(), area.viewport()->mapFromGlobal(start - QPoint(0, 200 + 80)));
    EXPECT_EQ(footer->state(), PullUpFooter::WillRefresh);
    QTest::mouseRelease(area.viewport(), Qt::LeftButton, {}, area.viewport()->mapFromGlobal(start - QPoint(0, 280)));
    EXPECT_EQ(loads, 1);
    // The pull past the end is not added to the scroll position.
    EXPECT_EQ(area.verticalScrollBar()->value(), 200);
}

TEST(ListLayersTest, ReachabilityListenersHearBesideTheBlock)
{
    ReachabilityMonitor &monitor = ReachabilityMonitor::sharedManager();
    monitor.useFake(true);
    QList<int> block, first, second;
    monitor.setReachabilityStatusChangeBlock([&](int s) { block << s; });
    auto *owner = new QObject();
    const int a = monitor.addListener(owner, [&](int s) { first << s; });
    // The monitor itself is the owner here, so this listener does not go away with the test. It
    // must be removed by hand below, because its lambda refers to a local list.
    const int b = monitor.addListener(&monitor, [&](int s) { second << s; });
    monitor.startMonitoring();
    // Starting reports the present status once to the block and to each listener, here -1. Waiting
    // for all three keeps that report apart from the changes that follow.
    ASSERT_TRUE(waitUntil([&] { return block.size() == 1 && first.size() == 1 && second.size() == 1; }));
    monitor.setFakeStatus(ReachabilityMonitor::ReachableViaWiFi);
    delete owner; // a gone owner's listener is dropped
    monitor.setFakeStatus(ReachabilityMonitor::NotReachable);
    monitor.setReachabilityStatusChangeBlock(nullptr); // the block alone is replaced
    monitor.setFakeStatus(ReachabilityMonitor::ReachableViaWWAN);
    // The reports run -1, 2 (WiFi), 0 (not reachable), 1 (WWAN). The block was cleared before the
    // last one, the first listener lost its owner after the 2, and the second heard all four.
    EXPECT_EQ(block, (QList<int>{-1, 2, 0}));
    EXPECT_EQ(first, (QList<int>{-1, 2}));
    EXPECT_EQ(second, (QList<int>{-1, 2, 0, 1}));
    // This listener already went with its owner. Removing its id again must not touch the other
    // one, so the count stays at 1.
    monitor.removeListener(a);
    monitor.stopMonitoring();
    EXPECT_EQ(monitor.listenerCount(), 1);
    monitor.removeListener(b);
    EXPECT_EQ(monitor.listenerCount(), 0);
}

#include "ListLayersTest.moc"
