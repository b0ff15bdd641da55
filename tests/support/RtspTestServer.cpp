/*
 * Builds a GStreamer RTSP server around one test pipeline and serves it from a GLib main loop on a
 * separate thread. start() makes the private context, the loop and the server, attaches the
 * listening source to that context and starts the thread last. stop() undoes this and copes with a
 * start() that got only part of the way, so start() uses it for its own failure to listen.
 */
#include "RtspTestServer.h"

#include <gst/gst.h>
#include <gst/rtsp-server/rtsp-server.h>
#include <mutex>
#include <thread>

struct RtspTestServer::Private
{
    Options options;
    GMainContext *context = nullptr;
    GMainLoop *loop = nullptr;
    GstRTSPServer *server = nullptr;
    guint sourceId = 0;
    quint16 port = 0;
    QString error;
    std::thread thread;
};

RtspTestServer::RtspTestServer() : RtspTestServer(Options()) {}

RtspTestServer::RtspTestServer(Options options) : d(std::make_unique<Private>())
{
    d->options = std::move(options);
}

RtspTestServer::~RtspTestServer()
{
    stop();
}

bool RtspTestServer::start()
{
    if (d->server)
        return true;
    static std::once_flag once;
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
    // Checked up front because the launch line is parsed only when a client asks for the stream; a
    // missing element would otherwise show up there and not as a failed start().
    for (const char *element : {"videotestsrc", "x264enc", "rtph264pay"}) {
        GstElementFactory *factory = gst_element_factory_find(element);
        if (!factory) {
            d->error = QStringLiteral("GStreamer element %1 is missing").arg(QLatin1String(element));
            return false;
        }
        // The lookup returned a reference of our own.
        gst_object_unref(factory);
    }

    // A context apart from the default one, so the server does not depend on, or run in, the
    // application's main loop.
    d->context = g_main_context_new();
    d->loop = g_main_loop_new(d->context, FALSE);
    d->server = gst_rtsp_server_new();
    gst_rtsp_server_set_address(d->server, "127.0.0.1");
    gst_rtsp_server_set_service(d->server, QByteArray::number(d->options.port).constData());

    // The frame rate fills both places marked %4, so at 15 frames a second a key frame comes at
    // least every 15 frames, once a second.
    const Options &o = d->options;
    // A live source, so every client sees the picture as it is now, as from a camera.
    const QString launch =
        QStringLiteral("( videotestsrc is-live=true pattern=%1 horizontal-speed=%5 ! "
                       "video/x-raw,width=%2,height=%3,framerate=%4/1 "
                       "! x264enc tune=zerolatency speed-preset=ultrafast key-int-max=%4 bitrate=600 "
                       "! video/x-h264,profile=baseline ! rtph264pay name=pay0 pt=96 config-interval=1 )")
            .arg(o.pattern)
            .arg(o.width)
            .arg(o.height)
            .arg(o.framesPerSecond)
            .arg(o.horizontalSpeed);
    GstRTSPMediaFactory *factory = gst_rtsp_media_factory_new();
    gst_rtsp_media_factory_set_launch(factory, launch.toUtf8().constData());
    gst_rtsp_media_factory_set_shared(factory, o.shared ? TRUE : FALSE);
    GstRTSPMountPoints *mounts = gst_rtsp_server_get_mount_points(d->server);
    // The mount points take over the factory's reference, so only the mounts are released here.
    gst_rtsp_mount_points_add_factory(mounts, o.mountPath.toUtf8().constData(), factory);
    g_object_unref(mounts);

    GError *error = nullptr;
    GSource *source = gst_rtsp_server_create_source(d->server, nullptr, &error);
    if (!source) {
        d->error = error ? QString::fromUtf8(error->message) : QStringLiteral("cannot listen");
        g_clear_error(&error);
        // Releases what was made so far and clears d->server, so that a later start() tries
        // afresh.
        stop();
        return false;
    }
    d->sourceId = g_source_attach(source, d->context);
    g_source_unref(source);
    // Asked of the server, since with port 0 the system has chosen one.
    d->port = quint16(gst_rtsp_server_get_bound_port(d->server));

    GMainContext *context = d->context;
    GMainLoop *loop = d->loop;
    d->thread = std::thread([context, loop] {
        // GLib code on this thread that asks for the default context now gets the one this loop
        // runs.
        g_main_context_push_thread_default(context);
        g_main_loop_run(loop);
        g_main_context_pop_thread_default(context);
    });
    return true;
}

namespace {
GstRTSPFilterResult removeClient(GstRTSPServer *, GstRTSPClient *, gpointer)
{
    return GST_RTSP_FILTER_REMOVE;
}
} // namespace

void RtspTestServer::closeClients()
{
    if (d->server)
        gst_rtsp_server_client_filter(d->server, removeClient, nullptr);
}

void RtspTestServer::stop()
{
    if (d->server)
        closeClients();
    if (d->thread.joinable()) {
        // The thread must have left the loop before the loop and its context are released below.
        g_main_loop_quit(d->loop);
        d->thread.join();
    }
    if (d->sourceId) {
        // start() kept only the id, so the source is looked up; it may already be gone.
        if (GSource *source = g_main_context_find_source_by_id(d->context, d->sourceId))
            g_source_destroy(source);
        d->sourceId = 0;
    }
    if (d->server) {
        g_object_unref(d->server);
        d->server = nullptr;
    }
    if (d->loop) {
        g_main_loop_unref(d->loop);
        d->loop = nullptr;
    }
    if (d->context) {
        g_main_context_unref(d->context);
        d->context = nullptr;
    }
}

quint16 RtspTestServer::port() const
{
    return d->port;
}

QString RtspTestServer::url() const
{
    return QStringLiteral("rtsp://127.0.0.1:%1%2").arg(d->port).arg(d->options.mountPath);
}

QString RtspTestServer::errorString() const
{
    return d->error;
}
