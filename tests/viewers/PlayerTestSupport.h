#pragma once

#include "TestEnv.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <QWidget>

// Clips and checks for the movie player's tests.
namespace PlayerTest {

// An H.264 MP4 of the given length made with ffmpeg (a moving test picture,
// one key frame a second, its index at the front so playback starts at once
// over HTTP); empty when ffmpeg fails.
inline QString makeClip(const QString &folder, const QString &name, double seconds, const QString &size = "320x180")
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-y", "-loglevel", "error", "-f", "lavfi", "-i",
                  QStringLiteral("testsrc=size=%1:rate=10:duration=%2").arg(size).arg(seconds), "-c:v", "libx264",
                  "-pix_fmt", "yuv420p", "-g", "10", "-movflags", "+faststart", path});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        return QString();
    return path;
}

// The clip's first key frame as raw H.264, the way the camera sends an "idr".
inline QByteArray keyFrameOf(const QString &clip)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-i", clip, "-frames:v", "1", "-c:v", "copy", "-bsf:v",
                                            "h264_mp4toannexb", "-f", "h264", "-"});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return QByteArray();
    return ffmpeg.readAllStandardOutput();
}

// Whether a picture of the area shows something other than black: the test
// picture's colour bars are bright.
inline bool showsAPicture(const QImage &image, const QRect &area)
{
    const QRect r = area.intersected(image.rect());
    int bright = 0;
    int total = 0;
    for (int y = r.top(); y <= r.bottom(); y += 4) {
        for (int x = r.left(); x <= r.right(); x += 4) {
            ++total;
            if (qGray(image.pixel(x, y)) > 60)
                ++bright;
        }
    }
    return total > 0 && bright * 4 > total;
}

// A drag over a widget along the given points (widget coordinates), one move per point.
inline void dragAlong(QWidget *widget, const QList<QPoint> &points)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        QTest::mouseMove(widget, points.at(i));
    QTest::mouseRelease(widget, Qt::LeftButton, {}, points.last());
}

// A straight drag from a point by delta, in steps.
inline QList<QPoint> line(QPoint from, QPoint delta, int steps = 10)
{
    QList<QPoint> points{from};
    for (int i = 1; i <= steps; ++i)
        points << from + delta * i / steps;
    return points;
}

} // namespace PlayerTest
