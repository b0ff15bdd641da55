/*
 * Shows three pages side by side in a scroll area, turned either by a segment control in the
 * navigation bar or by a sideways drag. Both ways update m_currentPageIndex and call ensurePage,
 * which creates the second and third pages when they are first reached. Appearing makes the screen
 * the socket's delegate, a notification observer and an application-wide event filter.
 * Disappearing ends the last two, while the delegate stays until another object takes it or this
 * screen is destroyed.
 */
#include "PNFileMainViewController.h"

#include "HVSendCommandHandler.h"
#include "KDSocketServe.h"
#include "MainScreen.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "PNDownLoadViewController.h"
#include "PNPhotoViewController.h"
#include "PNSegmentControl.h"
#include "PNVideoViewController.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace {
// Less than this is no drag; a drag turns the pages only when it runs more
// across than down, so the album's own scrolling keeps its vertical drags.
constexpr int kDragSlop = 10;

QVariantMap segmentItem()
{
    return {{QStringLiteral("normal"), QString()},
            {QStringLiteral("highlight"), QString()},
            {QStringLiteral("selected"), QString()},
            {QStringLiteral("normalColor"), QColor(215, 117, 112)},
            {QStringLiteral("selectColor"), QColor(Qt::white)}};
}
} // namespace

PNFileMainViewController::PNFileMainViewController(QWidget *parent) : KDBaseViewController(parent)
{
    setObjectName(QStringLiteral("PNFileMainViewController"));
}

PNFileMainViewController::~PNFileMainViewController()
{
    qApp->removeEventFilter(this);
    // Another screen may have become the delegate by now, so it is cleared only if it is still
    // this one.
    if (KDSocketServe::sharedSocketServe()->delegate() == this)
        KDSocketServe::sharedSocketServe()->setDelegate(nullptr);
    // The control sits in the navigation bar, which outlives this screen.
    delete m_segmentControl.data();
}

void PNFileMainViewController::viewDidLoad()
{
    KDBaseViewController::viewDidLoad();

    // The paging view: three pages side by side below the top strip.
    m_pnScrollView = new QScrollArea(this);
    m_pnScrollView->setObjectName(QStringLiteral("pnScrollView"));
    m_pnScrollView->setFrameShape(QFrame::NoFrame);
    m_pnScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pnScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With resizing on, the scroll area would fit the page strip to its own viewport, and there
    // could be nothing left to scroll.
    m_pnScrollView->setWidgetResizable(false);
    m_pnScrollView->setStyleSheet(QStringLiteral("QScrollArea, #pnPages { background: white; }"));
    m_pages = new QWidget();
    m_pages->setObjectName(QStringLiteral("pnPages"));
    // The scroll area takes ownership of the strip, which is why it was made without a parent.
    m_pnScrollView->setWidget(m_pages);
    // The scroll area needs its size first: the strip's width and each page's frame are worked out
    // from it. At a width of 320, three pages make a strip of 960.
    m_pnScrollView->setGeometry(pagingFrame());
    m_pages->resize(kPageCount * m_pnScrollView->width(), m_pnScrollView->height());

    m_videoController = new PNVideoViewController();
    placePage(m_videoController, 0);

    setCurrentPageIndex(0);

    m_listFileArray.clear();
    m_photoArray.clear();
    m_videoArray.clear();
    m_files.clear();
    m_timePhotoArray.clear();
    m_lsPathArray.clear();
    m_photoDictionary.clear();

    const QList<QVariantMap> items{segmentItem(), segmentItem(), segmentItem()};
    m_segmentControl = new PNSegmentControl(
        QRect(80, 0, 150, 40), items, {QString::fromUtf8("视频"), QString::fromUtf8("相册"), QString::fromUtf8("下载")},
        navigationController() ? navigationController()->navigationBar() : nullptr);
    m_segmentControl->setSelectedIndex(m_currentPageIndex);
    // Connected after the first selection, so setting that index cannot run chooseModelChange
    // during loading.
    connect(m_segmentControl, &PNSegmentControl::valueChanged, this, [this] { chooseModelChange(m_segmentControl); });

    m_countTemp = 0;
    m_validateUseCount = 0;
    // The screen that asks takes the replies: it is in front before it asks.
    KDSocketServe::sharedSocketServe()->setDelegate(this);
    HVSendCommandHandler::lsParam(QString::fromLatin1(kDcimPath));
}

