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
    QProcess process;
    process.start(sim, {"--card", testHome() + "/card", "--env-file", envFile});
    ASSERT_TRUE(process.waitForStarted());
    // The first start makes the card (ffmpeg): slow on a busy machine.
    ASSERT_TRUE(waitUntil([&] { return QFile(envFile).size() > 0; }, 60000));
    QFile file(envFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = qgetenv("ZORVIK_LIVE_URL");
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QByteArray assignment = line.trimmed().mid(QByteArray("export ").size());
        const int eq = assignment.indexOf('=');
        if (line.startsWith("export ") && eq > 0)
            qputenv(assignment.left(eq).constData(), assignment.mid(eq + 1));
    }
    ASSERT_TRUE(qgetenv("ZORVIK_LIVE_URL").startsWith("rtsp://127.0.0.1:"));

    KDSocketServe::sharedSocketServe()->reset();
    CameraLinkHooks::resetToDefaults();
    HVManagerCenter::sharedValueManager()->setMutDicAllSetting(std::nullopt);
    CaptiveNetwork::setSource([] {
        return QList<CaptiveNetwork::Interface>{{QStringLiteral("wlan0"), QVariantMap{{"SSID", "Q47_SIM"}}}};
    });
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
    CaptiveNetwork::setSource(nullptr);
    KDSocketServe::sharedSocketServe()->reset();
    StatusBar::setHidden(false);
    qputenv("ZORVIK_LIVE_URL", saved);
    process.kill();
    process.waitForFinished(5000);
}
