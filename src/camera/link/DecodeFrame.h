#pragma once

#include <QByteArray>
#include <QImage>
#include <cstdint>

struct AVCodec;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

// Decodes one H.264 frame (a key-frame thumbnail from the camera) into a 24-bit
// RGB picture of the width its caller gives (the screen's), the height
// following the frame's ratio.
// One decoder per picture: setupFFmpeg, decodeFrametoRgb, deinitFFmpeg.
// Every failure answers a null image.
class DecodeFrame
{
public:
    // The largest input accepted (a key frame is far smaller).
    static constexpr int kMaxInputBytes = 64 * 1024 * 1024;

    explicit DecodeFrame(int screenWidth);
    ~DecodeFrame();
    DecodeFrame(const DecodeFrame &) = delete;
    DecodeFrame &operator=(const DecodeFrame &) = delete;

    bool setupFFmpeg();
    QImage decodeFrametoRgb(const QByteArray &data);
    bool setupScaler();
    static QImage rgbasImageWidthHeightLinesize(const QByteArray &rgb, int width, int height, int linesize);
    void closeScaler();
    void deinitFFmpeg();

    // The output width in points.
    int screenWidth() const { return m_screenWidth; }
    int outputWidth() const { return m_outWidth; }
    int outputHeight() const { return m_outHeight; }
    // How many scalers were made (frames of one size share one).
    int scalerCount() const { return m_scalerCount; }

private:
    AVPacket *m_packet = nullptr;
    const AVCodec *m_codec = nullptr;
    AVCodecContext *m_codecCtx = nullptr;
    AVFrame *m_avFrame = nullptr;
    SwsContext *m_swsContext = nullptr;
    uint8_t *m_picture[4] = {nullptr, nullptr, nullptr, nullptr};
    int m_pictureLinesize[4] = {0, 0, 0, 0};
    bool m_pictureValid = false;

    const int m_screenWidth;
    // The decoded geometry the scaler was made for.
    int m_srcWidth = 0;
    int m_srcHeight = 0;
    int m_srcFormat = -1;
    int m_outWidth = 0;
    int m_outHeight = 0;
    int m_scalerCount = 0;
};
