#pragma once

#include <QImage>
#include <QString>
#include <atomic>
#include <functional>
#include <thread>

// Reads a live stream with FFmpeg (libavformat + libavcodec + libswscale) on a
// thread of its own and hands every decoded picture over as a QImage. Used for
// rtsp:// where libvlc has no RTSP client. Set for low delay: RTSP over TCP,
// a tiny probe whose packets are decoded (not dropped), at most 300 ms of
// demuxer delay, and every picture handed over as soon as it is decoded.
// Every blocking FFmpeg call is interruptible, so stop() returns promptly even
// while a connect or read is stuck.
class LiveStreamReader
{
public:
    struct Callbacks
    {
        std::function<void()> opened;                                 // stream open, decoding starts
        std::function<void(const QImage &)> frame;                    // each picture (RGB32)
        std::function<void(const QString &, const QString &)> failed; // title, message; not after stop()
    };

    LiveStreamReader() = default;
    ~LiveStreamReader();
    LiveStreamReader(const LiveStreamReader &) = delete;
    LiveStreamReader &operator=(const LiveStreamReader &) = delete;

    // Seconds allowed for opening the stream and for one stalled read.
    static constexpr int kOpenTimeoutSeconds = 8;
    static constexpr int kReadTimeoutSeconds = 5;
    // The socket's own time-out is FFmpeg's and runs in real time; tests that
    // must tell an interrupt from it lengthen it (0 or less: the default).
    static int readTimeoutSeconds();
    static void setReadTimeoutSeconds(int seconds);

    void start(const QString &url, Callbacks callbacks);
    // Interrupts and joins the reading thread; no callback runs after it returns.
    void stop();

private:
    static int interruptCallback(void *opaque);
    void run(const QString &url);

    Callbacks m_callbacks;
    // Its own thread, not the pool's: FFmpeg's reads block for the whole stream.
    std::thread m_thread;
    std::atomic<bool> m_abort{false};
    std::atomic<qint64> m_deadlineMs{0}; // 0: no deadline
};
