/*
 * Plays a live stream by splitting the work between the main thread, one worker and the decoder's
 * threads. play() and stop() change the state at once and post the slow opening and closing to the
 * worker. Decoded pictures and stream events come back as queued calls on the main thread, where
 * they update the state and the drawable. Each stop(), and each play() that starts a stream,
 * raises a generation number, and results carrying an older one are dropped, so a closing stream
 * cannot disturb its successor.
 */
#include "LivePlayer.h"
#include "AppNames.h"

#include "EaglUIView.h"
#include "Endpoints.h"
#include "LiveStreamReader.h"
#include "Logging.h"
#include "NotificationCenter.h"
#include "SerialWorker.h"
#include "VlcLibrary.h"
#include "WebAddress.h"

#include <QUrl>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>
#include <vlc/vlc.h>

namespace {

// Reached only once VlcLibrary::sharedInstance() exists, so libvlc is open.
const VlcFunctions &vlc()
{
    return *VlcLibrary::functions();
}
const QString &kToBackground = AppNotification::ToBackground;
const QString &kEndBackground = AppNotification::EndBackground;
// Pictures larger than this are scaled down by libvlc before they reach us.
constexpr unsigned kMaxFrameWidth = 1920;
constexpr unsigned kMaxFrameHeight = 1080;
} // namespace

// What the worker, libvlc's threads and the FFmpeg reader share with the
// player. The libvlc objects and the reader are touched on the worker only.
struct LivePlayer::Shared
{
    LivePlayer *player = nullptr; // alive until the destructor has joined the worker
    // The number of the stream the worker opened last, read on libvlc's threads and therefore
    // atomic. It can lag behind the player's m_generation, and that difference is how late results
    // are recognised.
    std::atomic<quint64> generation{0};

    // Newest frame waiting for the main thread; one queued delivery at a time.
    std::mutex frameMutex;
    QImage pendingFrame;
    quint64 pendingGeneration = 0;
    bool deliveryQueued = false;

    // libvlc's picture buffer (RV32), set up on its video thread.
    std::vector<uchar> buffer;
    unsigned width = 0;
    unsigned height = 0;
    unsigned pitch = 0;

    // Kept from one stream to the next: closeStream() stops the media player but leaves it and its
    // media in place, and release() frees both.
    libvlc_media_player_t *mediaPlayer = nullptr;
    libvlc_media_t *media = nullptr;
    QString mediaLocation;
    std::unique_ptr<LiveStreamReader> reader;

    // Called on a decoding thread. A newer frame replaces the waiting one, so a busy main thread
    // skips pictures instead of building up a queue: if three frames arrive before it runs, one
    // call is queued and it delivers the third.
    void offerFrame(const QImage &frame, quint64 gen)
    {
        std::lock_guard<std::mutex> lock(frameMutex);
        pendingFrame = frame;
        pendingGeneration = gen;
        if (deliveryQueued)
            return; // the queued delivery takes the newest frame
        deliveryQueued = true;
        LivePlayer *p = player;
        QMetaObject::invokeMethod(
            p,
            [p, this] {
                QImage frame;
                quint64 gen = 0;
                {
                    // The flag is cleared under the same lock that takes the frame, so a frame
                    // arriving afterwards queues a new delivery and is not left waiting. The lock
                    // ends before onFrame() runs, so drawing does not hold up the decoder.
                    std::lock_guard<std::mutex> lock(frameMutex);
                    frame = std::move(pendingFrame);
                    pendingFrame = QImage();
                    gen = pendingGeneration;
                    deliveryQueued = false;
                }
                p->onFrame(gen, frame);
            },
            Qt::QueuedConnection);
    }

    // The player is the context of the queued call, so the call runs on the player's thread and is
    // discarded if the player is destroyed first.
    void report(quint64 gen, State state, const QString &title = QString(), const QString &message = QString())
    {
        LivePlayer *p = player;
        QMetaObject::invokeMethod(
            p, [p, gen, state, title, message] { p->onStreamState(gen, state, title, message); }, Qt::QueuedConnection);
    }

    // Gives the size of the first video track that has one. Without a media or such a track the
    // result is an invalid QSize, and formatSetup() then keeps the size libvlc proposed.
    QSize visibleSize() const
    {
        QSize size;
        if (!media)
            return size;
        libvlc_media_track_t **tracks = nullptr;
        const unsigned count = vlc().libvlc_media_tracks_get(media, &tracks);
        for (unsigned i = 0; i < count; ++i) {
            if (tracks[i]->i_type == libvlc_track_video && tracks[i]->video && tracks[i]->video->i_width > 0 &&
                tracks[i]->video->i_height > 0) {
                size = QSize(int(tracks[i]->video->i_width), int(tracks[i]->video->i_height));
                break;
            }
        }
        if (tracks)
            vlc().libvlc_media_tracks_release(tracks, count);
        return size;
    }

