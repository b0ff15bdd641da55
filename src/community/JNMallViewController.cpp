/*
 * Loads the store page in a web view and ties its load signals to a HUD over the scroll view: a
 * start shows the message, a finish or a failure clears it.
 */
#include "JNMallViewController.h"

#include "CommunityWebView.h"
#include "Endpoints.h"
#include "HudQuickMessages.h"
#include "Localization.h"

#include <QUrl>

JNMallViewController::JNMallViewController(QWidget *parent) : JNFatherViewController(parent)
{
    setObjectName(QStringLiteral("store"));
}

void JNMallViewController::viewDidLoad()
{
    JNFatherViewController::viewDidLoad();
    setTitle(localized("sns_buy"));
    auto *view = new CommunityWebView(contentView());
    CommunityWebView::paintWhiteBehind(contentView());
    // Down to the window's bottom: no band of the screen's white below the page.
    view->fillVisibleArea(scrolleView());
    connect(view, &CommunityWebView::didStartLoad, this, &JNMallViewController::webViewDidStartLoad);
    connect(view, &CommunityWebView::didFinishLoad, this, &JNMallViewController::webViewDidFinishLoad);
    // Failure shares the finish handler, as the loading message would otherwise stay up after a
    // failed load.
    connect(view, &CommunityWebView::didFailLoad, this, [this] { webViewDidFinishLoad(); });
    view->show();
    m_webView = view;
    // Loading comes last, with the signals already connected, so that an early start signal is not
    // missed.
    view->load(QUrl(Endpoints::storeHomeUrl()));
}

void JNMallViewController::webViewDidStartLoad()
{
    HudQuickMessages::showMessageToView(localized("sns_loading"), scrolleView());
}

void JNMallViewController::webViewDidFinishLoad()
{
    CommunityWebView::hideAllHUDs(scrolleView());
}
