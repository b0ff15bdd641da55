#include "HVAppDelegate.h"

#include "Analytics.h"
#include "AsyncSocket.h"
#include "Background.h"
#include "CameraLinkHooks.h"
#include "Clock.h"
#include "FirmwareCheck.h"
#include "FirstFrame.h"
#include "FirstPaintWatcher.h"
#include "Fonts.h"
#include "HVConnecViewController.h"
#include "HVDownServe.h"
#include "HVFailViewController.h"
#include "HVFileDownManager.h"
#include "HVFileUtilPlus.h"
#include "HVFileViewController.h"
#include "HVLeadImgView.h"
#include "HVManagerCenter.h"
#include "HVSendCommandHandler.h"
#include "HVSettingsViewController.h"
#include "HVUserDefaultsUtils.h"
#include "IdleTimer.h"
#include "ImageLoader.h"
#include "InternationalControl.h"
#include "JNFatherNavigationController.h"
#include "JNFeedCacheTool.h"
#include "JNFirmTipsViewController.h"
#include "JNFirmwareBackgroundDownload.h"
#include "JNFirmwareDownloadingProgressViewController.h"
#include "JNGuidingViewController.h"
#include "JNMallViewController.h"
#include "JNMyVideosViewController.h"
#include "JNPicBrowerVC.h"
#include "JNSecondBViewController.h"
#include "JNSettingViewController.h"
#include "JNSquareController.h"
#include "KDSocketServe.h"
#include "Localization.h"
#include "Logging.h"
#include "MainScreen.h"
#include "MediaPlayer.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "Paths.h"
#include "PhotoViewerSaveToAlbum.h"
#include "RQPhotoBrowser.h"
#include "ReachabilityMonitor.h"
#include "Routes.h"
#include "ShareService.h"
#include "SquareArt.h"
#include "UserDefaults.h"
#include "ViewController.h"
#include "Window.h"

#include <QApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
QPointer<HVAppDelegate> g_delegate;
QString g_versionOverride;
int g_signalPipe[2] = {-1, -1};

// A folder the launch makes afresh: a warning when it is not there and empty
// (its old files stay; the launch goes on).
void checkMadeAfresh(const QString &path)
{
    const QDir folder(path);
    if (path.isEmpty() || !folder.exists() || !folder.isEmpty())
        qCWarning(lcApp, "the folder %s could not be made afresh", qUtf8Printable(path));
}

void onQuitSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[0], &byte, 1);
}

// SIGINT and SIGTERM end the event loop normally, so the termination steps
// run (the stop command, the folder clean-up) as when the window is closed.
void quitOnSignals(QApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char byte;
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[1], &byte, 1);
        app.quit();
    });
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}
} // namespace

HVAppDelegate::HVAppDelegate()
{
    g_delegate = this;
    m_firmwareCheck = JNFirmwareBackgroundDownload::singletonPattern();
}

HVAppDelegate::~HVAppDelegate()
{
    if (m_window)
        delete m_window.data();
}

HVAppDelegate *HVAppDelegate::sharedDelegate()
{
    return g_delegate.data();
}

QString HVAppDelegate::shortVersion()
{
    if (!g_versionOverride.isEmpty())
        return g_versionOverride;
    const QString version = QCoreApplication::applicationVersion();
    // The build's own version, so that a new release counts as a new version.
    return version.isEmpty() ? QStringLiteral(ZORVIK_VERSION) : version;
}

void HVAppDelegate::setShortVersionForTesting(const QString &version)
{
    g_versionOverride = version;
}

void HVAppDelegate::setFirmwareCheck(FirmwareCheck *check)
{
    m_firmwareCheck = check ? check : JNFirmwareBackgroundDownload::singletonPattern();
}

JNFatherNavigationController *HVAppDelegate::navigationController() const
{
    return m_window ? qobject_cast<JNFatherNavigationController *>(m_window->rootViewController()) : nullptr;
}

void HVAppDelegate::installHooks()
{
    HVFileUtilPlus::setDownloadStops([] { HVFileDownManager::sharedFileDownManager()->removeDownTask(); },
                                     [] {
                                         HVDownServe::sharedDownServe()->pause();
                                         HVDownServe::sharedDownServe()->removeDownloadQueue();
                                     });
    // Every full-screen photo viewer offers to save its photo into the album.
    PhotoViewerSaveToAlbum::install();
    // The square's first-use picture goes over the whole window like the live view's.
    JNSquareController::setLeadImagePresenter([](const QString &name) {
        HVLeadImgView *guide = HVLeadImgView::shareLeadImgView();
        guide->addLeadImageViewWithImage(name, SquareArt::imageNamed(name, guide->size()));
    });
}

