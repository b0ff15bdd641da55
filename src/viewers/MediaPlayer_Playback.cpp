// The video player's playback: inline controls, the overlay's wiring, the
// movie player's notifications, the position timer and the sliders.
#include "MediaPlayer.h"

#include "ActivityIndicatorView.h"
#include "HVPlayMediaView.h"
#include "MoviePlayerController.h"
#include "NotificationCenter.h"
#include "PlatformColors.h"
#include "PlayerArt.h"
#include "PlayerButton.h"
#include "PlayerSlider.h"
#include "PlayerTimer.h"

#include <QLabel>
#include <QPushButton>

namespace {
// The label belongs to its parent. The explicit show matters because Qt keeps a child hidden when
// it is added to a parent that is already visible.
QLabel *inlineTimeLabel(QWidget *parent, const QString &name, const QRect &frame)
{
    auto *label = new QLabel(QStringLiteral("00:00"), parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(PlatformColors::lightTextCss()));
    label->setGeometry(frame);
    label->show();
    return label;
}

// One drag runs through three handlers: touch holds the timer, sliding updates the time texts, and
// slide seeks on release. The inline and the overlay slider share this wiring. Lambda connections
// cannot be made unique, so wire each slider once. With screen as the context object, the
// connections end when the screen is destroyed.
void wireSlider(MediaPlayer *screen, PlayerSlider *slider)
{
    QObject::connect(slider, &PlayerSlider::touchUpInside, screen, [screen, slider] { screen->slide(slider); });
    QObject::connect(slider, &PlayerSlider::touchDown, screen, [screen, slider] { screen->touch(slider); });
    QObject::connect(slider, &PlayerSlider::valueChanged, screen, [screen, slider] { screen->sliding(slider); });
}
} // namespace

