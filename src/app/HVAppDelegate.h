#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class FirmwareCheck;
class JNFatherNavigationController;
class QApplication;
#include "AppNames.h"
#include "Window.h"

// The application delegate: launch, life cycle, termination and the URLs other
// applications open in this one. One per run; main thread.
class HVAppDelegate : public QObject
{
    Q_OBJECT
public:
    static inline const QString &kEndBackground = AppNotification::EndBackground;
    static inline const QString &kToBackground = AppNotification::ToBackground;
    static inline const QString &kLastRunVersion = DefaultsKey::LastRunVersion;
    static inline const QString &kFirmwareInfo = DefaultsKey::ServerFirmwareInfo;
    // How long the launch waits for the cached feed before it paints anyway.
    static constexpr int kFirstPictureWaitMs = 2000;

    HVAppDelegate();
    ~HVAppDelegate() override;
    static HVAppDelegate *sharedDelegate();

    // Runs the application: launch, life-cycle signals, the event loop,
    // termination. Answers the loop's result.
    static int applicationMain(QApplication &app);
    // Starts reading what the launch's first picture needs from disk (the
    // square's cached feed, the texts' table), once; callable before the
    // application object exists.
    static void readAheadForLaunch();

    Window *window() const { return m_window.data(); }
    JNFatherNavigationController *navigationController() const;

    // Fills the route table with the screens one screen opens without knowing them.
    static void installRoutes();
    // Lets the lower layers reach the ones above them (the clean-ups stop the download queues).
    static void installHooks();

    bool applicationDidFinishLaunchingWithOptions();
    void applicationDidBecomeActive();
    void applicationWillResignActive() {}
    void applicationDidEnterBackground();
    void applicationWillEnterForeground() {}
    void applicationWillTerminate();
    bool applicationHandleOpenURL(const QUrl &url);
    bool applicationOpenURLSourceApplicationAnnotation(const QUrl &url, const QString &sourceApplication,
                                                       const QVariant &annotation);
    int applicationSupportedInterfaceOrientationsForWindow() const;
    bool isFirstLoad();

    // The application's short version text.
    static QString shortVersion();
    static void setShortVersionForTesting(const QString &version);

    // The firmware check that reachability drives (not owned): the background
    // firmware download unless a test installs another; nullptr restores it.
    void setFirmwareCheck(FirmwareCheck *check);
    FirmwareCheck *firmwareCheck() const { return m_firmwareCheck; }

    // Termination writes the stop-session command straight to a connected
    // camera (no queue: the loop is about to end); tests may replace that.
    void setSessionStopWriter(std::function<void()> writer) { m_stopWriter = std::move(writer); }

private:
    void reachabilityChanged(int status);
    void writeStopSessionNow();

    QPointer<Window> m_window;
    FirmwareCheck *m_firmwareCheck = nullptr;
    std::function<void()> m_stopWriter;
    bool m_active = false;
    bool m_terminated = false;
};