void HVAppDelegate::installRoutes()
{
    Routes::registerFactory(Route::CameraConnect, [](const QVariantMap &) { return new HVConnecViewController(); });
    Routes::registerFactory(Route::CameraNetworkGuide,
                            [](const QVariantMap &) { return new JNGuidingViewController(); });
    Routes::registerFactory(Route::ConnectionFailure, [](const QVariantMap &) { return new HVFailViewController(); });
    Routes::registerFactory(Route::CameraFileBrowser, [](const QVariantMap &) { return new HVFileViewController(); });
    Routes::registerFactory(Route::CameraSettings, [](const QVariantMap &) { return new HVSettingsViewController(); });
    Routes::registerFactory(Route::FirmwareInfo, [](const QVariantMap &) { return new JNFirmTipsViewController(); });
    Routes::registerFactory(Route::FirmwareDownload,
                            [](const QVariantMap &) { return new JNFirmwareDownloadingProgressViewController(); });
    Routes::registerFactory(Route::MediaPlayer, [](const QVariantMap &args) {
        // An album video ("local") plays without a title or share links.
        auto *player = new MediaPlayer();
        player->setUrlString(args.value(QStringLiteral("url")).toString());
        if (!args.value(QStringLiteral("local")).toBool()) {
            player->setTitle(args.value(QStringLiteral("title")).toString());
            player->setShareUrlString(args.value(QStringLiteral("shareUrl")).toString());
            player->setSharePictureUrlString(args.value(QStringLiteral("image")).toString());
        }
        return player;
    });
    Routes::registerFactory(Route::PhotoBrowser,
                            [](const QVariantMap &args) { return RQPhotoBrowser::browserForRoute(args); });
    Routes::registerFactory(Route::CommunityCategory, [](const QVariantMap &args) {
        auto *list = new JNSecondBViewController();
        const QString url = args.value(QStringLiteral("url")).toString();
        list->setRequestURLString(
            url.isEmpty() ? JNSecondBViewController::categoryURLString(args.value(QStringLiteral("type")).toString())
                          : url);
        list->setTitle(args.value(QStringLiteral("title")).toString());
        return list;
    });
    Routes::registerFactory(Route::CommunityHotPhotos, [](const QVariantMap &) { return new JNPicBrowerVC(); });
    Routes::registerFactory(Route::CommunityAlbum, [](const QVariantMap &) { return new JNMyVideosViewController(); });
    Routes::registerFactory(Route::CommunityStore, [](const QVariantMap &) { return new JNMallViewController(); });
    Routes::registerFactory(Route::CommunitySettings,
                            [](const QVariantMap &) { return new JNSettingViewController(); });
}

void HVAppDelegate::readAheadForLaunch()
{
    // The texts' table once a process, on a worker; the cached feed on the
    // cache's thread, for the square's first read to take up.
    static bool begun = false;
    if (!begun) {
        begun = true;
        Background::run([] { readCurrentTable(); });
    }
    JNFeedCacheTool::prefetchCache();
}

