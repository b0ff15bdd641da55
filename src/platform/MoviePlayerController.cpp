/*
 * Plays a movie with QMediaPlayer and shows it in a view that is created on first request. Frames
 * pass from the player to the video sink and on to the view, which converts them to images only on
 * demand. The player's playback and load changes are translated into this class's own states and
 * posted as notifications when they differ from the last. m_ended, m_stopRequested,
 * m_seekSincePlay and m_resumeAt together decide what a stopped player means and where play()
 * continues, so a change to one method must be checked against the others.
 */
#include "MoviePlayerController.h"

#include "NotificationCenter.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QPainter>
#include <QVideoSink>

MoviePlayerView::MoviePlayerView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("moviePlayerView"));
    // Qt does not clear the background of such a widget, so paintEvent has to cover all of it,
    // which its black fill does.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    // Touches go to the overlay above it.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void MoviePlayerView::setFrame(const QVideoFrame &frame)
{
    m_frame = frame;
    m_imageStale = true;
    update();
}

void MoviePlayerView::setAspectFill(bool fill)
{
    m_fill = fill;
    update();
}

// setFrame only marks the image stale, so repeated paints of one frame convert it once. An invalid
// frame gives a null image, which paints as plain black.
QImage MoviePlayerView::currentImage() const
{
    if (m_imageStale) {
        // Converted only when painted or asked: frames that nobody sees cost nothing.
        QVideoFrame frame = m_frame;
        m_image = frame.isValid() ? frame.toImage() : QImage();
        m_imageStale = false;
    }
    return m_image;
}

void MoviePlayerView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const QImage image = currentImage();
    if (image.isNull())
        return;
    QSizeF size = QSizeF(image.size())
                      .scaled(QSizeF(this->size()), m_fill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    // Centres the picture. A 1920 x 1080 frame in a 320 x 480 view is fitted to 320 x 180 at y
    // 150; with fill on it is about 853 x 480 and starts near x -267, its sides cut off by the
    // widget.
    const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, image);
}

MoviePlayerController::MoviePlayerController(QObject *parent)
    : QObject(parent), m_player(new QMediaPlayer(this)), m_audio(new QAudioOutput(this)), m_sink(new QVideoSink(this))
{
    m_player->setAudioOutput(m_audio);
    m_player->setVideoSink(m_sink);
    // The sink reports from the decoder's thread; this object's thread is the main one.
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
        // Invalid frames are dropped, so the last good picture stays up.
        if (!frame.isValid())
            return;
        ++m_frames;
        if (m_view)
            m_view->setFrame(frame);
        Q_EMIT frameShown();
    });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        switch (state) {
        case QMediaPlayer::PlayingState:
            setState(Playing);
            break;
        case QMediaPlayer::PausedState:
            setState(Paused);
            break;
        case QMediaPlayer::StoppedState:
            // Only stop() stops: the end of the movie leaves it paused, as the phone's player does.
            setState(m_stopRequested ? Stopped : Paused);
            break;
        }
    });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia) {
            // The end reported just after a seek back from the last frames belongs to the
            // playback the seek left: the movie stands where it was sent.
            const bool stale =
                m_seekSincePlay >= 0 && m_player->position() < qMax<qint64>(0, m_player->duration() - 500);
            // In a 10 s movie sent back to 2 s, position 2000 is below 9500: the end is stale, and
            // m_resumeAt keeps the place for the next play(). A real end sets m_ended instead. For
            // movies under half a second the limit is 0, so their end always counts as real.
            m_ended = !stale;
            m_resumeAt = stale ? m_seekSincePlay : -1;
        }
        updateLoadState();
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString &text) { m_error = text; });
}

MoviePlayerController::MoviePlayerController(const QUrl &contentURL, QObject *parent) : MoviePlayerController(parent)
{
    setContentURL(contentURL);
}

MoviePlayerController::~MoviePlayerController()
{
    // The view may sit in a screen that outlives this player.
    if (m_view)
        m_view->setFrame(QVideoFrame());
    m_player->stop();
}

void MoviePlayerController::setContentURL(const QUrl &url)
{
    // The old movie's marks are cleared before setSource, because the handlers connected above
    // read them when the player reports changes.
    m_url = url;
    m_ended = false;
    m_stopRequested = false;
    m_seekSincePlay = -1;
    m_resumeAt = -1;
    m_error.clear();
    m_player->setSource(url);
    updateLoadState();
}

