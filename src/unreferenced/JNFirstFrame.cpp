/*
 * Takes one still picture out of a video, or just reads its rotation, through FFmpeg functions
 * reached by way of ff(). The picture calls differ only in the Request they fill in; extract then
 * opens the input, seeks back to a key frame, decodes forward to the wanted frame, converts it to
 * RGB and turns it upright. ff() dereferences the library pointer unchecked, so extract and
 * rotationOfVideo both test FFmpegLibrary::get() before anything else. Apart from the log level,
 * set once, nothing is kept between calls.
 */
#include "JNFirstFrame.h"

#include "FFmpegLibrary.h"
#include <QTransform>
#include <cmath>
#include <mutex>

namespace {

// Reached only after FFmpegLibrary::get() has opened the libraries.
const FFmpegLibrary &ff()
{
    return *FFmpegLibrary::get();
}

// FrameAtTime decodes on from the key frame until a frame later than the target turns up.
// KeyFrameNear stops at the first decoded frame, which costs less but can lie well before the time
// asked for.
enum class Pick { FrameAtTime, KeyFrameNear };

struct Request
{
    QString address;
    double seconds = 0;
    Pick pick = Pick::FrameAtTime;
    bool displaySize = true; // apply the pixel aspect ratio
};

// Owns what one extraction opens, so every exit frees it.
struct Session
{
    AVFormatContext *format = nullptr;
    AVCodecContext *codec = nullptr;
    AVPacket *packet = nullptr;
    AVFrame *frame = nullptr;
    AVFrame *chosen = nullptr;
    // The FFmpeg free functions accept a pointer that is still null, so a Session abandoned
    // halfway is released correctly. They are called through ff(), so a Session may only be
    // created after the library check.
    ~Session()
    {
        ff().av_frame_free(&chosen);
        ff().av_frame_free(&frame);
        ff().av_packet_free(&packet);
        ff().avcodec_free_context(&codec);
        ff().avformat_close_input(&format);
    }
};

// A false result can leave *format open, when the input opened but its stream info could not be
// read, so the caller closes it in either case.
bool openInput(const QString &address, AVFormatContext **format)
{
    // The application writes no diagnostic log; FFmpeg's own goes quiet too.
    static std::once_flag quiet;
    std::call_once(quiet, [] { ff().av_log_set_level(AV_LOG_QUIET); });
    // Only local files and web addresses: nothing else FFmpeg could be told to open.
    AVDictionary *options = nullptr;
    // http and https run on top of tcp and tls, so those two must be listed as well or web
    // addresses would not open.
    ff().av_dict_set(&options, "protocol_whitelist", "file,http,https,tcp,tls", 0);
    const QByteArray url = address.toUtf8();
    const int result = ff().avformat_open_input(format, url.constData(), nullptr, &options);
    // avformat_open_input leaves the entries it did not use in options, so the dictionary is freed
    // whether or not the open succeeded.
    ff().av_dict_free(&options);
    return result >= 0 && ff().avformat_find_stream_info(*format, nullptr) >= 0;
}

// Null when the stream carries no matrix or one shorter than nine 32-bit values (36 bytes), so
// callers can read all nine. The libavformat version decides whether the matrix sits in the codec
// parameters or on the stream itself.
const int32_t *displayMatrix(const AVStream *stream)
{
#if LIBAVFORMAT_VERSION_INT >= AV_VERSION_INT(60, 15, 100)
    const AVPacketSideData *side = ff().av_packet_side_data_get(
        stream->codecpar->coded_side_data, stream->codecpar->nb_coded_side_data, AV_PKT_DATA_DISPLAYMATRIX);
    return side && side->size >= 9 * sizeof(int32_t) ? reinterpret_cast<const int32_t *>(side->data) : nullptr;
#else
    size_t size = 0;
    const uint8_t *data = ff().av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    return data && size >= 9 * sizeof(int32_t) ? reinterpret_cast<const int32_t *>(data) : nullptr;
#endif
}

int clockwiseTurn(const AVStream *stream)
{
    const int32_t *matrix = displayMatrix(stream);
    if (!matrix)
        return 0;
    const double counterClockwise = ff().av_display_rotation_get(matrix);
    if (std::isnan(counterClockwise))
        return 0;
    // FFmpeg reports the angle counterclockwise, hence the minus. A reported -90 gives 90; a
    // reported 90 gives -90, which the next step lifts to 270, keeping the result in 0 to 359.
    int turn = -int(std::lround(counterClockwise)) % 360;
    if (turn < 0)
        turn += 360;
    return turn;
}

QImage toImage(const AVFrame *frame, bool displaySize)
{
    const int width = frame->width;
    const int height = frame->height;
    if (width <= 0 || height <= 0)
        return QImage();
    SwsContext *scaler = ff().sws_getContext(width, height, AVPixelFormat(frame->format), width, height,
                                             AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler)
        return QImage();
    QImage image(width, height, QImage::Format_RGB888);
    uint8_t *planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    // QImage pads each row to a multiple of 4 bytes, so the stride is not always 3 * width: a
    // width of 101 needs 303 bytes but takes 304.
    const int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    const int rows = ff().sws_scale(scaler, frame->data, frame->linesize, 0, height, planes, strides);
    ff().sws_freeContext(scaler);
    if (rows != height)
        return QImage();
    const AVRational sar = frame->sample_aspect_ratio;
    // Pixels that are not square change the width only. A 720 x 576 frame with ratio 16:15 becomes
    // 768 x 576. An unset ratio, or one that would widen the picture more than 16 times, leaves
    // the encoded size.
    if (displaySize && sar.num > 0 && sar.den > 0 && sar.num != sar.den) {
        const int shownWidth = int(std::lround(double(width) * sar.num / sar.den));
        if (shownWidth > 0 && shownWidth <= 16 * width)
            image = image.scaled(shownWidth, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

QImage extract(const Request &request)
{
    if (!FFmpegLibrary::get())
        return QImage();
    Session s;
    if (!openInput(request.address, &s.format))
        return QImage();
    const AVCodec *decoder = nullptr;
    const int index = ff().av_find_best_stream(s.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (index < 0 || !decoder)
        return QImage();
    AVStream *stream = s.format->streams[index];
    s.codec = ff().avcodec_alloc_context3(decoder);
    if (!s.codec || ff().avcodec_parameters_to_context(s.codec, stream->codecpar) < 0 ||
        ff().avcodec_open2(s.codec, decoder, nullptr) < 0)
        return QImage();
    s.packet = ff().av_packet_alloc();
    s.frame = ff().av_frame_alloc();
    s.chosen = ff().av_frame_alloc();
    if (!s.packet || !s.frame || !s.chosen)
        return QImage();

    const AVRational base = stream->time_base;
    // Timestamps need not begin at 0, so the requested time counts from the stream's own start.
    // With a time base of 1/90000 and a start of 9000, 3 s becomes 9000 + 270000 = 279000.
    const int64_t origin = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    const int64_t target =
        origin + ff().av_rescale_q(int64_t(std::llround(request.seconds * AV_TIME_BASE)), AV_TIME_BASE_Q, base);
    // Back to the key frame at or before the time; a stream that cannot seek
    // is read from its start.
    if (ff().av_seek_frame(s.format, index, target, AVSEEK_FLAG_BACKWARD) >= 0)
        ff().avcodec_flush_buffers(s.codec);

    bool haveChosen = false;
    bool finished = false;
    // Each decoded frame: the one on screen at the time is the last one that
    // starts at or before it; past the end, the last frame of the video.
    auto consider = [&](AVFrame *frame) {
        const int64_t pts = frame->best_effort_timestamp;
        // With a target of 3.00 s and frames at 2.96, 3.00 and 3.04, the first two are kept in
        // turn and the third ends the search. The first frame is kept even when it is already too
        // late, so a video that has any decodable frame gives a picture.
        if (request.pick == Pick::KeyFrameNear || !haveChosen || pts == AV_NOPTS_VALUE || pts <= target) {
            // av_frame_move_ref expects an empty destination; without the unref the previously
            // chosen frame's buffers would leak.
            ff().av_frame_unref(s.chosen);
            ff().av_frame_move_ref(s.chosen, frame);
            haveChosen = true;
            if (request.pick == Pick::KeyFrameNear)
                finished = true;
            return;
        }
        finished = true; // a later frame: the chosen one is on screen at the time
        ff().av_frame_unref(frame);
    };
    auto drain = [&]() {
        while (!finished && ff().avcodec_receive_frame(s.codec, s.frame) >= 0)
            consider(s.frame);
    };
    while (!finished && ff().av_read_frame(s.format, s.packet) >= 0) {
        if (s.packet->stream_index == index && ff().avcodec_send_packet(s.codec, s.packet) >= 0)
            drain();
        // Every packet read is released here, including those of other streams, before the next
        // read reuses it.
        ff().av_packet_unref(s.packet);
    }
    // A null packet tells the decoder that the input has ended, so it gives out the frames it
    // still holds back. Without this a short video could lose its last frames.
    if (!finished && ff().avcodec_send_packet(s.codec, nullptr) >= 0)
        drain();
    if (!haveChosen)
        return QImage();

    // The pixel ratio describes the frame as stored, so widening has to come before the turn;
    // after a quarter turn it would stretch the wrong side.
    QImage image = toImage(s.chosen, request.displaySize);
    const int turn = clockwiseTurn(stream);
    if (!image.isNull() && turn != 0)
        image = image.transformed(QTransform().rotate(turn));
    return image;
}

} // namespace

QImage JNFirstFrame::getImage(const QString &path)
{
    return extract({path, 3.0, Pick::FrameAtTime, true});
}

QImage JNFirstFrame::fFirstVideoFrame(const QString &path)
{
    return extract({path, 3.0, Pick::KeyFrameNear, true});
}

QImage JNFirstFrame::thumbnailImageForVideoAtTime(const QUrl &videoUrl, double time)
{
    // Infinity and NaN have no meaningful integer timestamp, so they are turned away before the
    // rounding in extract.
    if (!std::isfinite(time))
        return QImage();
    const QString address = videoUrl.isLocalFile() ? videoUrl.toLocalFile() : videoUrl.toString();
    const double sixtieths = std::trunc(time);
    return extract({address, sixtieths / 60.0, Pick::FrameAtTime, false});
}

int JNFirstFrame::rotationOfVideo(const QString &address)
{
    if (!FFmpegLibrary::get())
        return 0;
    AVFormatContext *format = nullptr;
    if (!openInput(address, &format)) {
        ff().avformat_close_input(&format);
        return 0;
    }
    const int index = ff().av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int turn = index < 0 ? 0 : clockwiseTurn(format->streams[index]);
    ff().avformat_close_input(&format);
    return turn;
}