void MediaPlayer::setupSlider()
{
    QWidget *content = contentView();
    const int w = screenSize().width();
    const int m = w * 9 / 16;
    m_slider_s = new PlayerSlider(content);
    m_slider_s->setObjectName(QStringLiteral("slider_s"));
    // Leaves 46 pixels free on each side and centres the 60 pixel high touch area on m + 40. For w
    // = 390, m is 219 and the slider covers x 46 to 344 and y 229 to 289.
    m_slider_s->setGeometry(w / 2 - (w - 92) / 2, m + 40 - 30, w - 92, 60);
    m_slider_s->setThumbImage(PlayerArt::imageNamed(QStringLiteral("jindutiao_nor")));
    m_slider_s->setMinimumTrackTintColor(QColor(4, 165, 223));
    m_slider_s->setMaximumTrackTintColor(QColor(99, 99, 100));
    wireSlider(this, m_slider_s);
    m_slider_s->show();

    // The times sit beside the slider's ends, clear of its thumb and inside the screen.
    const int slider = m_slider_s->x();
    // The free margin holds the label: with w = 390 it starts at 46 + 298 + 2 = 346, is 44 wide
    // and so ends at 390. Its 20 pixel height from m + 30 shares the slider's centre line, m + 40.
    m_willPlayTimeLabel_s = inlineTimeLabel(content, QStringLiteral("willPlayTimeLabel_s"),
                                            QRect(slider + m_slider_s->width() + 2, m + 30, slider - 2, 20));
    m_didPlayTimeLabel_s =
        inlineTimeLabel(content, QStringLiteral("didPlayTimeLabel_s"), QRect(0, m + 30, slider - 2, 20));
    // Right-aligned so that the text stays next to the slider's left end.
    m_didPlayTimeLabel_s->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void MediaPlayer::setupThreeButtons()
{
    QWidget *content = contentView();
    const int w = screenSize().width();
    const int m = w * 9 / 16;
    m_play_pause_btn = new PlayerButton(content);
    m_play_pause_btn->setObjectName(QStringLiteral("play_pause_btn"));
    // The second image is shown while the button is selected, so selected means playing and offers
    // the stop mark.
    m_play_pause_btn->setImage(PlayerArt::imageNamed(QStringLiteral("btn_content_play_nor@3x")),
                               PlayerArt::imageNamed(QStringLiteral("btn_content_stop_nor@3x")));
    m_play_pause_btn->setGeometry(w / 2 - 40, m + 165 - 40, 80, 80);
    // Starts as if playing; stateChanged corrects it from the player's real state.
    m_play_pause_btn->setSelected(true);
    connect(m_play_pause_btn, &QPushButton::clicked, this, &MediaPlayer::startPlaying);
    m_play_pause_btn->show();

    m_fullScreen_btn = new PlayerButton(content);
    m_fullScreen_btn->setObjectName(QStringLiteral("fullScreen_btn"));
    // The selected image is left empty on purpose: fullScreen_btn_clicked uses the selected flag
    // as a marker for the turn, and the button's look should not change with it.
    m_fullScreen_btn->setImage(PlayerArt::imageNamed(QStringLiteral("btn_content_quanpin_nor@3x")), QPixmap(),
                               PlayerArt::imageNamed(QStringLiteral("btn_content_quanpin_pre@3x")));
    // Centred 105 pixels right of the play button's centre, on the same line, which leaves a gap
    // of 40 pixels between the two buttons.
    m_fullScreen_btn->setGeometry(w / 2 + 105 - 25, m + 165 - 25, 50, 50);
    connect(m_fullScreen_btn, &QPushButton::clicked, this, &MediaPlayer::fullScreen_btn_clicked);
    m_fullScreen_btn->show();
}

void MediaPlayer::justHideControls_s()
{
    // The pointers turn null when a control is not built yet or already deleted, hence the check
    // for each one.
    for (QWidget *control : QList<QWidget *>{m_slider_s, m_willPlayTimeLabel_s, m_didPlayTimeLabel_s, m_play_pause_btn,
                                             m_fullScreen_btn}) {
        if (control)
            control->hide();
    }
}

void MediaPlayer::justShowControls_s()
{
    for (QWidget *control : QList<QWidget *>{m_slider_s, m_willPlayTimeLabel_s, m_didPlayTimeLabel_s, m_play_pause_btn,
                                             m_fullScreen_btn}) {
        if (control)
            control->show();
    }
}

void MediaPlayer::
    controllerViewWithLeftButtonRightButtonSliderViewStartDownloadDidPlayTimeLabelWillPlayTimeLabelTitleLabel(
        ControllerView *, QPushButton *leftButton, QPushButton *rightButton, PlayerSlider *sliderView,
        PlayerButton *start, QPushButton *download, QLabel *didPlayTimeLabel, QLabel *willPlayTimeLabel,
        QLabel *titleLabel)
{
    // The overlay hands over its controls here. They are kept as QPointers, so each becomes null
    // if its widget is deleted, and the playback methods test them before use.
    m_leftButton = leftButton;
    m_sliderView = sliderView;
    m_start = start;
    m_didPlayTimeLabel = didPlayTimeLabel;
    m_willPlayTimeLabel = willPlayTimeLabel;
    m_titleLabel = titleLabel;
    if (leftButton)
        connect(leftButton, &QPushButton::clicked, this, &MediaPlayer::leftButtonClicked, Qt::UniqueConnection);
    // A lambda passes the button along as the sender for the share sheet. Qt's unique connections
    // do not work with lambdas, so unlike the member connections around it this one would be
    // doubled by a second hand-over.
    if (rightButton)
        connect(rightButton, &QPushButton::clicked, this, [this, rightButton] { shareBtnClicked(rightButton); });
    if (start)
        connect(start, &QPushButton::clicked, this, &MediaPlayer::startPlaying, Qt::UniqueConnection);
    if (download)
        connect(download, &QPushButton::clicked, this, &MediaPlayer::downloadButtonClicked, Qt::UniqueConnection);
    if (sliderView)
        wireSlider(this, sliderView);
    if (titleLabel)
        titleLabel->setText(title());
}

void MediaPlayer::addNotification()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Every notification, whatever its name, refreshes the play buttons.
    center.addObserver(this, QString(), [this](const Notification &) {
        // Queued, so the buttons are refreshed from the event loop after the poster has finished,
        // using the state the player has by then. The call is dropped if the screen is destroyed
        // first.
        QMetaObject::invokeMethod(
            this, [this] { stateChanged(); }, Qt::QueuedConnection);
    });
    center.addObserver(this, MoviePlayerController::LoadStateDidChangeNotification, [this](const Notification &) {
        QMetaObject::invokeMethod(
            this, [this] { loadStateChanged(); }, Qt::QueuedConnection);
    });
}

void MediaPlayer::stateChanged()
{
    const MoviePlayerController::PlaybackState state = HVPlayMediaView::sharedManager()->playbackState();
    // Seeking is a passing state: the buttons keep showing what they showed before it, instead of
    // flickering to the play mark.
    if (state == MoviePlayerController::SeekingForward || state == MoviePlayerController::SeekingBackward)
        return;
    const bool playing = state == MoviePlayerController::Playing;
    if (m_play_pause_btn)
        m_play_pause_btn->setSelected(playing);
    if (m_start)
        m_start->setSelected(playing);
}

void MediaPlayer::loadStateChanged()
{
    if (!m_indicatorView)
        return;
    const int state = HVPlayMediaView::sharedManager()->loadState();
    // Loading ends only when exactly both flags are set. Playable alone still counts as loading
    // and keeps the indicator turning.
    const bool loading = state != (MoviePlayerController::Playable | MoviePlayerController::PlaythroughOK);
    m_indicatorView->setVisible(loading);
    if (loading)
        m_indicatorView->startAnimating();
    else
        m_indicatorView->stopAnimating();
}

