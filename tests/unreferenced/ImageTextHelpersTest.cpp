/*
 * Checks the small helpers for version texts, round and resizable images, and frames taken from
 * videos. The text and image tests run on fixed tables and on pictures painted in memory, where
 * single pixels at worked-out places tell whether the geometry is right. The video tests share
 * files generated once for the suite with the ffmpeg tool, and judge a frame by the colour of a
 * pixel, since the colour tells which second or which half of the picture it came from. They are
 * skipped when the files cannot be made.
 */
#include "BecomeNumber.h"
#include "ImageExtension.h"
#include "JNFirstFrame.h"
#include "ResizableImage.h"
#include "RoundBorder.h"
#include "TestEnv.h"
#include "VersionBiggerThan.h"

#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

namespace {

enum class Hue { Red, Green, Blue, White, Other };

// Sorts a pixel into broad colour ranges, as lossy video coding shifts the exact values. The limit
// for green is lower than for red and blue because ffmpeg's "green" is (0, 128, 0): it passes 90
// but would fail 150.
Hue hueOf(const QColor &c)
{
    if (c.red() > 200 && c.green() > 200 && c.blue() > 200)
        return Hue::White;
    if (c.red() > 150 && c.green() < 90 && c.blue() < 90)
        return Hue::Red;
    if (c.green() > 90 && c.red() < 90 && c.blue() < 90)
        return Hue::Green;
    if (c.blue() > 150 && c.red() < 90 && c.green() < 90)
        return Hue::Blue;
    return Hue::Other;
}

// Gives the colour as a word, so a failed comparison prints "red" against "blue" instead of enum
// numbers.
const char *name(Hue h)
{
    switch (h) {
    case Hue::Red:
        return "red";
    case Hue::Green:
        return "green";
    case Hue::Blue:
        return "blue";
    case Hue::White:
        return "white";
    default:
        return "other";
    }
}

// Small videos made once with the ffmpeg tool: a timeline of colours (red 0-1 s,
// green 1-2 s, blue 2-4 s, white 4-5 s; a key frame each second), a short one
// (red, then green to 2 s) and a turned one (64 x 32, blue left half, red right,
// to be shown turned a quarter clockwise).
class VideoFrames : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite. If the tool is missing or a command fails,
    // ready stays false and SetUp skips the tests.
    static void SetUpTestSuite()
    {
        folder = std::make_unique<QTemporaryDir>();
        const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
        if (ffmpeg.isEmpty())
            return;
        // Builds the arguments for one generated input. ffmpeg numbers its inputs in the order
        // they are given, and the concat filters below refer to them by those numbers.
        auto segment = [](const char *colour, int seconds) {
            return QStringList{"-f", "lavfi", "-i",
                               QStringLiteral("color=c=%1:s=64x32:r=30:d=%2").arg(colour).arg(seconds)};
        };
        // At 30 frames a second, a key frame interval of 30 frames is one second, so key frames
        // fall on the colour changes.
        const QStringList encode{"-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "30", "-keyint_min", "30"};
        QStringList timeline{"-hide_banner", "-loglevel", "error", "-y"};
        // Joins inputs 0 to 3 in order, 1 + 1 + 2 + 1 = 5 seconds in all.
        timeline << segment("red", 1) << segment("green", 1) << segment("blue", 2) << segment("white", 1)
                 << "-filter_complex"
                 << "[0][1][2][3]concat=n=4:v=1:a=0" << encode << path("timeline.mp4");
        QStringList shortOne{"-hide_banner", "-loglevel", "error", "-y"};
        shortOne << segment("red", 1) << segment("green", 1) << "-filter_complex"
                 << "[0][1]concat=n=2:v=1:a=0" << encode << path("short.mp4");
        QStringList turned{"-hide_banner", "-loglevel",
                           "error",        "-y",
                           "-f",           "lavfi",
                           "-i",           "color=c=red:s=64x32:r=30:d=4,drawbox=x=0:y=0:w=32:h=32:color=blue:t=fill"};
        turned << encode << path("plain.mp4");
        // The display matrix of a phone held upright: shown turned a quarter
        // clockwise (the tool's "rotate" tag counts the other way).
        const QStringList mark{
            "-hide_banner",    "-loglevel",  "error",           "-y", "-i", path("plain.mp4"), "-c", "copy",
            "-metadata:s:v:0", "rotate=270", path("turned.mp4")};
        // The order matters: the last command reads plain.mp4, which the one before it writes. The
        // first failure stops the chain.
        ready = QProcess::execute(ffmpeg, timeline) == 0 && QProcess::execute(ffmpeg, shortOne) == 0 &&
                QProcess::execute(ffmpeg, turned) == 0 && QProcess::execute(ffmpeg, mark) == 0;
    }
    // Destroying the temporary folder also deletes the videos in it.
    static void TearDownTestSuite() { folder.reset(); }
    void SetUp() override
    {
        if (!ready)
            GTEST_SKIP() << "the ffmpeg tool could not make the test videos";
    }
    // Needs the folder, so it may be called only between suite set-up and tear-down.
    static QString path(const char *file) { return QDir(folder->path()).filePath(QString::fromLatin1(file)); }

    static std::unique_ptr<QTemporaryDir> folder;
    static bool ready;
};
std::unique_ptr<QTemporaryDir> VideoFrames::folder;
bool VideoFrames::ready = false;

} // namespace

