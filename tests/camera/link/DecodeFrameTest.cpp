#include "DecodeFrame.h"
#include "MainScreen.h"
#include "TestEnv.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

namespace {

// One H.264 key frame (Annex B, with its parameter sets) of a single colour,
// made with libavcodec's x264 encoder.
QByteArray makeKeyFrame(int width, int height, QColor colour)
{
    const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        return {};
    AVCodecContext *ctx = avcodec_alloc_context3(codec);
    ctx->width = width;
    ctx->height = height;
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->time_base = AVRational{1, 25};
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
    const int y = qBound(0, int(0.257 * r + 0.504 * g + 0.098 * b + 16), 255);
    const int u = qBound(0, int(-0.148 * r - 0.291 * g + 0.439 * b + 128), 255);
    const int v = qBound(0, int(0.439 * r - 0.368 * g - 0.071 * b + 128), 255);
    for (int row = 0; row < height; ++row)
        memset(frame->data[0] + row * frame->linesize[0], y, size_t(width));
    for (int row = 0; row < height / 2; ++row) {
        memset(frame->data[1] + row * frame->linesize[1], u, size_t(width / 2));
        memset(frame->data[2] + row * frame->linesize[2], v, size_t(width / 2));
    }
    frame->pts = 0;
    QByteArray out;
    AVPacket *pkt = av_packet_alloc();
    avcodec_send_frame(ctx, frame);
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

QImage decodeOnce(const QByteArray &bytes, int screenWidth)
{
    DecodeFrame decoder;
    decoder.setScreenWidth(screenWidth);
    decoder.setupFFmpeg();
    QImage image = decoder.decodeFrametoRgb(bytes);
    decoder.deinitFFmpeg();
    return image;
}

} // namespace

TEST(DecodeFrameTest, KeyFrameDecodesToScreenWidthAndFrameRatio)
{
    struct Case
    {
        int width, height, screen, outW, outH;
    };
    const Case cases[] = {
        {1920, 1080, 375, 375, 210}, // 210.9375 truncated
        {1280, 720, 320, 320, 180},
        {640, 480, 375, 375, 281},
    };
    for (const Case &c : cases) {
        const QByteArray bytes = makeKeyFrame(c.width, c.height, QColor(200, 30, 40));
        ASSERT_FALSE(bytes.isEmpty());
        const QImage image = decodeOnce(bytes, c.screen);
        ASSERT_FALSE(image.isNull()) << c.width << "x" << c.height;
        EXPECT_EQ(image.width(), c.outW);
        EXPECT_EQ(image.height(), c.outH);
        EXPECT_EQ(image.format(), QImage::Format_RGB888);
        const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
        EXPECT_NEAR(centre.red(), 200, 12);
        EXPECT_NEAR(centre.green(), 30, 12);
        EXPECT_NEAR(centre.blue(), 40, 12);
    }
}

TEST(DecodeFrameTest, DefaultWidthIsTheMainScreens)
{
    MainScreen::reset();
    const QImage image = decodeOnce(makeKeyFrame(1280, 720, Qt::green), 0);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), MainScreen::width());
}

TEST(DecodeFrameTest, SameSizeReusesTheScalerAndANewSizeMakesANewOne)
{
    DecodeFrame decoder;
    decoder.setScreenWidth(375);
    ASSERT_TRUE(decoder.setupFFmpeg());
    const QByteArray a = makeKeyFrame(1280, 720, Qt::blue);
    ASSERT_FALSE(decoder.decodeFrametoRgb(a).isNull());
    ASSERT_FALSE(decoder.decodeFrametoRgb(a).isNull());
    EXPECT_EQ(decoder.scalerCount(), 1);

    const QImage other = decoder.decodeFrametoRgb(makeKeyFrame(640, 480, Qt::white));
    ASSERT_FALSE(other.isNull());
    EXPECT_EQ(decoder.scalerCount(), 2);
    EXPECT_EQ(other.size(), QSize(375, 281));
    decoder.deinitFFmpeg();
}

TEST(DecodeFrameTest, DamagedOrForeignInputGivesNoPicture)
{
    const QByteArray frame = makeKeyFrame(1280, 720, Qt::red);
    ASSERT_GT(frame.size(), 100);
    QRandomGenerator rng(1234);
    QByteArray random(4096, Qt::Uninitialized);
    for (char &c : random)
        c = char(rng.bounded(256));
    const QList<QByteArray> inputs = {
        QByteArray(), QByteArray("not a video frame at all"), random, frame.left(frame.size() / 2), frame.left(40),
    };
    for (const QByteArray &input : inputs)
        EXPECT_TRUE(decodeOnce(input, 375).isNull()) << input.size();

    // A decoder whose set-up never ran answers nothing either.
    DecodeFrame idle;
    EXPECT_TRUE(idle.decodeFrametoRgb(frame).isNull());
}

TEST(DecodeFrameTest, RgbImageChecksItsGeometry)
{
    const QByteArray rgb(3 * 4 * 2, char(0x7f));
    EXPECT_EQ(DecodeFrame::rgbasImageWidthHeightLinesize(rgb, 4, 2, 12).size(), QSize(4, 2));
    EXPECT_TRUE(DecodeFrame::rgbasImageWidthHeightLinesize(rgb, 4, 3, 12).isNull()); // too few bytes
    EXPECT_TRUE(DecodeFrame::rgbasImageWidthHeightLinesize(rgb, 4, 2, 8).isNull());  // line too short
    EXPECT_TRUE(DecodeFrame::rgbasImageWidthHeightLinesize(rgb, 0, 2, 12).isNull());
}