void PNFileMainViewController::viewWillAppear(bool animated)
{
    KDBaseViewController::viewWillAppear(animated);
    // Taken again at each appearance, since a screen shown in between may have become the
    // delegate.
    KDSocketServe::sharedSocketServe()->setDelegate(this);
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, LinkNotification::Video, [this](const Notification &n) { fileGetNotification(n.object); });
    center.addObserver(this, LinkNotification::Loading,
                       [this](const Notification &n) { fileLoadingNotification(n.object); });
    center.addObserver(this, LinkNotification::Loaded,
                       [this](const Notification &n) { fileLoadedNotification(n.object); });
    if (m_segmentControl) {
        // Without a navigation controller at load time the control was made with no parent, so it
        // joins the bar here. Changing a widget's parent hides it, which is one reason for the
        // show() that follows.
        if (!m_segmentControl->parentWidget() && navigationController())
            m_segmentControl->setParent(navigationController()->navigationBar());
        m_segmentControl->setGeometry(80, 0, 150, 40);
        m_segmentControl->show();
        m_segmentControl->raise();
    }
    // The filter sits on the application because widgets inside the pages receive the mouse events
    // first and may consume them. Installing it twice does no harm, as Qt keeps one entry per
    // filter object.
    qApp->installEventFilter(this);
    // The album page is a page of this screen: it observes while the screen
    // is on view. The camera-side pages are not told, or each would show the
    // camera-event banner again.
    if (m_photoController)
        m_photoController->viewWillAppear(animated);
}

void PNFileMainViewController::viewWillDisappear(bool animated)
{
    KDBaseViewController::viewWillDisappear(animated);
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.removeObserver(this, LinkNotification::Video);
    center.removeObserver(this, LinkNotification::Loading);
    center.removeObserver(this, LinkNotification::Loaded);
    // The control belongs to this screen: it does not stay over the next one.
    if (m_segmentControl)
        m_segmentControl->hide();
    qApp->removeEventFilter(this);
    // A drag cut short by leaving may never see its release; with the flags left set, a later
    // mouse move would carry on the old drag.
    m_pressed = m_dragging = false;
    if (m_photoController)
        m_photoController->viewWillDisappear(animated);
}

void PNFileMainViewController::socketServeSuccess(KDSocketServe *, const QVariantMap &reply)
{
    fileReceiveCommandNotification(reply);
}

void PNFileMainViewController::fileGetNotification(const QVariant &) {}

void PNFileMainViewController::fileLoadingNotification(const QVariant &) {}

void PNFileMainViewController::fileLoadedNotification(const QVariant &) {}

void PNFileMainViewController::setCurrentPageIndex(qint64 index)
{
    // An index outside the pages falls back to the first page, not to the nearest one: with three
    // pages, both -1 and 3 give 0.
    m_currentPageIndex = index < 0 || index > kPageCount - 1 ? 0 : index;
}

QRect PNFileMainViewController::pagingFrame() const
{
    return QRect(0, kPagingTop, width(), qMax(0, height() - kPagingTop));
}

QRect PNFileMainViewController::pageFrame(int index) const
{
    const QSize size = m_pnScrollView->size();
    return QRect(index * size.width(), 0, size.width(), size.height());
}

// The page gets its parent and frame before its view is loaded, so loading can already rely on the
// final size.
void PNFileMainViewController::placePage(QWidget *page, int index)
{
    page->setParent(m_pages);
    page->setGeometry(pageFrame(index));
    if (auto *screen = qobject_cast<ViewController *>(page))
        screen->loadViewIfNeeded();
    page->show();
}

// Does nothing for a page that exists, nor for index 0, whose page is made in viewDidLoad.
void PNFileMainViewController::ensurePage(qint64 index)
{
    if (index == 1 && !m_photoController) {
        m_photoController = new PNPhotoViewController();
        placePage(m_photoController, 1);
        m_photoController->setPhotoDic(m_photoDictionary);
        // An album page made while the screen is on view has missed the call that viewWillAppear
        // passes on, so it gets its own here. Otherwise the next appearance takes care of it.
        if (isOnScreen())
            m_photoController->viewWillAppear(false);
    } else if (index == 2 && !m_downLoadController) {
        m_downLoadController = new PNDownLoadViewController();
        placePage(m_downLoadController, 2);
    }
}

void PNFileMainViewController::scrollToPage(qint64 index)
{
    m_pnScrollView->horizontalScrollBar()->setValue(int(index) * m_pnScrollView->width());
}

