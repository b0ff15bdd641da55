#include "DecodeFrame.h"

#include "FFmpegLibrary.h"

#include <cstring>
#include <mutex>

namespace {

// Reached only after FFmpegLibrary::get() has opened the libraries.
const FFmpegLibrary &ff()
{
    return *FFmpegLibrary::get();
}

} // namespace

DecodeFrame::DecodeFrame(int screenWidth) : m_screenWidth(screenWidth) {}

DecodeFrame::~DecodeFrame()
{
    deinitFFmpeg();
}

bool DecodeFrame::setupFFmpeg()
{
    if (m_codecCtx)
        return true;
    if (!FFmpegLibrary::get())
        return false;
    // The application keeps no diagnostic log; damaged thumbnails are expected.
    static std::once_flag quiet;
    std::call_once(quiet, [] { ff().av_log_set_level(AV_LOG_QUIET); });
    m_codec = ff().avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!m_codec)
        return false;
    m_codecCtx = ff().avcodec_alloc_context3(m_codec);
    if (!m_codecCtx)
        return false;
    // Set before opening, so the one frame comes out without waiting for more:
    // low delay, one thread (frame threading holds pictures back).
    m_codecCtx->flags |= AV_CODEC_FLAG_LOW_DELAY;
    m_codecCtx->thread_count = 1;
    // A frame with damaged data is refused rather than shown half-concealed.
    m_codecCtx->err_recognition |= AV_EF_EXPLODE;
    if (ff().avcodec_open2(m_codecCtx, m_codec, nullptr) < 0) {
        ff().avcodec_free_context(&m_codecCtx);
        return false;
    }
    m_avFrame = ff().av_frame_alloc();
    m_packet = ff().av_packet_alloc();
    if (!m_avFrame || !m_packet) {
        deinitFFmpeg();
        return false;
    }
    return true;
}

bool DecodeFrame::setupScaler()
{
    if (!m_codecCtx || !m_avFrame || m_avFrame->width <= 0 || m_avFrame->height <= 0)
        return false;
    const int width = screenWidth();
    const int height = int(double(width) * double(m_avFrame->height) / double(m_avFrame->width));
    if (width <= 0 || height <= 0)
        return false;
    m_pictureValid = ff().av_image_alloc(m_picture, m_pictureLinesize, width, height, AV_PIX_FMT_RGB24, 1) >= 0;
    if (!m_pictureValid)
        return false;
    m_swsContext =
        ff().sws_getCachedContext(m_swsContext, m_avFrame->width, m_avFrame->height, AVPixelFormat(m_avFrame->format),
                                  width, height, AV_PIX_FMT_RGB24, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_swsContext)
        return false;
    m_srcWidth = m_avFrame->width;
    m_srcHeight = m_avFrame->height;
    m_srcFormat = m_avFrame->format;
    m_outWidth = width;
    m_outHeight = height;
    ++m_scalerCount;
    return true;
}

void DecodeFrame::closeScaler()
{
    if (m_swsContext) {
        ff().sws_freeContext(m_swsContext);
        m_swsContext = nullptr;
    }
    if (m_pictureValid) {
        ff().av_freep(&m_picture[0]);
        m_pictureValid = false;
    }
    m_srcWidth = m_srcHeight = 0;
    m_srcFormat = -1;
}

void DecodeFrame::deinitFFmpeg()
{
    closeScaler();
    if (m_codecCtx)
        ff().avcodec_free_context(&m_codecCtx);
    if (m_avFrame)
        ff().av_frame_free(&m_avFrame);
    if (m_packet)
        ff().av_packet_free(&m_packet);
    m_codec = nullptr;
}

QImage DecodeFrame::decodeFrametoRgb(const QByteArray &data)
{
    if (!m_codecCtx || !m_avFrame || !m_packet || data.isEmpty() || data.size() > kMaxInputBytes)
        return QImage();

    // libavcodec reads past the end of its input: give it a copy with the
    // zeroed padding it expects instead of the caller's bytes.
    ff().av_packet_unref(m_packet);
    if (ff().av_new_packet(m_packet, int(data.size())) < 0)
        return QImage();
    std::memcpy(m_packet->data, data.constData(), size_t(data.size()));

    int rc = ff().avcodec_send_packet(m_codecCtx, m_packet);
    ff().av_packet_unref(m_packet);
    if (rc < 0 && rc != AVERROR(EAGAIN)) {
        ff().avcodec_flush_buffers(m_codecCtx);
        return QImage();
    }
    rc = ff().avcodec_receive_frame(m_codecCtx, m_avFrame);
    if (rc == AVERROR(EAGAIN)) {
        // Nothing out yet: drain the decoder, then make it ready for the next frame.
        ff().avcodec_send_packet(m_codecCtx, nullptr);
        rc = ff().avcodec_receive_frame(m_codecCtx, m_avFrame);
        ff().avcodec_flush_buffers(m_codecCtx);
    }
    if (rc < 0)
        return QImage();
    if (m_avFrame->decode_error_flags != 0 || (m_avFrame->flags & AV_FRAME_FLAG_CORRUPT)) {
        ff().av_frame_unref(m_avFrame);
        return QImage();
    }

    // A new picture size (or format) needs a new scaler and buffer.
    if (m_swsContext &&
        (m_avFrame->width != m_srcWidth || m_avFrame->height != m_srcHeight || m_avFrame->format != m_srcFormat))
        closeScaler();
    if (!m_swsContext && !setupScaler()) {
        closeScaler();
        ff().av_frame_unref(m_avFrame);
        return QImage();
    }

    ff().sws_scale(m_swsContext, m_avFrame->data, m_avFrame->linesize, 0, m_avFrame->height, m_picture,
                   m_pictureLinesize);
    ff().av_frame_unref(m_avFrame);

    const QByteArray rgb(reinterpret_cast<const char *>(m_picture[0]), qsizetype(m_pictureLinesize[0]) * m_outHeight);
    return rgbasImageWidthHeightLinesize(rgb, m_outWidth, m_outHeight, m_pictureLinesize[0]);
}

QImage DecodeFrame::rgbasImageWidthHeightLinesize(const QByteArray &rgb, int width, int height, int linesize)
{
    if (width <= 0 || height <= 0 || linesize < width * 3 || rgb.size() < qsizetype(linesize) * height)
        return QImage();
    const QImage view(reinterpret_cast<const uchar *>(rgb.constData()), width, height, linesize, QImage::Format_RGB888);
    return view.copy(); // owns its pixels; independent of rgb
}
