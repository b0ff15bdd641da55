/*
 * Checks the thumbnail queue end to end against a scripted camera. A request ties a view to a file
 * path, the client sends it as command 1025, and the camera answers with a size in the reply and
 * the picture as data bytes. Tests wait on the notification log for loads, then compare the
 * commands the camera recorded. The client is shared between tests, so the fixture cycles it
 * around each one; responders must be set before the requests that need them are queued.
 */
#include "DiskCache.h"
#include "HVThumbClient.h"
#include "HVThumbImageView.h"
#include "LinkTestSupport.h"
#include <QTimer>

class ThumbClient : public LinkTest
{
protected:
    // The client outlives a single test, so it is taken through exit and enter here rather than
    // used in whatever state the last test left.
    void SetUp() override
    {
        LinkTest::SetUp();
        client = HVThumbClient::sharedManager();
        client->exitFileManager();
        client->enterFileManager();
    }
    // Ends on an exit, so the client is outside the file manager before the base fixture is torn
    // down.
    void TearDown() override
    {
        client->exitFileManager();
        client->enterFileManager();
        client->exitFileManager();
        LinkTest::TearDown();
    }

    HVFileSendObjectPtr request(HVThumbImageView *view, const QString &path, const QString &type,
                                const QString &pathMain = QString())
    {
        // The view must show the requested path by the time the queue reaches it;
        // ReusedViewDropsItsRequest breaks this match on purpose.
        view->setPath(path);
        // Without pathMain, path serves as both. The name is whatever follows the last slash:
        // "/tmp/fuse_d/DCIM/new.mp4" gives "new.mp4".
        return std::make_shared<HVFileSendObject>(path, pathMain.isEmpty() ? path : pathMain, pathMain.section('/', -1),
                                                  view, type);
    }

    // The camera answers every picture request with size bytes, after delayMs.
    void serveThumbnails(int size, int delayMs = 0)
    {
        camera.setResponder(1025, [this, size, delayMs](const QJsonObject &) {
            // Even with a delay of 0 the timer fires from the event loop, so the responder has
            // returned its reply before the bytes are sent.
            QTimer::singleShot(delayMs, &camera, [this, size] { camera.sendDataBytes(QByteArray(size, 'p')); });
            return json(QJsonObject{{"rval", 0}, {"msg_id", 1025}, {"size", size}});
        });
    }

    QStringList paramsOf(int msgId) const
    {
        QStringList out;
        for (const QJsonObject &c : camera.commands())
            if (c.value("msg_id").toInt() == msgId)
                out << c.value("param").toString();
        return out;
    }

    HVThumbClient *client = nullptr;
};

TEST_F(ThumbClient, OneRequestAtATimeInOrder)
{
    connectAndStart();
    serveThumbnails(2000, 30);
    HVThumbImageView a, b, c;
    client->sendFileThumToFileQueue(request(&a, "/tmp/fuse_d/DCIM/a.jpg", "thumb"));
    client->sendFileThumToFileQueue(request(&b, "/tmp/fuse_d/DCIM/b.jpg", "thumb"));
    client->sendFileThumToFileQueue(request(&c, "/tmp/fuse_d/DCIM/c.jpg", "thumb"));
    // Whenever looked at, at most one picture is asked for and not yet loaded.
    int mostOutstanding = 0;
    ASSERT_TRUE(waitUntil([&] {
        // Requests seen minus pictures loaded: 1 - 0 while the first is in flight, but 2 - 0 if
        // the second were sent early. The 30 ms delay keeps that window open long enough to be
        // sampled.
        mostOutstanding = qMax(mostOutstanding, camera.countOf(1025) - log->count(LinkNotification::Loaded));
        return log->count(LinkNotification::Loaded) == 3;
    }));
    EXPECT_EQ(mostOutstanding, 1) << "the next waits for the picture";
    EXPECT_EQ(paramsOf(1025),
              (QStringList{"/tmp/fuse_d/DCIM/a.jpg", "/tmp/fuse_d/DCIM/b.jpg", "/tmp/fuse_d/DCIM/c.jpg"}));
    EXPECT_EQ(camera.countOf(1026), 0) << "photos never ask for media information";
}

TEST_F(ThumbClient, VideoAsksForMediaInfoUnlessTheDurationIsCached)
{
    connectAndStart();
    serveThumbnails(1000);
    const QString cached = "/tmp/fuse_d/DCIM/cached.mp4";
    // The duration is stored under the main file's path, not the "_thm" path that the picture is
    // requested by.
    DiskCache::shared().setStringForKey("12", HVThumbClient::durationCacheKey(cached), 86400);
    HVThumbImageView a, b;
    client->sendFileThumToFileQueue(request(&a, "/tmp/fuse_d/DCIM/new_thm.mp4", "idr", "/tmp/fuse_d/DCIM/new.mp4"));
    client->sendFileThumToFileQueue(request(&b, "/tmp/fuse_d/DCIM/cached_thm.mp4", "idr", cached));
    ASSERT_TRUE(waitUntil([&] { return log->count(LinkNotification::Loaded) == 2; }));
    // The one 1026 belongs to new.mp4 and precedes its picture request; the cached video goes
    // straight to 1025.
    EXPECT_EQ(camera.commandIds(), (QList<int>{1026, 1025, 1025}));
    EXPECT_EQ(paramsOf(1026), QStringList{"/tmp/fuse_d/DCIM/new.mp4"});
    EXPECT_EQ(paramsOf(1025), (QStringList{"/tmp/fuse_d/DCIM/new_thm.mp4", "/tmp/fuse_d/DCIM/cached_thm.mp4"}));
}