void PNFileMainViewController::chooseModelChange(PNSegmentControl *control)
{
    if (!control)
        return;
    // The index is brought into range first, and the page is created before scrolling so that
    // there is something to show on arrival.
    setCurrentPageIndex(control->selectedIndex());
    ensurePage(m_currentPageIndex);
    scrollToPage(m_currentPageIndex);
}

void PNFileMainViewController::scrollViewDidEndDecelerating(QScrollArea *scrollView)
{
    // The lower limit of 1 keeps the division below valid when the scroll area has no width.
    const int width = qMax(1, scrollView->width());
    const qint64 page = scrollView->horizontalScrollBar()->value() / width;
    setCurrentPageIndex(page);
    if (m_segmentControl)
        m_segmentControl->setSelectedIndex(page);
    if (page == 1 || page == 2)
        ensurePage(page);
}

void PNFileMainViewController::resizeEvent(QResizeEvent *)
{
    resizeingViewControllerViews();
}

void PNFileMainViewController::resizeingViewControllerViews()
{
    // A resize can arrive before viewDidLoad has built the scroll area.
    if (!m_pnScrollView)
        return;
    m_pnScrollView->setGeometry(pagingFrame());
    m_pages->resize(kPageCount * m_pnScrollView->width(), m_pnScrollView->height());
    // The position in this list is the page number; pages not yet created are null and are
    // skipped.
    const QList<QWidget *> pages{m_videoController, m_photoController, m_downLoadController};
    for (int i = 0; i < pages.size(); ++i) {
        if (pages.at(i))
            pages.at(i)->setGeometry(pageFrame(i));
    }
    // A new width moves the page starts: page 1 begins at 320 when pages are 320 wide, but at 480
    // when they are 480 wide.
    scrollToPage(m_currentPageIndex);
}

// Returning false lets the widget under the pointer handle the event as usual, so presses and
// short taps still work inside the pages. Returning true swallows it, which happens only once a
// drag has begun.
bool PNFileMainViewController::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return KDBaseViewController::eventFilter(watched, event);
    auto *widget = qobject_cast<QWidget *>(watched);
    // The filter sees the whole application's events; only those for the viewport or widgets
    // inside it can turn pages. The cast also drops events sent to objects that are not widgets.
    if (!m_pnScrollView || !widget ||
        (widget != m_pnScrollView->viewport() && !m_pnScrollView->viewport()->isAncestorOf(widget)))
        return KDBaseViewController::eventFilter(watched, event);

    auto *mouse = static_cast<QMouseEvent *>(event);
    // Global coordinates are needed because the pages move under the pointer during a drag, which
    // would shift positions local to a page.
    const QPoint at = mouse->globalPosition().toPoint();
    QScrollBar *bar = m_pnScrollView->horizontalScrollBar();
    // A press that a child ignores comes by again for its parent, and merely stores the same
    // values.
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        m_pressed = true;
        m_dragging = false;
        m_pressAt = at;
        m_pressScroll = bar->value();
        return false;
    }
    if (type == QEvent::MouseMove && m_pressed) {
        const QPoint delta = at - m_pressAt;
        // A move of 12 across and 5 down starts a drag, 12 across and 15 down does not. Once
        // started, it lasts until the release, whatever its direction.
        if (!m_dragging && qAbs(delta.x()) > kDragSlop && qAbs(delta.x()) > qAbs(delta.y()))
            m_dragging = true;
        if (!m_dragging)
            return false;
        bar->setValue(m_pressScroll - delta.x());
        return true;
    }
    if (type == QEvent::MouseButtonRelease && m_pressed && mouse->button() == Qt::LeftButton) {
        m_pressed = false;
        if (!m_dragging)
            return false;
        m_dragging = false;
        // Paging: a fifth of a page turns it, less springs back.
        const int pageWidth = qMax(1, m_pnScrollView->width());
        const int dx = at.x() - m_pressAt.x();
        // Counted from the page where the press began. With pages 320 wide the limit is 64: from
        // page 1, a drag of 70 to the left goes to page 2, and one of 50 returns to page 1. On
        // page 0, a drag of 70 to the right gives -1, which the bound turns back into 0.
        qint64 target = m_pressScroll / pageWidth;
        if (dx <= -pageWidth / 5)
            ++target;
        else if (dx >= pageWidth / 5)
            --target;
        target = qBound<qint64>(0, target, qint64(kPageCount) - 1);
        bar->setValue(int(target) * pageWidth);
        // Brings the stored index and the segment control into line with the page just reached,
        // and creates that page if needed.
        scrollViewDidEndDecelerating(m_pnScrollView);
        return true;
    }
    return false;
}
