#include "Analytics.h"
#include "AppNames.h"
#include "CameraLinkHooks.h"
#include "DiskCache.h"
#include "FakeCamera.h"
#include "FirmwareCheck.h"
#include "FirstFrame.h"
#include "HVAppDelegate.h"
#include "HVFileUtilPlus.h"
#include "HVLeadImgView.h"
#include "HVManagerCenter.h"
#include "HVSendCommandHandler.h"
#include "IdleTimer.h"
#include "ImageLoader.h"
#include "InternationalControl.h"
#include "JNFatherNavigationController.h"
#include "JNSettingViewController.h"
#include "JNSquareController.h"
#include "KDSocketServe.h"
#include "Localization.h"
#include "LoopbackHttpServer.h"
#include "NotificationCenter.h"
#include "Paths.h"
#include "ReachabilityMonitor.h"
#include "ShareService.h"
#include "TestEnv.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSemaphore>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

namespace {

// Qt's list compare hands null to memcmp for empty lists of plain values,
// which the sanitizer build rejects; compare as standard vectors.
std::vector<bool> vec(const QList<bool> &list)
{
    return std::vector<bool>(list.begin(), list.end());
}

QString cachesChild(const QString &name)
{
    return QDir(Paths::caches()).filePath(name);
}

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

class AppDelegateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ReachabilityMonitor::sharedManager().useFake(true);
        ShareService::shared().reset();
        Analytics::shared().reset();
        HVAppDelegate::setShortVersionForTesting(QStringLiteral("1.0.0"));
        // Each test starts before the launch has set the version.
        QCoreApplication::setApplicationVersion(QString());
    }
    void TearDown() override
    {
        ReachabilityMonitor::sharedManager().stopMonitoring();
        ReachabilityMonitor::sharedManager().setReachabilityStatusChangeBlock(nullptr);
        HVAppDelegate::setShortVersionForTesting(QString());
        HVFileUtilPlus::setKeyedCacheClear(nullptr);
        CameraLinkHooks::resetToDefaults();
        KDSocketServe::sharedSocketServe()->reset();
    }
};

} // namespace