TEST_F(ThumbClient, CacheKeyIsFixedAcrossRuns)
{
    // A hash of the text's bytes, not Qt's per-process seeded qHash.
    EXPECT_EQ(HVThumbClient::cacheKeyForText(""), QString("thumb_14695981039346656037"));
    EXPECT_EQ(HVThumbClient::cacheKeyForText("a"), QString("thumb_12638187200555641996"));
    // The suffix gives the duration a key different from that of the path alone.
    EXPECT_EQ(HVThumbClient::durationCacheKey("/x.mp4"), HVThumbClient::cacheKeyForText("/x.mp4time"));
}

TEST_F(ThumbClient, ReusedViewDropsItsRequest)
{
    connectAndStart();
    serveThumbnails(500);
    HVThumbImageView a, b;
    // Paused so that both requests are still queued when the first view changes its path.
    client->setPause(true);
    client->sendFileThumToFileQueue(request(&a, "/tmp/fuse_d/DCIM/a.jpg", "thumb"));
    client->sendFileThumToFileQueue(request(&b, "/tmp/fuse_d/DCIM/b.jpg", "thumb"));
    a.setPath("/tmp/fuse_d/DCIM/z.jpg"); // scrolled: the view now shows another file
    client->setPause(false);
    ASSERT_TRUE(waitUntil([&] { return log->count(LinkNotification::Loaded) == 1; }));
    // Gives a wrongly kept request time to reach the camera before the list is compared.
    roundTrip();
    EXPECT_EQ(paramsOf(1025), QStringList{"/tmp/fuse_d/DCIM/b.jpg"});
}

TEST_F(ThumbClient, PauseHoldsTheQueue)
{
    connectAndStart();
    serveThumbnails(500);
    HVThumbImageView a;
    client->setPause(true);
    client->sendFileThumToFileQueue(request(&a, "/tmp/fuse_d/DCIM/a.jpg", "thumb"));
    // After a full exchange with the camera, a count of 0 means the request was held, not merely
    // slow.
    roundTrip();
    EXPECT_EQ(camera.countOf(1025), 0);
    EXPECT_EQ(client->queue().count(), 1);
    client->setPause(false);
    ASSERT_TRUE(camera.waitForCommand(1025));
}

TEST_F(ThumbClient, FailedLoadLetsTheNextRequestGo)
{
    connectAndStart();
    camera.setResponder(1025, [this](const QJsonObject &c) {
        if (c.value("param").toString().endsWith("a.jpg"))
            return json(QJsonObject{{"rval", -21}, {"msg_id", 1025}});
        // Here the bytes are sent before the reply, the reverse of serveThumbnails.
        camera.sendDataBytes(QByteArray(10, 'q'));
        return json(QJsonObject{{"rval", 0}, {"msg_id", 1025}, {"size", 10}});
    });
    HVThumbImageView a, b;
    client->sendFileThumToFileQueue(request(&a, "/tmp/fuse_d/DCIM/a.jpg", "thumb"));
    client->sendFileThumToFileQueue(request(&b, "/tmp/fuse_d/DCIM/b.jpg", "thumb"));
    // Only b.jpg can load, so this wait ends only if the queue moved on after the refusal.
    ASSERT_TRUE(waitUntil([&] { return log->count(LinkNotification::Loaded) == 1; }));
    EXPECT_EQ(log->count(LinkNotification::LoadFailed), 1);
    // One request per file: the refused one has not been sent again.
    EXPECT_EQ(paramsOf(1025).size(), 2);
}

TEST_F(ThumbClient, LateThumbnailIsAppliedOnlyToTheViewOfItsFile)
{
    HVThumbImageView view;
    view.resize(80, 60);
    QImage image(80, 60, QImage::Format_RGB32);
    image.fill(Qt::red);
    view.setPath("/tmp/fuse_d/DCIM/b.jpg");
    // The same image is offered twice, so the path alone decides the result.
    EXPECT_FALSE(view.applyImageForPath(image, "/tmp/fuse_d/DCIM/a.jpg"));
    EXPECT_TRUE(view.applyImageForPath(image, "/tmp/fuse_d/DCIM/b.jpg"));
    saveScreenshot(&view, "thumb_image_view");
}
