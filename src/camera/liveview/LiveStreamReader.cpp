/*
 * Opens a stream, decodes its video and hands the pictures to a callback, all on one thread that
 * start() creates and stop() joins. run() leads from the demuxer through the decoder to the colour
 * conversion and calls the callbacks on that same thread. While FFmpeg blocks it polls
 * interruptCallback(), which breaks the call off after stop() or once opening has taken too long.
 */
#include "LiveStreamReader.h"

#include "Clock.h"
#include "FFmpegLibrary.h"

#include <atomic>

namespace {

// Reached only after FFmpegLibrary::get() has opened the libraries.
const FFmpegLibrary &ff()
{
    return *FFmpegLibrary::get();
}

QString avErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    ff().av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// The open deadline runs on the application's clock, like every other time-out.
qint64 nowMs()
{
    return Clock::nowMs();
}

// Shared by all readers and read while a stream is being opened, so a change applies to the next
// opening and not to a running stream.
std::atomic<int> g_readTimeoutSeconds{LiveStreamReader::kReadTimeoutSeconds};

// The closers pass the address of their own copy of the pointer, because these FFmpeg functions
// set it to null. Held in unique_ptr, they run on each early return from run() and are skipped for
// null.
struct FormatCloser
{
    void operator()(AVFormatContext *c) const { ff().avformat_close_input(&c); }
};
struct CodecCloser
{
    void operator()(AVCodecContext *c) const { ff().avcodec_free_context(&c); }
};
struct FrameCloser
{
    void operator()(AVFrame *f) const { ff().av_frame_free(&f); }
};
struct PacketCloser
{
    void operator()(AVPacket *p) const { ff().av_packet_free(&p); }
};

} // namespace

LiveStreamReader::~LiveStreamReader()
{
    stop();
}

void LiveStreamReader::start(const QString &url, Callbacks callbacks)
{
    // The old thread must be gone before its callbacks are replaced and the abort flag is cleared.
    // Assigning to a std::thread that is still joinable would also terminate the program.
    stop();
    m_callbacks = std::move(callbacks);
    m_abort = false;
    m_thread = std::thread([this, url] { run(url); });
}

int LiveStreamReader::readTimeoutSeconds()
{
    return g_readTimeoutSeconds.load();
}

void LiveStreamReader::setReadTimeoutSeconds(int seconds)
{
    // Zero and negative values fall back to the default, so 0 gives 5 seconds.
    g_readTimeoutSeconds.store(seconds > 0 ? seconds : kReadTimeoutSeconds);
}

void LiveStreamReader::stop()
{
    // The flag is set before joining, otherwise the join could wait for the whole stream. A
    // callback must not call this, because the thread would then be joining itself. Repeated calls
    // do nothing more.
    m_abort = true;
    if (m_thread.joinable())
        m_thread.join();
}

int LiveStreamReader::interruptCallback(void *opaque)
{
    auto *self = static_cast<LiveStreamReader *>(opaque);
    if (self->m_abort.load())
        return 1;
    const qint64 deadline = self->m_deadlineMs.load();
    // A non-zero result makes FFmpeg give up the blocking call. With opening begun at 10000 the
    // deadline is 18000: at 18000 it still waits, at 18001 it is interrupted.
    return deadline != 0 && nowMs() > deadline ? 1 : 0;
}