bool HVAppDelegate::applicationDidFinishLaunchingWithOptions()
{
    // The bundle's short version, the build's own: the community settings
    // show it and the launch compares it with the last run's.
    QCoreApplication::setApplicationVersion(QStringLiteral(ZORVIK_VERSION));
    // The square opens on the cached feed: its read runs on the cache's
    // thread while the rest of the launch goes on (main() begins it earlier).
    readAheadForLaunch();
    installRoutes();
    installHooks();
    // Session start and stop empty the caches through the folder helper.
    CameraLinkHooks::setCacheCleanUp([] { HVFileUtilPlus::cleanCachesDirIfNeed(); });
    // ... which also empties the web pictures the viewers and the square cached.
    HVFileUtilPlus::setWebImageCacheClear([] { ImageLoader::shared().clearCaches(); });
    // Camera error events update the one settings store (card removed or inserted).
    CameraLinkHooks::setSettingsStore(
        [](const QString &name) { return HVManagerCenter::getValueWithPrama(name).toString(); },
        [](const QString &name, const QString &value) { HVManagerCenter::setValueForKey(value, name); });

    // 1. The screen stays awake (the firmware upload screen changes this).
    IdleTimer::setDisabled(true);

    // 2. Usage analytics: channel, send policy, request statistics passed
    // through unchanged, crash reports sent at once.
    Analytics &analytics = Analytics::shared();
    analytics.startWithChannel(QStringLiteral("AppStore"), 0);
    analytics.setLogSendInterval(1);
    analytics.setNetworkStatisticsEnabled(true, [](const QString &url) { return url; });
    analytics.setCrashReportEnabled(true, 0);

    // 3. The recorded interface language (texts still follow the system's).
    InternationalControl::setUserlanguage(QStringLiteral("zh-Hans"));

    // 4. The window, black, with the light status bar shown.
    auto *window = new Window();
    window->resize(MainScreen::size());
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, Qt::black);
    window->setPalette(palette);
    m_window = window;
    StatusBar::setLightContent(true);
    StatusBar::setHidden(false);

    // 5. The square at the root of the one navigation stack. Its first
    // picture shows the cached feed, which the cache's thread reads meanwhile:
    // the window paints once the square has it.
    auto *square = new JNSquareController();
    window->setRootViewController(new JNFatherNavigationController(square));
    if (!square->isFirstPictureReady()) {
        window->setUpdatesEnabled(false);
        const auto paint = [window] { window->setUpdatesEnabled(true); };
        QObject::connect(square, &JNSquareController::firstPictureReady, window, paint);
        // A cache that never answers (a file another program holds locked)
        // must not leave the window blank.
        Clock::singleShot(kFirstPictureWaitMs, window, paint);
    }
    window->show();

    // 6. Sharing services, keys from the settings.
    ShareService::shared().registerFromSettings();

    // 7. A fresh download folder.
    HVFileUtilPlus::deleteQuonFolder(HVFileUtilPlus::kDownFolder);
    checkMadeAfresh(HVFileUtilPlus::getFilePath(HVFileUtilPlus::kDownFolder));

    // 8. A new version forgets the stored firmware information and files.
    if (isFirstLoad()) {
        UserDefaults::standard().removeObjectForKey(kFirmwareInfo);
        UserDefaults::standard().synchronize();
        const QString firmware = QDir(Paths::caches()).filePath(HVFileUtilPlus::kFirmwareFolder);
        QDir(firmware).removeRecursively();
        checkMadeAfresh(HVFileUtilPlus::getFilePath(HVFileUtilPlus::kFirmwareFolder));
    }

    // 9. Launched.
    return true;
}

bool HVAppDelegate::isFirstLoad()
{
    const QString current = shortVersion();
    const QVariant stored = HVUserDefaultsUtils::valueWithKey(kLastRunVersion);
    if (!stored.isValid() || stored.toString() != current) {
        HVUserDefaultsUtils::saveValueForKey(current, kLastRunVersion);
        return true;
    }
    return false;
}

void HVAppDelegate::applicationDidBecomeActive()
{
    m_active = true;
    NotificationCenter::defaultCenter().postNotificationName(kEndBackground);
    ReachabilityMonitor &monitor = ReachabilityMonitor::sharedManager();
    monitor.startMonitoring();
    QPointer<HVAppDelegate> self(this);
    monitor.setReachabilityStatusChangeBlock([self](int status) {
        if (self)
            self->reachabilityChanged(status);
    });
}

void HVAppDelegate::reachabilityChanged(int status)
{
    if (!m_firmwareCheck)
        return;
    if (status == ReachabilityMonitor::ReachableViaWiFi)
        m_firmwareCheck->checkServerFirmwareVersionAndDownload(true);
    else if (status == ReachabilityMonitor::ReachableViaWWAN)
        m_firmwareCheck->checkServerFirmwareVersionAndDownload(false);
}

void HVAppDelegate::applicationDidEnterBackground()
{
    m_active = false;
    NotificationCenter::defaultCenter().postNotificationName(kToBackground);
}

void HVAppDelegate::applicationWillTerminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    // The event loop is ending: the stop command goes straight to the socket
    // instead of into the send queue, which would never run.
    if (m_stopWriter)
        m_stopWriter();
    else
        writeStopSessionNow();
    // A clean-up started by the session stop would re-create the download
    // folder after the delete below, and clears the keyed cache on its worker:
    // let every pending one finish first.
    HVFileUtilPlus::waitForCleanUps();
    HVFileUtilPlus::clearKeyedCache();
    HVFileUtilPlus::deleteQuonFolder(HVFileUtilPlus::kDownFolder);
    HVFileUtilPlus::deleteQuonFolder(HVFileUtilPlus::kFinishedFolder);
}