    // --- libvlc callbacks (its threads) ---
    static unsigned formatSetup(void **opaque, char *chroma, unsigned *width, unsigned *height, unsigned *pitches,
                                unsigned *lines)
    {
        auto *self = static_cast<Shared *>(*opaque);
        // libvlc 3 hands over the decoder's padded buffer size; the track knows
        // the visible picture, and libvlc scales to what we ask for.
        const QSize visible = self->visibleSize();
        if (visible.isValid()) {
            *width = unsigned(visible.width());
            *height = unsigned(visible.height());
        }
        // Returning 0 tells libvlc that the setup failed, before a buffer without pixels is made.
        if (*width == 0 || *height == 0)
            return 0;
        if (*width > kMaxFrameWidth || *height > kMaxFrameHeight) {
            // A 2560x1920 picture becomes 1440x1080: the height is the limiting side, and 1080 *
            // 2560 / 1920 = 1440.
            const QSize fitted =
                QSize(int(*width), int(*height)).scaled(int(kMaxFrameWidth), int(kMaxFrameHeight), Qt::KeepAspectRatio);
            *width = unsigned(fitted.width());
            *height = unsigned(fitted.height());
        }
        // The chroma code is four characters without a terminating zero, so it is copied as plain
        // bytes.
        std::memcpy(chroma, "RV32", 4);
        self->width = *width;
        self->height = *height;
        // Four bytes a pixel and no padding between rows: 1440x1080 gives a pitch of 5760 and a
        // buffer of 5760 * 1080 = 6220800 bytes. libvlc writes by the pitch and line count
        // returned here, so both must match the buffer.
        self->pitch = *width * 4;
        self->buffer.assign(size_t(self->pitch) * *height, 0);
        pitches[0] = self->pitch;
        lines[0] = *height;
        return 1;
    }
    static void formatCleanup(void *opaque)
    {
        auto *self = static_cast<Shared *>(opaque);
        self->buffer.clear();
        self->buffer.shrink_to_fit();
    }
    // There is a single buffer, so no picture identifier is needed and null is returned for it.
    static void *lockPicture(void *opaque, void **planes)
    {
        planes[0] = static_cast<Shared *>(opaque)->buffer.data();
        return nullptr;
    }
    // Copies the picture into a QImage of its own, because libvlc writes the next picture into the
    // same buffer while this one may still be waiting for the main thread.
    static void displayPicture(void *opaque, void *)
    {
        auto *self = static_cast<Shared *>(opaque);
        if (self->buffer.empty())
            return;
        QImage frame(int(self->width), int(self->height), QImage::Format_RGB32);
        for (unsigned y = 0; y < self->height; ++y) {
            const auto *src = reinterpret_cast<const quint32 *>(self->buffer.data() + size_t(y) * self->pitch);
            auto *dst = reinterpret_cast<quint32 *>(frame.scanLine(int(y)));
            // RV32's fourth byte is padding; QImage wants it opaque.
            for (unsigned x = 0; x < self->width; ++x)
                dst[x] = src[x] | 0xff000000u;
        }
        self->offerFrame(frame, self->generation.load());
    }
    // Runs on a libvlc thread and does no more than post a report. Stopping the media player from
    // inside its own event callback can deadlock, so closing is left to the worker.
    static void onVlcEvent(const libvlc_event_t *event, void *opaque)
    {
        auto *self = static_cast<Shared *>(opaque);
        const quint64 gen = self->generation.load();
        switch (event->type) {
        case libvlc_MediaPlayerPlaying:
            self->report(gen, State::Playing);
            break;
        case libvlc_MediaPlayerEncounteredError:
            self->report(gen, State::Error, QStringLiteral("Live stream"),
                         QStringLiteral("The live stream could not be played"));
            break;
        // The media player is not closed here; the next play() or stop() does that through
        // closeStream().
        case libvlc_MediaPlayerEndReached:
            self->report(gen, State::Stopped);
            break;
        default:
            break;
        }
    }

    // --- worker jobs ---
    void closeStream()
    {
        // Harmless when nothing is open. The reader's thread must be joined before the reader
        // goes, and once this returns neither backend delivers anything more from the old stream.
        if (reader) {
            reader->stop();
            reader.reset();
        }
        if (mediaPlayer)
            vlc().libvlc_media_player_stop(mediaPlayer); // blocks until libvlc's threads are done
    }

