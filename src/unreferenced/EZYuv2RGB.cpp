/*
 * Converts planar 4:2:0 pictures by table lookup, addition and shift. setupDitherTable fills one
 * shared set of tables once and then raises a flag, which the conversion reads before it touches
 * them. The picture is walked in blocks of two by two pixels that share one Cb and one Cr sample.
 */
#include "EZYuv2RGB.h"

#include <atomic>
#include <mutex>

namespace {

// BT.601 video-range coefficients in 16.16 fixed point: 1.596 (Cr to red),
// 2.017 (Cb to blue), 0.392 (Cb to green), 0.813 (Cr to green), 1.164 (luma).
struct Tables
{
    qint64 crv_tab[256] = {};
    qint64 cbu_tab[256] = {};
    qint64 cgu_tab[256] = {};
    qint64 cgv_tab[256] = {};
    qint64 tab_76309[256] = {};
    quint8 clp[1024] = {};
};

Tables g_tables;
std::once_flag g_fillOnce;
std::atomic<bool> g_filled{false};

void fill(Tables &t)
{
    for (int i = 0; i < 256; ++i) {
        // Chroma is centred on 128, so a sample of 128 adds nothing to any channel.
        const qint64 c = i - 128;
        t.crv_tab[i] = 104597 * c;
        t.cbu_tab[i] = 132201 * c;
        t.cgu_tab[i] = 25675 * c;
        t.cgv_tab[i] = 53279 * c;
        // 1220944 is 16 times 76309, so luma 16 gives 0 and luma 235 gives 255 after the shift by
        // 16.
        t.tab_76309[i] = 76309 * qint64(i) - 1220944;
    }
    // Shifted sums lie between -277 and 534; the table is offset by 384.
    for (int k = 0; k < 1024; ++k)
        t.clp[k] = quint8(k < 384 ? 0 : (k < 640 ? k - 384 : 255));
}

inline qint32 low32(qint64 v)
{
    return qint32(v);
}

} // namespace

void EZYuv2RGB::setupDitherTable()
{
    std::call_once(g_fillOnce, [] {
        fill(g_tables);
        // Raised after the fill and with release order, so a thread that reads true with acquire
        // also sees the finished tables.
        g_filled.store(true, std::memory_order_release);
    });
}

void EZYuv2RGB::convertYuv420ToRgb32(const quint8 *y, const quint8 *u, const quint8 *v, quint8 *dst, int width,
                                     int height)
{
    if (!y || !u || !v || !dst || width <= 0 || height <= 0)
        return;
    // Widened before multiplying, so offsets in a large picture do not overflow int.
    const qsizetype rowBytes = qsizetype(width) * 4;
    if (!g_filled.load(std::memory_order_acquire)) {
        // Empty tables give black.
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col) {
                quint8 *px = dst + row * rowBytes + col * 4;
                px[0] = px[1] = px[2] = 0;
            }
        return;
    }
    const Tables &t = g_tables;
    // Moved to the entry for 0, so negative sums can index directly: -277 reads t.clp[107], which
    // is 0, and 534 reads t.clp[918], which is 255.
    const quint8 *clp = t.clp + 384;
    const int chromaWidth = width / 2;
    // The test on row + 1 keeps the second row of each pair inside the buffers.
    for (int row = 0; row + 1 < height; row += 2) {
        const quint8 *y1 = y + qsizetype(row) * width;
        const quint8 *y2 = y1 + width;
        const quint8 *uRow = u + qsizetype(row / 2) * chromaWidth;
        const quint8 *vRow = v + qsizetype(row / 2) * chromaWidth;
        quint8 *d1 = dst + qsizetype(row) * rowBytes;
        quint8 *d2 = d1 + rowBytes;
        for (int col = 0; col + 1 < width; col += 2) {
            const int U = uRow[col / 2];
            const int V = vRow[col / 2];
            const qint32 cb = low32(t.cbu_tab[U]);
            const qint32 cg = low32(t.cgu_tab[U]) + low32(t.cgv_tab[V]);
            const qint32 cr = low32(t.crv_tab[V]);
            auto put = [&](quint8 *px, int luma) {
                const qint32 L = low32(t.tab_76309[luma]);
                px[0] = clp[(L + cb) >> 16];
                px[1] = clp[(L - cg) >> 16];
                px[2] = clp[(L + cr) >> 16];
            };
            // Upper left, lower left, upper right, lower right.
            put(d1 + col * 4, y1[col]);
            put(d2 + col * 4, y2[col]);
            put(d1 + (col + 1) * 4, y1[col + 1]);
            put(d2 + (col + 1) * 4, y2[col + 1]);
        }
    }
}