void HVAppDelegate::writeStopSessionNow()
{
    KDSocketServe *serve = KDSocketServe::sharedSocketServe();
    AsyncSocket *socket = serve->socket();
    if (!socket || !socket->isConnected())
        return;
    socket->writeDataWithTimeoutTag(HVSendCommandHandler::stopSessionCommand().toUtf8(), 1.0, 0);
    socket->flushWrites(1000);
}

bool HVAppDelegate::applicationHandleOpenURL(const QUrl &url)
{
    return ShareService::shared().handleOpenURL(url, this);
}

bool HVAppDelegate::applicationOpenURLSourceApplicationAnnotation(const QUrl &url, const QString &sourceApplication,
                                                                  const QVariant &annotation)
{
    return ShareService::shared().handleOpenURLSourceApplicationAnnotation(url, sourceApplication, annotation, this);
}

int HVAppDelegate::applicationSupportedInterfaceOrientationsForWindow() const
{
    const JNFatherNavigationController *nav = navigationController();
    if (!nav)
        return JNFatherNavigationController::kMaskAllButUpsideDown;
    return JNFatherNavigationController::supportedInterfaceOrientationsOf(nav->topViewController());
}

int HVAppDelegate::applicationMain(QApplication &app)
{
    // The start-up, top to bottom: main() began reading what the first picture
    // needs from disk (readAheadForLaunch) before the application object; the
    // launch steps build the window and the square, which paints once the
    // cache has answered, then register the sharing keys, make the download
    // folder afresh and check for a new version; once the square has painted,
    // what waited for its first picture runs (FirstFrame: the square's other
    // carousel pages, the mine page, the tiles kept ahead, the hot photos and
    // every picture's look-up). The application becomes active when the
    // platform says so, which may be before that first picture: the network
    // monitor it starts loads its backend only after the picture, too.
    quitOnSignals(app);
    // Every text is drawn in the program's own faces, whatever the machine has.
    Fonts::install();
    HVAppDelegate delegate;
    // What the first picture does not need waits until it is on screen.
    FirstFrame::hold();
    delegate.applicationDidFinishLaunchingWithOptions();
    // Platforms without activation reports (offscreen, some window managers)
    // still start active, once the square is on screen: what becoming active
    // starts (the network monitor's backend, for one) does not hold up the
    // first picture.
    const auto startActive = [&delegate] {
        if (!delegate.m_active)
            delegate.applicationDidBecomeActive();
    };
    ViewController *square =
        delegate.navigationController() ? delegate.navigationController()->topViewController() : nullptr;
    if (qEnvironmentVariableIsSet("ZORVIK_QUIT_AFTER_FIRST_PAINT") && square) {
        // Launch timing for the benchmarks: say so once painted, and quit
        // ("hold": stay, so that what the process has mapped can be read).
        square->installEventFilter(new FirstPaintWatcher(
            [] {
                std::fputs("first paint\n", stdout);
                std::fflush(stdout);
                if (qgetenv("ZORVIK_QUIT_AFTER_FIRST_PAINT") != "hold")
                    qApp->quit();
            },
            &delegate));
    } else if (square) {
        square->installEventFilter(new FirstPaintWatcher(
            [startActive] {
                FirstFrame::release();
                startActive();
            },
            &delegate));
    } else {
        FirstFrame::release();
        QTimer::singleShot(0, &delegate, startActive);
    }
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &delegate,
                     [&delegate](Qt::ApplicationState state) {
                         switch (state) {
                         case Qt::ApplicationActive:
                             if (!delegate.m_active)
                                 delegate.applicationDidBecomeActive();
                             break;
                         case Qt::ApplicationInactive:
                             delegate.applicationWillResignActive();
                             break;
                         case Qt::ApplicationHidden:
                         case Qt::ApplicationSuspended:
                             if (delegate.m_active) {
                                 delegate.applicationWillResignActive();
                                 delegate.applicationDidEnterBackground();
                             }
                             break;
                         }
                     });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
                     [&delegate] { delegate.applicationWillTerminate(); });
    const int rc = app.exec();
    delegate.applicationWillTerminate();
    HVFileUtilPlus::stopCleanUps();
    return rc;
}
