#include "CommunityWebView.h"

#include "HUD.h"

#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>

CommunityWebView::CommunityWebView(QWidget *parent) : QWebEngineView(parent)
{
    setObjectName(QStringLiteral("webView"));
    auto *profile = new QWebEngineProfile(this);
    auto *page = new QWebEnginePage(profile, this);
    setPage(page);
    connect(page, &QWebEnginePage::loadingChanged, this, &CommunityWebView::loadingChangedTo);
}

CommunityWebView::~CommunityWebView()
{
    // The page goes before its profile.
    delete page();
}

void CommunityWebView::hideAllHUDs(QWidget *view)
{
    while (HUD::hideHUDForView(view)) {
    }
}

void CommunityWebView::paintWhiteBehind(QWidget *content)
{
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, Qt::white);
    content->setPalette(palette);
}

void CommunityWebView::loadingChangedTo(const QWebEngineLoadingInfo &info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        Q_EMIT didStartLoad();
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        Q_EMIT didFinishLoad();
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        Q_EMIT didFailLoad(info.errorString());
        break;
    }
}