void LiveStreamReader::run(const QString &url)
{
    const QByteArray location = url.toUtf8();
    // An interrupted call returns an error like any other, so the abort flag is checked here to
    // keep a wanted stop from being reported as a failure.
    const auto fail = [&](const QString &title, const QString &message) {
        if (!m_abort.load() && m_callbacks.failed)
            m_callbacks.failed(title, message);
    };

    if (!FFmpegLibrary::get()) {
        fail(QStringLiteral("Live stream"), FFmpegLibrary::error());
        return;
    }
    AVFormatContext *raw = ff().avformat_alloc_context();
    if (!raw) {
        fail(QStringLiteral("Live stream"), QStringLiteral("Out of memory"));
        return;
    }
    // Installed before opening, because connecting is already a call that can block.
    raw->interrupt_callback.callback = &LiveStreamReader::interruptCallback;
    raw->interrupt_callback.opaque = this;

    AVDictionary *options = nullptr;
    // No "nobuffer": with it the packets read while probing are thrown away,
    // the first key frame among them, and the picture waits a whole key-frame
    // interval. Kept, they are decoded at once and the reader is at the live
    // edge right after. The probe stays tiny (the session description already
    // names the codec): at most 4 KB or 100 ms before the first picture.
    ff().av_dict_set(&options, "probesize", "4096", 0);
    ff().av_dict_set(&options, "analyzeduration", "100000", 0);
    ff().av_dict_set(&options, "max_delay", "300000", 0); // the same 300 ms the libvlc media gets
    if (url.startsWith(QLatin1String("rtsp://"), Qt::CaseInsensitive)) {
        ff().av_dict_set(&options, "rtsp_transport", "tcp", 0);
        // The value is in microseconds: 5 seconds become 5000000.
        ff().av_dict_set(&options, "timeout", QByteArray::number(qint64(readTimeoutSeconds()) * 1000000).constData(),
                         0);
    }

    // One deadline spans connecting, probing and the decoder's setup together, not 8 seconds for
    // each.
    m_deadlineMs = nowMs() + kOpenTimeoutSeconds * 1000;
    int rc = ff().avformat_open_input(&raw, location.constData(), nullptr, &options);
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed before the result
    // is checked, on success and failure alike.
    ff().av_dict_free(&options);
    if (rc < 0) { // raw is freed by avformat_open_input on failure
        fail(QStringLiteral("Your input can't be opened"),
             QStringLiteral("Unable to open the live stream '%1': %2").arg(url, avErrorText(rc)));
        return;
    }
    // Ownership is taken after the successful open, since a failed one has already freed the
    // context.
    std::unique_ptr<AVFormatContext, FormatCloser> format(raw);

    rc = ff().avformat_find_stream_info(format.get(), nullptr);
    if (rc < 0) {
        fail(QStringLiteral("Your input can't be opened"),
             QStringLiteral("No stream information in '%1': %2").arg(url, avErrorText(rc)));
        return;
    }
    const AVCodec *decoder = nullptr;
    const int videoIndex = ff().av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (videoIndex < 0 || !decoder) {
        fail(QStringLiteral("Your input can't be opened"), QStringLiteral("No video in '%1'").arg(url));
        return;
    }
    std::unique_ptr<AVCodecContext, CodecCloser> codec(ff().avcodec_alloc_context3(decoder));
    if (!codec || ff().avcodec_parameters_to_context(codec.get(), format->streams[videoIndex]->codecpar) < 0) {
        fail(QStringLiteral("Live stream"), QStringLiteral("Cannot set up the decoder"));
        return;
    }
    codec->flags |= AV_CODEC_FLAG_LOW_DELAY;
    codec->flags2 |= AV_CODEC_FLAG2_FAST;
    codec->thread_count = 1; // frame threads would hold pictures back
    rc = ff().avcodec_open2(codec.get(), decoder, nullptr);
    if (rc < 0) {
        fail(QStringLiteral("Live stream"), QStringLiteral("Cannot open the decoder: %1").arg(avErrorText(rc)));
        return;
    }
    m_deadlineMs = 0; // reads are bounded by the socket time-out from here on
    if (m_callbacks.opened)
        m_callbacks.opened();

    std::unique_ptr<AVPacket, PacketCloser> packet(ff().av_packet_alloc());
    std::unique_ptr<AVFrame, FrameCloser> frame(ff().av_frame_alloc());
    SwsContext *scaler = nullptr;

    const auto deliver = [&]() {
        const int w = frame->width;
        const int h = frame->height;
        if (w <= 0 || h <= 0 || w > 8192 || h > 8192)
            return; // a damaged header; skip the picture rather than allocate wildly
        // Reuses the converter while size and format stay the same and replaces it when the stream
        // changes them. Source and target have equal sizes, so just the pixel format is converted.
        scaler = ff().sws_getCachedContext(scaler, w, h, static_cast<AVPixelFormat>(frame->format), w, h,
                                           AV_PIX_FMT_RGB32, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler)
            return;
        // A new image for each picture, because the receiver may keep it while the next one is
        // being decoded.
        QImage image(w, h, QImage::Format_RGB32);
        if (image.isNull())
            return;
        uint8_t *dst[4] = {image.bits(), nullptr, nullptr, nullptr};
        int dstStride[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
        ff().sws_scale(scaler, frame->data, frame->linesize, 0, h, dst, dstStride);
        if (m_callbacks.frame)
            m_callbacks.frame(image);
    };

    QString endMessage;
    while (!m_abort.load()) {
        rc = ff().av_read_frame(format.get(), packet.get());
        if (rc == AVERROR(EAGAIN))
            continue;
        if (rc < 0) {
            // An interrupt by stop() also ends up here with a message, which fail() then drops.
            endMessage = rc == AVERROR_EOF
                             ? QStringLiteral("The live stream '%1' ended").arg(url)
                             : QStringLiteral("The live stream '%1' was lost: %2").arg(url, avErrorText(rc));
            break;
        }
        // A packet the decoder rejects is skipped and reading goes on, so one damaged packet does
        // not end the stream.
        if (packet->stream_index == videoIndex && ff().avcodec_send_packet(codec.get(), packet.get()) >= 0) {
            // One packet can yield no picture or several, so the decoder is emptied before the
            // next packet is read.
            while (ff().avcodec_receive_frame(codec.get(), frame.get()) >= 0) {
                deliver();
                ff().av_frame_unref(frame.get());
            }
        }
        // Done for packets of other streams and rejected ones too, since the same packet object is
        // filled again by the next read.
        ff().av_packet_unref(packet.get());
    }
    // The converter is a plain pointer, so leaving the loop by a return would leak it; freeing
    // null is allowed when no picture was converted.
    ff().sws_freeContext(scaler);
    if (!endMessage.isEmpty())
        fail(QStringLiteral("Live stream"), endMessage);
}
