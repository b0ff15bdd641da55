/*
 * Checks the OAuth sign-in from the address it opens to the account it stores. One loopback server
 * plays the account service, the login endpoint and the picture host, and a second one plays a
 * foreign origin. Some tests drive the login object alone: start it, hand it a redirect built from
 * its own state, then wait for its success or failure signal. Others push the real screen and let
 * its web page follow the service's answers. The current account and the endpoints are shared by
 * the process, so the fixture sets them anew before each test.
 */
#include "FakeSecretStore.h"
#include "ImageLoader.h"
#include "JNAccount.h"
#include "JNAccountTool.h"
#include "JNOAuthLogin.h"
#include "JNOAuthViewController.h"
#include "LoopbackHttpServer.h"
#include "ScreenHarness.h"
#include "TestEnv.h"
#include "WebView.h"

#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

using Check = JNOAuthLogin::RedirectCheck;

// The default type is text/html because that is what the login accepts: the reply table below
// expects the same good body to fail as application/json.
LoopbackHttpServer::Response json(const char *body, const char *type = "text/html", int status = 200)
{
    LoopbackHttpServer::Response r;
    r.body = body;
    r.contentType = QString::fromLatin1(type);
    r.status = status;
    return r;
}

class OAuthLoginTest : public ::testing::Test
{
protected:
    // The servers start first, as the endpoints, the picture address and the login reply are built
    // from the base address.
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(elsewhere.start());
        url = std::make_unique<ServerUrl>(server.baseUrl());
        setEndpoint(QStringLiteral("account_service_base"), server.baseUrl() + QStringLiteral("/account"));
        setEndpoint(QStringLiteral("account_client_id"), QStringLiteral("zorvik-app"));
        setEndpoint(QStringLiteral("community_web_base"), server.baseUrl());
        server.setPng(QStringLiteral("/avatar.png"), 8, 8, 0x3366cc);
        server.setReply(QStringLiteral("/user/login"),
                        json(QString::fromLatin1(kGoodReply).arg(server.baseUrl()).toUtf8().constData()));
        // The account is one object for the whole process, so a token left by an earlier test
        // would spoil the checks that it is empty.
        JNAccount::accountS() = JNAccount();
    }

    // The service answers its authorisation page with a redirect that the
    // test shapes from the request (its redirect_uri and state).
    void authorizeAnswers(std::function<QString(const LoopbackHttpServer::Request &)> location)
    {
        // The handler runs long after this call has returned, when the page is requested, so it
        // keeps its own copy of the function.
        server.setHandler(QStringLiteral("/account/oauth2/authorize"), [location](const auto &request) {
            LoopbackHttpServer::Response r;
            r.status = 302;
            r.location = location(request);
            return r;
        });
    }

    // The %1 takes the server's base address, which is known only at run time, so the picture is
    // fetched from the test server.
    static constexpr const char *kGoodReply =
        R"({"code":"20000","data":{"macAlg":"hmac-sha-256","macKey":"mk-secret","token":"tk-secret",)"
        R"("userCode":"u1","userId":"77","userName":"Ann","userImg":"%1/avatar.png"}})";

    FakeSecretStore secrets;
    LoopbackHttpServer server;
    LoopbackHttpServer elsewhere; // another origin on loopback
    // Declared after the servers, so it is destroyed before them.
    std::unique_ptr<ServerUrl> url;
};

} // namespace

