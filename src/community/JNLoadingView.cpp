/*
 * Spins a ring by redrawing its picture at a new angle on each timer tick; the widgets themselves
 * do not turn. The constructor lays out ring, camera and caption and starts the timer that calls
 * rotate. The angle belongs to all instances together, so two running views advance it by 4
 * degrees in 10 ms instead of 2, though each redraws its ring on its own ticks. Gaining a parent
 * places the view, and removeFromSuperview ends its life.
 */
#include "JNLoadingView.h"

#include "Clock.h"
#include "CommunityArt.h"
#include "Localization.h"
#include "MainScreen.h"
#include "PlatformColors.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTransform>

namespace {
int &sharedRotation()
{
    static int degrees = 0;
    return degrees;
}
} // namespace

int JNLoadingView::rotation()
{
    return sharedRotation();
}

void JNLoadingView::resetRotationForTesting()
{
    sharedRotation() = 0;
}

JNLoadingView *JNLoadingView::loadingViewCreate()
{
    return new JNLoadingView();
}

JNLoadingView::JNLoadingView() : m_timer(new ClockTimer(this))
{
    setObjectName(QStringLiteral("loadingView"));
    setAttribute(Qt::WA_TranslucentBackground);

    m_ring = CommunityArt::imageNamed(QStringLiteral("pxw_cameraload_circle"));
    auto *circle = new QLabel(this);
    circle->setObjectName(QStringLiteral("loadingCircle"));
    circle->setGeometry(46, 23, 58, 58);
    circle->setAlignment(Qt::AlignCenter);
    circle->setPixmap(m_ring.scaled(58, 58, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_circle = circle;

    const QPixmap cameraPicture = CommunityArt::imageNamed(QStringLiteral("pxw_cameraload"));
    auto *camera = new QLabel(this);
    camera->setObjectName(QStringLiteral("loadingCamera"));
    camera->setPixmap(cameraPicture);
    camera->resize(cameraPicture.size());
    // QRect::center rounds down: for the ring's box it gives (74, 51), while the middle is (75,
    // 52). The added point makes up for that.
    camera->move(circle->geometry().center() - QPoint(camera->width() / 2, camera->height() / 2) + QPoint(1, 1));
    m_camera = camera;

    auto *caption = new QLabel(localized("sns_video_play_alert"), this);
    caption->setObjectName(QStringLiteral("loadingCaption"));
    caption->setGeometry(26, 96, 98, 21);
    caption->setAlignment(Qt::AlignCenter);
    caption->setStyleSheet(
        QStringLiteral("color: %1; font-size: 17px; background: transparent;").arg(PlatformColors::lightTextCss()));

    resize(150, 150);
    m_timer->setInterval(kTickMs);
    connect(m_timer, &ClockTimer::timeout, this, &JNLoadingView::rotate);
    m_timer->start();
}

JNLoadingView::~JNLoadingView() = default;

bool JNLoadingView::isTurning() const
{
    return m_timer->isActive();
}

void JNLoadingView::stopTurning()
{
    m_timer->stop();
}

void JNLoadingView::rotate()
{
    int &degrees = sharedRotation();
    degrees += 2;
    if (m_circle) {
        QTransform turn;
        turn.rotate(degrees);
        // Each frame starts from the untouched m_ring; turning the last frame again would add blur
        // with every tick.
        const QPixmap turned = m_ring.transformed(turn, Qt::SmoothTransformation);
        // Cut the turned picture back to the ring's own square around its centre.
        QPixmap frame(m_circle->size());
        frame.fill(Qt::transparent);
        QPainter p(&frame);
        // A turned square has a larger bounding box: 58 a side becomes about 82 at 45 degrees,
        // giving an offset of -12, and the corners fall outside the frame.
        p.drawPixmap((frame.width() - turned.width()) / 2, (frame.height() - turned.height()) / 2, turned);
        p.end();
        m_circle->setPixmap(frame);
    }
    // Checked after drawing, so 362 is still drawn, looking like 2 degrees, before the angle
    // restarts at 1.
    if (degrees > 360)
        degrees = 1;
}

void JNLoadingView::removeFromSuperview()
{
    // Deletion waits for the event loop, so the timer is stopped now to prevent further ticks.
    m_timer->stop();
    hide();
    setParent(nullptr);
    deleteLater();
}

// On a screen of 320 x 568 this gives (85, 169).
void JNLoadingView::placeInParent()
{
    // Centred at (screen width / 2, screen height / 2 - 40) of the parent.
    move(MainScreen::width() / 2 - width() / 2, MainScreen::height() / 2 - 40 - height() / 2);
}

bool JNLoadingView::event(QEvent *event)
{
    // Detaching also sends ParentChange, but then there is no parent to be placed in.
    if (event->type() == QEvent::ParentChange && parentWidget())
        placeInParent();
    return QWidget::event(event);
}
