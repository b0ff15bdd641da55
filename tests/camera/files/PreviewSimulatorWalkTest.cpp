/*
 * Checks the path of one video from the simulator's card to moving pictures on screen. The
 * simulator's environment file is loaded first, then the link is connected, a session token
 * obtained and the folder listed, in that order, each step waiting for the answer to the last. The
 * first video of the listing is handed to the preview, which fetches its key frame and then plays
 * it in the movie player. No manual clock is used here, so all waits run in real time.
 */
#include "HVFileManagerObject.h"
#include "HVPreviewPhotoViewController.h"
#include "HVSendCommandHandler.h"
#include "JNFatherNavigationController.h"
#include "KDSocketServe.h"
#include "KDSocketServeDelegate.h"
#include "MoviePlayerViewController.h"
#include "NotificationCenter.h"
#include "TestEnv.h"
#include "Window.h"

#include "../../viewers/PlayerTestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {
// Keeps the camera's answer to a directory listing.
struct ListingReply : KDSocketServeDelegate
{
    // Empty until a listing arrives, which is what the test polls for. A later listing would
    // replace it.
    QVariantMap reply;
    void socketServeSuccess(KDSocketServe *, const QVariantMap &r) override
    {
        // Answers with other ids reach this delegate too and must not end the wait for the
        // listing.
        if (r.value(QStringLiteral("msg_id")).toInt() == 1282)
            reply = r;
    }
};
} // namespace

// What scripts/run shows of a video on the simulator's card: listed by the
// camera, opened in the preview as the file browser opens it, its key frame
// from the camera and its low-resolution copy playing over HTTP.
TEST(PreviewSimulatorWalk, AVideoOnTheCardOpensInThePreviewAndPlays)
{
    const QString sim = QCoreApplication::applicationDirPath() + "/../tools/sim/zorvik-sim";
    if (!QFile::exists(sim))
        GTEST_SKIP() << "zorvik-sim is not built";
    const QString envFile = testHome() + "/sim.env";
    QProcess process;
    process.start(sim, {"--card", testHome() + "/card", "--env-file", envFile, "--command-port", "0", "--data-port",
                        "0", "--http-port", "0", "--rtsp-port", "0"});
    ASSERT_TRUE(process.waitForStarted());
    // The first start makes the card (ffmpeg): slow on a busy machine.
    ASSERT_TRUE(waitUntil([&] { return QFile(envFile).size() > 0; }, 120000));
    QFile file(envFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QList<QPair<QByteArray, QByteArray>> saved;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QByteArray assignment = line.trimmed().mid(QByteArray("export ").size());
        const int eq = assignment.indexOf('=');
        if (line.startsWith("export ") && eq > 0) {
            saved.append({assignment.left(eq), qgetenv(assignment.left(eq).constData())});
            qputenv(assignment.left(eq).constData(), assignment.mid(eq + 1));
        }
    }
    // Makes sure the loaded variables point at a server on this machine before anything connects.
    ASSERT_TRUE(qgetenv("ZORVIK_CAMERA_HTTP").startsWith("http://127.0.0.1:"));

    KDSocketServe *serve = KDSocketServe::sharedSocketServe();
    serve->reset();
    // The observer below writes to this flag by reference, so it is declared before the owner and
    // outlives it.
    bool connected = false;
    QObject owner;
    // Registered before connectSocket, so that the notification cannot be missed.
    NotificationCenter::defaultCenter().addObserver(&owner, LinkNotification::ConnectSuccess,
                                                    [&](const Notification &) { connected = true; });
    HVSendCommandHandler::connectSocket();
    ASSERT_TRUE(waitUntil([&] { return connected; }, 20000));
    HVSendCommandHandler::startSession();
    ASSERT_TRUE(waitUntil([&] { return serve->tokenNumber() > 0; }, 20000));

    // The card's videos, as the file browser lists them.
    ListingReply listing;
    // Set before the request goes out, so the reply has somewhere to go. The delegate lives on
    // this function's stack and is taken off again before the function ends.
    serve->setDelegate(&listing);
    const QString param = QStringLiteral("/tmp/fuse_d/DCIM/100MEDIA/");
    HVSendCommandHandler::lsParam(param);
    ASSERT_TRUE(waitUntil([&] { return !listing.reply.isEmpty(); }, 20000));
    QList<HVFileManagerObject::Ptr> photos, videos;
    // Sorts the reply's entries into photos and videos; the folder is passed along with them.
    HVFileManagerObject::appendFolderListing(listing.reply.value("listing").toList(), param, photos, videos);
    ASSERT_FALSE(videos.isEmpty());
    const HVFileManagerObject::Ptr record = videos.first();
    // The record's main name field is expected to hold the low-resolution copy, recognisable by
    // "_thm".
    ASSERT_TRUE(record->name.contains("_thm")) << record->name.toStdString();

    {
        Window window;
        auto *nav = new JNFatherNavigationController(new ViewController());
        window.setRootViewController(nav);
        window.show();
        nav->pushViewController(new ViewController(), false);
        serve->removeQueue();
        auto *preview = new HVPreviewPhotoViewController(record);
        nav->pushViewController(preview, true);
        // The key frame comes from the camera's data socket.
        ASSERT_TRUE(waitUntil([&] { return preview->imageViewPlaceHolder()->width() == 320; }, 30000));
        settleEvents();
        saveScreenshot(&window, QStringLiteral("preview_simulator_key_frame"));

        QTest::mouseClick(preview->playButton(), Qt::LeftButton);
        MoviePlayerViewController *movie = preview->moviePlayer();
        ASSERT_NE(movie, nullptr);
        // More than ten frames, so that a single still picture does not pass for playback.
        ASSERT_TRUE(waitUntil([&] { return movie->moviePlayer()->framesShown() > 10; }, 30000))
            << movie->moviePlayer()->errorString().toStdString();
        EXPECT_GT(movie->moviePlayer()->duration(), 2.0);
        settleEvents();
        EXPECT_TRUE(PlayerTest::showsAPicture(window.grab().toImage(), QRect(0, 200, window.width(), 250)));
        saveScreenshot(&window, QStringLiteral("preview_simulator_playing"));
        QTest::mouseClick(movie->doneButton(), Qt::LeftButton);
    }
    // The listing object is about to go out of scope, so the shared socket object must stop
    // pointing to it.
    serve->setDelegate(nullptr);
    serve->reset();
    process.terminate();
    process.waitForFinished(10000);
    for (const auto &kv : saved)
        qputenv(kv.first.constData(), kv.second);
}
