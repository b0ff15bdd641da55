/*
 * Lays the control layer over the movie and turns mouse input on it into seeking, volume changes
 * or a toggle of the controls. The constructor places the controls once; the delegate receives
 * them at a paint after setDelegate. A press stores a point, moves measure from it and fix the
 * drag's direction, and the release acts on the result and clears that state for the next touch.
 * Seek and volume go to the shared player of HVPlayMediaView.
 */
#include "ControllerView.h"

#include "HVPlayMediaView.h"
#include "MainScreen.h"
#include "MoviePlayerController.h"
#include "PlayerArt.h"
#include "PlayerButton.h"
#include "PlayerSlider.h"
#include "PlayerTimer.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <cmath>

namespace {
QLabel *label(QWidget *parent, const QString &name, int pointSize, bool bold)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    QFont font = l->font();
    font.setPixelSize(pointSize);
    font.setBold(bold);
    l->setFont(font);
    l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return l;
}

// Both parts are padded to at least two digits and the minutes run on past 59: 75 gives 01:15 and
// 3725 gives 62:05.
QString minutesSeconds(qint64 seconds)
{
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
} // namespace

ControllerView::ControllerView(const QRect &frame, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("controllerView"));
    setGeometry(frame);
    setAttribute(Qt::WA_TranslucentBackground, true);
    // W and H of the portrait screen; the controls sit where the landscape overlay (H wide, W high) shows them.
    const int w = MainScreen::width();
    const int h = MainScreen::height();

    m_leftButton = new QPushButton(this);
    m_leftButton->setObjectName(QStringLiteral("overlayBackButton"));
    m_leftButton->setFlat(true);
    m_leftButton->setFocusPolicy(Qt::NoFocus);
    m_leftButton->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    m_leftButton->setIcon(QIcon(PlayerArt::imageNamed(QStringLiteral("btn_back_normal"))));
    m_leftButton->setIconSize(PlayerArt::imageNamed(QStringLiteral("btn_back_normal")).size());
    // The move below replaces this position; the 60 by 60 size stays. The corner ends at 46 - 30 =
    // 16 and 36 - 30 = 6, which centres the button on (46, 36).
    m_leftButton->setGeometry(10, 10, 60, 60);
    m_leftButton->move(46 - 30, 36 - 30);

    m_sliderView = new PlayerSlider(this);
    m_sliderView->setObjectName(QStringLiteral("overlaySlider"));
    m_sliderView->setGeometry(98, w - 72, h - 200, 60);
    m_sliderView->setThumbImage(PlayerArt::imageNamed(QStringLiteral("jindutiao_nor")));
    m_sliderView->setMinimumTrackTintColor(QColor(4, 165, 223));
    m_sliderView->setMaximumTrackTintColor(QColor(99, 99, 100));

    m_start = new PlayerButton(this);
    m_start->setObjectName(QStringLiteral("overlayStartButton"));
    m_start->setImage(PlayerArt::imageNamed(QStringLiteral("btn_play_nor@3x")),
                      PlayerArt::imageNamed(QStringLiteral("btn_stop_nor@3x")));
    m_start->setGeometry(50 - 25, w - 50 - 25, 50, 50);
    m_start->setSelected(true);

    m_didPlayTimeLabel = label(this, QStringLiteral("overlayDidPlayTimeLabel"), 17, false);
    m_didPlayTimeLabel->setText(QStringLiteral("00:00"));
    m_didPlayTimeLabel->setGeometry(100, w - 80, 120, 50);

    m_willPlayTimeLabel = label(this, QStringLiteral("overlayWillPlayTimeLabel"), 17, false);
    m_willPlayTimeLabel->setText(QStringLiteral("00:00"));
    m_willPlayTimeLabel->setGeometry(h - 146, w - 80, 100, 50);

    m_titleLabel = label(this, QStringLiteral("overlayTitleLabel"), 17, true);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setGeometry(h / 2 - 100, 42 - 25, 200, 50);

    m_forwardBackward = label(this, QStringLiteral("forward_backward"), 28, true);
    m_forwardBackward->setAlignment(Qt::AlignCenter);
    m_forwardBackward->resize(200, 50);
    m_forwardBackwardImage = new QLabel(this);
    m_forwardBackwardImage->setObjectName(QStringLiteral("forward_backward_backgroundImageView"));
    const QPixmap badge = PlayerArt::imageNamed(QStringLiteral("forward_backward"));
    m_forwardBackwardImage->setPixmap(badge);
    m_forwardBackwardImage->resize(badge.size());
    m_forwardBackwardImage->hide();
    m_forwardBackwardImage->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_forwardBackward->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    centreBadge();

    for (QWidget *control : controls())
        setAlpha(control, 1.0);
}

// Clearing the flag lets the next paint hand the controls to the new delegate, and update() asks
// for that paint. With the flag left set, a delegate that replaces an earlier one would not get
// them.
void ControllerView::setDelegate(ControllViewDelegate *delegate)
{
    m_delegate.set(delegate);
    m_delegateTold = false;
    update();
}

QList<QWidget *> ControllerView::controls() const
{
    return {m_leftButton, m_sliderView, m_start, m_didPlayTimeLabel, m_willPlayTimeLabel, m_titleLabel};
}

double ControllerView::alphaOf(const QWidget *control)
{
    const QVariant alpha = control ? control->property("alpha") : QVariant();
    return alpha.isValid() ? alpha.toDouble() : 1.0;
}