    // Expects closeStream() to have run before it. Each failing step reports Error under gen and
    // returns; what was created by then stays for the next attempt or for release().
    void openWithVlc(quint64 gen, const QString &location)
    {
        libvlc_instance_t *instance = VlcLibrary::sharedInstance();
        if (!instance) {
            VlcLibrary::postError(QStringLiteral("Live stream"), QStringLiteral("libvlc could not be started"));
            report(gen, State::Error, QStringLiteral("Live stream"), QStringLiteral("libvlc could not be started"));
            return;
        }
        // The callbacks are attached once, together with the media player's creation, so reopening
        // a stream does not register them twice.
        if (!mediaPlayer) {
            mediaPlayer = vlc().libvlc_media_player_new(instance);
            if (!mediaPlayer) {
                report(gen, State::Error, QStringLiteral("Live stream"), QStringLiteral("No media player"));
                return;
            }
            vlc().libvlc_video_set_callbacks(mediaPlayer, &Shared::lockPicture, nullptr, &Shared::displayPicture, this);
            vlc().libvlc_video_set_format_callbacks(mediaPlayer, &Shared::formatSetup, &Shared::formatCleanup);
            libvlc_event_manager_t *events = vlc().libvlc_media_player_event_manager(mediaPlayer);
            for (libvlc_event_type_t type :
                 {libvlc_MediaPlayerPlaying, libvlc_MediaPlayerEncounteredError, libvlc_MediaPlayerEndReached})
                vlc().libvlc_event_attach(events, type, &Shared::onVlcEvent, this);
        }
        // One media per location; a restart reuses it.
        if (!media || mediaLocation != location) {
            if (media)
                vlc().libvlc_media_release(media);
            const QByteArray bytes = location.toUtf8();
            const QUrl url(location);
            media = url.scheme().size() > 1 ? vlc().libvlc_media_new_location(instance, bytes.constData())
                                            : vlc().libvlc_media_new_path(instance, bytes.constData());
            mediaLocation = location;
            // The media stays null after a failure, so a later attempt at the same location tries
            // to create it again.
            if (!media) {
                report(gen, State::Error, QStringLiteral("Live stream"), QStringLiteral("Bad media location"));
                return;
            }
            for (const QString &option : LivePlayer::mediaOptions())
                vlc().libvlc_media_add_option(media, option.toUtf8().constData());
            vlc().libvlc_media_player_set_media(mediaPlayer, media);
        }
        if (vlc().libvlc_media_player_play(mediaPlayer) != 0)
            report(gen, State::Error, QStringLiteral("Live stream"), QStringLiteral("The live stream could not start"));
    }

    // Each stream gets a new reader, so its callbacks can carry a fixed gen, whereas libvlc's look
    // up the current one. They hold a plain pointer to this object, which stays valid because
    // closeStream() joins the reading thread first.
    void openWithFFmpeg(quint64 gen, const QString &location)
    {
        reader = std::make_unique<LiveStreamReader>();
        LiveStreamReader::Callbacks callbacks;
        callbacks.opened = [this, gen] { report(gen, State::Playing); };
        callbacks.frame = [this, gen](const QImage &frame) { offerFrame(frame, gen); };
        callbacks.failed = [this, gen](const QString &title, const QString &message) {
            VlcLibrary::postError(title, message);
            report(gen, State::Error, title, message);
        };
        reader->start(location, std::move(callbacks));
    }

    // The order matters: formatSetup() reads the media on libvlc's video thread, so playback has
    // to be stopped before the media is released.
    void release()
    {
        closeStream();
        if (mediaPlayer) {
            vlc().libvlc_media_player_release(mediaPlayer);
            mediaPlayer = nullptr;
        }
        if (media) {
            vlc().libvlc_media_release(media);
            media = nullptr;
        }
    }
};

LivePlayer::LivePlayer(QObject *parent)
    : QObject(parent), m_shared(std::make_shared<Shared>()), m_worker(std::make_unique<SerialWorker>()),
      m_url(Endpoints::liveUrl())
{
    // Set before any job is posted, since the worker and the decoding threads read this pointer
    // without a lock.
    m_shared->player = this;
}

// The observers go first, so no notification can start a stream during the teardown. The release
// job is queued behind the jobs already waiting, and finish() waits for it while this object still
// exists.
LivePlayer::~LivePlayer()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    ++m_generation;
    std::shared_ptr<Shared> shared = m_shared;
    m_worker->post([shared] { shared->release(); });
    m_worker->finish(); // no libvlc or reader callback can reach this object after it
}

QStringList LivePlayer::mediaOptions()
{
    return {QStringLiteral(":network-caching=300")};
}

// A running stream is not touched: the new address is used from the next play() that starts one,
// although backendInUse() follows it at once.
void LivePlayer::setMediaUrl(const QString &url)
{
    m_url = url;
}

