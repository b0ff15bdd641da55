#pragma once

#include <QImage>
#include <QString>
#include <QUrl>

// Still pictures taken from a video with FFmpeg, turned upright the way the
// video's rotation says. Every failure (no file, no video stream, no frame)
// answers a null image. Runs on the caller's thread; decoding takes time, so
// callers keep it off the main thread.
class JNFirstFrame
{
public:
    JNFirstFrame() = delete;

    // The frame shown at 3 s of the video at path (for a shorter video, the
    // last frame), at its display size.
    static QImage getImage(const QString &path);
    // The key frame at or before 3.0 s of the video at path (the quick
    // thumbnail of a movie player), at its display size.
    static QImage fFirstVideoFrame(const QString &path);
    // The frame shown at time truncated to a whole number of sixtieths of a
    // second (90 asks for 1.5 s), at its encoded size. A file or http(s) address.
    static QImage thumbnailImageForVideoAtTime(const QUrl &videoUrl, double time);

    // The clockwise turn, in degrees from 0 to 359, that makes a frame of the
    // video at address upright; 0 when the video says nothing.
    static int rotationOfVideo(const QString &address);
};