void MediaPlayer::setTimeTexts()
{
    // Writes the kept texts and the overlay's labels only; timePassing and sliding then copy the
    // overlay's labels to the inline ones.
    m_didPlayTime = timeText(m_didPlaySeconds);
    m_willPlayTime = timeText(m_willPlaySeconds);
    if (m_didPlayTimeLabel)
        m_didPlayTimeLabel->setText(m_didPlayTime);
    if (m_willPlayTimeLabel)
        m_willPlayTimeLabel->setText(m_willPlayTime);
}

void MediaPlayer::timePassing()
{
    MoviePlayerController *player = HVPlayMediaView::sharedManager();
    // Both times are cut to whole seconds before the subtraction, so the two texts add up to the
    // total. A 90.7 second movie at 30.9 seconds gives 90, 30 and 60.
    m_totalTime = qint64(player->duration());
    m_didPlaySeconds = qint64(player->currentPlaybackTime());
    m_willPlaySeconds = m_totalTime - m_didPlaySeconds;
    setTimeTexts();

    // Before the duration is known the sliders stay at the start.
    const float value = m_totalTime > 0 ? float(m_didPlaySeconds) / float(m_totalTime) : 0.0f;
    if (m_slider_s)
        m_slider_s->setValue(value);
    if (m_sliderView)
        m_sliderView->setValue(value);

    // The exact comparison works because equal whole seconds divide to exactly 1.0f. The 90.7
    // second movie therefore counts as ended from 90 seconds on. Either slider is enough, as the
    // overlay's may not have been handed over.
    const bool ended = (m_slider_s && m_slider_s->value() == 1.0f) || (m_sliderView && m_sliderView->value() == 1.0f);
    if (ended) {
        if (m_slider_s)
            m_slider_s->setValue(0);
        if (m_sliderView)
            m_sliderView->setValue(0);
        m_didPlaySeconds = 0;
        // The labels go back to the start with the sliders and the picture.
        m_willPlaySeconds = m_totalTime;
        setTimeTexts();
        if (m_time)
            m_time->pause();
        // Paused first: the seek of a paused movie brings its first picture back.
        player->pause();
        player->setCurrentPlaybackTime(0);
        // Brings the overlay's controls back to full opacity so that the movie can be started
        // again.
        if (ControllerView *controls = overlay())
            controls->setControlsAlpha(1.0);
    }

    // The inline labels mirror the overlay's, after a possible reset above. Until the overlay has
    // handed over its labels they keep their old text.
    if (m_willPlayTimeLabel_s && m_willPlayTimeLabel)
        m_willPlayTimeLabel_s->setText(m_willPlayTimeLabel->text());
    if (m_didPlayTimeLabel_s && m_didPlayTimeLabel)
        m_didPlayTimeLabel_s->setText(m_didPlayTimeLabel->text());
}

void MediaPlayer::startPlaying()
{
    MoviePlayerController *player = HVPlayMediaView::sharedManager();
    // Every state other than playing, such as paused or stopped, leads to play. The buttons are
    // not touched here; they follow through stateChanged.
    if (player->playbackState() == MoviePlayerController::Playing)
        player->pause();
    else
        player->play();
    // The timer may have been paused by a touch or by the end of the movie, so it is set going
    // again.
    if (m_time)
        m_time->fireSoon();
}

void MediaPlayer::touch(PlayerSlider *)
{
    // While the slider is held, timePassing must not run: it would set the slider's value from the
    // movie and pull the thumb from under the finger.
    if (m_time)
        m_time->pause();
}

void MediaPlayer::sliding(PlayerSlider *slider)
{
    if (m_time)
        m_time->pause();
    const double value = slider->value();
    // Previews the time from the total last read by timePassing, without moving the movie. At 0.25
    // of 80 seconds the texts show 20 played and 60 left.
    m_didPlaySeconds = qint64(value * double(m_totalTime));
    m_willPlaySeconds = qint64((1.0 - value) * double(m_totalTime));
    setTimeTexts();
    if (m_willPlayTimeLabel_s && m_willPlayTimeLabel)
        m_willPlayTimeLabel_s->setText(m_willPlayTimeLabel->text());
    if (m_didPlayTimeLabel_s && m_didPlayTimeLabel)
        m_didPlayTimeLabel_s->setText(m_didPlayTimeLabel->text());
}

void MediaPlayer::slide(PlayerSlider *slider)
{
    if (m_time)
        m_time->fireSoon();
    MoviePlayerController *player = HVPlayMediaView::sharedManager();
    // Seeks once, on release. The duration is cut to whole seconds as in timePassing, so thumb and
    // position share one scale: 0.5 of a 90.7 second movie seeks to 45.0.
    player->setCurrentPlaybackTime(slider->value() * double(qint64(player->duration())));
}
