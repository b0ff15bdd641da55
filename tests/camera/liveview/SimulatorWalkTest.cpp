#include "CameraLinkHooks.h"
#include "CaptiveNetwork.h"
#include "Clock.h"
#include "EaglUIView.h"
#include "HVCameraBottomView.h"
#include "HVCameraPlayView.h"
#include "HVCameraViewController.h"
#include "HVConnecViewController.h"
#include "HVManagerCenter.h"
#include "JNFatherNavigationController.h"
#include "JNSquareController.h"
#include "KDSocketServe.h"
#include "LivePlayer.h"
#include "LiveViewArt.h"
#include "MainThread.h"
#include "TestEnv.h"
#include "Window.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>

// What scripts/run shows: the simulator (camera, live picture) on loopback, the
// square's camera button, the connect screen, then the live view with the
// simulator's moving picture.
TEST(SimulatorWalk, CameraButtonLeadsToTheLiveViewWithTheSimulatorsMovingPicture)
{
    const QString sim = QCoreApplication::applicationDirPath() + "/../tools/sim/zorvik-sim";
    if (!QFile::exists(sim))
        GTEST_SKIP() << "zorvik-sim is not built";
    const QString envFile = testHome() + "/sim.env";
    // A command port chosen by the caller, the others any free port.
    quint16 commandPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        commandPort = probe.serverPort();
    }
    QProcess process;
    process.start(sim, {"--card", testHome() + "/card", "--env-file", envFile, "--command-port",
                        QString::number(commandPort), "--data-port", "0", "--http-port", "0", "--rtsp-port", "0"});
    ASSERT_TRUE(process.waitForStarted());
    // The first start makes the card (ffmpeg): slow on a busy machine.
    ASSERT_TRUE(waitUntil([&] { return QFile(envFile).size() > 0; }, 120000));
    QFile file(envFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The app is started with nothing but the simulator's environment, as by hand:
    // no network source of the test's own, the Wi-Fi network comes from the file.
    CaptiveNetwork::setSource(nullptr);
    QList<QPair<QByteArray, QByteArray>> saved;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QByteArray assignment = line.trimmed().mid(QByteArray("export ").size());
        const int eq = assignment.indexOf('=');
        if (line.startsWith("export ") && eq > 0) {
            saved.append({assignment.left(eq), qgetenv(assignment.left(eq).constData())});
            qputenv(assignment.left(eq).constData(), assignment.mid(eq + 1));
        }
    }
    ASSERT_TRUE(qgetenv("ZORVIK_LIVE_URL").startsWith("rtsp://127.0.0.1:"));
    EXPECT_EQ(qgetenv("ZORVIK_COMMAND_PORT"), QByteArray::number(commandPort));
    EXPECT_EQ(qgetenv("ZORVIK_WIFI_SSID"), "Q47_SIM");
    EXPECT_FALSE(qgetenv("ZORVIK_WIFI_BSSID").isEmpty());

    KDSocketServe::sharedSocketServe()->reset();
    CameraLinkHooks::resetToDefaults();
    HVManagerCenter::sharedValueManager()->setMutDicAllSetting(std::nullopt);
    {
        // The app's timers (the connect screen's push, the layout waits, the
        // record-time poll) run on the test's clock; the simulator, in its own
        // process, and the live picture run in real time.
        ManualClock clock;
        Window window;
        auto *square = new JNSquareController();
        auto *nav = new JNFatherNavigationController(square);
        window.setRootViewController(nav);
        window.show();
        QTest::mouseClick(square->cameraButton(), Qt::LeftButton);
        auto *connect = qobject_cast<HVConnecViewController *>(nav->topViewController());
        ASSERT_NE(connect, nullptr);
        ASSERT_TRUE(waitUntil(
            [&] { return Delayed::isPending(connect, QString::fromLatin1(HVConnecViewController::kGoMainKey)); },
            15000));
        clock.advance(HVConnecViewController::kPushDelayMs);
        auto *live = qobject_cast<HVCameraViewController *>(nav->topViewController());
        ASSERT_NE(live, nullptr);
        clock.advance(HVCameraViewController::kLayoutWaitMs);
        ASSERT_TRUE(waitUntil([&] { return live->mediaPlayer()->framesShown() > 10; }, 20000));
        const QImage a = live->cameraPlayView()->playView()->currentFrame();
        const quint64 shown = live->mediaPlayer()->framesShown();
        ASSERT_TRUE(waitUntil([&] { return live->mediaPlayer()->framesShown() > shown + 10; }, 10000));
        EXPECT_NE(a, live->cameraPlayView()->playView()->currentFrame()) << "the picture moves";
        EXPECT_EQ(live->cameraBottomView()->labelResolution()->text(),
                  HVManagerCenter::getValueWithPrama("video_resolution").toString());
        saveScreenshot(&window, "live_view_simulator");

        // A clip, then a photo in each mode: every new file becomes the album button's picture.
        LiveViewButton *album = live->cameraBottomView()->buttonFileManager();
        QImage before = album->normalImage();
        const auto albumChanged = [&] {
            const bool changed =
                waitUntil([&] { return album->normalImage() != before && live->cameraStatus() == 0; }, 20000);
            before = album->normalImage();
            return changed;
        };
        QTest::mouseClick(live->cameraBottomView()->buttonOperation(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return live->cameraStatus() == 2; }, 5000));
        // The camera tells its own record time at the first tick of the poll.
        clock.advance(HVCameraViewController::kRecordPollMs);
        ASSERT_TRUE(waitUntil([&] { return live->recordClockFromCamera(); }, 5000));
        QTest::mouseClick(live->cameraBottomView()->buttonOperation(), Qt::LeftButton);
        ASSERT_TRUE(albumChanged()) << "the clip's key frame";
        // The simulator says "vf_start" after the recording, as a camera does:
        // the frozen picture moves again (the screen's own check is not due yet).
        ASSERT_TRUE(waitUntil(
            [&] {
                return live->mediaPlayer()->isPlaying() && live->cameraPlayView()->playView()->snapshotImage().isNull();
            },
            15000));
        QTest::mouseClick(live->cameraView()->segment()->segmentButton(1), Qt::LeftButton);
        clock.advance(HVCameraViewController::kLayoutWaitMs);
        ASSERT_EQ(live->currentMode(), 2u);
        for (int mode = 0; mode < 4; ++mode) {
            QTest::mouseClick(live->cameraBottomView()->buttonCapture(), Qt::LeftButton);
            ASSERT_TRUE(waitUntil([&] { return live->menuView() && live->menuView()->isOpen(); }));
            QTest::mouseClick(live->menuView()->itemButton(mode), Qt::LeftButton);
            // The shutter takes taps again once the camera has accepted the mode.
            ASSERT_TRUE(waitUntil(
                [&] {
                    return live->currentPhotoMode() == unsigned(mode) &&
                           live->cameraBottomView()->buttonOperation()->isEnabled();
                },
                5000))
                << mode;
            QTest::mouseClick(live->cameraBottomView()->buttonOperation(), Qt::LeftButton);
            if (mode == 1) {
                ASSERT_TRUE(waitUntil([&] { return live->cameraStatus() == 4; }, 5000));
                QTest::mouseClick(live->cameraBottomView()->buttonOperation(), Qt::LeftButton); // stops the timelapse
            }
            ASSERT_TRUE(albumChanged()) << "photo mode " << mode;
        }
    }
    KDSocketServe::sharedSocketServe()->reset();
    StatusBar::setHidden(false);
    for (const auto &variable : saved) {
        if (variable.second.isEmpty())
            qunsetenv(variable.first.constData());
        else
            qputenv(variable.first.constData(), variable.second);
    }
    process.kill();
    process.waitForFinished(5000);
}

TEST(SimulatorWalk, SimulatorRefusesABadPortAndTellsWhy)
{
    const QString sim = QCoreApplication::applicationDirPath() + "/../tools/sim/zorvik-sim";
    if (!QFile::exists(sim))
        GTEST_SKIP() << "zorvik-sim is not built";
    for (const char *option : {"--command-port", "--data-port", "--http-port", "--rtsp-port"}) {
        SCOPED_TRACE(option);
        QProcess process;
        process.start(sim, {"--card", testHome() + "/card", option, "70000"});
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 2);
        EXPECT_TRUE(process.readAllStandardError().contains("port number"));
    }
}
