#pragma once

#include "MovieBackend.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <memory>

// The view of a movie player: paints the player's latest frame, scaled by the
// player's scaling mode on black.
class MoviePlayerView : public QWidget
{
    Q_OBJECT
public:
    explicit MoviePlayerView(QWidget *parent = nullptr);
    void setFrame(const MovieBackend::Frame &frame);
    void setAspectFill(bool fill);
    // The frame last painted, as a picture (null before the first).
    QImage currentImage() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MovieBackend::Frame m_frame;
    mutable QImage m_image;
    mutable bool m_imageStale = false;
    bool m_fill = false;
};

// The system movie player: plays one URL (web or file) in its view, with its
// playback and load states posted as notifications, position and duration in
// seconds, and its own volume. Its engine (Qt Multimedia) is a module loaded
// with the first player; without it the player stays empty and says why in
// errorString(). Main thread.
class MoviePlayerController : public QObject
{
    Q_OBJECT
public:
    enum PlaybackState {
        Stopped = 0,
        Playing = 1,
        Paused = 2,
        Interrupted = 3,
        SeekingForward = 4,
        SeekingBackward = 5,
    };
    // Load state bits.
    enum LoadState { LoadStateUnknown = 0, Playable = 1, PlaythroughOK = 2, Stalled = 4 };
    enum ControlStyle { ControlStyleNone = 0, ControlStyleEmbedded = 1, ControlStyleFullscreen = 2 };
    enum ScalingMode { ScalingModeNone = 0, ScalingModeAspectFit = 1, ScalingModeAspectFill = 2, ScalingModeFill = 3 };

    // Posted with the player as object (a QObject pointer).
    static inline const QString PlaybackStateDidChangeNotification =
        QStringLiteral("MPMoviePlayerPlaybackStateDidChangeNotification");
    static inline const QString LoadStateDidChangeNotification =
        QStringLiteral("MPMoviePlayerLoadStateDidChangeNotification");

    explicit MoviePlayerController(QObject *parent = nullptr);
    explicit MoviePlayerController(const QUrl &contentURL, QObject *parent = nullptr);
    ~MoviePlayerController() override;

    QUrl contentURL() const { return m_url; }
    void setContentURL(const QUrl &url);
    bool shouldAutoplay() const { return m_autoplay; }
    void setShouldAutoplay(bool autoplay) { m_autoplay = autoplay; }
    ControlStyle controlStyle() const { return m_controlStyle; }
    void setControlStyle(ControlStyle style) { m_controlStyle = style; }
    ScalingMode scalingMode() const { return m_scalingMode; }
    void setScalingMode(ScalingMode mode);

    void play();
    void pause();
    void stop();

    PlaybackState playbackState() const { return m_state; }
    int loadState() const { return m_loadState; }
    // Seconds; 0 while unknown.
    double duration() const;
    double currentPlaybackTime() const;
    void setCurrentPlaybackTime(double seconds);

    // 0 to 1.
    float volume() const;
    void setVolume(float volume);

    // The player's view; made again when a screen that held it has deleted it.
    MoviePlayerView *view();
    // Frames delivered so far.
    quint64 framesShown() const { return m_frames; }
    QString errorString() const { return m_error; }

Q_SIGNALS:
    void frameShown();

private:
    void setState(PlaybackState state);
    void updateLoadState();
    void backendStateChanged(MovieBackend::State state);
    void backendStatusChanged(MovieBackend::Status status);

    std::unique_ptr<MovieBackend> m_backend;
    QPointer<MoviePlayerView> m_view;
    QUrl m_url;
    bool m_autoplay = true;
    ControlStyle m_controlStyle = ControlStyleEmbedded;
    ScalingMode m_scalingMode = ScalingModeAspectFit;
    PlaybackState m_state = Stopped;
    int m_loadState = LoadStateUnknown;
    bool m_ended = false;
    // The source was once buffered to play through (or played to its end).
    bool m_playedThrough = false;
    bool m_stopRequested = false;
    // Milliseconds of the last seek since play (-1: none), and where a movie
    // that went quiet after such a seek stands (-1: where the backend says).
    qint64 m_seekSincePlay = -1;
    qint64 m_resumeAt = -1;
    quint64 m_frames = 0;
    float m_volume = 1.0f;
    QString m_error;
};
