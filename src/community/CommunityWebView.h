#pragma once

#include <QWebEngineView>

class QWebEngineLoadingInfo;

// The web view of the community's pages (store, FAQ answers, user guide). It
// keeps its own off-the-record profile, so a page's cookies and storage end
// with the screen, and reports each load as started, finished or failed; a
// load that another one replaced counts as finished, not failed.
class CommunityWebView : public QWebEngineView
{
    Q_OBJECT
public:
    explicit CommunityWebView(QWidget *parent = nullptr);
    ~CommunityWebView() override;

    // Hides every HUD over view (the loading HUDs of all loads so far).
    static void hideAllHUDs(QWidget *view);
    // The page's screen is white where the page does not reach (below it).
    static void paintWhiteBehind(QWidget *content);

Q_SIGNALS:
    void didStartLoad();
    void didFinishLoad();
    void didFailLoad(const QString &error);

private:
    void loadingChangedTo(const QWebEngineLoadingInfo &info);
};
