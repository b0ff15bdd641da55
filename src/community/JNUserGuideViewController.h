#pragma once

#include "CommunityWebView.h"
#include "JNFatherViewController.h"

#include <QPointer>

// The camera's user guide, a page of the community web server, with a loading
// HUD while it loads and an error HUD when it fails. The bar's back leaves at
// once, whatever the page's history.
class JNUserGuideViewController : public JNFatherViewController
{
    Q_OBJECT
public:
    explicit JNUserGuideViewController(QWidget *parent = nullptr);

    static QString guideURLString();
    CommunityWebView *webView() const { return m_webView; }

    void viewDidLoad() override;
    void webViewDidStartLoad();
    void webViewDidFinishLoad();
    void webViewDidFailLoadWithError();

private:
    QPointer<CommunityWebView> m_webView;
};
