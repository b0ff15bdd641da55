/*
 * Shows the login pages in a web view and leaves the protocol to JNOAuthLogin. viewDidLoad wires
 * the page's callbacks, creates the view and loads the address from start(); from then on each
 * navigation is put to m_login, whose signals lead to loginSucceeded or loginFailed. Both end in
 * leave(). Loading messages are attached to scrolleView() and swept away on the next navigation,
 * finish or failure.
 */
#include "JNOAuthViewController.h"

#include "Clock.h"
#include "CommunityWebView.h"
#include "HUD.h"
#include "HudQuickMessages.h"
#include "JNAccount.h"
#include "JNAccountTool.h"
#include "JNOAuthLogin.h"
#include "Localization.h"
#include "MainScreen.h"
#include "NavigationController.h"
#include "WebView.h"

#include <QLabel>
#include <QScrollArea>

namespace {
// Several messages can be stacked on one view and each call removes one, so the loop runs until
// none is left to hide.
void hideAllHUDs(QWidget *view)
{
    while (HUD::hideHUDForView(view)) {
    }
}
} // namespace

JNOAuthViewController::JNOAuthViewController(QWidget *parent)
    : JNFatherViewController(parent), m_login(new JNOAuthLogin(this))
{
    connect(m_login, &JNOAuthLogin::succeeded, this, &JNOAuthViewController::loginSucceeded);
    // The reason is dropped here: the user sees the same message for every kind of failure.
    connect(m_login, &JNOAuthLogin::failed, this, [this] { loginFailed(); });
}

// The page (a child widget) goes with m_webView, before the screen's widgets.
JNOAuthViewController::~JNOAuthViewController() = default;

void JNOAuthViewController::viewDidLoad()
{
    JNFatherViewController::viewDidLoad();
    QWidget *content = contentView();
    CommunityWebView::paintWhiteBehind(content);
    const QRect area(0, 0, MainScreen::width(), MainScreen::height() - 64);
    WebView::Handlers handlers;
    handlers.loadStarted = [this] { webViewDidStartLoad(); };
    handlers.loadFinished = [this] { webViewDidFinishLoad(); };
    // A page that fails to load only clears the loading message; the screen stays open and the
    // login is not counted as failed.
    handlers.loadFailed = [this](const QString &) { webViewDidFinishLoad(); };
    handlers.acceptNavigation = [this](const QUrl &url) { return webViewShouldStartLoadWithRequest(url); };
    // The page's profile is off the record: the service's cookies and storage
    // end with the screen.
    m_webView = WebView::create(content, std::move(handlers));
    if (!m_webView) {
        // Nothing to sign in on: say so and let the user go back.
        m_unavailable = WebView::unavailableLabel(content);
        m_unavailable->setGeometry(area);
        m_unavailable->show();
        return;
    }
    QWidget *view = m_webView->widget();
    view->setGeometry(area);
    view->show();

    const QUrl address = m_login->start();
    if (!address.isValid()) {
        // No account service is configured: nothing to sign in to.
        Clock::singleShot(0, this, [this] { loginFailed(); });
        return;
    }
    m_webView->load(address);
}

bool JNOAuthViewController::webViewShouldStartLoadWithRequest(const QUrl &url)
{
    hideAllHUDs(scrolleView());
    return m_login->navigationRequested(url) == JNOAuthLogin::Navigation::Load;
}

void JNOAuthViewController::webViewDidStartLoad()
{
    HudQuickMessages::showMessageToView(localized("sns_loading"), scrolleView());
}

void JNOAuthViewController::webViewDidFinishLoad()
{
    hideAllHUDs(scrolleView());
}

void JNOAuthViewController::loginSucceeded(const JNAccount &account)
{
    // The shared account is replaced before leaving, so the screen underneath already finds the
    // new user when it reappears.
    JNAccount::accountS() = account;
    JNAccountTool::saveAccount(account);
    leave();
}

void JNOAuthViewController::loginFailed()
{
    // Loading messages go first, so that the sweep cannot take the error message with it.
    hideAllHUDs(scrolleView());
    HudQuickMessages::showError(localized("sns_error_get_user_info"));
    leave();
}

void JNOAuthViewController::leave()
{
    // An answer can arrive after the user has moved to another screen; popping without this test
    // would close that one instead.
    if (NavigationController *nav = navigationController(); nav && nav->topViewController() == this)
        nav->popViewControllerAnimated(true);
}