void MoviePlayerController::setScalingMode(ScalingMode mode)
{
    m_scalingMode = mode;
    if (m_view)
        m_view->setAspectFill(mode == ScalingModeAspectFill);
}

void MoviePlayerController::play()
{
    m_stopRequested = false;
    m_seekSincePlay = -1;
    // After a real end, play() starts the movie over from the beginning.
    if (m_ended) {
        m_ended = false;
        m_player->setPosition(0);
    }
    // Taken out and cleared first, so the kept place is used for this one start only.
    const qint64 resumeAt = m_resumeAt;
    m_resumeAt = -1;
    m_player->play();
    // A stopped player starts from the beginning, so the seek has to follow play(); for 0 none is
    // needed.
    if (resumeAt > 0)
        m_player->setPosition(resumeAt);
}

void MoviePlayerController::pause()
{
    // From here a stop reported by the player counts as a pause again, until stop() is called.
    m_stopRequested = false;
    m_player->pause();
}

void MoviePlayerController::stop()
{
    m_ended = false;
    m_stopRequested = true;
    m_seekSincePlay = -1;
    m_resumeAt = -1;
    m_player->stop();
    // Set directly as well, because a player that already stopped at the movie's end reports no
    // change, and the state would remain Paused.
    setState(Stopped);
}

double MoviePlayerController::duration() const
{
    return qMax<qint64>(0, m_player->duration()) / 1000.0;
}

double MoviePlayerController::currentPlaybackTime() const
{
    // At the end the full length is reported, whatever position the player gives; while a resume
    // is waiting, its target is reported.
    if (m_ended)
        return duration();
    if (m_resumeAt >= 0)
        return m_resumeAt / 1000.0;
    return qMax<qint64>(0, m_player->position()) / 1000.0;
}

void MoviePlayerController::setCurrentPlaybackTime(double seconds)
{
    m_ended = false;
    const qint64 ms = qint64(qMax(0.0, seconds) * 1000.0);
    // Remembered until the next play() so that a late end report can be recognised as stale; -1
    // means no seek since then.
    m_seekSincePlay = ms;
    // Only a resume already waiting is moved, so that play() goes to the newest target.
    if (m_resumeAt >= 0)
        m_resumeAt = ms;
    m_player->setPosition(ms);
}

float MoviePlayerController::volume() const
{
    return m_audio->volume();
}

void MoviePlayerController::setVolume(float volume)
{
    m_audio->setVolume(qBound(0.0f, volume, 1.0f));
}

MoviePlayerView *MoviePlayerController::view()
{
    if (!m_view) {
        // Made without a parent, and the destructor only blanks it: the screen that takes it in
        // has to own it.
        m_view = new MoviePlayerView();
        m_view->setAspectFill(m_scalingMode == ScalingModeAspectFill);
        // A view requested in the middle of a movie gets the sink's current frame at once instead
        // of staying black until the next one.
        if (m_frames > 0)
            m_view->setFrame(m_sink->videoFrame());
    }
    return m_view;
}

void MoviePlayerController::setState(PlaybackState state)
{
    if (state == m_state)
        return;
    // Stored before posting, so an observer that asks for the state during the notification gets
    // the new one.
    m_state = state;
    NotificationCenter::defaultCenter().postNotificationName(PlaybackStateDidChangeNotification,
                                                             notificationObject(this));
}

void MoviePlayerController::updateLoadState()
{
    int state = LoadStateUnknown;
    switch (m_player->mediaStatus()) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
        state = Playable;
        break;
    case QMediaPlayer::StalledMedia:
        state = Stalled;
        break;
    case QMediaPlayer::BufferedMedia:
    case QMediaPlayer::EndOfMedia:
        // The two values are flags: Playable alone means playback can begin, and PlaythroughOK is
        // added once the player reports full buffers or the end.
        state = Playable | PlaythroughOK;
        break;
    default:
        break;
    }
    if (state == m_loadState)
        return;
    m_loadState = state;
    NotificationCenter::defaultCenter().postNotificationName(LoadStateDidChangeNotification, notificationObject(this));
}
