/*
 * Ties a camera-side screen to the command socket, the event banner and the self-timer.
 * viewDidLoad() becomes the socket's delegate and builds the bar and the banner; the Video
 * observer then lasts from viewWillAppear() to viewWillDisappear(). Each event passes through
 * fatherVCNotification() to CameraSideEvents::handle(), along with this screen's stack and banner.
 */
#include "HVViewController.h"

#include "CameraSideEvents.h"
#include "KDSocketServe.h"
#include "Localization.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "SelfTimerCountdown.h"

#include <QLabel>
#include <QPushButton>

HVViewController::HVViewController(QWidget *parent) : ViewController(parent) {}

HVViewController::~HVViewController()
{
    // The observer's lambda holds this, so no registration may outlast the screen.
    NotificationCenter::defaultCenter().removeObserver(this);
    // The banner normally belongs to the window and keeps a plain pointer to this screen as its
    // delegate, so it has to go too. If the window deleted it first, the QPointer is null and
    // nothing happens.
    delete m_tipsView.data();
}

void HVViewController::viewDidLoad()
{
    KDSocketServe::sharedSocketServe()->setDelegate(this);
    setStyleSheet(QStringLiteral("HVViewController { background: rgb(51, 51, 51); }"));
    creatNav();
    m_tipsView = CameraSideEvents::makeBanner(this);
    m_tipsView->setDelegate(this);
}

void HVViewController::creatNav()
{
    m_viewNav = new QWidget(this);
    m_viewNav->setObjectName(QStringLiteral("viewNav"));
    m_viewNav->setAttribute(Qt::WA_StyledBackground, true);
    m_viewNav->setGeometry(0, 0, 320, 64);
    m_viewNav->setStyleSheet(QStringLiteral("#viewNav { background: rgb(205, 67, 49); }"));

    auto *back = new QPushButton(QStringLiteral("‹"), m_viewNav);
    back->setObjectName(QStringLiteral("viewNavBackButton"));
    // Top 20 plus height 44 gives 64, so the button ends at the bar's lower edge.
    back->setGeometry(8, 20, 44, 44); // the platform's 44-point touch target
    back->setProperty("normalImage", QStringLiteral("back"));
    back->setProperty("highlightedImage", QStringLiteral("back_oc"));
    back->setStyleSheet(QStringLiteral("QPushButton { color: white; font-size: 28px; border: none; background: "
                                       "transparent; } QPushButton:pressed { color: rgb(240, 190, 180); }"));
    // actionBack() is virtual, so a subclass's override receives the tap.
    connect(back, &QPushButton::clicked, this, [this] { actionBack(); });

    m_labelTitle = new QLabel(localized("camera_camera"), m_viewNav);
    m_labelTitle->setObjectName(QStringLiteral("labelTitle"));
    m_labelTitle->setGeometry(50, 22, 220, 40);
    m_labelTitle->setAlignment(Qt::AlignCenter);
    QFont font;
    font.setPixelSize(16);
    m_labelTitle->setFont(font);
    m_labelTitle->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
}

void HVViewController::viewWillAppear(bool)
{
    // A subclass that overrides this must call it, or camera events will not reach the screen.
    NotificationCenter::defaultCenter().addObserver(
        this, LinkNotification::Video, [this](const Notification &n) { fatherVCNotification(n.object.toMap()); });
}

void HVViewController::viewWillDisappear(bool)
{
    NotificationCenter::defaultCenter().removeObserver(this, LinkNotification::Video);
    // Off screen the completion event would never reach this banner.
    if (m_tipsView)
        m_tipsView->hide();
}

void HVViewController::fatherVCNotification(const QVariantMap &event)
{
    // The null callback becomes an empty function: "start_usb_storage" moves nothing here, though
    // its error lookup still runs.
    CameraSideEvents::handle(navigationController(), m_tipsView, event, nullptr);
}

void HVViewController::actionBack()
{
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void HVViewController::actionFail()
{
    CameraSideEvents::showConnectionFailure(this);
}

// After doubleTap() the banner is already hidden; miss() gets here with it still showing.
void HVViewController::tipsView(HVTipsView *)
{
    if (NavigationController *nav = navigationController())
        nav->popToIndexAnimated(2, true);
}

int HVViewController::time() const
{
    return SelfTimerCountdown::shared()->time();
}
