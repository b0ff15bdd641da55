#pragma once

#include "JNFatherViewController.h"

#include <QPointer>

class JNOAuthLogin;
#include <QWebEngineView>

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
    void webViewDidFinishLoad(bool ok);

    QWebEngineView *webView() const { return m_webView; }
    JNOAuthLogin *login() const { return m_login; }

private:
    void loginSucceeded(const class JNAccount &account);
    void loginFailed();
    void leave();

    QPointer<QWebEngineView> m_webView;
    JNOAuthLogin *m_login;
};
