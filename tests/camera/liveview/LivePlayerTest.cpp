#include "LivePlayer.h"
#include "AppNames.h"
#include "Clock.h"
#include "EaglUIView.h"
#include "Endpoints.h"
#include "LiveStreamReader.h"
#include "NotificationCenter.h"
#include "RtspTestServer.h"
#include "TestEnv.h"
#include "VlcLibrary.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A short H.264 clip made with the ffmpeg tool, for libvlc to play from a file.
QString makeClip(const QTemporaryDir &dir, int seconds = 20)
{
    // The clip holds 25 pictures a second, 500 for the default 20 seconds, with a key frame at
    // least every 25. An empty string means that ffmpeg did not start, took over a minute or
    // failed. The file is deleted with dir, so dir has to outlive the player.
    const QString path = dir.filePath(QStringLiteral("clip.mp4"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-t",
                  QString::number(seconds), "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g",
                  "25", "-y", path});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return QString();
    return path;
}

// Records every "QUON_ERROR_DISPLAYERROR" while it lives.
struct ErrorNotifications
{
    // The observer is registered under this object, and its callback holds this, so an
    // ErrorNotifications must stay where it was built and not be copied.
    QObject owner;
    QList<QVariantMap> posted;
    ErrorNotifications()
    {
        NotificationCenter::defaultCenter().addObserver(&owner, VlcLibrary::errorNotificationName(),
                                                        [this](const Notification &n) { posted << n.object.toMap(); });
    }
};

// Port 0 lets the system choose a free port. The probe closes on return, which leaves a number on
// which nothing listens.
quint16 unusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort(); // closed again when probe goes
}

// Plays, checks frames reach the drawable, freezes and plays again: the same
// behaviour whichever backend reads the stream.
void playFreezeResume(LivePlayer &player, EaglUIView &view, QSize expected)
{
    QSignalSpy stopped(&player, &LivePlayer::stopCompleted);
    player.play();
    // No event has been processed since play(), so the state must have changed inside the call
    // itself.
    EXPECT_EQ(player.state(), LivePlayer::State::Opening);
    ASSERT_TRUE(waitUntil([&] { return player.framesShown() >= 5; }, 15000)) << "no frames";
    EXPECT_EQ(player.state(), LivePlayer::State::Playing);
    // The frame keeps the size of the stream, for example 320x240, and is not scaled to the
    // 375x281 view.
    EXPECT_EQ(view.currentFrame().size(), expected);
    EXPECT_TRUE(view.snapshotImage().isNull());

    // Playing again while playing changes nothing: the frames after it come from the same stream.
    QSignalSpy states(&player, &LivePlayer::stateChanged);
    const quint64 before = player.framesShown();
    player.play();
    ASSERT_TRUE(waitUntil([&] { return player.framesShown() >= before + 3; }, 15000));
    EXPECT_EQ(states.count(), 0);

    // The state turns to Stopped within the call, although the worker may still be closing the
    // stream; stopCompleted reports that later.
    const QImage frozen = player.freeze();
    EXPECT_FALSE(frozen.isNull());
    EXPECT_EQ(player.state(), LivePlayer::State::Stopped);
    EXPECT_EQ(view.snapshotImage(), frozen);
    EXPECT_FALSE(view.snapshotImgView()->pixmap().isNull());
    // Read before any event is processed, so a frame delivered after the freeze would make the
    // later count larger than this one.
    const quint64 shown = player.framesShown();
    // The worker reports the closed stream after the last frame it offered:
    // whatever frame was still queued has been delivered (and dropped) by then.
    ASSERT_TRUE(waitUntil([&] { return stopped.count() == 1; }, 15000)) << "stop did not finish";
    EXPECT_EQ(player.framesShown(), shown) << "frames after the freeze";
    EXPECT_EQ(view.snapshotImage(), frozen) << "the frozen picture must stay";
    EXPECT_EQ(player.lastFrame(), frozen);

    player.play();
    ASSERT_TRUE(waitUntil([&] { return player.framesShown() >= shown + 3; }, 15000)) << "no frames after resume";
    EXPECT_TRUE(view.snapshotImage().isNull()) << "the live picture replaces the frozen one";
    player.stop();
    // The second completion belongs to this stop(); the first came from freeze(), which also
    // closes the stream.
    ASSERT_TRUE(waitUntil([&] { return stopped.count() == 2; }, 15000));
}

} // namespace

