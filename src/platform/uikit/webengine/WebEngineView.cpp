// Web pages through Qt WebEngine, built as a module of its own: the program
// loads it (WebView::create) when it makes its first page.

#include "WebView.h"

#include <QPointer>
#include <QQuickWindow>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

// Asks the owner about every navigation, redirects included.
class FilteredPage : public QWebEnginePage
{
public:
    FilteredPage(QWebEngineProfile *profile, QObject *parent, std::function<bool(const QUrl &)> accept)
        : QWebEnginePage(profile, parent), m_accept(std::move(accept))
    {
    }
    void forget() { m_accept = nullptr; }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override { return !m_accept || m_accept(url); }

private:
    std::function<bool(const QUrl &)> m_accept;
};

class WebEngineView final : public WebView
{
public:
    WebEngineView(QWidget *parent, const Handlers &handlers)
        : m_handlers(handlers),
          // No storage name: off the record.
          m_profile(new QWebEngineProfile()), m_view(new QWebEngineView(parent)),
          m_page(new FilteredPage(m_profile, m_view, handlers.acceptNavigation))
    {
        m_view->setObjectName(QStringLiteral("webView"));
        m_view->setPage(m_page);
        QObject::connect(m_page, &QWebEnginePage::loadingChanged, m_view,
                         [this](const QWebEngineLoadingInfo &info) { loadingChanged(info); });
    }

    ~WebEngineView() override
    {
        // Nothing reaches the owner while it is going; the page goes before
        // its profile.
        m_handlers = {};
        if (m_page) {
            m_page->forget();
            delete m_page;
        }
        delete m_view;
        delete m_profile;
    }

    QWidget *widget() const override { return m_view; }
    void load(const QUrl &url) override
    {
        if (m_view)
            m_view->load(url);
    }
    QUrl url() const override { return m_view ? m_view->url() : QUrl(); }
    QString title() const override { return m_page ? m_page->title() : QString(); }
    bool canGoBack() const override { return m_page && m_page->history()->canGoBack(); }
    void back() override
    {
        if (m_view)
            m_view->back();
    }

private:
    void loadingChanged(const QWebEngineLoadingInfo &info)
    {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            if (m_handlers.loadStarted)
                m_handlers.loadStarted();
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            if (m_handlers.loadFinished)
                m_handlers.loadFinished();
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            if (m_handlers.loadFailed)
                m_handlers.loadFailed(info.errorString());
            break;
        }
    }

    Handlers m_handlers;
    QWebEngineProfile *m_profile;
    // The parent widget may take the view (and the page with it) first.
    QPointer<QWebEngineView> m_view;
    QPointer<FilteredPage> m_page;
};

} // namespace

extern "C" Q_DECL_EXPORT int zorvikWebViewInterfaceVersion()
{
    return WebView::kInterfaceVersion;
}

extern "C" Q_DECL_EXPORT WebView *zorvikCreateWebView(QWidget *parent, const WebView::Handlers &handlers)
{
    // What the engine sets up itself when it is loaded before the application
    // object: its pages are drawn through Qt Quick on OpenGL.
    const auto api = QQuickWindow::graphicsApi();
    if (api != QSGRendererInterface::OpenGLRhi && api != QSGRendererInterface::OpenGL)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGLRhi);
    return new WebEngineView(parent, handlers);
}
