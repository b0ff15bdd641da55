#pragma once

#include "JNFatherViewController.h"

#include <QUrl>
#include <memory>

class JNOAuthLogin;
class QLabel;
class WebView;

// Signs the user in with an account of the external account service: the
// service's pages in a web view, then the code exchange at the community
// server; a good login keeps the account and leaves the screen, a failed one
// says so and leaves it too.
class JNOAuthViewController : public JNFatherViewController
{
    Q_OBJECT
public:
    explicit JNOAuthViewController(QWidget *parent = nullptr);
    ~JNOAuthViewController() override;

    void viewDidLoad() override;
    // Whether the web view may load url (the login page's navigation hook).
    bool webViewShouldStartLoadWithRequest(const QUrl &url);
    void webViewDidStartLoad();
    void webViewDidFinishLoad();

    // The service's page; null where pages cannot be shown (the screen then
    // says so in its place).
    WebView *webView() const { return m_webView.get(); }
    QLabel *unavailableLabel() const { return m_unavailable; }
    JNOAuthLogin *login() const { return m_login; }

private:
    void loginSucceeded(const class JNAccount &account);
    void loginFailed();
    void leave();

    std::unique_ptr<WebView> m_webView;
    QLabel *m_unavailable = nullptr;
    JNOAuthLogin *m_login;
};