TEST_F(AppDelegateTest, FreshProfileLaunch)
{
    // Left-overs of an earlier run in the download folder.
    touch(QDir(cachesChild(QStringLiteral("QuonFileDown"))).filePath(QStringLiteral("old.jpg")));

    HVAppDelegate app;
    EXPECT_TRUE(app.applicationDidFinishLaunchingWithOptions());

    EXPECT_TRUE(IdleTimer::isDisabled());
    EXPECT_EQ(Analytics::shared().channel(), QStringLiteral("AppStore"));
    EXPECT_TRUE(Analytics::shared().crashReportEnabled());
    EXPECT_EQ(Analytics::shared().reportRequest(QStringLiteral("http://127.0.0.1/a")),
              QStringLiteral("http://127.0.0.1/a"));
    EXPECT_EQ(UserDefaults::standard().stringForKey(QStringLiteral("userLanguage")), QStringLiteral("zh-Hans"));
    EXPECT_EQ(UserDefaults::standard().stringForKey(QStringLiteral("last_run_version_of_application")),
              QStringLiteral("1.0.0"));
    // Texts still follow the phone's language, whatever was recorded.
    EXPECT_EQ(localized("Back"), QStringLiteral("Back"));

    const QDir down(cachesChild(QStringLiteral("QuonFileDown")));
    EXPECT_TRUE(down.exists());
    EXPECT_TRUE(down.entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    const QDir firmware(cachesChild(QStringLiteral("FireWareFile")));
    EXPECT_TRUE(firmware.exists());
    EXPECT_TRUE(firmware.entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    ASSERT_NE(app.window(), nullptr);
    ASSERT_NE(app.navigationController(), nullptr);
    ASSERT_EQ(app.navigationController()->count(), 1);
    auto *square = qobject_cast<JNSquareController *>(app.navigationController()->topViewController());
    EXPECT_NE(square, nullptr);
    EXPECT_FALSE(StatusBar::isHidden());
    EXPECT_TRUE(StatusBar::isLightContent());
    // The window paints once the square has the cache's answer.
    ASSERT_TRUE(waitUntil([&] { return app.window()->isVisible() && square && square->isFirstPictureReady(); }, 20000));
    saveScreenshot(app.window(), QStringLiteral("app_launch_square"));
}

TEST_F(AppDelegateTest, RelaunchKeepsOrForgetsFirmwareByVersion)
{
    struct Case
    {
        const char *storedVersion;
        bool firmwareKept;
    };
    const Case cases[] = {{"1.0.0", true}, {"0.9.0", false}};
    for (const Case &c : cases) {
        UserDefaults::standard().setObjectForKey(QString::fromLatin1(c.storedVersion),
                                                 QStringLiteral("last_run_version_of_application"));
        UserDefaults::standard().setObjectForKey(QByteArray("archived"), QStringLiteral("pxw_server_firmware_info"));
        const QString firmwareFile =
            QDir(cachesChild(QStringLiteral("FireWareFile"))).filePath(QStringLiteral("fw.bin"));
        touch(firmwareFile);

        HVAppDelegate app;
        app.applicationDidFinishLaunchingWithOptions();
        EXPECT_EQ(UserDefaults::standard().contains(QStringLiteral("pxw_server_firmware_info")), c.firmwareKept)
            << c.storedVersion;
        EXPECT_EQ(QFile::exists(firmwareFile), c.firmwareKept) << c.storedVersion;
        EXPECT_TRUE(QDir(cachesChild(QStringLiteral("FireWareFile"))).exists());
        EXPECT_EQ(UserDefaults::standard().stringForKey(QStringLiteral("last_run_version_of_application")),
                  QStringLiteral("1.0.0"));
    }
}

// Steps 6 to 8 of the launch (the sharing keys, a fresh download folder, the
// new-version check) are done, in that order, by the time the launch answers:
// also while what the first picture does not need still waits for it.
TEST_F(AppDelegateTest, SharingFolderAndVersionAreDoneWhenTheLaunchAnswers)
{
    const QString leftOver = QDir(cachesChild(QStringLiteral("QuonFileDown"))).filePath(QStringLiteral("old.jpg"));
    touch(leftOver);
    UserDefaults::standard().setObjectForKey(QStringLiteral("0.9.0"),
                                             QStringLiteral("last_run_version_of_application"));
    UserDefaults::standard().setObjectForKey(QByteArray("archived"), QStringLiteral("pxw_server_firmware_info"));
    QSettings file(QDir(Paths::config()).filePath(QStringLiteral("zorvik.ini")), QSettings::IniFormat);
    file.setValue(QStringLiteral("endpoints/share_app_key"), QStringLiteral("k-share"));
    file.sync();

    FirstFrame::hold();
    HVAppDelegate app;
    EXPECT_TRUE(app.applicationDidFinishLaunchingWithOptions());
    EXPECT_TRUE(ShareService::shared().isRegistered());
    EXPECT_FALSE(QFile::exists(leftOver));
    EXPECT_TRUE(QDir(cachesChild(QStringLiteral("QuonFileDown"))).exists());
    EXPECT_FALSE(UserDefaults::standard().contains(QStringLiteral("pxw_server_firmware_info")));
    EXPECT_EQ(UserDefaults::standard().stringForKey(QStringLiteral("last_run_version_of_application")),
              QStringLiteral("1.0.0"));
    FirstFrame::release();
}

// The same seen from outside: the program, started to quit once its first
// picture is painted, has forgotten an older version's firmware by then.
TEST_F(AppDelegateTest, TheProgramChecksTheVersionBeforeItsFirstPaint)
{
    QTemporaryDir home;
    const QString firmwareFile =
        QDir(home.filePath(QStringLiteral("Caches/FireWareFile"))).filePath(QStringLiteral("fw.bin"));
    {
        ScopedEnv other("ZORVIK_HOME", home.path());
        ASSERT_EQ(Paths::caches(), home.filePath(QStringLiteral("Caches")));
        touch(firmwareFile);
        UserDefaults::standard().reload();
        UserDefaults::standard().setObjectForKey(QStringLiteral("0.9.0"),
                                                 QStringLiteral("last_run_version_of_application"));
        UserDefaults::standard().setObjectForKey(QByteArray("archived"), QStringLiteral("pxw_server_firmware_info"));
        UserDefaults::standard().synchronize();
    }
    UserDefaults::standard().reload();
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZORVIK_HOME"), home.path());
    env.insert(QStringLiteral("ZORVIK_SERVER_URL"), QStringLiteral("http://127.0.0.1:9"));
    env.insert(QStringLiteral("ZORVIK_QUIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(ZORVIK_APP_PATH), {});
    ASSERT_TRUE(program.waitForFinished(120000));
    ASSERT_TRUE(program.readAllStandardOutput().contains("first paint"));

    EXPECT_FALSE(QFile::exists(firmwareFile));
    EXPECT_TRUE(QFileInfo(firmwareFile).absoluteDir().exists());
    {
        ScopedEnv other("ZORVIK_HOME", home.path());
        UserDefaults::standard().reload();
        EXPECT_EQ(UserDefaults::standard().stringForKey(QStringLiteral("last_run_version_of_application")),
                  QStringLiteral(ZORVIK_VERSION));
        EXPECT_FALSE(UserDefaults::standard().contains(QStringLiteral("pxw_server_firmware_info")));
    }
    UserDefaults::standard().reload();
}

TEST_F(AppDelegateTest, TheBuildVersionIsTheApplicationVersion)
{
    // No override: what the launch stores is the version this build carries,
    // so the next release's first launch forgets the old firmware information.
    HVAppDelegate::setShortVersionForTesting(QString());
    ASSERT_TRUE(QCoreApplication::applicationVersion().isEmpty());
    UserDefaults::standard().setObjectForKey(QStringLiteral("0.0.1"),
                                             QStringLiteral("last_run_version_of_application"));
    UserDefaults::standard().setObjectForKey(QByteArray("archived"), QStringLiteral("pxw_server_firmware_info"));

    HVAppDelegate app;
    app.applicationDidFinishLaunchingWithOptions();
    EXPECT_EQ(UserDefaults::standard().stringForKey(QStringLiteral("last_run_version_of_application")),
              QStringLiteral(ZORVIK_VERSION));
    EXPECT_FALSE(UserDefaults::standard().contains(QStringLiteral("pxw_server_firmware_info")));
}

// The community settings, opened from the square as the user does, show the
// version this build carries ("v1.0.0"), not a bare "v".
TEST_F(AppDelegateTest, CommunitySettingsShowTheBuildsVersion)
{
    HVAppDelegate app;
    app.applicationDidFinishLaunchingWithOptions();
    EXPECT_EQ(QCoreApplication::applicationVersion(), QStringLiteral(ZORVIK_VERSION));
    auto *square = qobject_cast<JNSquareController *>(app.navigationController()->topViewController());
    ASSERT_TRUE(square);
    // The window paints once the square has the cache's answer.
    ASSERT_TRUE(waitUntil([&] { return square->isFirstPictureReady(); }, 20000));
    // A first launch: the square's guide goes with a tap first.
    HVLeadImgView *guide = HVLeadImgView::shareLeadImgView();
    ASSERT_TRUE(waitUntil([&] { return guide->isShown(); }));
    QTest::mouseClick(guide, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !guide->isShown(); }));
    QTest::mouseClick(square->settingsButton(), Qt::LeftButton);
    JNSettingViewController *settings = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        settings = qobject_cast<JNSettingViewController *>(app.navigationController()->topViewController());
        return settings != nullptr;
    }));
    EXPECT_EQ(settings->detailLabelAt(0)->text(), QStringLiteral("v" ZORVIK_VERSION));
    saveScreenshot(app.window(), QStringLiteral("community_settings_version"));
}

