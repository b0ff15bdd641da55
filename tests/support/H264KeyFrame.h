/*
 * Encodes one plain-coloured picture to H.264 in memory. The colour is converted to YUV and fills
 * the three planes of a frame, which goes to the encoder followed by a flush, and the packets that
 * come out are joined into one byte array. The result is empty when libx264 is missing or cannot
 * be opened.
 */
#pragma once

#include <QByteArray>
#include <QColor>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

// One H.264 key frame (Annex B with its parameter sets) of one colour, as the
// camera sends a video's key frame; made with libavcodec's x264 encoder.
inline QByteArray keyFrameOf(const QColor &colour, int width = 320, int height = 180)
{
    const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        return {};
    AVCodecContext *ctx = avcodec_alloc_context3(codec);
    ctx->width = width;
    ctx->height = height;
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->time_base = AVRational{1, 25};
    // A group of one picture makes each frame a key frame.
    ctx->gop_size = 1;
    ctx->max_b_frames = 0;
    av_opt_set(ctx->priv_data, "preset", "ultrafast", 0);
    av_opt_set(ctx->priv_data, "tune", "zerolatency", 0);
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        return {};
    }
    AVFrame *frame = av_frame_alloc();
    frame->format = ctx->pix_fmt;
    frame->width = width;
    frame->height = height;
    av_frame_get_buffer(frame, 0);
    const int r = colour.red(), g = colour.green(), b = colour.blue();
    // Limited-range YUV, where black is 16 and not 0. Pure red (255, 0, 0) gives y 81, u 90 and v
    // 239.
    const int y = qBound(0, int(0.257 * r + 0.504 * g + 0.098 * b + 16), 255);
    const int u = qBound(0, int(-0.148 * r - 0.291 * g + 0.439 * b + 128), 255);
    const int v = qBound(0, int(0.439 * r - 0.368 * g - 0.071 * b + 128), 255);
    // Filled row by row, because linesize may be larger than the width.
    for (int row = 0; row < height; ++row)
        memset(frame->data[0] + row * frame->linesize[0], y, size_t(width));
    // Chroma has half the size both ways: 160 x 90 for a picture of 320 x 180.
    for (int row = 0; row < height / 2; ++row) {
        memset(frame->data[1] + row * frame->linesize[1], u, size_t(width / 2));
        memset(frame->data[2] + row * frame->linesize[2], v, size_t(width / 2));
    }
    frame->pts = 0;
    QByteArray out;
    AVPacket *pkt = av_packet_alloc();
    avcodec_send_frame(ctx, frame);
    // A null frame tells the encoder that the input has ended, so it hands out what it still
    // holds.
    avcodec_send_frame(ctx, nullptr);
    while (avcodec_receive_packet(ctx, pkt) == 0) {
        out.append(reinterpret_cast<const char *>(pkt->data), pkt->size);
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    return out;
}
