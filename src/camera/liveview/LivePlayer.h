#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

class EaglUIView;
class SerialWorker;

// The camera's live picture. One media player per live-view screen, on the
// process's one libvlc instance (VlcLibrary), reading Endpoints::liveUrl() with
// 300 ms of network caching. Decoded frames come back to the main thread as
// QImages and are drawn into the drawable (an EaglUIView); a freeze keeps the
// last frame in the drawable's snapshot view and stops the player.
//
// Where libvlc cannot open rtsp:// (Debian builds it without live555) the same
// player reads the stream with FFmpeg instead, with the same play, stop and
// freeze behaviour.
//
// play() and stop() return at once: libvlc's stop blocks until the stream has
// closed, so both run in order on one worker thread; states and frames return
// to the main thread with this object as context. Errors are posted as
// "QUON_ERROR_DISPLAYERROR" and reported through errorOccurred().
class LivePlayer : public QObject
{
    Q_OBJECT
public:
    enum class State { Stopped, Opening, Playing, Error };
    Q_ENUM(State)
    enum class Backend { Auto, Vlc, FFmpeg };
    Q_ENUM(Backend)

    explicit LivePlayer(QObject *parent = nullptr);
    // Stops the stream and waits for the worker, so nothing is drawn or
    // called once the player (and the screen owning it) is gone.
    ~LivePlayer() override;

    // A URL ("rtsp://...", "file://...") or a local file path.
    void setMediaUrl(const QString &url);
    QString mediaUrl() const { return m_url; }
    // Options added to the media, as libvlc takes them.
    static QStringList mediaOptions();

    void setDrawable(EaglUIView *view);
    EaglUIView *drawable() const { return m_drawable; }

    void setBackend(Backend backend) { m_backend = backend; }
    // The backend that plays url: libvlc, except rtsp:// without libvlc's RTSP client.
    static Backend resolveBackend(const QString &url, Backend wanted = Backend::Auto);
    Backend backendInUse() const { return resolveBackend(m_url, m_backend); }

    // Starts the picture unless it is opening or playing already.
    void play();
    void stop();
    // Shows the last frame in the drawable's snapshot view and stops; returns that frame.
    QImage freeze();

    State state() const { return m_state; }
    bool isPlaying() const { return m_state == State::Playing; }
    QImage lastFrame() const { return m_lastFrame; }
    quint64 framesShown() const { return m_framesShown; }
    // True when no play or stop is waiting or running on the worker.
    bool isWorkerIdle() const;

    // While on: the app going to the background stops the picture and its
    // return plays it ("appToBackground_Notification", "appEndBackground_Notification").
    void setFollowsApplicationState(bool follow);

Q_SIGNALS:
    void stateChanged(LivePlayer::State state);
    void frameReady(const QImage &frame);
    void errorOccurred(const QString &title, const QString &message);
    // A stop() has finished on the worker (the stream is closed).
    void stopCompleted();

private:
    struct Shared;
    void setState(State state);
    void onStreamState(quint64 generation, State state, const QString &title, const QString &message);
    void onFrame(quint64 generation, const QImage &frame);

    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<SerialWorker> m_worker;
    QPointer<EaglUIView> m_drawable;
    QString m_url;
    Backend m_backend = Backend::Auto;
    State m_state = State::Stopped;
    quint64 m_generation = 0;
    QImage m_lastFrame;
    quint64 m_framesShown = 0;
    bool m_followsAppState = false;
};