// The square's first-launch guide, laid over the window while the square is
// built (before the window has its stack), still belongs to the square: a
// screen that comes on top without a touch takes it away with it.
TEST_F(AppDelegateTest, TheSquaresGuideGoesWhenAnotherScreenComesOnTop)
{
    HVAppDelegate app;
    app.applicationDidFinishLaunchingWithOptions();
    HVLeadImgView *guide = HVLeadImgView::shareLeadImgView();
    ASSERT_TRUE(waitUntil([&] { return guide->isShown(); }));
    NavigationController *nav = app.navigationController();
    nav->pushViewController(new ViewController(), false);
    EXPECT_FALSE(guide->isShown());
    nav->popViewControllerAnimated(false);
    EXPECT_FALSE(guide->isShown()) << "once per installation";
}

TEST_F(AppDelegateTest, LifeCycleNotifications)
{
    HVAppDelegate app;
    app.applicationDidFinishLaunchingWithOptions();
    QStringList seen;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(&observer, QString(), [&](const Notification &n) {
        if (n.name.startsWith(QLatin1String("app")))
            seen << n.name;
    });
    app.applicationDidBecomeActive();
    app.applicationDidEnterBackground();
    app.applicationDidBecomeActive();
    EXPECT_EQ(seen, (QStringList{AppNotification::EndBackground, AppNotification::ToBackground,
                                 AppNotification::EndBackground}));
}

