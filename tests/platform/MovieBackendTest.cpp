/*
 * Runs the movie player with no engine module to load. The module folder is pointed at an empty
 * directory, and then a backend, a player and the player's view are asked for in turn.
 */
#include "MovieBackend.h"
#include "LogCapture.h"
#include "MoviePlayerController.h"
#include "NotificationCenter.h"
#include "TestEnv.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Without its engine module the player plays nothing, says why, and every
// call stays harmless; the log names the module and the folders looked in.
TEST(MovieBackend, WithoutTheEngineThePlayerStaysEmptyAndSaysWhy)
{
    QTemporaryDir empty;
    // Has to come before create(), which searches this folder for the module.
    ScopedEnv modules("ZORVIK_PLUGIN_DIR", empty.path());
    const LogCapture log;
    EXPECT_EQ(MovieBackend::create({}), nullptr);
    EXPECT_EQ(log.warnings("zorvik.modules", {QStringLiteral("libzorvik_multimedia.so"), empty.path()}).size(), 1)
        << log.warnings("zorvik.modules").join(u'\n').toStdString();

    MoviePlayerController player(QUrl::fromLocalFile(empty.filePath(QStringLiteral("clip.mp4"))));
    EXPECT_FALSE(player.errorString().isEmpty());
    // Counts state notifications: play, pause and stop leave the state at Stopped, so none may be
    // posted.
    int stateReports = 0;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(&observer,
                                                    MoviePlayerController::PlaybackStateDidChangeNotification,
                                                    [&](const Notification &) { ++stateReports; });
    player.play();
    EXPECT_EQ(player.playbackState(), MoviePlayerController::Stopped);
    player.setCurrentPlaybackTime(3);
    player.pause();
    player.setVolume(0.25f);
    // The volume is kept by the player even with no engine to apply it to.
    EXPECT_FLOAT_EQ(player.volume(), 0.25f);
    EXPECT_EQ(player.duration(), 0.0);
    EXPECT_EQ(player.loadState(), MoviePlayerController::LoadStateUnknown);
    player.stop();
    EXPECT_EQ(player.playbackState(), MoviePlayerController::Stopped);
    EXPECT_EQ(stateReports, 0);

    // Its view is black: no frame came.
    MoviePlayerView *view = player.view();
    view->resize(80, 60);
    const QImage picture = view->grab().toImage();
    EXPECT_EQ(picture.pixelColor(40, 30), QColor(Qt::black));
    EXPECT_TRUE(view->currentImage().isNull());
    // The view goes before the player, whose destructor runs at the end of the test and must cope
    // with that.
    delete view;
}
