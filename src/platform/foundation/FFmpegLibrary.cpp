/*
 * Fills a table of FFmpeg function pointers once per process, on the first call to get() or
 * error(), and keeps the outcome. Both read the same static result, so a failure is remembered too
 * and is not retried. isLoaded() reads a separate atomic flag instead, so asking never triggers
 * the load.
 */
#include "FFmpegLibrary.h"

#include "LazyLibrary.h"
#include "Logging.h"

#include <atomic>

namespace {

struct Loaded
{
    FFmpegLibrary table;
    QString error;
    bool ok = false;
};

std::atomic<bool> g_loaded{false};

const Loaded &loaded()
{
    // Initialisation of a function-local static runs once, and other threads calling meanwhile
    // wait for it to finish.
    static const Loaded result = [] {
        Loaded l;
        // Dependencies first: each library's own needs are then already open.
        LazyLibrary libraries({{QStringLiteral("avutil"), LIBAVUTIL_VERSION_MAJOR},
                               {QStringLiteral("swscale"), LIBSWSCALE_VERSION_MAJOR},
                               {QStringLiteral("avcodec"), LIBAVCODEC_VERSION_MAJOR},
                               {QStringLiteral("avformat"), LIBAVFORMAT_VERSION_MAJOR}});
        l.ok = libraries.open();
// After the first failure the && skips the remaining lookups. The table may then be partly filled,
// which is why get() hands it out only when ok is set.
#define ZORVIK_FFMPEG_RESOLVE(name) l.ok = l.ok && libraries.resolve(#name, l.table.name);
        ZORVIK_FFMPEG_FUNCTIONS(ZORVIK_FFMPEG_RESOLVE)
#undef ZORVIK_FFMPEG_RESOLVE
        l.error = l.ok ? QString() : libraries.error();
        if (!l.ok)
            qCWarning(lcMedia).noquote() << "FFmpeg cannot be loaded (tried"
                                         << QStringLiteral("libavutil.so.%1, libswscale.so.%2, libavcodec.so.%3, "
                                                           "libavformat.so.%4")
                                                .arg(LIBAVUTIL_VERSION_MAJOR)
                                                .arg(LIBSWSCALE_VERSION_MAJOR)
                                                .arg(LIBAVCODEC_VERSION_MAJOR)
                                                .arg(LIBAVFORMAT_VERSION_MAJOR)
                                         << "on the library path):" << l.error;
        g_loaded.store(l.ok);
        return l;
    }();
    return result;
}

} // namespace

const FFmpegLibrary *FFmpegLibrary::get()
{
    // The pointer refers to the static result, so callers may keep it and must not free it.
    const Loaded &l = loaded();
    return l.ok ? &l.table : nullptr;
}

QString FFmpegLibrary::error()
{
    return loaded().error;
}

bool FFmpegLibrary::isLoaded()
{
    return g_loaded.load();
}