TEST_F(AppDelegateTest, ReachabilityDrivesTheFirmwareCheckWithOneHandler)
{
    HVAppDelegate app;
    app.applicationDidFinishLaunchingWithOptions();
    RecordingFirmwareCheck check;
    app.setFirmwareCheck(&check);
    ReachabilityMonitor &monitor = ReachabilityMonitor::sharedManager();

    // Repeated activations before the status is known ask nothing.
    for (int i = 0; i < 3; ++i)
        app.applicationDidBecomeActive();
    settleEvents();
    EXPECT_TRUE(check.requests().isEmpty());

    struct Step
    {
        int status;
        QList<bool> expected; // requests this change adds
    };
    const Step steps[] = {
        {ReachabilityMonitor::ReachableViaWiFi, {true}}, {ReachabilityMonitor::ReachableViaWWAN, {false}},
        {ReachabilityMonitor::NotReachable, {}},         {ReachabilityMonitor::Unknown, {}},
        {ReachabilityMonitor::ReachableViaWiFi, {true}},
    };
    for (const Step &step : steps) {
        check.clear();
        monitor.setFakeStatus(step.status);
        EXPECT_EQ(vec(check.requests()), vec(step.expected)) << step.status;
    }

    // Becoming active on Wi-Fi reports the status once.
    check.clear();
    app.applicationDidBecomeActive();
    app.applicationDidBecomeActive();
    waitUntil([&] { return !check.requests().isEmpty(); }, 1000);
    settleEvents();
    EXPECT_EQ(vec(check.requests()), std::vector<bool>{true});
}

TEST_F(AppDelegateTest, TerminationDeletesBothFoldersAfterPendingCleanUps)
{
    HVAppDelegate app;
    app.applicationDidFinishLaunchingWithOptions();
    int stopWrites = 0;
    app.setSessionStopWriter([&] { ++stopWrites; });
    // A slow clean-up still running when the application ends would re-create
    // the download folder after termination deleted it, and clear the keyed
    // cache on its worker while termination clears it on the main thread. Its
    // work waits for a gate that opens only once termination runs.
    QSemaphore gate;
    std::mutex mutex;
    QList<bool> keyedClearsOnMain;
    HVFileUtilPlus::setKeyedCacheClear([&] {
        gate.acquire();
        std::lock_guard<std::mutex> lock(mutex);
        keyedClearsOnMain << (QThread::currentThread() == qApp->thread());
    });
    touch(QDir(HVFileUtilPlus::getFilePath(QStringLiteral("QuonFileFinished"))).filePath(QStringLiteral("done.mp4")));
    HVFileUtilPlus::cleanCachesDirIfNeed();
    HVFileUtilPlus::cleanCachesDirIfNeed();
    QMetaObject::invokeMethod(
        qApp, [&] { gate.release(3); }, Qt::QueuedConnection);

    app.applicationWillTerminate();
    EXPECT_EQ(stopWrites, 1);
    EXPECT_EQ(HVFileUtilPlus::pendingCleanUps(), 0);
    // Two clean-ups on their worker, then the termination's own, never at once.
    EXPECT_EQ(keyedClearsOnMain, (QList<bool>{false, false, true}));
    settleEvents();
    EXPECT_FALSE(QFileInfo::exists(cachesChild(QStringLiteral("QuonFileDown"))));
    EXPECT_FALSE(QFileInfo::exists(cachesChild(QStringLiteral("QuonFileFinished"))));
}

