/*
 * Shows one web page of answers, chosen by a number that has to be set before viewDidLoad() builds
 * the address and starts the load. The web view's three load signals drive the HUDs over the
 * scroll view. Back is handled here, since it may belong to the page's history and not to the
 * navigation stack.
 */
#include "JNFAQDetailViewController.h"

#include "CommunityWebView.h"
#include "Endpoints.h"
#include "HudQuickMessages.h"
#include "Localization.h"
#include "NavigationController.h"

#include <QUrl>

JNFAQDetailViewController::JNFAQDetailViewController(QWidget *parent) : JNFatherViewController(parent)
{
    setObjectName(QStringLiteral("faqDetail"));
}

QString JNFAQDetailViewController::pageURLString(qint64 number)
{
    return Endpoints::communityWebBase() + QStringLiteral("/mb/list?typeId=") + QString::number(number);
}

void JNFAQDetailViewController::viewDidLoad()
{
    JNFatherViewController::viewDidLoad();
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHiddenAnimated(false, true);
    auto *view = new CommunityWebView(contentView());
    CommunityWebView::paintWhiteBehind(contentView());
    // Down to the window's bottom: no band of the screen's white below the page.
    view->fillVisibleArea(scrolleView());
    // The signals are connected before load() is called, so that the first start is not missed and
    // its loading HUD appears.
    connect(view, &CommunityWebView::didStartLoad, this, &JNFAQDetailViewController::webViewDidStartLoad);
    connect(view, &CommunityWebView::didFinishLoad, this, &JNFAQDetailViewController::webViewDidFinishLoad);
    connect(view, &CommunityWebView::didFailLoad, this, &JNFAQDetailViewController::webViewDidFailLoadWithError);
    view->show();
    m_webView = view;
    view->load(QUrl(pageURLString(m_number)));
}

void JNFAQDetailViewController::viewWillDisappear(bool animated)
{
    JNFatherViewController::viewWillDisappear(animated);
    // The grid below keeps its own band.
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHiddenAnimated(true, true);
}

void JNFAQDetailViewController::backButtonClicked()
{
    if (m_webView && m_webView->canGoBack()) {
        m_webView->back();
        return;
    }
    // Pops only while this screen is on top, so a repeated back does not take another screen off
    // the stack.
    if (NavigationController *nav = navigationController(); nav && nav->topViewController() == this)
        nav->popViewControllerAnimated(true);
}

void JNFAQDetailViewController::webViewDidStartLoad()
{
    HudQuickMessages::showMessageToView(localized("sns_loading"), scrolleView());
}

void JNFAQDetailViewController::webViewDidFinishLoad()
{
    CommunityWebView::hideAllHUDs(scrolleView());
}

void JNFAQDetailViewController::webViewDidFailLoadWithError()
{
    // The order matters: hiding comes first, because hideAllHUDs() would take the error message
    // away along with the loading HUDs.
    CommunityWebView::hideAllHUDs(scrolleView());
    HudQuickMessages::showErrorToView(localized("sns_send_message_failed"), scrolleView());
}
