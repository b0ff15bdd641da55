/*
 * Runs encoded key frames through DecodeFrame and checks the size, format and colour of the
 * picture that comes back. A decoder answers frames only between setupFFmpeg and deinitFFmpeg, and
 * it keeps its scaler from one frame to the next. Bad input and bad geometry are expected to give
 * a null image rather than a partial one.
 */
#include "DecodeFrame.h"
#include "H264KeyFrame.h"
#include "TestEnv.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// A fresh decoder per call keeps one input from affecting the next. The image is used after the
// decoder is gone, so it must not depend on the decoder's buffers.
QImage decodeOnce(const QByteArray &bytes, int screenWidth)
{
    DecodeFrame decoder(screenWidth);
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
        const QByteArray bytes = keyFrameOf(QColor(200, 30, 40), c.width, c.height);
        ASSERT_FALSE(bytes.isEmpty());
        const QImage image = decodeOnce(bytes, c.screen);
        ASSERT_FALSE(image.isNull()) << c.width << "x" << c.height;
        EXPECT_EQ(image.width(), c.outW);
        EXPECT_EQ(image.height(), c.outH);
        EXPECT_EQ(image.format(), QImage::Format_RGB888);
        const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
        // H.264 and the conversion to RGB lose a little colour, so red may lie between 188 and
        // 212.
        EXPECT_NEAR(centre.red(), 200, 12);
        EXPECT_NEAR(centre.green(), 30, 12);
        EXPECT_NEAR(centre.blue(), 40, 12);
    }
}

TEST(DecodeFrameTest, SameSizeReusesTheScalerAndANewSizeMakesANewOne)
{
    DecodeFrame decoder(375);
    ASSERT_TRUE(decoder.setupFFmpeg());
    const QByteArray a = keyFrameOf(Qt::blue, 1280, 720);
    ASSERT_FALSE(decoder.decodeFrametoRgb(a).isNull());
    ASSERT_FALSE(decoder.decodeFrametoRgb(a).isNull());
    EXPECT_EQ(decoder.scalerCount(), 1);

    const QImage other = decoder.decodeFrametoRgb(keyFrameOf(Qt::white, 640, 480));
    ASSERT_FALSE(other.isNull());
    // The count rises because the source size changed, although the output width is still 375.
    EXPECT_EQ(decoder.scalerCount(), 2);
    EXPECT_EQ(other.size(), QSize(375, 281));
    decoder.deinitFFmpeg();
}

TEST(DecodeFrameTest, DamagedOrForeignInputGivesNoPicture)
{
    const QByteArray frame = keyFrameOf(Qt::red, 1280, 720);
    // Makes sure that the 40-byte and half-length inputs below are real truncations.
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
    DecodeFrame idle(375);
    EXPECT_TRUE(idle.decodeFrametoRgb(frame).isNull());
}

TEST(DecodeFrameTest, RgbImageChecksItsGeometry)
{
    // Two rows of four 3-byte pixels take 24 bytes; a third row would need 36.
    const QByteArray rgb(3 * 4 * 2, char(0x7f));
    EXPECT_EQ(DecodeFrame::rgbasImageWidthHeightLinesize(rgb, 4, 2, 12).size(), QSize(4, 2));
    EXPECT_TRUE(DecodeFrame::rgbasImageWidthHeightLinesize(rgb, 4, 3, 12).isNull()); // too few bytes
    EXPECT_TRUE(DecodeFrame::rgbasImageWidthHeightLinesize(rgb, 4, 2, 8).isNull());  // line too short
    EXPECT_TRUE(DecodeFrame::rgbasImageWidthHeightLinesize(rgb, 0, 2, 12).isNull());
}