TEST(LivePlayer, LibraryAndMediaSettings)
{
    const QStringList options = VlcLibrary::instanceOptions();
    EXPECT_TRUE(options.contains("--no-osd"));
    EXPECT_TRUE(options.contains("--avi-index=3"));
    for (const QString &o : options) {
        EXPECT_FALSE(o.contains("quartztext")) << o.toStdString();
        EXPECT_FALSE(o.contains("ios_dialog_provider")) << o.toStdString();
    }
    EXPECT_EQ(LivePlayer::mediaOptions(), QStringList{":network-caching=300"});
    ASSERT_NE(VlcLibrary::sharedInstance(), nullptr);
    // Two calls give the same instance, so all players share one library.
    EXPECT_EQ(VlcLibrary::sharedInstance(), VlcLibrary::sharedInstance());

    LivePlayer player;
    EXPECT_EQ(player.mediaUrl(), Endpoints::liveUrl());
    EXPECT_EQ(player.state(), LivePlayer::State::Stopped);

    // rtsp:// goes to FFmpeg only where libvlc cannot read it; everything else stays with libvlc.
    const auto rtsp = VlcLibrary::hasRtspClient() ? LivePlayer::Backend::Vlc : LivePlayer::Backend::FFmpeg;
    EXPECT_EQ(LivePlayer::resolveBackend("rtsp://camera.test/live"), rtsp);
    // The scheme has to be recognised in capitals too.
    EXPECT_EQ(LivePlayer::resolveBackend("RTSP://127.0.0.1:8554/live"), rtsp);
    EXPECT_EQ(LivePlayer::resolveBackend("/tmp/clip.mp4"), LivePlayer::Backend::Vlc);
    EXPECT_EQ(LivePlayer::resolveBackend("http://127.0.0.1/live.ts"), LivePlayer::Backend::Vlc);
    EXPECT_EQ(LivePlayer::resolveBackend("rtsp://x/live", LivePlayer::Backend::Vlc), LivePlayer::Backend::Vlc);
}

TEST(LivePlayer, LibvlcPlaysFreezesAndResumesAFile)
{
    QTemporaryDir dir;
    const QString clip = makeClip(dir);
    ASSERT_FALSE(clip.isEmpty()) << "ffmpeg could not make the clip";
    // The view is declared before the player and so is destroyed after it, and the clip's
    // directory goes last of all.
    EaglUIView view(QRect(0, 0, 375, 281));
    LivePlayer player;
    player.setDrawable(&view);
    player.setMediaUrl(clip);
    // Makes sure that this run really tests libvlc, since the shared checks below would pass with
    // either reader.
    ASSERT_EQ(player.backendInUse(), LivePlayer::Backend::Vlc);
    playFreezeResume(player, view, QSize(320, 240));
}

TEST(LivePlayer, RtspStreamPlaysFreezesAndResumes)
{
    RtspTestServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    EaglUIView view(QRect(0, 0, 375, 281));
    LivePlayer player;
    player.setDrawable(&view);
    player.setMediaUrl(server.url());
    playFreezeResume(player, view, QSize(320, 240));
    view.resize(375, 281);
    saveScreenshot(&view, QStringLiteral("live_player_rtsp_frame"));
}

TEST(LivePlayer, UnopenableStreamsReportAnErrorAndTheNotification)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *name;
        QString url;
    };
    // One case for each way of failing to open: a file that does not exist, and a port that
    // refuses the connection.
    const Case cases[] = {
        {"missing file (libvlc)", dir.filePath(QStringLiteral("missing.mp4"))},
        {"nothing listening (rtsp)", QStringLiteral("rtsp://127.0.0.1:%1/live").arg(unusedPort())},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ErrorNotifications errors;
        LivePlayer player;
        QSignalSpy errorSpy(&player, &LivePlayer::errorOccurred);
        player.setMediaUrl(c.url);
        player.play();
        ASSERT_TRUE(waitUntil([&] { return player.state() == LivePlayer::State::Error; }, 10000));
        EXPECT_EQ(errorSpy.count(), 1);
        // The notification may come later than the change of state, so it gets its own wait.
        ASSERT_TRUE(waitUntil([&] { return !errors.posted.isEmpty(); }, 5000)) << "no notification";
        const QVariantMap info = errors.posted.first();
        EXPECT_TRUE(info.contains("title") || info.contains("message"));
        EXPECT_EQ(player.framesShown(), 0u);
        // A later play tries again instead of staying stuck.
        player.play();
        EXPECT_EQ(player.state(), LivePlayer::State::Opening);
    }
}

