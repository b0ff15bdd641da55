/*
 * Gives a camera-side screen its scroll view, the event banner and the ways out when USB storage
 * starts or the connection is lost. Three observers last from viewWillAppear() to
 * viewWillDisappear(). Video events go to CameraSideEvents::handle() with popToRootVC() as the
 * USB-storage callback, while both failure notices go to connctFail(), which waits before
 * actionFail() asks for the failure screen.
 */
#include "KDBaseViewController.h"

#include "CameraSideEvents.h"
#include "KDSocketServe.h"
#include "Localization.h"
#include "MainScreen.h"
#include "MainThread.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "SelfTimerCountdown.h"
#include "ViewControllerHUD.h"

KDBaseViewController::KDBaseViewController(QWidget *parent) : ViewController(parent) {}

KDBaseViewController::~KDBaseViewController()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    // The delayed failure call holds this and must not run once the screen is gone.
    Delayed::cancelAll(this);
    // The banner lives in the window, not in this screen: it goes with it.
    delete m_tipsView.data();
}

void KDBaseViewController::viewDidLoad()
{
    if (NavigationController *nav = navigationController())
        nav->navigationBar()->setBarColor(QColor(206, 67, 49), Qt::white);
    setStyleSheet(QStringLiteral("KDBaseViewController { background: white; }"));

    m_scrolleView = new HVTouchScrollView(this);
    m_scrolleView->setObjectName(QStringLiteral("scrolleView"));
    m_scrolleView->setGeometry(0, 0, MainScreen::width(), MainScreen::height());
    m_scrolleView->setDelegateTouch(this);
    m_scrolleView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrolleView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrolleView->setFrameShape(QFrame::NoFrame);
    // A rule without a selector also reaches the widgets inside the scroll view, so they turn
    // transparent unless they set a background of their own.
    m_scrolleView->setStyleSheet(QStringLiteral("background: transparent;"));

    m_tipsView = CameraSideEvents::makeBanner(this);
    m_tipsView->setDelegate(this);

    // The live view turns swipe tracking on for itself.
    m_scrolleView->setIsTouch(false);
}

void KDBaseViewController::viewWillAppear(bool)
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // An object that holds no map arrives as an empty event: no type matches, and only the error
    // lookup runs.
    center.addObserver(this, LinkNotification::Video,
                       [this](const Notification &n) { fatherVCNotification(n.object.toMap()); });
    center.addObserver(this, LinkNotification::ConnectFail, [this](const Notification &) { connctFail(); });
    center.addObserver(this, LinkNotification::DownloadConnectFail, [this](const Notification &) { connctFail(); });
}

void KDBaseViewController::viewWillDisappear(bool)
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // A failure call already waiting is not cancelled by these removals; it can still run off
    // screen, where showConnectionFailure() checks that this screen is on its stack.
    center.removeObserver(this, LinkNotification::Video);
    center.removeObserver(this, LinkNotification::ConnectFail);
    center.removeObserver(this, LinkNotification::DownloadConnectFail);
    // Off screen the completion event would never reach this banner.
    if (m_tipsView)
        m_tipsView->hide();
}

void KDBaseViewController::fatherVCNotification(const QVariantMap &event)
{
    // The callback runs inside handle(), so the error lookup follows after the stack has been told
    // to go back to its root.
    CameraSideEvents::handle(navigationController(), m_tipsView, event, [this] { popToRootVC(); });
}

void KDBaseViewController::popToRootVC()
{
    ViewControllerHUD::showHint(localized("camera_enter_usb_storage"));
    CameraSideEvents::leaveToSquare(navigationController());
}

void KDBaseViewController::connctFail()
{
    // The wait is registered under this screen, which is what lets cancelAll(this) in the
    // destructor drop it.
    Delayed::perform(this, QString::fromLatin1(kFailKey), kFailDelayMs, [this] { actionFail(); });
}

void KDBaseViewController::actionFail()
{
    CameraSideEvents::showConnectionFailure(this);
}

void KDBaseViewController::actionBack()
{
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

// Reached from doubleTap() with the banner hidden, or from miss() with it still up.
void KDBaseViewController::tipsView(HVTipsView *)
{
    if (NavigationController *nav = navigationController())
        nav->popToIndexAnimated(2, true);
}

QImage KDBaseViewController::createImageWithColor(const QColor &color)
{
    // One pixel is enough for a flat colour, since it looks the same stretched to any size.
    QImage image(1, 1, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

int KDBaseViewController::time() const
{
    return SelfTimerCountdown::shared()->time();
}