TEST_F(OAuthLoginTest, RedirectPolicyTable)
{
    const QUrl redirect(QStringLiteral("https://community.example/auth/redirect"));
    const QString state = QStringLiteral("s-123");
    struct Case
    {
        const char *url;
        Check::Kind kind;
        const char *code;
    };
    // The accepted rows show what may differ: letter case in the host, an explicit default port
    // 443, the order of the parameters and extra ones. The code comes back decoded, a%26b%3Dc as
    // "a&b=c". Scheme, host, port, path and user part must match, or the address is no redirect at
    // all. Once they match, a missing, wrong, doubled or empty state or code leads to rejection,
    // not to an ordinary page.
    const Case cases[] = {
        {"https://community.example/auth/redirect?code=abc&state=s-123", Check::Accepted, "abc"},
        {"https://COMMUNITY.example:443/auth/redirect?state=s-123&code=a%26b%3Dc", Check::Accepted, "a&b=c"},
        {"https://community.example/auth/redirect?code=abc&state=s-123&extra=1", Check::Accepted, "abc"},
        // Anything else that merely holds "code=" is an ordinary page.
        {"https://evil.example/auth/redirect?code=abc&state=s-123", Check::NotRedirect, ""},
        {"https://community.example.evil.example/auth/redirect?code=abc&state=s-123", Check::NotRedirect, ""},
        {"http://community.example/auth/redirect?code=abc&state=s-123", Check::NotRedirect, ""},
        {"https://community.example:8443/auth/redirect?code=abc&state=s-123", Check::NotRedirect, ""},
        {"https://community.example/auth/redirect2?code=abc&state=s-123", Check::NotRedirect, ""},
        {"https://user@community.example/auth/redirect?code=abc&state=s-123", Check::NotRedirect, ""},
        {"https://account.example/oauth2/authorize?client_id=x&response_type=code", Check::NotRedirect, ""},
        {"https://account.example/login?passcode=1234", Check::NotRedirect, ""},
        // The redirect itself, but no good answer.
        {"https://community.example/auth/redirect?code=abc", Check::Rejected, ""},
        {"https://community.example/auth/redirect?code=abc&state=s-999", Check::Rejected, ""},
        {"https://community.example/auth/redirect?code=abc&state=s-123&state=s-999", Check::Rejected, ""},
        {"https://community.example/auth/redirect?xcode=abc&state=s-123", Check::Rejected, ""},
        {"https://community.example/auth/redirect?code=&state=s-123", Check::Rejected, ""},
        {"https://community.example/auth/redirect?code=a&code=b&state=s-123", Check::Rejected, ""},
        {"https://community.example/auth/redirect?error=access_denied&state=s-123", Check::Rejected, ""},
    };
    for (const Case &c : cases) {
        const Check check = JNOAuthLogin::checkRedirect(QUrl(QString::fromLatin1(c.url)), redirect, state);
        EXPECT_EQ(check.kind, c.kind) << c.url;
        // The code is filled in only for an accepted redirect; the other rows expect it empty.
        EXPECT_EQ(check.code, QString::fromLatin1(c.code)) << c.url;
    }
    // Without a state of ours, nothing is accepted.
    EXPECT_EQ(JNOAuthLogin::checkRedirect(QUrl(QStringLiteral("https://community.example/auth/redirect?code=a&state=")),
                                          redirect, QString())
                  .kind,
              Check::Rejected);
}

TEST_F(OAuthLoginTest, AuthorisationAddressCarriesAFreshStateAndAPkceChallenge)
{
    // Holds only if no earlier test in this process has started a login, since a library that was
    // loaded once may stay mapped.
    EXPECT_FALSE(isLibraryMapped("libQt6NetworkAuth")) << "loaded with the first login, not at start";
    JNOAuthLogin login;
    const QUrl first = login.start();
    ASSERT_TRUE(first.isValid());
    EXPECT_TRUE(isLibraryMapped("libQt6NetworkAuth"));
    EXPECT_EQ(first.adjusted(QUrl::RemoveQuery), QUrl(server.baseUrl() + QStringLiteral("/account/oauth2/authorize")));
    const QUrlQuery query(first);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("client_id")), QStringLiteral("zorvik-app"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded),
              server.baseUrl() + QStringLiteral("/auth/redirect"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("response_type")), QStringLiteral("code"));
    // Full decoding is needed because the default form of queryItemValue can leave some characters
    // percent-encoded, and the state would then not compare equal.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded), login.state());
    EXPECT_GE(login.state().size(), 40);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
    // The address carries only the challenge. The verifier stays in the login object and goes out
    // later, together with the code, as the reply table checks.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("code_challenge"), QUrl::FullyDecoded),
              JNOAuthLogin::challengeFor(login.codeVerifier()));
    // RFC 7636's own example pair.
    EXPECT_EQ(JNOAuthLogin::challengeFor(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));

    const QString firstState = login.state();
    // Starting again on the same object replaces the state, so a late answer to the first page no
    // longer matches.
    login.start();
    EXPECT_NE(login.state(), firstState);

    // Unconfigured: no address at all.
    setEndpoint(QStringLiteral("account_client_id"), QString());
    // An empty client id gives an invalid address, which callers must test before opening it.
    EXPECT_FALSE(JNOAuthLogin().start().isValid());
}

