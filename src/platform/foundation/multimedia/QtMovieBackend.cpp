// Movie playback through Qt Multimedia, built as a module of its own: the
// program loads it (MovieBackend::create) when it makes its first player.

#include "MovieBackend.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

// Keeps the frame and converts it to an image only when the returned function is called, so a
// frame nobody draws costs no conversion. An invalid frame gives an empty function, which callers
// must test before calling.
MovieBackend::Frame lazyImage(const QVideoFrame &frame)
{
    if (!frame.isValid())
        return {};
    return [frame]() mutable { return frame.toImage(); };
}

// Translates Qt's status into the interface's own, so the program needs no Qt Multimedia types. A
// value outside the listed cases ends as Invalid, like InvalidMedia.
MovieBackend::Status statusOf(QMediaPlayer::MediaStatus status)
{
    switch (status) {
    case QMediaPlayer::NoMedia:
        return MovieBackend::Status::NoMedia;
    case QMediaPlayer::LoadingMedia:
        return MovieBackend::Status::Loading;
    case QMediaPlayer::LoadedMedia:
        return MovieBackend::Status::Loaded;
    case QMediaPlayer::StalledMedia:
        return MovieBackend::Status::Stalled;
    case QMediaPlayer::BufferingMedia:
        return MovieBackend::Status::Buffering;
    case QMediaPlayer::BufferedMedia:
        return MovieBackend::Status::Buffered;
    case QMediaPlayer::EndOfMedia:
        return MovieBackend::Status::EndOfMedia;
    case QMediaPlayer::InvalidMedia:
        break;
    }
    return MovieBackend::Status::Invalid;
}

// Joins a player, its audio output and its video sink, and forwards their signals to a copy of the
// caller's handlers. Each handler is optional and is tested before it is called.
class QtMovieBackend final : public MovieBackend
{
public:
    explicit QtMovieBackend(const Handlers &handlers) : m_handlers(handlers)
    {
        // A Qt 6 player has no sound until it is given an audio output, and here its frames are
        // taken from the sink.
        m_player.setAudioOutput(&m_audio);
        m_player.setVideoSink(&m_sink);
        // The sink reports from the decoder's thread; the player's thread is the caller's.
        QObject::connect(&m_sink, &QVideoSink::videoFrameChanged, &m_player, [this](const QVideoFrame &frame) {
            // The sink can also report an invalid frame, for instance when the picture is cleared;
            // that is not passed on as a shown frame.
            if (frame.isValid() && m_handlers.frameShown)
                m_handlers.frameShown(lazyImage(frame));
        });
        QObject::connect(&m_player, &QMediaPlayer::playbackStateChanged, &m_player,
                         [this](QMediaPlayer::PlaybackState state) {
                             if (!m_handlers.stateChanged)
                                 return;
                             // Whatever is neither playing nor paused is reported as stopped.
                             m_handlers.stateChanged(state == QMediaPlayer::PlayingState  ? State::Playing
                                                     : state == QMediaPlayer::PausedState ? State::Paused
                                                                                          : State::Stopped);
                         });
        QObject::connect(&m_player, &QMediaPlayer::mediaStatusChanged, &m_player,
                         [this](QMediaPlayer::MediaStatus status) {
                             if (m_handlers.statusChanged)
                                 m_handlers.statusChanged(statusOf(status));
                         });
        // Only the text goes on; Qt's error code is dropped.
        QObject::connect(&m_player, &QMediaPlayer::errorOccurred, &m_player,
                         [this](QMediaPlayer::Error, const QString &text) {
                             if (m_handlers.errorOccurred)
                                 m_handlers.errorOccurred(text);
                         });
    }

    ~QtMovieBackend() override
    {
        // Nothing reports into a backend that is going.
        m_handlers = {};
        // Stopping can emit state and status changes. The handlers were emptied first, so the
        // connected functions find nothing to call in an owner that may itself be going away.
        m_player.stop();
    }

    void setSource(const QUrl &url) override { m_player.setSource(url); }
    void play() override { m_player.play(); }
    void pause() override { m_player.pause(); }
    void stop() override { m_player.stop(); }
    // Positions and durations are in milliseconds, as in QMediaPlayer.
    qint64 position() const override { return m_player.position(); }
    qint64 duration() const override { return m_player.duration(); }
    void setPosition(qint64 ms) override { m_player.setPosition(ms); }
    Status status() const override { return statusOf(m_player.mediaStatus()); }
    float volume() const override { return m_audio.volume(); }
    // QAudioOutput's scale is linear, from 0.0 for silence to 1.0 for full volume.
    void setVolume(float volume) override { m_audio.setVolume(volume); }
    // Reads the sink's latest frame on request, without waiting for a signal; the result is empty
    // while there is no valid frame.
    Frame currentFrame() const override { return lazyImage(m_sink.videoFrame()); }

private:
    Handlers m_handlers;
    // Declared in the order they are made; the player goes first.
    QAudioOutput m_audio;
    QVideoSink m_sink;
    // Declared last, so destroyed first, while the output and the sink it points to still exist.
    QMediaPlayer m_player;
};

} // namespace

extern "C" Q_DECL_EXPORT int zorvikMovieBackendInterfaceVersion()
{
    return MovieBackend::kInterfaceVersion;
}

// The handlers are copied into the backend, so the caller's struct need not outlive this call. The
// caller owns the returned object.
extern "C" Q_DECL_EXPORT MovieBackend *zorvikCreateMovieBackend(const MovieBackend::Handlers &handlers)
{
    return new QtMovieBackend(handlers);
}
