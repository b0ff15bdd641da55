#pragma once

#include <QString>
#include <memory>

// An RTSP server on 127.0.0.1 (GStreamer's rtsp-server library) that serves a
// live H.264 test picture at one mount point, for the live player's tests and
// the simulator. Runs its own GLib main loop on a thread of its own.
class RtspTestServer
{
public:
    struct Options
    {
        QString mountPath = QStringLiteral("/live");
        quint16 port = 0; // 0: any free port
        int width = 320;
        int height = 240;
        int framesPerSecond = 15;
        QString pattern = QStringLiteral("ball"); // videotestsrc pattern
        int horizontalSpeed = 0;                  // pixels per frame the pattern scrolls
        // A new stream per client that starts with a key frame, as the camera's
        // does; or one stream that every client joins wherever it is (a client
        // that reconnects while the last one is being torn down is refused).
        bool shared = false;
    };

    RtspTestServer();
    explicit RtspTestServer(Options options);
    ~RtspTestServer();
    RtspTestServer(const RtspTestServer &) = delete;
    RtspTestServer &operator=(const RtspTestServer &) = delete;

    // False when GStreamer or one of its elements is missing, or the port is taken.
    bool start();
    void stop();
    // Drops every connected client (the camera going away mid-stream).
    void closeClients();

    quint16 port() const;
    QString url() const; // rtsp://127.0.0.1:<port><mount>
    QString errorString() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
