#include "WebView.h"
#include "LoopbackHttpServer.h"
#include "TestEnv.h"
#include "Window.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

// Web pages under AddressSanitizer: Chromium's allocator pairs differ on purpose.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

namespace {

bool webEngineLoaded()
{
    return isLibraryMapped("libQt6WebEngineCore");
}

LoopbackHttpServer::Response page(const char *title, const char *body = "")
{
    LoopbackHttpServer::Response r;
    r.body = QByteArray("<html><head><title>") + title + "</title></head><body>" + body + "</body></html>";
    return r;
}

} // namespace

// The program starts without the web engine; the first page loads it, then
// reports its loads and asks about every navigation, a redirect's included.
TEST(WebView, FirstPageLoadsTheEngineThenReportsLoadsAndNavigations)
{
    EXPECT_FALSE(webEngineLoaded()) << "the program itself does not bring the web engine";
    LoopbackHttpServer server;
    ASSERT_TRUE(server.start());
    server.setReply(QStringLiteral("/a"), page("A", "<a href='/b'>on</a>"));
    server.setReply(QStringLiteral("/b"), page("B"));
    server.setReply(QStringLiteral("/blocked"), page("Blocked"));
    LoopbackHttpServer::Response redirect;
    redirect.status = 302;
    redirect.location = server.baseUrl() + QStringLiteral("/blocked");
    server.setReply(QStringLiteral("/redirect"), redirect);

    int started = 0, finished = 0;
    QStringList errors, asked;
    WebView::Handlers handlers;
    handlers.loadStarted = [&] { ++started; };
    handlers.loadFinished = [&] { ++finished; };
    handlers.loadFailed = [&](const QString &error) { errors << error; };
    handlers.acceptNavigation = [&](const QUrl &url) {
        asked << url.path();
        return url.path() != QLatin1String("/blocked");
    };
    QWidget host;
    host.resize(320, 240);
    std::unique_ptr<WebView> view = WebView::create(&host, handlers);
    ASSERT_TRUE(view) << "the module is built beside the tests";
    EXPECT_TRUE(webEngineLoaded());
    EXPECT_EQ(view->widget()->parentWidget(), &host);
    host.show();

    view->load(QUrl(server.baseUrl() + QStringLiteral("/a")));
    ASSERT_TRUE(waitUntil([&] { return finished == 1 && view->title() == QLatin1String("A"); }, 30000));
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(view->canGoBack());
    view->load(QUrl(server.baseUrl() + QStringLiteral("/b")));
    ASSERT_TRUE(waitUntil([&] { return finished == 2 && view->title() == QLatin1String("B"); }, 30000));
    ASSERT_TRUE(view->canGoBack());
    view->back();
    // The title and the address may change in either order.
    ASSERT_TRUE(waitUntil(
        [&] { return view->title() == QLatin1String("A") && view->url().path() == QLatin1String("/a"); }, 30000))
        << view->url().toString().toStdString();

    // The redirect is asked about and refused: its target is never fetched.
    view->load(QUrl(server.baseUrl() + QStringLiteral("/redirect")));
    ASSERT_TRUE(waitUntil([&] { return asked.contains(QStringLiteral("/blocked")); }, 30000))
        << asked.join(u' ').toStdString();
    EXPECT_EQ(asked.first(), QStringLiteral("/a"));
    EXPECT_TRUE(asked.contains(QStringLiteral("/redirect")));
    settleEvents();
    EXPECT_TRUE(server.requests(QStringLiteral("/blocked")).isEmpty());

    // A page that does not come fails with a reason.
    const QString gone = server.baseUrl() + QStringLiteral("/nothing");
    server.stop();
    view->load(QUrl(gone));
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }, 30000));
    EXPECT_FALSE(errors.first().isEmpty());
    EXPECT_EQ(errors.size(), 1) << errors.join(u'|').toStdString();

    // The page goes with its object; the host stays.
    QPointer<QWidget> widget = view->widget();
    view.reset();
    EXPECT_TRUE(widget.isNull());
}

