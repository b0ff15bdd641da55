#include "TestEnv.h"

#include "Fonts.h"
#include "HVAppDelegate.h"
#include "Localization.h"
#include "UserDefaults.h"
#include "WebView.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {
std::unique_ptr<QTemporaryDir> &homeDir()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

// Gives every test its own ZORVIK_HOME, so no test sees another's files or defaults.
class FreshHome : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override
    {
        homeDir() = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("zorvik-test-XXXXXX")));
        qputenv("ZORVIK_HOME", homeDir()->path().toUtf8());
        UserDefaults::standard().reload();
        setCurrentLanguage(QStringLiteral("en"));
    }
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        // Let deferred deletes and queued calls of the test run before its folder goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};
} // namespace

QString testHome()
{
    return homeDir() ? homeDir()->path() : QString();
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    // The tests live in their own folder, not beside the modules as the program does.
    if (qEnvironmentVariableIsEmpty("ZORVIK_PLUGIN_DIR"))
        qputenv("ZORVIK_PLUGIN_DIR", ZORVIK_TEST_PLUGIN_DIR);
    // Tests never reach a real camera, whatever the environment says.
    qputenv("ZORVIK_CAMERA_HOST", "127.0.0.1");
    qputenv("ZORVIK_CAMERA_HTTP", "http://127.0.0.1:9");
    qputenv("ZORVIK_LIVE_URL", "rtsp://127.0.0.1:9/live");
    qputenv("ZORVIK_SERVER_URL", "http://127.0.0.1:9");
    ::testing::InitGoogleTest(&argc, argv);
    // As the program does: before the application object, for the web pages.
    WebView::prepareBeforeApplication();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zorvik-tests"));
    // As the program does: every text in the program's own faces, whatever the machine has.
    Fonts::install();
    // Screens open each other through the route table, as in the running app.
    HVAppDelegate::installRoutes();
    HVAppDelegate::installHooks();
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshHome);
    const int rc = RUN_ALL_TESTS();
    homeDir().reset();
    return rc;
}