// The address is built in a module of its own: without it no login starts.
TEST_F(OAuthLoginTest, WithoutItsModuleNoLoginStarts)
{
    QTemporaryDir empty;
    // Points the module lookup at an empty folder, so the login finds nothing to build the address
    // with. It then returns an invalid address, as it does when unconfigured.
    ScopedEnv modules("ZORVIK_PLUGIN_DIR", empty.path());
    EXPECT_FALSE(JNOAuthLogin().start().isValid());
}

TEST_F(OAuthLoginTest, LoginOnlyOverHttpsAwayFromLoopback)
{
    // Plain http is raised to https and an explicit port 80 is dropped, as https on port 80 would
    // reach the wrong listener. Loopback addresses keep scheme and port, which lets the tests use
    // plain local servers.
    const struct
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"http://api.example/user/login", "https://api.example/user/login"},
        {"http://api.example:80/user/login", "https://api.example/user/login"},
        {"https://api.example/user/login", "https://api.example/user/login"},
        {"http://127.0.0.1:8080/user/login", "http://127.0.0.1:8080/user/login"},
        {"http://localhost:8080/user/login", "http://localhost:8080/user/login"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(JNOAuthLogin::secured(QUrl(QString::fromLatin1(c.in))), QUrl(QString::fromLatin1(c.out))) << c.in;
}

TEST_F(OAuthLoginTest, LoginReplyTable)
{
    struct Case
    {
        LoopbackHttpServer::Response response;
        bool account;
    };
    const QByteArray good = QString::fromLatin1(kGoodReply).arg(server.baseUrl()).toUtf8();
    // A reply gives an account only with a good HTTP status, the text/html type, code 20000 as
    // text or number, and a token that is not empty. The picture and the other fields may be
    // absent.
    const Case cases[] = {
        {json(good.constData()), true},
        {json(R"({"code":20000,"data":{"token":"t","userName":"Bo"}})"), true}, // no picture, number code
        {json(R"({"code":"40100","data":{"token":"t"}})"), false},
        {json(R"({"code":"20000","data":{"userName":"Bo"}})"), false}, // no token
        {json(R"({"code":"20000","data":{"token":""}})"), false},
        {json(R"({"code":"20000"})"), false},
        {json(R"({"data":{"token":"t"}})"), false},
        {json(good.constData(), "application/json"), false},
        {json(good.constData(), "text/html", 502), false},
        {json("not json"), false},
    };
    for (const Case &c : cases) {
        // Only the start of the body is used, so the rows that reuse the good body with another
        // type or status print the same label as the first row.
        const std::string label = c.response.body.left(60).toStdString();
        server.setReply(QStringLiteral("/user/login"), c.response);
        server.clearRequests();
        JNOAuthLogin login;
        // Starting creates the state and the verifier; the redirect below must carry this state to
        // be accepted.
        login.start();
        QSignalSpy ok(&login, &JNOAuthLogin::succeeded);
        QSignalSpy failed(&login, &JNOAuthLogin::failed);
        // The state is percent-encoded so that characters with a meaning in a query survive. The
        // code c%26d must reach the service as "c&d", which shows it is decoded once and encoded
        // again properly.
        const QUrl redirect(server.baseUrl() + QStringLiteral("/auth/redirect?code=c%26d&state=") +
                            QString::fromLatin1(QUrl::toPercentEncoding(login.state())));
        // Refuse tells the web page not to load the address. The login has taken the code from it
        // and goes on with the exchange by itself.
        EXPECT_EQ(login.navigationRequested(redirect), JNOAuthLogin::Navigation::Refuse) << label;
        // A second answer while the first is exchanged is ignored.
        EXPECT_EQ(login.navigationRequested(redirect), JNOAuthLogin::Navigation::Refuse) << label;
        // Waits for either signal, so a wrong outcome fails the next check at once instead of
        // running into the time limit.
        ASSERT_TRUE(waitUntil([&] { return ok.size() + failed.size() > 0; })) << label;
        EXPECT_EQ(ok.size(), c.account ? 1 : 0) << label;
        const auto logins = server.requests(QStringLiteral("/user/login"));
        // One request, although the redirect was handed over twice: a code is exchanged a single
        // time.
        ASSERT_EQ(logins.size(), 1) << label;
        EXPECT_EQ(logins.first().params.value(QStringLiteral("code")), QStringLiteral("c&d")) << label;
        EXPECT_EQ(JNOAuthLogin::challengeFor(logins.first().params.value(QStringLiteral("code_verifier"))),
                  JNOAuthLogin::challengeFor(login.codeVerifier()))
            << label;
        // Only the full reply has a picture and the named values; the short accepted reply has
        // none of them to compare.
        if (c.account && c.response.body.contains("avatar")) {
            const JNAccount account = ok.first().first().value<JNAccount>();
            EXPECT_EQ(account.token, QStringLiteral("tk-secret"));
            EXPECT_EQ(account.macKey, QStringLiteral("mk-secret"));
            EXPECT_EQ(account.userName, QStringLiteral("Ann"));
            // The size is that of the picture set up on the server, so it was really fetched and
            // decoded before the signal.
            EXPECT_EQ(account.userImg.size(), QSize(8, 8));
        }
    }
}

