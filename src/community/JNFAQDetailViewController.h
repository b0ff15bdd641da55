#pragma once

#include "CommunityWebView.h"
#include "JNFatherViewController.h"

#include <QPointer>

// The answers of one FAQ category, a page of the community web server. Its
// back first steps back through the page's own history, then leaves.
class JNFAQDetailViewController : public JNFatherViewController
{
    Q_OBJECT
public:
    explicit JNFAQDetailViewController(QWidget *parent = nullptr);

    qint64 number() const { return m_number; }
    void setNumber(qint64 number) { m_number = number; }
    static QString pageURLString(qint64 number);
    CommunityWebView *webView() const { return m_webView; }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void navigationBackPressed() override { backButtonClicked(); }
    void backButtonClicked();
    void webViewDidStartLoad();
    void webViewDidFinishLoad();
    void webViewDidFailLoadWithError();

private:
    qint64 m_number = 0;
    QPointer<CommunityWebView> m_webView;
};
