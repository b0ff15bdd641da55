/*
 * Builds a full-screen page with an image that can be turned, a percentage on it and a text below,
 * and keeps the navigation bar hidden while the page is shown. viewDidLoad lays out these parts,
 * but leaves the bottom button and the timer to whoever calls setupBtn_update and setupTimer. Once
 * started, the timer turns the circle through rotateViewww until the page is left. Appearing again
 * does not restart it.
 */
#include "JNFatherRotatingViewController.h"

#include "Clock.h"
#include "FirmwareArt.h"
#include "Localization.h"
#include "MainScreen.h"
#include "NavigationController.h"
#include "OQSystemBackButton.h"

#include <QLabel>

JNFatherRotatingViewController::JNFatherRotatingViewController(QWidget *parent) : ViewController(parent) {}

// setupCircle has to come before the two labels, because both take their position from the
// circle's geometry.
void JNFatherRotatingViewController::viewDidLoad()
{
    setupNavigationController();
    setupBackBtn();
    setupCircle();
    setupLabel_percentage();
    setupLabel_info();
}

void JNFatherRotatingViewController::setupNavigationController()
{
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHiddenAnimated(true, true);
    // The class name as selector keeps the colour off the child widgets, and WA_StyledBackground
    // is what makes Qt paint a style sheet background on a plain QWidget subclass.
    setStyleSheet(QStringLiteral("JNFatherRotatingViewController { background: rgb(22, 143, 188); }"));
    setAttribute(Qt::WA_StyledBackground);
}

void JNFatherRotatingViewController::setupBackBtn()
{
    m_backButton = new OQSystemBackButton(this);
    m_backButton->setObjectName(QStringLiteral("backButton"));
    m_backButton->setGeometry(10, 20, 60, 44);
}

void JNFatherRotatingViewController::setupCircle()
{
    m_circle = new FirmwareCircleView(FirmwareArt::imageNamed(QStringLiteral("pxw_downloading")), this);
    m_circle->setObjectName(QStringLiteral("circle"));
    // Integer division rounds down: on a screen 320 wide the left edge is (320 - 149) / 2 = 85.
    m_circle->setGeometry((MainScreen::width() - 149) / 2, 164, 149, 149);
}

void JNFatherRotatingViewController::setupLabel_percentage()
{
    m_labelPercentage = new QLabel(QString::asprintf("%f%%", double(m_percentage)), this);
    m_labelPercentage->setObjectName(QStringLiteral("labelPercentage"));
    m_labelPercentage->setAlignment(Qt::AlignCenter);
    m_labelPercentage->setStyleSheet(QStringLiteral("color: white; background: transparent; font-size: 17px;"));
    QRect frame(0, 0, 100, 50);
    // The circle and the label share the same parent, so the circle's centre can be used directly
    // as the label's.
    frame.moveCenter(m_circle->geometry().center());
    m_labelPercentage->setGeometry(frame);
}

void JNFatherRotatingViewController::setupLabel_info()
{
    m_labelInfo = new QLabel(localized("sns_todo_download_firmware_renew"), this);
    m_labelInfo->setObjectName(QStringLiteral("labelInfo"));
    // The lines start below the circle: centred 100 points under its centre,
    // three lines would already touch the ring.
    m_labelInfo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_labelInfo->setWordWrap(true);
    m_labelInfo->setStyleSheet(QStringLiteral("color: white; background: transparent; font-size: 17px;"));
    const QRect circle = m_circle->geometry();
    const int w = MainScreen::width() / 2;
    // Half the screen wide and centred on the circle: for a width of 320, w is 160 and the label
    // starts 80 to the left of the centre. The circle's bottom row is 164 + 149 - 1 = 312, and the
    // gap is added to that.
    m_labelInfo->setGeometry(circle.center().x() - w / 2, circle.bottom() + FirmwareCircleView::kTextGap, w, 200);
}

// Not part of viewDidLoad; each call makes a new button and m_btnUpdate then points to the latest.
// No click handler is connected here, so the caller has to add one.
void JNFatherRotatingViewController::setupBtn_update()
{
    auto *button = new FirmwareImageButton(QString(), QStringLiteral("pxw_red_load_nor"),
                                           QStringLiteral("pxw_red_load_pre"), Qt::white, this);
    button->setObjectName(QStringLiteral("btnUpdate"));
    button->setSelectedTitle(localized("sns_cancel"));
    QRect frame(0, 0, 301, 45);
    // The centre lies 56 above the lower edge: on a screen 568 high that is 512, so the button
    // covers rows 490 to 534.
    frame.moveCenter(QPoint(MainScreen::width() / 2, MainScreen::height() - 56));
    button->setGeometry(frame);
    m_btnUpdate = button;
}

void JNFatherRotatingViewController::setupTimer()
{
    stopTimer();
    // The timer is made and connected once and then reused; connecting on each call would turn the
    // circle several steps per tick.
    if (!m_timer) {
        m_timer = new ClockTimer(this);
        m_timer->setInterval(FirmwareCircleView::kTickMs);
        connect(m_timer, &ClockTimer::timeout, this, [this] { rotateViewww(); });
    }
    m_timer->start();
}

void JNFatherRotatingViewController::stopTimer()
{
    if (m_timer)
        m_timer->stop();
}

bool JNFatherRotatingViewController::isTimerRunning() const
{
    return m_timer && m_timer->isActive();
}

// The angle comes from a static call of FirmwareCircleView, not from a field here. The circle is
// tested because a tick can find it not yet built or already deleted.
void JNFatherRotatingViewController::rotateViewww()
{
    if (m_circle)
        m_circle->setAngle(FirmwareCircleView::nextSharedAngle());
}

void JNFatherRotatingViewController::viewWillAppear(bool)
{
    // Needed on each appearance, since viewWillDisappear brings the bar back for the next screen.
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHiddenAnimated(true, true);
}

void JNFatherRotatingViewController::viewWillDisappear(bool)
{
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHiddenAnimated(false, true);
    stopTimer();
}

void JNFatherRotatingViewController::viewDidDisappear(bool)
{
    // Stops the timer once more, in case setupTimer was called after viewWillDisappear; stopping a
    // timer that is already stopped changes nothing.
    stopTimer();
}
