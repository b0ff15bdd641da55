#include "VideoPoster.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {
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
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

QImage convert(Resources &r, const AVFrame *frame, const QSize &box)
{
    QSize size(frame->width, frame->height);
    if (size.isEmpty())
        return QImage();
    if (box.isValid() && !box.isEmpty() && (size.width() > box.width() || size.height() > box.height()))
        size = size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(2, 2));
    QImage image(size, QImage::Format_RGB32);
    r.scaler = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), size.width(), size.height(),
                              AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!r.scaler)
        return QImage();
    uint8_t *dst[4] = {image.bits(), nullptr, nullptr, nullptr};
    int dstLines[4] = {int(image.bytesPerLine()), 0, 0, 0};
    sws_scale(r.scaler, frame->data, frame->linesize, 0, frame->height, dst, dstLines);
    return image;
}
} // namespace

namespace VideoPoster {

QImage firstFrame(const QString &path, const QSize &box)
{
    Resources r;
    const QByteArray file = path.toLocal8Bit();
    if (avformat_open_input(&r.format, file.constData(), nullptr, nullptr) < 0)
        return QImage();
    if (avformat_find_stream_info(r.format, nullptr) < 0)
        return QImage();
    const AVCodec *decoder = nullptr;
    const int stream = av_find_best_stream(r.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder)
        return QImage();
    r.codec = avcodec_alloc_context3(decoder);
    if (!r.codec || avcodec_parameters_to_context(r.codec, r.format->streams[stream]->codecpar) < 0 ||
        avcodec_open2(r.codec, decoder, nullptr) < 0)
        return QImage();
    r.packet = av_packet_alloc();
    r.frame = av_frame_alloc();
    if (!r.packet || !r.frame)
        return QImage();
    for (int read = 0; read < kMaxPackets && av_read_frame(r.format, r.packet) >= 0; ++read) {
        const bool ours = r.packet->stream_index == stream;
        const int sent = ours ? avcodec_send_packet(r.codec, r.packet) : 0;
        av_packet_unref(r.packet);
        if (!ours || sent < 0)
            continue;
        if (avcodec_receive_frame(r.codec, r.frame) == 0)
            return convert(r, r.frame, box);
    }
    // Frames the decoder still holds.
    avcodec_send_packet(r.codec, nullptr);
    if (avcodec_receive_frame(r.codec, r.frame) == 0)
        return convert(r, r.frame, box);
    return QImage();
}

} // namespace VideoPoster
