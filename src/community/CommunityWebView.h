#pragma once

#include <QUrl>
#include <QWidget>
#include <memory>

class QLabel;
class QScrollArea;
class WebView;

// The web view of the community's pages (store, FAQ answers, user guide). Each
// page keeps its own off-the-record profile, so its cookies and storage end
// with the screen, and reports each load as started, finished or failed; a
// load that another one replaced counts as finished, not failed. Where pages
// cannot be shown (the web engine is missing) it says so instead.
class CommunityWebView : public QWidget
{
    Q_OBJECT
public:
    explicit CommunityWebView(QWidget *parent = nullptr);
    ~CommunityWebView() override;

    void load(const QUrl &url);
    // The page's address (the one asked for while no page can be shown).
    QUrl url() const;
    QString title() const;
    bool canGoBack() const;
    void back();
    // Whether pages can be shown here at all.
    bool isAvailable() const { return m_page != nullptr; }
    // The widget that takes the user's touches on the page; null before the
    // page is first drawn and where no page can be shown.
    QWidget *pageSurface() const;
    // The message shown in place of the page, or null.
    QLabel *unavailableLabel() const { return m_unavailable; }

    // Hides every HUD over view (the loading HUDs of all loads so far).
    static void hideAllHUDs(QWidget *view);
    // The page's screen is white where the page does not reach (below it).
    static void paintWhiteBehind(QWidget *content);
    // Keeps the page as large as the part of the screen's scroll view that
    // shows, down to the window's bottom, as that part changes size.
    void fillVisibleArea(QScrollArea *scroll);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void didStartLoad();
    void didFinishLoad();
    void didFailLoad(const QString &error);

private:
    std::unique_ptr<WebView> m_page;
    QLabel *m_unavailable = nullptr;
    QUrl m_requested;
    QWidget *m_followed = nullptr;
};
