#include "VideoPoster.h"

#include "FFmpegLibrary.h"

namespace {

// Reached only after FFmpegLibrary::get() has opened the libraries.
const FFmpegLibrary &ff()
{
    return *FFmpegLibrary::get();
}

// Frames read before giving up on a file whose video never decodes.
constexpr int kMaxPackets = 300;

struct Resources
{
    AVFormatContext *format = nullptr;
    AVCodecContext *codec = nullptr;
    AVPacket *packet = nullptr;
    AVFrame *frame = nullptr;
    SwsContext *scaler = nullptr;
    ~Resources()
    {
        ff().sws_freeContext(scaler);
        ff().av_frame_free(&frame);
        ff().av_packet_free(&packet);
        ff().avcodec_free_context(&codec);
        ff().avformat_close_input(&format);
    }
};

QImage convert(Resources &r, const AVFrame *frame, const QSize &box, Qt::AspectRatioMode mode)
{
    QSize size(frame->width, frame->height);
    if (size.isEmpty())
        return QImage();
    if (box.isValid() && !box.isEmpty() && (size.width() > box.width() || size.height() > box.height()))
        size = size.scaled(box, mode).boundedTo(size).expandedTo(QSize(2, 2));
    QImage image(size, QImage::Format_RGB32);
    // Averaged areas keep a small picture of a big frame free of aliasing.
    const bool shrinks = size.width() * 2 <= frame->width;
    r.scaler =
        ff().sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), size.width(), size.height(),
                            AV_PIX_FMT_BGRA, shrinks ? SWS_AREA : SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!r.scaler)
        return QImage();
    uint8_t *dst[4] = {image.bits(), nullptr, nullptr, nullptr};
    int dstLines[4] = {int(image.bytesPerLine()), 0, 0, 0};
    ff().sws_scale(r.scaler, frame->data, frame->linesize, 0, frame->height, dst, dstLines);
    return image;
}
} // namespace

namespace VideoPoster {

bool prepare()
{
    return FFmpegLibrary::get() != nullptr;
}

bool isPrepared()
{
    return FFmpegLibrary::isLoaded();
}

QImage firstFrame(const QString &path, const QSize &box, Qt::AspectRatioMode mode)
{
    if (!FFmpegLibrary::get())
        return QImage();
    Resources r;
    const QByteArray file = path.toLocal8Bit();
    if (ff().avformat_open_input(&r.format, file.constData(), nullptr, nullptr) < 0)
        return QImage();
    // A container that names its video's codec and size (MP4, MOV) needs no
    // probing: probing decodes frames of its own before ours.
    const AVCodec *decoder = nullptr;
    int stream = ff().av_find_best_stream(r.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    const AVCodecParameters *known = stream >= 0 ? r.format->streams[stream]->codecpar : nullptr;
    if (!decoder || !known || known->width <= 0 || known->height <= 0) {
        if (ff().avformat_find_stream_info(r.format, nullptr) < 0)
            return QImage();
        stream = ff().av_find_best_stream(r.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    }
    if (stream < 0 || !decoder)
        return QImage();
    r.codec = ff().avcodec_alloc_context3(decoder);
    if (!r.codec || ff().avcodec_parameters_to_context(r.codec, r.format->streams[stream]->codecpar) < 0)
        return QImage();
    // One picture: no decoder threads to start (and to wait for frames).
    r.codec->thread_count = 1;
    if (ff().avcodec_open2(r.codec, decoder, nullptr) < 0)
        return QImage();
    r.packet = ff().av_packet_alloc();
    r.frame = ff().av_frame_alloc();
    if (!r.packet || !r.frame)
        return QImage();
    for (int read = 0; read < kMaxPackets && ff().av_read_frame(r.format, r.packet) >= 0; ++read) {
        const bool ours = r.packet->stream_index == stream;
        const int sent = ours ? ff().avcodec_send_packet(r.codec, r.packet) : 0;
        ff().av_packet_unref(r.packet);
        if (!ours || sent < 0)
            continue;
        if (ff().avcodec_receive_frame(r.codec, r.frame) == 0)
            return convert(r, r.frame, box, mode);
    }
    // Frames the decoder still holds.
    ff().avcodec_send_packet(r.codec, nullptr);
    if (ff().avcodec_receive_frame(r.codec, r.frame) == 0)
        return convert(r, r.frame, box, mode);
    return QImage();
}

} // namespace VideoPoster
