#pragma once

#include <QImage>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

// The engine behind the movie player (decoding, sound, frames). It lives in a
// module of its own that is loaded when the first player is made, so the
// application starts without the media libraries; without the module the
// player reports that movies can't be played.
//
// The module implements this class: it stays free of Qt's meta-object system
// and of out-of-line members, so the module needs nothing from the program.
class MovieBackend
{
public:
    enum class State { Stopped, Playing, Paused };
    enum class Status { NoMedia, Loading, Loaded, Stalled, Buffering, Buffered, EndOfMedia, Invalid };
    // A frame, made into a picture only when called (frames nobody paints cost nothing).
    using Frame = std::function<QImage()>;

    // What the engine reports, on the thread the backend was made on; every
    // member may be left empty.
    struct Handlers
    {
        std::function<void(const Frame &frame)> frameShown;
        std::function<void(State state)> stateChanged;
        std::function<void(Status status)> statusChanged;
        std::function<void(const QString &error)> errorOccurred;
    };

    // The module's entry points (extern "C"): its build of this interface,
    // and the backend maker.
    static constexpr int kInterfaceVersion = 1;
    using Factory = MovieBackend *(*)(const Handlers &handlers);
    static constexpr const char *kVersionSymbol = "zorvikMovieBackendInterfaceVersion";
    static constexpr const char *kFactorySymbol = "zorvikCreateMovieBackend";

    virtual ~MovieBackend() = default;

    virtual void setSource(const QUrl &url) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    // Milliseconds; duration() is 0 while unknown.
    virtual qint64 position() const = 0;
    virtual qint64 duration() const = 0;
    virtual void setPosition(qint64 ms) = 0;
    virtual Status status() const = 0;
    // 0 to 1.
    virtual float volume() const = 0;
    virtual void setVolume(float volume) = 0;
    // The last frame shown; an empty function before the first.
    virtual Frame currentFrame() const = 0;

    // A backend, or nullptr when the engine cannot be loaded.
    static std::unique_ptr<MovieBackend> create(Handlers handlers);
};