// The user's picture is outside input too: a device address is not read, and
// an endless picture stops at the picture limit; the account comes without it.
TEST_F(OAuthLoginTest, APictureAtADeviceOrWithoutEndLeavesTheAccountWithoutOne)
{
    LoopbackHttpServer::Response endless;
    // These eight bytes are the PNG signature, so the data looks like a picture from its first
    // bytes and is not turned away by type.
    endless.body = QByteArray("\x89PNG\r\n\x1a\n", 8);
    endless.contentType = QStringLiteral("image/png");
    endless.delivery = LoopbackHttpServer::Delivery::Endless;
    server.setReply(QStringLiteral("/endless.png"), endless);
    const QStringList pictures{QStringLiteral("file:///dev/zero"), server.baseUrl() + QStringLiteral("/endless.png")};
    for (const QString &picture : pictures) {
        SCOPED_TRACE(picture.toStdString());
        const QByteArray reply =
            QStringLiteral(R"({"code":"20000","data":{"token":"t","userName":"Bo","userImg":"%1"}})")
                .arg(picture)
                .toUtf8();
        server.setReply(QStringLiteral("/user/login"), json(reply.constData()));
        JNOAuthLogin login;
        login.start();
        QSignalSpy ok(&login, &JNOAuthLogin::succeeded);
        const QUrl redirect(server.baseUrl() + QStringLiteral("/auth/redirect?code=c&state=") +
                            QString::fromLatin1(QUrl::toPercentEncoding(login.state())));
        EXPECT_EQ(login.navigationRequested(redirect), JNOAuthLogin::Navigation::Refuse);
        // The long limit leaves time to read the endless picture up to the size limit. Success is
        // still expected: a picture that fails does not fail the login.
        ASSERT_TRUE(waitUntil([&] { return ok.size() > 0; }, 120000));
        const JNAccount account = ok.first().first().value<JNAccount>();
        EXPECT_EQ(account.userName, QStringLiteral("Bo"));
        EXPECT_TRUE(account.userImg.isNull());
    }
    // The server counts what it sent, not what was read, so the margin of 32 MiB covers data
    // already under way when the reader stops.
    EXPECT_LT(server.bytesSent(), ImageLoader::kMaxPictureBytes + 32 * 1024 * 1024);
}