// The view is not owned; the QPointer turns null when it is destroyed, and frames are then emitted
// without being drawn.
void LivePlayer::setDrawable(EaglUIView *view)
{
    m_drawable = view;
}

LivePlayer::Backend LivePlayer::resolveBackend(const QString &url, Backend wanted)
{
    if (wanted != Backend::Auto)
        return wanted;
    if (url.startsWith(QLatin1String("rtsp://"), Qt::CaseInsensitive) && !VlcLibrary::hasRtspClient())
        return Backend::FFmpeg;
    return Backend::Vlc;
}

void LivePlayer::play()
{
    if (m_state == State::Opening || m_state == State::Playing)
        return;
    // Address, backend and number are copied here, so later changes on the main thread do not
    // reach a job that is still waiting.
    const quint64 gen = ++m_generation;
    const Backend backend = backendInUse();
    const QString location = m_url;
    setState(State::Opening);
    std::shared_ptr<Shared> shared = m_shared;
    m_worker->post([shared, gen, backend, location] {
        shared->closeStream(); // a stream that failed on its own is still open
        // Stored after the old stream has closed, so that its last libvlc callbacks still carry
        // the old number. With play, stop, play the numbers are 1, 2 and 3, and a late frame
        // tagged 1 is dropped.
        shared->generation = gen;
        if (backend == Backend::FFmpeg)
            shared->openWithFFmpeg(gen, location);
        else
            shared->openWithVlc(gen, location);
    });
}

// Also does its work when already stopped: the job is posted and stopCompleted() follows in either
// case.
void LivePlayer::stop()
{
    ++m_generation; // frames and reports of the closing stream are dropped
    setState(State::Stopped);
    std::shared_ptr<Shared> shared = m_shared;
    m_worker->post([shared] {
        shared->closeStream();
        LivePlayer *p = shared->player;
        QMetaObject::invokeMethod(
            p, [p] { Q_EMIT p->stopCompleted(); }, Qt::QueuedConnection);
    });
}

QImage LivePlayer::freeze()
{
    QImage frame = m_lastFrame;
    if (frame.isNull() && m_drawable)
        frame = m_drawable->currentFrame();
    // Has to come before stop() returns control to the event loop: stop() makes frames still
    // queued stale, so onFrame() cannot clear this snapshot until a new stream delivers.
    if (m_drawable)
        m_drawable->setSnapshotImage(frame);
    stop();
    return frame;
}

bool LivePlayer::isWorkerIdle() const
{
    return m_worker->isIdle();
}

void LivePlayer::setFollowsApplicationState(bool follow)
{
    // Without this check a repeated call would register the same observers twice, and one
    // notification would act twice.
    if (follow == m_followsAppState)
        return;
    m_followsAppState = follow;
    NotificationCenter &center = NotificationCenter::defaultCenter();
    if (follow) {
        center.addObserver(this, kToBackground, [this](const Notification &) { stop(); });
        center.addObserver(this, kEndBackground, [this](const Notification &) { play(); });
    } else {
        center.removeObserver(this, kToBackground);
        center.removeObserver(this, kEndBackground);
    }
}

void LivePlayer::setState(State state)
{
    if (m_state == state)
        return;
    // Stored before the signal, so a receiver that asks for state() sees the new value.
    m_state = state;
    Q_EMIT stateChanged(state);
}

void LivePlayer::onStreamState(quint64 generation, State state, const QString &title, const QString &message)
{
    // The second test covers a stream that ended by itself: its generation is still current, but a
    // report arriving after the end must not revive the state.
    if (generation != m_generation || m_state == State::Stopped)
        return;
    setState(state);
    if (state == State::Error) {
        qCWarning(lcMedia).noquote() << "live picture from" << WebAddress::forLog(QUrl(m_url)) << "failed:" << title
                                     << "-" << message;
        Q_EMIT errorOccurred(title, message);
    }
}

void LivePlayer::onFrame(quint64 generation, const QImage &frame)
{
    // Unlike reports, frames are also refused after an error, so a picture still queued cannot
    // turn a failed stream back into a playing one.
    if (generation != m_generation || m_state == State::Stopped || m_state == State::Error || frame.isNull())
        return;
    m_lastFrame = frame;
    // Counts the pictures that arrived here, not those decoded, since offerFrame() may have
    // replaced some.
    ++m_framesShown;
    // The first picture can arrive before the backend's own Playing report, and it is proof enough
    // that the stream runs.
    if (m_state == State::Opening)
        setState(State::Playing);
    if (m_drawable) {
        if (!m_drawable->snapshotImage().isNull())
            m_drawable->setSnapshotImage(QImage()); // live again: the frozen picture goes
        m_drawable->setFrame(frame);
    }
    Q_EMIT frameReady(frame);
}