TEST(LivePlayer, StopInterruptsAStreamThatNeverAnswers)
{
    // Time stands still for the open deadline, and the socket's own time-out is
    // far away: only the interrupt of stop() can end the open.
    ManualClock clock;
    LiveStreamReader::setReadTimeoutSeconds(600);
    // A shared_ptr runs its deleter even when it holds a null pointer, so the time-out is set back
    // to 0 on every way out, including a failed ASSERT.
    const std::shared_ptr<void> restore(nullptr, [](void *) { LiveStreamReader::setReadTimeoutSeconds(0); });
    // Accepts the connection and says nothing: FFmpeg's open would wait.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    QList<QTcpSocket *> peers;
    // The accepted sockets are kept but never written to, so the client stays connected and waits
    // for an answer.
    QObject::connect(&silent, &QTcpServer::newConnection, [&] { peers << silent.nextPendingConnection(); });

    LivePlayer player;
    QSignalSpy stopped(&player, &LivePlayer::stopCompleted);
    player.setMediaUrl(QStringLiteral("rtsp://127.0.0.1:%1/live").arg(silent.serverPort()));
    player.setBackend(LivePlayer::Backend::FFmpeg);
    player.play();
    // A connection on the server's side shows that the open has begun, so stop() meets it halfway
    // and not before its start.
    ASSERT_TRUE(waitUntil([&] { return !peers.isEmpty(); }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(player.state(), LivePlayer::State::Opening);
    player.stop();
    EXPECT_EQ(player.state(), LivePlayer::State::Stopped);
    EXPECT_EQ(stopped.count(), 0) << "stop must not wait for the stream on the main thread";
    // This limit is 60 seconds against a socket time-out of 600, so a completion within it cannot
    // come from the time-out.
    EXPECT_TRUE(waitUntil([&] { return stopped.count() == 1; }, 60000)) << "the interrupt did not end the open";
}

TEST(LivePlayer, LostStreamReportsAnError)
{
    RtspTestServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    ErrorNotifications errors;
    LivePlayer player;
    // No drawable is set; frames are counted and the last one kept without a view.
    player.setMediaUrl(server.url());
    player.play();
    ASSERT_TRUE(waitUntil([&] { return player.framesShown() >= 3; }, 15000));
    server.stop(); // the camera goes away mid-stream
    ASSERT_TRUE(waitUntil([&] { return player.state() == LivePlayer::State::Error; }, 10000));
    EXPECT_FALSE(errors.posted.isEmpty());
    EXPECT_FALSE(player.lastFrame().isNull()) << "the last picture is kept";
}

// View and player sit in unique_ptrs so that each can be destroyed at a chosen moment during play.
// Both kinds of address are run, because they may use different readers.
TEST(LivePlayer, GoesAwaySafelyWhileItsViewAndItselfArePlaying)
{
    RtspTestServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    QTemporaryDir dir;
    const QString clip = makeClip(dir);
    ASSERT_FALSE(clip.isEmpty());
    for (const QString &url : {server.url(), clip}) {
        SCOPED_TRACE(url.toStdString());
        auto view = std::make_unique<EaglUIView>(QRect(0, 0, 375, 281));
        auto player = std::make_unique<LivePlayer>();
        player->setDrawable(view.get());
        player->setMediaUrl(url);
        player->play();
        ASSERT_TRUE(waitUntil([&] { return player->framesShown() >= 3; }, 15000));
        // The screen's surface goes first: frames keep coming and are not drawn anywhere.
        view.reset();
        const quint64 shown = player->framesShown();
        // More than two further frames show that playback goes on without a view, not just that a
        // frame already queued was counted.
        ASSERT_TRUE(waitUntil([&] { return player->framesShown() > shown + 2; }, 10000));
        EXPECT_EQ(player->drawable(), nullptr);
        // Then the player, still playing: it closes the stream before it is gone.
        player.reset();
        // Queued deliveries of the dead player must be dropped.
        QCoreApplication::processEvents();
        // processEvents() does not by itself carry out pending deleteLater() calls here, so they
        // are sent explicitly while the test can still notice a crash.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(LivePlayer, FollowsTheApplicationToTheBackgroundAndBack)
{
    RtspTestServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    LivePlayer player;
    player.setMediaUrl(server.url());
    NotificationCenter &center = NotificationCenter::defaultCenter();

    // Not following: the notifications leave it alone.
    center.postNotificationName(AppNotification::EndBackground);
    EXPECT_EQ(player.state(), LivePlayer::State::Stopped);

    player.setFollowsApplicationState(true);
    player.setFollowsApplicationState(true); // observers once
    EXPECT_EQ(center.observerCount(AppNotification::ToBackground), 1);
    // Coming back from the background starts playback by itself; nothing in this test calls
    // play().
    center.postNotificationName(AppNotification::EndBackground);
    ASSERT_TRUE(waitUntil([&] { return player.framesShown() >= 2; }, 15000));
    center.postNotificationName(AppNotification::ToBackground);
    EXPECT_EQ(player.state(), LivePlayer::State::Stopped);
    // The earlier stop may still be closing its stream at this point, and the player must go to
    // Opening all the same.
    center.postNotificationName(AppNotification::EndBackground);
    EXPECT_EQ(player.state(), LivePlayer::State::Opening);

    player.setFollowsApplicationState(false);
    EXPECT_EQ(center.observerCount(AppNotification::ToBackground), 0);
    // The player is opening when it stops following, so a state that stays at Opening shows that
    // the notification no longer reaches it.
    center.postNotificationName(AppNotification::ToBackground);
    EXPECT_EQ(player.state(), LivePlayer::State::Opening);
}