TEST_F(OAuthLoginTest, LoginScreenRefusesForgedAndForeignAnswers)
{
    // The last field tells whether the screen closes itself after the answer or stays open on the
    // page it was sent to.
    struct Case
    {
        const char *name;
        std::function<QString(const LoopbackHttpServer::Request &)> location;
        bool leaves;
    };
    const QString redirect = server.baseUrl() + QStringLiteral("/auth/redirect");
    const QString other = elsewhere.baseUrl();
    elsewhere.setReply(QStringLiteral("/evil"), json("<html><body>elsewhere</body></html>"));
    const Case cases[] = {
        {"forged state",
         [redirect](const auto &) -> QString { return redirect + QStringLiteral("?code=abc&state=forged"); }, true},
        {"no state", [redirect](const auto &) -> QString { return redirect + QStringLiteral("?code=abc"); }, true},
        // "code=" on another origin is an ordinary page: it loads, nothing is exchanged.
        {"other origin",
         [other](const auto &r) -> QString {
             // Passes on the real state, so the origin is the only thing wrong with this answer.
             return other + QStringLiteral("/evil?code=abc&state=") + r.params.value(QStringLiteral("state"));
         },
         false},
    };
    for (const Case &c : cases) {
        server.clearRequests();
        elsewhere.clearRequests();
        QFile::remove(JNAccountTool::accountPath());
        // A good reply stands ready on purpose: if a refused code were exchanged after all, an
        // account would appear and the checks below would notice.
        server.setReply(QStringLiteral("/user/login"),
                        json(QString::fromLatin1(kGoodReply).arg(server.baseUrl()).toUtf8().constData()));
        // Must be in place before the push, because the screen asks for the authorisation page
        // once it is shown.
        authorizeAnswers(c.location);
        ScreenHarness harness;
        auto *screen = new JNOAuthViewController();
        harness.push(screen);
        // When the screen leaves, only the navigation stack is looked at, since a popped screen
        // may already be gone. It is used again only where it stays on top.
        if (c.leaves) {
            ASSERT_TRUE(waitUntil([&] { return harness.nav->topViewController() == harness.root; }, 30000)) << c.name;
        } else {
            ASSERT_TRUE(waitUntil([&] { return !elsewhere.requests(QStringLiteral("/evil")).isEmpty(); }, 30000))
                << c.name;
            ASSERT_TRUE(waitUntil(
                [&] {
                    return screen->webView()->url().host() == QLatin1String("127.0.0.1") &&
                           screen->webView()->url().port() == elsewhere.port();
                },
                30000));
            EXPECT_EQ(harness.nav->topViewController(), screen);
        }
        EXPECT_EQ(server.requests(QStringLiteral("/auth/redirect")).size(), 0) << "the redirect is never loaded";
        const auto logins = server.requests(QStringLiteral("/user/login"));
        EXPECT_TRUE(logins.isEmpty()) << c.name;
        EXPECT_FALSE(QFile::exists(JNAccountTool::accountPath())) << c.name;
        if (c.leaves) {
            // The whole list is compared, so the user must see this one message and no other.
            EXPECT_EQ(harness.hudTexts(), QStringList{localized("sns_error_get_user_info")}) << c.name;
        }
        EXPECT_TRUE(JNAccount::accountS().token.isEmpty());
    }
}

