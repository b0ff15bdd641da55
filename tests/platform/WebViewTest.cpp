#include "WebView.h"
#include "LoopbackHttpServer.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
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
