#include "JNOAuthViewController.h"

#include "Clock.h"
#include "HUD.h"
#include "HudQuickMessages.h"
#include "JNAccount.h"
#include "JNAccountTool.h"
#include "JNOAuthLogin.h"
#include "Localization.h"
#include "MainScreen.h"
#include "NavigationController.h"

#include <QPointer>
#include <QScrollArea>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {
void hideAllHUDs(QWidget *view)
{
    while (HUD::hideHUDForView(view)) {
    }
}

// Asks the screen about every navigation, the service's redirects included.
class LoginPage : public QWebEnginePage
{
public:
    LoginPage(QWebEngineProfile *profile, JNOAuthViewController *screen)
        : QWebEnginePage(profile, screen), m_screen(screen)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        return !m_screen || m_screen->webViewShouldStartLoadWithRequest(url);
    }

private:
    QPointer<JNOAuthViewController> m_screen;
};
} // namespace

JNOAuthViewController::JNOAuthViewController(QWidget *parent)
    : JNFatherViewController(parent), m_login(new JNOAuthLogin(this))
{
    connect(m_login, &JNOAuthLogin::succeeded, this, &JNOAuthViewController::loginSucceeded);
    connect(m_login, &JNOAuthLogin::failed, this, [this] { loginFailed(); });
}

JNOAuthViewController::~JNOAuthViewController()
{
    // The page goes before its profile.
    if (m_webView)
        delete m_webView->page();
}

void JNOAuthViewController::viewDidLoad()
{
    JNFatherViewController::viewDidLoad();
    QWidget *content = contentView();
    // An off-the-record profile: the service's cookies and storage end with the screen.
    auto *profile = new QWebEngineProfile(this);
    auto *view = new QWebEngineView(content);
    view->setObjectName(QStringLiteral("webView"));
    view->setPage(new LoginPage(profile, this));
    view->setGeometry(0, 0, MainScreen::width(), MainScreen::height() - 64);
    connect(view, &QWebEngineView::loadStarted, this, &JNOAuthViewController::webViewDidStartLoad);
    connect(view, &QWebEngineView::loadFinished, this, &JNOAuthViewController::webViewDidFinishLoad);
    view->show();
    m_webView = view;

    const QUrl address = m_login->start();
    if (!address.isValid()) {
        // No account service is configured: nothing to sign in to.
        Clock::singleShot(0, this, [this] { loginFailed(); });
        return;
    }
    view->load(address);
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

void JNOAuthViewController::webViewDidFinishLoad(bool)
{
    hideAllHUDs(scrolleView());
}

void JNOAuthViewController::loginSucceeded(const JNAccount &account)
{
    JNAccount::accountS() = account;
    JNAccountTool::saveAccount(account);
    leave();
}

void JNOAuthViewController::loginFailed()
{
    hideAllHUDs(scrolleView());
    HudQuickMessages::showError(localized("sns_error_get_user_info"));
    leave();
}

void JNOAuthViewController::leave()
{
    if (NavigationController *nav = navigationController(); nav && nav->topViewController() == this)
        nav->popViewControllerAnimated(true);
}