TEST_F(OAuthLoginTest, SignInOnTheServicePageKeepsTheAccount)
{
    // The service's page: one big "Allow" that answers with a code for our state.
    const QString redirect = server.baseUrl() + QStringLiteral("/auth/redirect");
    server.setHandler(QStringLiteral("/account/oauth2/authorize"), [redirect](const auto &request) {
        // Takes the state from the request itself, as the real service would, and encodes it again
        // for the link. The code ab%26c must arrive at the login as "ab&c".
        const QString target =
            redirect + QStringLiteral("?code=ab%26c&state=") +
            QString::fromLatin1(QUrl::toPercentEncoding(request.params.value(QStringLiteral("state"))));
        LoopbackHttpServer::Response r;
        // The link has a fixed place so that the test can aim at it: x from 20 to 320 and y from
        // 100 to 160. The probe at (40, 130) meets the plain background left of the centred word,
        // and the click at (150, 130) lands inside.
        r.body = QStringLiteral("<html><body style='margin:0;font-family:sans-serif'>"
                                "<h3 style='margin:20px'>Sign in to Zorvik</h3>"
                                "<a id='allow' href='%1' style='position:absolute;left:20px;top:100px;width:300px;"
                                "height:60px;background:#2e7d32;color:white;font-size:22px;text-align:center;"
                                "line-height:60px;text-decoration:none'>Allow</a></body></html>")
                     .arg(target)
                     .toUtf8();
        return r;
    });
    ScreenHarness harness;
    auto *screen = new JNOAuthViewController();
    harness.push(screen);
    // Wait until the page is drawn: the button's green shows.
    ASSERT_TRUE(waitUntil(
        [&] { return screen->webView()->widget()->grab().toImage().pixelColor(40, 130) == QColor(0x2e7d32); }, 30000));
    EXPECT_TRUE(waitUntil([&] { return harness.hudTexts().isEmpty(); })) << "no loading HUD once the page is shown";
    saveScreenshot(harness.window.get(), QStringLiteral("unreferenced_oauth_login_page"));

    // Qt WebEngine takes mouse input in an inner widget, reached through the focus proxy. A click
    // sent to the outer view would not get to the page.
    QWidget *surface = screen->webView()->widget()->focusProxy();
    ASSERT_TRUE(surface);
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(150, 130));
    // The screen closes only after the exchange, so the account checks below need no wait of their
    // own.
    ASSERT_TRUE(waitUntil([&] { return harness.nav->topViewController() == harness.root; }, 30000));

    EXPECT_TRUE(server.requests(QStringLiteral("/auth/redirect")).isEmpty()) << "the redirect is never loaded";
    const auto logins = server.requests(QStringLiteral("/user/login"));
    ASSERT_EQ(logins.size(), 1);
    EXPECT_EQ(logins.first().params.value(QStringLiteral("code")), QStringLiteral("ab&c"));
    EXPECT_EQ(JNAccount::accountS().token, QStringLiteral("tk-secret"));
    EXPECT_EQ(JNAccount::accountS().userImg.size(), QSize(8, 8));
    // The secrets may be stored a little after the screen has closed, hence the wait for both
    // before the account file is opened.
    ASSERT_TRUE(waitUntil([&] { return secrets.secrets().size() == 2; }));
    EXPECT_EQ(secrets.secrets().value(JNAccountTool::kTokenKey), QStringLiteral("tk-secret"));
    EXPECT_EQ(secrets.secrets().value(JNAccountTool::kMacKeyKey), QStringLiteral("mk-secret"));
    QFile file(JNAccountTool::accountPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Looks for each secret as plain bytes, as UTF-16 in the machine's byte order and as
    // big-endian UTF-16, the forms in which text could end up in the file.
    for (const char *secret : {"tk-secret", "mk-secret"}) {
        const QString text = QString::fromLatin1(secret);
        EXPECT_FALSE(bytes.contains(secret)) << secret;
        EXPECT_FALSE(bytes.contains(QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2)))
            << secret;
        // QDataStream writes text big-endian UTF-16.
        QByteArray be;
        // Puts a zero byte before each character, so "t" becomes 00 74. This is right only because
        // the secrets are plain ASCII.
        for (QChar ch : text)
            be.append('\0').append(char(ch.unicode()));
        EXPECT_FALSE(bytes.contains(be)) << secret;
    }
    // Reading the name back shows that the file holds a real archive, so the missing secrets are
    // not just the result of an empty file.
    EXPECT_EQ(JNAccountTool::readArchive()->value(QStringLiteral("userName")), QStringLiteral("Ann"));
    // Leaves no signed-in account behind for tests outside this fixture.
    JNAccount::accountS() = JNAccount();
}

// Without the web engine there is nothing to sign in on: the screen says so
// in the page's place, asks the service for nothing, and back leaves it.
TEST_F(OAuthLoginTest, WithoutTheWebEngineTheScreenSaysSo)
{
    QTemporaryDir noModules;
    // With an empty module folder the screen gets no web view, so webView() is null and must be
    // tested before use.
    ScopedEnv only("ZORVIK_PLUGIN_DIR", noModules.path());
    ScreenHarness harness;
    auto *screen = new JNOAuthViewController();
    harness.push(screen);
    EXPECT_FALSE(screen->webView());
    ASSERT_TRUE(screen->unavailableLabel());
    EXPECT_TRUE(screen->unavailableLabel()->isVisible());
    EXPECT_EQ(screen->unavailableLabel()->text(), localized("web_page_unavailable"));
    // Lets pending events run, so that a loading HUD or a request that comes late would show up in
    // the checks below.
    settleEvents();
    EXPECT_TRUE(harness.hudTexts().isEmpty());
    saveScreenshot(harness.window.get(), QStringLiteral("unreferenced_oauth_no_web_engine"));
    QTest::mouseClick(harness.nav->navigationBar()->backButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return harness.nav->topViewController() == harness.root; }));
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(JNAccount::accountS().token.isEmpty());
}

// Qt WebEngine's Chromium frees some of its objects with a size other than the
// one it allocated (inside the library, when a page goes); under AddressSanitizer
// that check would stop every test of this folder that shows a web page.
extern "C" const char *__asan_default_options()
{
    // The AddressSanitizer runtime looks this function up by its C name at start, and a build
    // without the sanitizer has no use for it. It turns off one check, the size comparison between
    // new and delete, but does so for the whole process.
    return "new_delete_type_mismatch=0";
}
