/*
 * Plays one URL through a MovieBackend and paints its frames in a separate widget. The backend
 * reports through handlers: frames go to the view if there is one, while state and status changes
 * become a playback state and load state bits, posted as notifications only when they differ from
 * the last. m_ended, m_seekSincePlay and m_resumeAt adjust the reported position around the end of
 * a movie. When no backend could be created, the methods still keep their own fields and m_error
 * holds the reason.
 */
#include "MoviePlayerController.h"

#include "Logging.h"
#include "NotificationCenter.h"
#include "WebAddress.h"

#include <QPainter>

MoviePlayerView::MoviePlayerView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("moviePlayerView"));
    // Qt does not clear the background of an opaque widget, so paintEvent() has to cover every
    // pixel, which its black fill does.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    // Touches go to the overlay above it.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void MoviePlayerView::setFrame(const MovieBackend::Frame &frame)
{
    m_frame = frame;
    // The old picture is only marked as out of date. An empty frame later gives a null image,
    // which leaves the view black.
    m_imageStale = true;
    update();
}

void MoviePlayerView::setAspectFill(bool fill)
{
    m_fill = fill;
    update();
}

QImage MoviePlayerView::currentImage() const
{
    if (m_imageStale) {
        // Converted only when painted or asked: frames that nobody sees cost nothing.
        m_image = m_frame ? m_frame() : QImage();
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
    // A 1920x1080 picture in a 320x480 view becomes 320x180 at y = 150 when fitted. When filling
    // it becomes about 853x480 at x = -267, and the sides are cut off.
    QSizeF size = QSizeF(image.size())
                      .scaled(QSizeF(this->size()), m_fill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, image);
}

MoviePlayerController::MoviePlayerController(QObject *parent) : QObject(parent)
{
    // The handlers hold a guarded pointer instead of this, so a call that comes after the player
    // is gone does nothing.
    QPointer<MoviePlayerController> self(this);
    MovieBackend::Handlers handlers;
    handlers.frameShown = [self](const MovieBackend::Frame &frame) {
        if (!self)
            return;
        // Frames are counted even without a view, so that view() knows whether there is a picture
        // to hand to a widget made later.
        ++self->m_frames;
        if (self->m_view)
            self->m_view->setFrame(frame);
        Q_EMIT self->frameShown();
    };
    handlers.stateChanged = [self](MovieBackend::State state) {
        if (self)
            self->backendStateChanged(state);
    };
    handlers.statusChanged = [self](MovieBackend::Status status) {
        if (self)
            self->backendStatusChanged(status);
    };
    handlers.errorOccurred = [self](const QString &text) {
        if (!self)
            return;
        qCWarning(lcMedia).noquote() << "playing" << WebAddress::forLog(self->m_url) << "failed:" << text;
        self->m_error = text;
    };
    m_backend = MovieBackend::create(std::move(handlers));
    // A module that cannot be loaded is logged where it is looked for.
    if (!m_backend)
        m_error = QStringLiteral("Movies can't be played: the media engine is not available");
}

void MoviePlayerController::backendStateChanged(MovieBackend::State state)
{
    switch (state) {
    case MovieBackend::State::Playing:
        setState(Playing);
        break;
    case MovieBackend::State::Paused:
        setState(Paused);
        break;
    case MovieBackend::State::Stopped:
        // Only stop() stops: the end of the movie leaves it paused, as the phone's player does.
        setState(m_stopRequested ? Stopped : Paused);
        break;
    }
}

void MoviePlayerController::backendStatusChanged(MovieBackend::Status status)
{
    if (status == MovieBackend::Status::EndOfMedia) {
        // The end reported just after a seek back from the last frames belongs to the
        // playback the seek left: the movie stands where it was sent.
        const bool stale = m_seekSincePlay >= 0 && m_backend->position() < qMax<qint64>(0, m_backend->duration() - 500);
        // In a 60000 ms movie the limit is 59500. After a seek to 10000 with the backend standing
        // there, the end is stale: m_ended stays false and m_resumeAt becomes 10000. With no seek
        // since play(), m_seekSincePlay is -1 and the end counts.
        m_ended = !stale;
        m_resumeAt = stale ? m_seekSincePlay : -1;
    }
    updateLoadState();
}

// Delegating first means the backend and its handlers exist before the source is set.
MoviePlayerController::MoviePlayerController(const QUrl &contentURL, QObject *parent) : MoviePlayerController(parent)
{
    setContentURL(contentURL);
}

MoviePlayerController::~MoviePlayerController()
{
    // The view may sit in a screen that outlives this player.
    if (m_view)
        m_view->setFrame({});
    if (m_backend)
        m_backend->stop();
}

void MoviePlayerController::setContentURL(const QUrl &url)
{
    m_url = url;
    // These fields describe the previous movie. They are cleared before setSource(), so a status
    // reported from then on is judged for the new one.
    m_ended = false;
    m_playedThrough = false;
    m_stopRequested = false;
    m_seekSincePlay = -1;
    m_resumeAt = -1;
    // Returning before m_error is cleared keeps the message that the engine is not available.
    if (!m_backend)
        return;
    m_error.clear();
    m_backend->setSource(url);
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
    // A movie that reached its end starts over from 0, whereas a seek made after the end has
    // cleared m_ended and keeps its place.
    if (m_ended) {
        m_ended = false;
        if (m_backend)
            m_backend->setPosition(0);
    }
    // The remembered place is taken and cleared so that currentPlaybackTime() follows the backend
    // again. A value of 0 or -1 leads to no seek.
    const qint64 resumeAt = m_resumeAt;
    m_resumeAt = -1;
    if (!m_backend)
        return;
    m_backend->play();
    if (resumeAt > 0)
        m_backend->setPosition(resumeAt);
}

void MoviePlayerController::pause()
{
    m_stopRequested = false;
    if (m_backend)
        m_backend->pause();
}

void MoviePlayerController::stop()
{
    m_ended = false;
    // Set before the backend is stopped, because backendStateChanged() turns a Stopped report into
    // Paused unless a stop was requested. The setState() below also covers a player without a
    // backend, and a repeated Stopped posts nothing.
    m_stopRequested = true;
    m_seekSincePlay = -1;
    m_resumeAt = -1;
    if (m_backend)
        m_backend->stop();
    setState(Stopped);
}

double MoviePlayerController::duration() const
{
    return m_backend ? qMax<qint64>(0, m_backend->duration()) / 1000.0 : 0.0;
}

double MoviePlayerController::currentPlaybackTime() const
{
    // The order matters: an ended movie reports its full length, then a remembered seek wins, and
    // only then is the backend's own position used.
    if (m_ended)
        return duration();
    if (m_resumeAt >= 0)
        return m_resumeAt / 1000.0;
    return m_backend ? qMax<qint64>(0, m_backend->position()) / 1000.0 : 0.0;
}

void MoviePlayerController::setCurrentPlaybackTime(double seconds)
{
    m_ended = false;
    // Negative times count as 0, and 1.5 seconds becomes 1500 ms.
    const qint64 ms = qint64(qMax(0.0, seconds) * 1000.0);
    m_seekSincePlay = ms;
    if (m_resumeAt >= 0)
        m_resumeAt = ms;
    if (m_backend)
        m_backend->setPosition(ms);
}

float MoviePlayerController::volume() const
{
    return m_backend ? m_backend->volume() : m_volume;
}

void MoviePlayerController::setVolume(float volume)
{
    // Values are held to 0 to 1, so 1.7 is stored as 1.0. volume() returns this copy when there is
    // no backend.
    m_volume = qBound(0.0f, volume, 1.0f);
    if (m_backend)
        m_backend->setVolume(m_volume);
}

MoviePlayerView *MoviePlayerController::view()
{
    // m_view turns null when a parent deletes the widget, so the new one needs the scaling and the
    // latest frame again. m_frames rises only in a backend handler, so above 0 there is a backend
    // to ask.
    if (!m_view) {
        m_view = new MoviePlayerView();
        m_view->setAspectFill(m_scalingMode == ScalingModeAspectFill);
        if (m_frames > 0)
            m_view->setFrame(m_backend->currentFrame());
    }
    return m_view;
}

void MoviePlayerController::setState(PlaybackState state)
{
    if (state == m_state)
        return;
    m_state = state;
    NotificationCenter::defaultCenter().postNotificationName(PlaybackStateDidChangeNotification,
                                                             notificationObject(this));
}

void MoviePlayerController::updateLoadState()
{
    int state = LoadStateUnknown;
    switch (m_backend ? m_backend->status() : MovieBackend::Status::NoMedia) {
    case MovieBackend::Status::Loaded:
    case MovieBackend::Status::Buffering:
        // A movie that could once play through still can when it rests after its end or a
        // seek: only a stall, not the engine reloading its pipeline, is waiting for data.
        state = m_playedThrough ? Playable | PlaythroughOK : Playable;
        break;
    case MovieBackend::Status::Stalled:
        state = Stalled;
        break;
    case MovieBackend::Status::Buffered:
    case MovieBackend::Status::EndOfMedia:
        // Stays set until another URL is given, so a later Loaded or Buffering status still yields
        // Playable | PlaythroughOK, which is 3, instead of 1.
        m_playedThrough = true;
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
