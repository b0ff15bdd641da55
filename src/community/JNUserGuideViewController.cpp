/*
 * Shows the guide's web page and reports its loading through HUDs. viewDidLoad builds the web
 * view, connects its three load signals to the handlers below and only then starts the load. The
 * handlers share one HUD host, the screen's scroll view, so what one puts up another can take
 * down.
 */
#include "JNUserGuideViewController.h"

#include "CommunityWebView.h"
#include "Endpoints.h"
#include "HudQuickMessages.h"
#include "Localization.h"

#include <QScrollArea>
#include <QUrl>

JNUserGuideViewController::JNUserGuideViewController(QWidget *parent) : JNFatherViewController(parent)
{
    setObjectName(QStringLiteral("userGuide"));
}

QString JNUserGuideViewController::guideURLString()
{
    return Endpoints::communityWebBase() + QStringLiteral("/guide/index.html");
}

void JNUserGuideViewController::viewDidLoad()
{
    JNFatherViewController::viewDidLoad();
    auto *view = new CommunityWebView(contentView());
    CommunityWebView::paintWhiteBehind(contentView());
    // Down to the window's bottom: no band of the screen's white below the page.
    view->fillVisibleArea(scrolleView());
    connect(view, &CommunityWebView::didStartLoad, this, &JNUserGuideViewController::webViewDidStartLoad);
    connect(view, &CommunityWebView::didFinishLoad, this, &JNUserGuideViewController::webViewDidFinishLoad);
    connect(view, &CommunityWebView::didFailLoad, this, &JNUserGuideViewController::webViewDidFailLoadWithError);
    view->show();
    m_webView = view;
    // Comes after the connections, so a start or failure reported during the call still reaches
    // the handlers.
    view->load(QUrl(guideURLString()));
}

void JNUserGuideViewController::webViewDidStartLoad()
{
    HudQuickMessages::showMessageToView(localized("sns_loading"), scrolleView());
}

void JNUserGuideViewController::webViewDidFinishLoad()
{
    CommunityWebView::hideAllHUDs(scrolleView());
}

// The loading HUD is cleared before the error goes up; in the other order the clearing would take
// the error away too.
void JNUserGuideViewController::webViewDidFailLoadWithError()
{
    CommunityWebView::hideAllHUDs(scrolleView());
    HudQuickMessages::showErrorToView(localized("sns_send_message_failed"), scrolleView());
}
