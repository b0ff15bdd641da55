// The table-driven YUV 4:2:0 to 32-bit converter on a 1280x720 frame, beside
// FFmpeg's swscale doing the same conversion (YUV420P to BGRA) and a plain
// floating-point loop. The tables should stay far ahead of the per-pixel
// multiplications; swscale's vector code is the bar they do not reach.
#include "EZYuv2RGB.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

// Three benchmarks each fill their own Frame with the same pseudo-random planes, convert it whole
// once per iteration and report pixels as items, so their rates compare directly. Buffers and
// converter setup are made before the timed loops. Both dimensions must stay even, since chroma is
// stored at half width and half height.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct Frame
{
    std::vector<quint8> y = std::vector<quint8>(kWidth * kHeight);
    std::vector<quint8> u = std::vector<quint8>(kWidth * kHeight / 4);
    std::vector<quint8> v = std::vector<quint8>(kWidth * kHeight / 4);
    std::vector<quint8> dst = std::vector<quint8>(kWidth * kHeight * 4);
    Frame()
    {
        // The fixed seed gives each benchmark identical input; bounded(256) excludes 256, so bytes
        // cover 0 to 255.
        QRandomGenerator rng(26);
        for (auto *plane : {&y, &u, &v})
            for (quint8 &b : *plane)
                b = quint8(rng.bounded(256));
    }
};

void BM_TableConverter(benchmark::State &state)
{
    Frame f;
    // Set up once, ahead of the loop, so the timing covers conversion alone.
    EZYuv2RGB::setupDitherTable();
    for (auto _ : state) {
        EZYuv2RGB::convertYuv420ToRgb32(f.y.data(), f.u.data(), f.v.data(), f.dst.data(), kWidth, kHeight);
        benchmark::DoNotOptimize(f.dst.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_TableConverter)->Unit(benchmark::kMicrosecond);

void BM_SwscaleReference(benchmark::State &state)
{
    Frame f;
    SwsContext *ctx = sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUV420P, kWidth, kHeight, AV_PIX_FMT_BGRA, SWS_POINT,
                                     nullptr, nullptr, nullptr);
    if (!ctx) {
        state.SkipWithError("no swscale context");
        return;
    }
    const uint8_t *src[3] = {f.y.data(), f.u.data(), f.v.data()};
    // Bytes per row: 1280 for luma, 640 for each chroma plane.
    const int srcStride[3] = {kWidth, kWidth / 2, kWidth / 2};
    uint8_t *dst[1] = {f.dst.data()};
    const int dstStride[1] = {kWidth * 4};
    for (auto _ : state) {
        sws_scale(ctx, src, srcStride, 0, kHeight, dst, dstStride);
        benchmark::DoNotOptimize(f.dst.data());
    }
    sws_freeContext(ctx);
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_SwscaleReference)->Unit(benchmark::kMicrosecond);

void BM_FloatLoopReference(benchmark::State &state)
{
    Frame f;
    // Limits the value before the cast, because converting an out-of-range double to quint8 is
    // undefined; in-range fractions are truncated.
    auto clamp = [](double c) { return quint8(c < 0 ? 0 : (c > 255 ? 255 : c)); };
    for (auto _ : state) {
        for (int row = 0; row < kHeight; ++row)
            for (int x = 0; x < kWidth; ++x) {
                const double Y = 1.164 * (f.y[row * kWidth + x] - 16);
                // Each 2x2 block of pixels shares one chroma sample: row 3, x 5 reads index 1 *
                // 640 + 2 = 642.
                const double U = f.u[(row / 2) * (kWidth / 2) + x / 2] - 128.0;
                const double V = f.v[(row / 2) * (kWidth / 2) + x / 2] - 128.0;
                quint8 *px = &f.dst[(row * kWidth + x) * 4];
                // Bytes go out blue, green, red, matching BGRA. With y and u both 255, blue comes
                // to about 534 and is clamped to 255.
                px[0] = clamp(Y + 2.017 * U);
                px[1] = clamp(Y - 0.392 * U - 0.813 * V);
                px[2] = clamp(Y + 1.596 * V);
            }
        benchmark::DoNotOptimize(f.dst.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_FloatLoopReference)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