TEST(TextHelpers, BecomeNumberReadsFiveCharacterVersions)
{
    // The numbers fit dropping the dots and reading the leading integer: "1.0.7" gives 107,
    // "-.1.2" gives "-12", and "1.a.2" stops at the letter with 1. A text of another length, or
    // without dots at the second and fourth place, gives -1.
    const struct
    {
        const char *text;
        int number;
    } cases[] = {{"1.0.7", 107}, {"2.1.0", 210}, {"0.0.9", 9}, {"1.0.10", -1}, {"1-0-7", -1},
                 {"a.b.c", 0},   {"-.1.2", -12}, {"1.a.2", 1}, {"", -1},       {"1.0.", -1}};
    for (const auto &c : cases)
        EXPECT_EQ(becomeNumber(QString::fromUtf8(c.text)), c.number) << c.text;
}

TEST(TextHelpers, BiggerThanPadsShorterVersionsWithZeros)
{
    // Parts compare as numbers, so 10 beats 9 where a text comparison would not. A suffix ranks
    // below the plain version, yet "1.1" still beats "1.0.9-rc" because the second part decides
    // first. Equal versions are not bigger, with or without padding.
    const struct
    {
        const char *a;
        const char *b;
        bool bigger;
    } cases[] = {
        {"1.0.8", "1.0.7", true},       {"1.0.7", "1.0.7", false}, {"1.0.7", "1.0.7-beta", true},
        {"1.0.7-beta", "1.0.7", false}, {"1.0.10", "1.0.9", true}, {"1.2.0", "1.1.9", true},
        {"2.0", "1.9.9", true},         {"1.0", "1.0.7", false},   {"1.0.7", "1.0", true},
        {"1.0.0", "1.0", false},        {"1.1", "1.0.9-rc", true}, {"0.9.9", "1.0", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isVersionBiggerThan(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.bigger) << c.a << " > " << c.b;
}

TEST(ImageHelpers, CircleImageRingsThePictureInTheTopLeftCircle)
{
    QImage square(100, 100, QImage::Format_ARGB32);
    square.fill(Qt::blue);
    EXPECT_EQ(RoundBorder::circleImageWithNameBorderWidthBorderColor(square, 2, Qt::red).size(), QSize(104, 104));
    // The border is added on both sides: 100 + 2 * 8 = 116, with the centre at (58, 58). The
    // points (58, 4) and (112, 58) both lie 54 from it, inside the ring, while (1, 1) is about 80
    // away.
    const QImage ringed = RoundBorder::circleImageWithNameBorderWidthBorderColor(square, 8, Qt::red);
    ASSERT_EQ(ringed.size(), QSize(116, 116));
    EXPECT_EQ(ringed.pixelColor(58, 58), QColor(Qt::blue)) << "the picture inside radius 50";
    EXPECT_EQ(ringed.pixelColor(58, 4), QColor(Qt::red)) << "the ring between 50 and 58";
    EXPECT_EQ(ringed.pixelColor(112, 58), QColor(Qt::red));
    EXPECT_EQ(ringed.pixelColor(1, 1).alpha(), 0) << "outside the disc";
    ringed.save(QDir(testOutputDir()).filePath("unreferenced_round_border.png"));

    QImage wide(200, 100, QImage::Format_ARGB32);
    wide.fill(Qt::blue);
    // The shorter side sets the circle: radius 50 plus border 4 gives R = 54. The point (54, 1) is
    // 53 from the centre and so on the ring; (150, 54) is 96 away, yet still within the 208 wide
    // canvas.
    const QImage corner = RoundBorder::circleImageWithNameBorderWidthBorderColor(wide, 4, Qt::green);
    ASSERT_EQ(corner.size(), QSize(208, 108));
    EXPECT_EQ(corner.pixelColor(54, 54), QColor(Qt::blue)) << "the circle's centre is (R, R)";
    EXPECT_EQ(corner.pixelColor(54, 1), QColor(Qt::green));
    EXPECT_EQ(corner.pixelColor(150, 54).alpha(), 0) << "the rest stays clear";
}

TEST(ImageHelpers, ResizableImagesKeepTheirEdges)
{
    QPixmap source(20, 10);
    source.fill(Qt::white);
    {
        // The inner block ends the painter before the pixmap is used as a source.
        QPainter p(&source);
        p.fillRect(0, 0, 5, 10, Qt::red);   // left edge
        p.fillRect(15, 0, 5, 10, Qt::blue); // right edge
    }
    // Left and right caps of 10 use up the whole width of 20, and top and bottom caps of 5 the
    // whole height of 10.
    const ResizableImage tiled(source, QMargins(10, 5, 10, 5), ResizableImage::Mode::Tile);
    const QImage big = tiled.toPixmap(QSize(100, 40)).toImage();
    EXPECT_EQ(big.pixelColor(2, 20), QColor(Qt::red));
    EXPECT_EQ(big.pixelColor(97, 20), QColor(Qt::blue));
    EXPECT_EQ(big.pixelColor(50, 20), QColor(Qt::white)) << "caps that meet keep a middle to repeat";

    // A named image that does not exist gives nothing.
    EXPECT_TRUE(ImageExtension::resizableImage(QStringLiteral("no such image")).isNull());

    // The older stretchable form: left cap as given, right cap the rest less one.
    const ResizableImage stretchable = ResizableImage::stretchable(source, 15, 0);
    // The right cap is 20 - 15 - 1 = 4, leaving one column to stretch. A top cap of 0 gives a
    // bottom cap of 0 too, not the remaining rows.
    EXPECT_EQ(stretchable.capInsets(), QMargins(15, 0, 4, 0));
    EXPECT_EQ(stretchable.resizingMode(), ResizableImage::Mode::Stretch);
}

TEST_F(VideoFrames, FramesAreTakenAtTheirTimes)
{
    // Blue runs from 2 to 4 seconds, so the frame must come from within that stretch.
    const QImage at3 = JNFirstFrame::getImage(path("timeline.mp4"));
    ASSERT_FALSE(at3.isNull());
    EXPECT_EQ(at3.size(), QSize(64, 32));
    EXPECT_STREQ(name(hueOf(at3.pixelColor(32, 16))), "blue");

    // Blue here as well: the opening frame of this video would be red.
    const QImage key = JNFirstFrame::fFirstVideoFrame(path("timeline.mp4"));
    ASSERT_FALSE(key.isNull());
    EXPECT_STREQ(name(hueOf(key.pixelColor(32, 16))), "blue");

    // The times read as sixtieths of a second: 90 / 60 = 1.5 s is green, 150 / 60 = 2.5 s blue and
    // 250 / 60 = about 4.2 s white. Taken as whole seconds, 90 would lie far past the end.
    const struct
    {
        double time;
        const char *hue;
    } cases[] = {{90, "green"}, {0.9, "red"}, {0, "red"}, {150, "blue"}, {250, "white"}};
    const QUrl timeline = QUrl::fromLocalFile(path("timeline.mp4"));
    for (const auto &c : cases) {
        const QImage frame = JNFirstFrame::thumbnailImageForVideoAtTime(timeline, c.time);
        ASSERT_FALSE(frame.isNull()) << c.time;
        EXPECT_STREQ(name(hueOf(frame.pixelColor(32, 16))), c.hue) << c.time;
    }

    // Past the end of a short video: its last frame.
    const QImage pastEnd = JNFirstFrame::getImage(path("short.mp4"));
    ASSERT_FALSE(pastEnd.isNull());
    EXPECT_STREQ(name(hueOf(pastEnd.pixelColor(32, 16))), "green");

    // No video: nothing.
    EXPECT_TRUE(JNFirstFrame::getImage(path("missing.mp4")).isNull());
    EXPECT_TRUE(JNFirstFrame::fFirstVideoFrame(QString()).isNull());
    EXPECT_TRUE(JNFirstFrame::thumbnailImageForVideoAtTime(QUrl("ftp://127.0.0.1/x.mp4"), 0).isNull());
}

TEST_F(VideoFrames, TurnedVideosComeOutUpright)
{
    EXPECT_EQ(JNFirstFrame::rotationOfVideo(path("turned.mp4")), 90);
    EXPECT_EQ(JNFirstFrame::rotationOfVideo(path("timeline.mp4")), 0);
    // The three ways to get a frame must each apply the rotation.
    const QList<QImage> frames{JNFirstFrame::getImage(path("turned.mp4")),
                               JNFirstFrame::fFirstVideoFrame(path("turned.mp4")),
                               JNFirstFrame::thumbnailImageForVideoAtTime(QUrl::fromLocalFile(path("turned.mp4")), 0)};
    for (const QImage &frame : frames) {
        ASSERT_EQ(frame.size(), QSize(32, 64));
        // A quarter turn clockwise: the blue left half is now on top.
        EXPECT_STREQ(name(hueOf(frame.pixelColor(16, 10))), "blue");
        EXPECT_STREQ(name(hueOf(frame.pixelColor(16, 54))), "red");
    }
}