TEST_F(AppDelegateTest, SharingKeysComeFromTheSettings)
{
    QSettings file(QDir(Paths::config()).filePath(QStringLiteral("zorvik.ini")), QSettings::IniFormat);
    file.setValue(QStringLiteral("endpoints/share_app_key"), QStringLiteral("k-share"));
    file.setValue(QStringLiteral("endpoints/qq_app_id"), QStringLiteral("100371282"));
    file.setValue(QStringLiteral("endpoints/wechat_app_id"), QStringLiteral("wx1234"));
    file.setValue(QStringLiteral("endpoints/qzone_app_secret"), QStringLiteral("s-qzone"));
    file.sync();

    HVAppDelegate app;
    app.applicationDidFinishLaunchingWithOptions();
    ShareService &share = ShareService::shared();
    EXPECT_TRUE(share.isRegistered());
    // Weibo has no key here and is left out; the others keep their order.
    EXPECT_EQ(share.connectedServices(),
              (QStringList{QStringLiteral("QQ"), QStringLiteral("WeChat"), QStringLiteral("QZone")}));
    EXPECT_FALSE(share.hasKeyFor(ShareService::SinaWeibo));

    EXPECT_TRUE(app.applicationHandleOpenURL(QUrl(QStringLiteral("wx1234://oauth?code=1"))));
    EXPECT_TRUE(app.applicationHandleOpenURL(QUrl(QStringLiteral("tencent100371282://qzapp"))));
    EXPECT_TRUE(app.applicationOpenURLSourceApplicationAnnotation(QUrl(QStringLiteral("QQ05fb8b52://response")),
                                                                  QStringLiteral("com.tencent.mqq"), QVariant()));
    EXPECT_FALSE(app.applicationHandleOpenURL(QUrl(QStringLiteral("https://127.0.0.1/other"))));
}

TEST_F(AppDelegateTest, OrientationFollowsTheTopScreen)
{
    HVAppDelegate none;
    EXPECT_EQ(none.applicationSupportedInterfaceOrientationsForWindow(), 26);
}

TEST_F(AppDelegateTest, TerminationWritesTheStopCommandPastABlockedQueue)
{
    FakeCamera camera;
    ASSERT_TRUE(camera.start());
    camera.exportEndpoints();
    KDSocketServe *serve = KDSocketServe::sharedSocketServe();
    serve->reset();
    HVAppDelegate app;
    app.applicationDidFinishLaunchingWithOptions();

    HVSendCommandHandler::connectSocket();
    ASSERT_TRUE(camera.waitForCommandConnection());
    ASSERT_TRUE(waitUntil([&] { return serve->socket() && serve->socket()->isConnected(); }));
    HVSendCommandHandler::startSession();
    ASSERT_TRUE(camera.waitForCommand(257));
    ASSERT_TRUE(waitUntil([&] { return serve->tokenNumber() == camera.token(); }));
    // A command the camera never answers holds the send queue.
    camera.setSilent(3);
    HVSendCommandHandler::getAllCurrentSettings();
    ASSERT_TRUE(camera.waitForCommand(3));

    app.applicationWillTerminate();
    ASSERT_TRUE(camera.waitForCommand(258, 2000));
    const QJsonObject stop = camera.commands().constLast();
    EXPECT_EQ(stop.value(QStringLiteral("msg_id")).toInt(), 258);
    EXPECT_EQ(stop.value(QStringLiteral("token")).toInt(), camera.token());
    EXPECT_EQ(HVFileUtilPlus::pendingCleanUps(), 0);
    EXPECT_FALSE(QFileInfo::exists(cachesChild(QStringLiteral("QuonFileDown"))));
}