// Stores the clamped alpha as a property, which alphaOf reads back, and applies it through an
// opacity effect made once per control and then reused. -0.04 is stored as 0.
void ControllerView::setAlpha(QWidget *control, double alpha)
{
    if (!control)
        return;
    alpha = qBound(0.0, alpha, 1.0);
    control->setProperty("alpha", alpha);
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(control->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(control);
        control->setGraphicsEffect(effect);
    }
    effect->setOpacity(alpha);
    // A control faded out is not touchable, as on the phone.
    control->setAttribute(Qt::WA_TransparentForMouseEvents, alpha <= 0.01);
}

void ControllerView::setControlsAlpha(double alpha)
{
    for (QWidget *control : controls())
        setAlpha(control, alpha);
}

// Showing also resets alpha to 1, since a control faded to 0 would otherwise be visible to Qt yet
// unseen and closed to touches.
void ControllerView::setControlsHidden(bool hidden)
{
    for (QWidget *control : controls()) {
        control->setVisible(!hidden);
        if (!hidden)
            setAlpha(control, 1.0);
    }
}

// The back button stands for all six, as they are faded together. Part way through a fade the
// limit decides: at 0.48 a tap hides the controls at once, at 0.12 it brings them back.
void ControllerView::hideOrShow()
{
    setControlsAlpha(alphaOf(m_leftButton) > 0.2 ? 0.0 : 1.0);
}

void ControllerView::justShow()
{
    setControlsAlpha(1.0);
}

// Uses the present size, so it has to run again after a resize, as MediaPlayer does. In a 375 by
// 210 overlay the centre is (187, 104) and the 200 by 50 text goes to (87, 79).
void ControllerView::centreBadge()
{
    const QPoint centre = rect().center();
    m_forwardBackward->move(centre.x() - m_forwardBackward->width() / 2, centre.y() - m_forwardBackward->height() / 2);
    m_forwardBackwardImage->move(centre.x() - m_forwardBackwardImage->width() / 2,
                                 centre.y() - m_forwardBackwardImage->height() / 2);
}

QString ControllerView::badgeText(qint64 position, qint64 duration)
{
    return minutesSeconds(position) + QLatin1Char('/') + minutesSeconds(duration);
}

void ControllerView::setBadgeVisible(bool visible)
{
    m_forwardBackward->setVisible(visible);
    m_forwardBackwardImage->setVisible(visible);
    if (visible) {
        // The text stays readable on top of its badge picture.
        m_forwardBackwardImage->raise();
        m_forwardBackward->raise();
    }
}

void ControllerView::paintEvent(QPaintEvent *)
{
    // The overlay's own background is clear: it draws nothing itself.
    // The delegate gets the controls when the overlay is first drawn.
    if (m_delegateTold)
        return;
    if (ControllViewDelegate *delegate = m_delegate.get()) {
        // Set before the call, so a repaint during the delegate's work cannot hand the controls
        // over twice. With no delegate the flag stays false and a later paint tries again.
        m_delegateTold = true;
        delegate
            ->controllerViewWithLeftButtonRightButtonSliderViewStartDownloadDidPlayTimeLabelWillPlayTimeLabelTitleLabel(
                this, m_leftButton, nullptr, m_sliderView, m_start, nullptr, m_didPlayTimeLabel, m_willPlayTimeLabel,
                m_titleLabel);
    }
}

void ControllerView::mousePressEvent(QMouseEvent *event)
{
    m_firstPoint = event->position();
}

// Steps are measured from the previous move and add up. The first one fixes the kind of drag:
// wider than tall seeks, taller or exactly diagonal sets the volume. After that, steps along the
// other axis change neither until the release.
void ControllerView::mouseMoveEvent(QMouseEvent *event)
{
    m_secondPoint = event->position();
    const double dx = m_firstPoint.x() - m_secondPoint.x();
    const double dy = m_firstPoint.y() - m_secondPoint.y();
    MoviePlayerController *player = HVPlayMediaView::sharedManager();
    if (std::abs(dx) > std::abs(dy)) {
        if (m_direction == DirectionNone || m_direction == DirectionSeek) {
            m_direction = DirectionSeek;
            // dx is positive to the left, so it is subtracted: 50 points to the right give dx =
            // -50 and raise the value by 0.1.
            m_sliderView->setValue(float(m_sliderView->value() - dx / kDragRange));
            const qint64 duration = qint64(player->duration());
            m_forwardBackward->setText(badgeText(qint64(m_sliderView->value() * player->duration()), duration));
            setBadgeVisible(true);
            if (m_time)
                m_time->pause();
        }
    } else if (m_direction == DirectionNone || m_direction == DirectionVolume) {
        m_direction = DirectionVolume;
        // Up (a positive dy) is louder.
        player->setVolume(float(player->volume() + dy / kDragRange));
    }
    // Besides starting the next step here, this leaves both points equal, which is how the release
    // knows that the touch moved.
    m_firstPoint = m_secondPoint;
}

void ControllerView::mouseReleaseEvent(QMouseEvent *)
{
    // Without a move the second point is still the (0, 0) left by the last release, so a press at
    // (40, 30) differs in both coordinates. After a move the points are equal and this test fails.
    if (m_firstPoint.x() != m_secondPoint.x() && m_firstPoint.y() != m_secondPoint.y()) {
        // A touch that never moved: a tap.
        hideOrShow();
    } else if (m_direction == DirectionSeek) {
        MoviePlayerController *player = HVPlayMediaView::sharedManager();
        // The playback position is set here and not during the drag. The duration is cut to whole
        // seconds first: value 0.5 of 200.7 seconds seeks to 100.
        player->setCurrentPlaybackTime(m_sliderView->value() * double(qint64(player->duration())));
    }
    m_firstPoint = QPointF();
    m_secondPoint = QPointF();
    setBadgeVisible(false);
    if (m_time)
        m_time->fireSoon();
    m_direction = DirectionNone;
}
