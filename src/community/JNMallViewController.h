#pragma once

#include "CommunityWebView.h"
#include "JNFatherViewController.h"

#include <QPointer>

// The online store's home page in a web view, with a loading HUD while the
// page loads; links and navigation inside are the page's own.
class JNMallViewController : public JNFatherViewController
{
    Q_OBJECT
public:
    explicit JNMallViewController(QWidget *parent = nullptr);

    CommunityWebView *webView() const { return m_webView; }

    void viewDidLoad() override;
    void webViewDidStartLoad();
    // Finished or failed: every loading HUD goes; a failure shows nothing more.
    void webViewDidFinishLoad();

private:
    QPointer<CommunityWebView> m_webView;
};
