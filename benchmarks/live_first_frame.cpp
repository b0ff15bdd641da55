// The first live picture: seconds from starting to read the camera's RTSP stream
// until the first decoded frame, for the application's reader and, in the same
// run, for two plain FFmpeg clients over RTSP/TCP: one with the reader's own
// options (a 4 KB, 100 ms probe, low-delay single-thread decoding: the fair
// reference, what the reader itself costs) and one with FFmpeg's defaults
// (what a stock player gets). The stream is a loopback RTSP server with one
// key frame a second, as the camera sends.
//
//   bench_live_first_frame --benchmark_counters_tabular=true
//
// "first_frame_s" is the mean over the iterations; "same_options_s" and
// "defaults_s" the two references'; "vs_same_options" and "vs_defaults" ours
// over theirs (the goal: not slower than the same options).
#include "BenchmarkMain.h"
#include "LiveStreamReader.h"
#include "RtspTestServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <condition_variable>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

RtspTestServer &server()
{
    static RtspTestServer *instance = [] {
        RtspTestServer::Options options;
        options.width = 640;
        options.height = 360;
        options.framesPerSecond = 30; // key frame every 30 frames: one a second
        options.shared = false;
        auto *s = new RtspTestServer(options);
        s->start();
        return s;
    }();
    return *instance;
}

// Seconds to the first frame through LiveStreamReader, -1 on failure; the
// part after the reader reported the stream open goes to *afterOpen.
double readerFirstFrame(const QString &url, double *afterOpen)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    bool failed = false;
    LiveStreamReader reader;
    LiveStreamReader::Callbacks callbacks;
    QElapsedTimer timer;
    qint64 openedNs = -1;
    qint64 frameNs = -1;
    callbacks.opened = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        openedNs = timer.nsecsElapsed();
    };
    callbacks.frame = [&](const QImage &) {
        std::lock_guard<std::mutex> lock(mutex);
        if (frameNs < 0)
            frameNs = timer.nsecsElapsed();
        done = true;
        changed.notify_all();
    };
    callbacks.failed = [&](const QString &, const QString &) {
        std::lock_guard<std::mutex> lock(mutex);
        failed = true;
        changed.notify_all();
    };
    timer.start();
    reader.start(url, callbacks);
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait_for(lock, std::chrono::seconds(10), [&] { return done || failed; });
    const double seconds = frameNs / 1e9;
    *afterOpen = (frameNs - openedNs) / 1e9;
    const bool ok = done && openedNs >= 0;
    lock.unlock();
    reader.stop();
    return ok ? seconds : -1;
}

// A plain FFmpeg client, RTSP over TCP: with the reader's own options, or
// with FFmpeg's defaults for everything else.
double referenceFirstFrame(const QString &url, bool readerOptions)
{
    QElapsedTimer timer;
    timer.start();
    AVFormatContext *format = nullptr;
    AVDictionary *options = nullptr;
    av_dict_set(&options, "rtsp_transport", "tcp", 0);
    if (readerOptions) {
        av_dict_set(&options, "probesize", "4096", 0);
        av_dict_set(&options, "analyzeduration", "100000", 0);
        av_dict_set(&options, "max_delay", "300000", 0);
    }
    const QByteArray location = url.toUtf8();
    int rc = avformat_open_input(&format, location.constData(), nullptr, &options);
    av_dict_free(&options);
    if (rc < 0)
        return -1;
    double seconds = -1;
    const AVCodec *decoder = nullptr;
    AVCodecContext *codec = nullptr;
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    int video = -1;
    if (avformat_find_stream_info(format, nullptr) >= 0 &&
        (video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0)) >= 0 &&
        (codec = avcodec_alloc_context3(decoder)) &&
        avcodec_parameters_to_context(codec, format->streams[video]->codecpar) >= 0) {
        if (readerOptions) {
            codec->flags |= AV_CODEC_FLAG_LOW_DELAY;
            codec->flags2 |= AV_CODEC_FLAG2_FAST;
            codec->thread_count = 1;
        }
        if (avcodec_open2(codec, decoder, nullptr) >= 0) {
            while (seconds < 0 && timer.elapsed() < 10000 && av_read_frame(format, packet) >= 0) {
                if (packet->stream_index == video && avcodec_send_packet(codec, packet) >= 0 &&
                    avcodec_receive_frame(codec, frame) >= 0)
                    seconds = timer.nsecsElapsed() / 1e9;
                av_packet_unref(packet);
            }
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return seconds;
}

void BM_LiveFirstFrame(benchmark::State &state)
{
    if (server().url().isEmpty() || !server().errorString().isEmpty()) {
        state.SkipWithError("no RTSP test server");
        return;
    }
    const QString url = server().url();
    double ours = 0;
    double sameOptions = 0;
    double defaults = 0;
    double afterOpen = 0;
    for (auto _ : state) {
        double open = 0;
        const double a = readerFirstFrame(url, &open);
        afterOpen += open;
        const double b = referenceFirstFrame(url, true);
        const double c = referenceFirstFrame(url, false);
        if (a < 0 || b < 0 || c < 0) {
            state.SkipWithError("no picture");
            return;
        }
        ours += a;
        sameOptions += b;
        defaults += c;
        state.SetIterationTime(a);
    }
    const double n = double(state.iterations());
    state.counters["first_frame_s"] = ours / n;
    state.counters["same_options_s"] = sameOptions / n;
    state.counters["defaults_s"] = defaults / n;
    state.counters["vs_same_options"] = ours / sameOptions;
    state.counters["vs_defaults"] = ours / defaults;
    state.counters["open_to_frame_s"] = afterOpen / n;
}
BENCHMARK(BM_LiveFirstFrame)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
