/*
 * Wraps one WebView page in a widget, or puts a message label in its place when WebView::create()
 * gives nothing back. The page's callbacks are turned into Qt signals, while the navigation calls
 * go to the page or, without one, fall back to fixed answers. Once fillVisibleArea() has been
 * called, an event filter on a scroll view's viewport drives this widget's geometry.
 */
#include "CommunityWebView.h"

#include "HUD.h"
#include "WebView.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

CommunityWebView::CommunityWebView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("communityWebView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    WebView::Handlers handlers;
    handlers.loadStarted = [this] { Q_EMIT didStartLoad(); };
    handlers.loadFinished = [this] { Q_EMIT didFinishLoad(); };
    handlers.loadFailed = [this](const QString &error) { Q_EMIT didFailLoad(error); };
    m_page = WebView::create(this, std::move(handlers));
    if (m_page) {
        layout->addWidget(m_page->widget());
    } else {
        m_unavailable = WebView::unavailableLabel(this);
        layout->addWidget(m_unavailable);
    }
}

// The page (a child widget) goes with m_page, before QWidget takes the rest.
CommunityWebView::~CommunityWebView() = default;

void CommunityWebView::load(const QUrl &url)
{
    m_requested = url;
    if (m_page)
        m_page->load(url);
}

QUrl CommunityWebView::url() const
{
    return m_page ? m_page->url() : m_requested;
}

QString CommunityWebView::title() const
{
    return m_page ? m_page->title() : QString();
}

bool CommunityWebView::canGoBack() const
{
    return m_page && m_page->canGoBack();
}

void CommunityWebView::back()
{
    if (m_page)
        m_page->back();
}

QWidget *CommunityWebView::pageSurface() const
{
    return m_page ? m_page->widget()->focusProxy() : nullptr;
}

void CommunityWebView::hideAllHUDs(QWidget *view)
{
    // Repeats until hideHUDForView() returns false, because one call need not clear them all.
    while (HUD::hideHUDForView(view)) {
    }
}

void CommunityWebView::fillVisibleArea(QScrollArea *scroll)
{
    m_followed = scroll->viewport();
    m_followed->installEventFilter(this);
    // The filter reports later changes only, so the current size has to be applied once here.
    setGeometry(QRect(QPoint(0, 0), m_followed->size()));
}

bool CommunityWebView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_followed && event->type() == QEvent::Resize)
        setGeometry(QRect(QPoint(0, 0), m_followed->size()));
    // The resize is observed, not consumed: the viewport still handles the event itself.
    return QWidget::eventFilter(watched, event);
}

void CommunityWebView::paintWhiteBehind(QWidget *content)
{
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, Qt::white);
    content->setPalette(palette);
}