TEST_F(AppDelegateTest, SessionStartAndStopRunTheCleanUp)
{
    HVAppDelegate app;
    app.applicationDidFinishLaunchingWithOptions();
    touch(QDir(cachesChild(QStringLiteral("QuonFileDown"))).filePath(QStringLiteral("left.jpg")));
    DiskCache::shared().setStringForKey(QStringLiteral("12"), QStringLiteral("duration-key"), 86400);
    CameraLinkHooks::cleanCachesDirIfNeed();
    HVFileUtilPlus::waitForCleanUps();
    EXPECT_TRUE(QDir(cachesChild(QStringLiteral("QuonFileDown"))).isEmpty());
    EXPECT_FALSE(DiskCache::shared().hasEntryForKey(QStringLiteral("duration-key")));
}

TEST_F(AppDelegateTest, CameraErrorEventsWriteTheSettingsStore)
{
    HVAppDelegate app;
    app.applicationDidFinishLaunchingWithOptions();
    HVManagerCenter::sharedValueManager()->getMutDicALLSetting(
        QByteArray(R"({"rval":0,"msg_id":3,"param":[{"sd_card_status":"insert"}]})"));
    CameraLinkHooks::setSettingValue(QStringLiteral("sd_card_status"), QStringLiteral("remove"));
    EXPECT_EQ(HVManagerCenter::getValueWithPrama(QStringLiteral("sd_card_status")).toString(), QString("remove"));
    EXPECT_EQ(CameraLinkHooks::settingValue(QStringLiteral("sd_card_status")), QString("remove"));
}

namespace {

// A launch offline with no cached feed asks for no picture; the session start
// that follows empties the web pictures on the clean-up's worker, which is then
// the first to ask for the shared loader. Answers 0 when the picture a screen
// asks for afterwards arrives; otherwise says on stderr what went wrong.
int pictureAfterTheFirstCleanUp()
{
    LoopbackHttpServer server;
    if (!server.start())
        return 3;
    server.setPng(QStringLiteral("/first.png"), 40, 30, 0x2e7d32);
    HVAppDelegate app;
    app.applicationDidFinishLaunchingWithOptions();
    CameraLinkHooks::cleanCachesDirIfNeed();
    HVFileUtilPlus::waitForCleanUps();

    ImageLoader &loader = ImageLoader::shared();
    if (loader.thread() != QCoreApplication::instance()->thread())
        std::fputs("the shared loader lives on the clean-up's worker\n", stderr);
    QObject screen;
    QImage picture;
    bool answered = false;
    loader.load(QUrl(server.baseUrl() + QStringLiteral("/first.png")), &screen,
                [&](const QImage &image, const QString &) {
                    picture = image;
                    answered = true;
                });
    if (!waitUntil([&] { return answered; }, 20000)) {
        std::fputs("the picture never arrived\n", stderr);
        return 1;
    }
    if (picture.size() != QSize(40, 30)) {
        std::fputs("no picture came\n", stderr);
        return 2;
    }
    return loader.thread() == QCoreApplication::instance()->thread() ? 0 : 4;
}

} // namespace

TEST_F(AppDelegateTest, TheLoaderMadeFirstByTheCleanUpWorkerDeliversPictures)
{
    // In a process of its own: in this one an earlier test may have made the loader.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(pictureAfterTheFirstCleanUp()), ::testing::ExitedWithCode(0), "");
}