namespace {

// An X server of the test's own (Xvfb): the offscreen platform has no native
// windows, so whether the window stays the same shows only on a real one.
class VirtualDisplay
{
public:
    ~VirtualDisplay()
    {
        m_server.terminate();
        m_server.waitForFinished(5000);
    }
    // Starts it on a free display; false when it does not come.
    bool start()
    {
        // It writes the display it took on stdout once it accepts clients.
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1024x768x24")});
        if (!m_server.waitForStarted(10000))
            return false;
        QByteArray said;
        while (!said.contains('\n') && m_server.waitForReadyRead(20000))
            said += m_server.readAllStandardOutput();
        bool ok = false;
        const int number = said.trimmed().toInt(&ok);
        if (ok)
            m_name = QStringLiteral(":%1").arg(number);
        return ok;
    }
    QString name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

// The application's window, shown, opens its first web page. Answers 0 when
// the window is still the same native window afterwards; otherwise says on
// stderr what happened.
int firstPageInTheWindow()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fputs("not on a window system\n", stderr);
        return 2;
    }
    LoopbackHttpServer server;
    if (!server.start())
        return 3;
    server.setReply(QStringLiteral("/a"), page("A", "<p>a page</p>"));
    Window window;
    auto *host = new QWidget(&window);
    window.layout()->addWidget(host);
    window.show();
    if (!waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 20000)) {
        std::fputs("the window never showed\n", stderr);
        return 4;
    }
    const WId before = window.winId();
    bool finished = false;
    WebView::Handlers handlers;
    handlers.loadFinished = [&] { finished = true; };
    std::unique_ptr<WebView> view = WebView::create(host, handlers);
    if (!view)
        return 5;
    view->widget()->resize(host->size());
    view->widget()->show();
    view->load(QUrl(server.baseUrl() + QStringLiteral("/a")));
    if (!waitUntil([&] { return finished; }, 30000)) {
        std::fputs("the page never loaded\n", stderr);
        return 6;
    }
    settleEvents();
    if (window.winId() != before) {
        std::fprintf(stderr, "the window was made anew: X window %#llx, then %#llx\n",
                     static_cast<unsigned long long>(before), static_cast<unsigned long long>(window.winId()));
        return 1;
    }
    return 0;
}

} // namespace

// Opening the first web page leaves the application's window as it was: the
// same X window, never made anew (black for a frame). On an X server of its
// own, in a process of its own started there.
TEST(WebView, FirstPageKeepsTheApplicationsNativeWindow)
{
    // The process started for the statement runs this body again, already
    // on the display: it must not start a server of its own there.
    std::optional<VirtualDisplay> display;
    std::optional<ScopedEnv> platform, x;
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        display.emplace();
        ASSERT_TRUE(display->start()) << "Xvfb, which scripts/install-deps installs";
        platform.emplace("QT_QPA_PLATFORM", QStringLiteral("xcb"));
        x.emplace("DISPLAY", display->name());
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(firstPageInTheWindow()), ::testing::ExitedWithCode(0), "");
}

// Started by hand as root, with nothing telling Chromium to leave its sandbox
// off: the pages still load, and the program says once why it turned it off.
TEST(WebView, PagesLoadWhenStartedAsRootWithoutTheSandboxFlag)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only a start as root needs it";
    if (webEngineLoaded())
        GTEST_SKIP() << "the engine started earlier in this process, with the flags it had then";
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    LoopbackHttpServer server;
    ASSERT_TRUE(server.start());
    server.setReply(QStringLiteral("/a"), page("A"));

    QWidget host;
    host.resize(320, 240);
    ::testing::internal::CaptureStderr();
    std::unique_ptr<WebView> view = WebView::create(&host);
    std::unique_ptr<WebView> second = WebView::create(&host);
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(view && second);
    host.show();
    view->load(QUrl(server.baseUrl() + QStringLiteral("/a")));
    ASSERT_TRUE(waitUntil([&] { return view->title() == QLatin1String("A"); }, 30000));
    const std::string note = "running as root, so web pages run without Chromium's sandbox (--no-sandbox)";
    ASSERT_NE(said.find(note), std::string::npos) << said;
    EXPECT_EQ(said.find(note, said.find(note) + 1), std::string::npos) << "once";
}

// Where no module loads, no page is made and nothing breaks: the folders are
// tried in order and a folder without a usable module is passed over.
TEST(WebView, NoPageWithoutAUsableModule)
{
    QTemporaryDir empty, broken;
    {
        QFile junk(QDir(broken.path()).filePath(WebView::moduleFileName()));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("not a library");
    }
    const QStringList built = WebView::moduleFolders();
    ASSERT_FALSE(built.isEmpty());
    EXPECT_TRUE(WebView::loadFactory(built)) << built.join(u' ').toStdString();
    EXPECT_TRUE(WebView::loadFactory({empty.path(), broken.path(), built.last()}));

    for (const QString &folder : {empty.path(), broken.path()}) {
        EXPECT_FALSE(WebView::loadFactory({folder})) << folder.toStdString();
        ScopedEnv only("ZORVIK_PLUGIN_DIR", folder);
        EXPECT_EQ(WebView::moduleFolders(), QStringList{folder});
        QWidget host;
        EXPECT_FALSE(WebView::create(&host)) << folder.toStdString();
        QLabel *label = WebView::unavailableLabel(&host);
        EXPECT_EQ(label->text(), QStringLiteral("This page can't be shown"));
    }
}
