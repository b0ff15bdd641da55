#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <QString>

// FFmpeg is opened the first time something decodes, not linked into the
// application: its libraries and the codec libraries behind them would
// otherwise be loaded and relocated at every start, for screens most starts
// never open. Callers include this header for FFmpeg's types and call through
// the table:
//
//     const FFmpegLibrary *ff = FFmpegLibrary::get();
//     if (!ff)
//         return fail(FFmpegLibrary::error());
//     ff->avcodec_send_packet(codec, packet);
//
// The libraries opened are the major versions these headers belong to.
#if LIBAVFORMAT_VERSION_INT >= AV_VERSION_INT(60, 15, 100)
#define ZORVIK_FFMPEG_SIDE_DATA(X) X(av_packet_side_data_get)
#else
#define ZORVIK_FFMPEG_SIDE_DATA(X) X(av_stream_get_side_data)
#endif

#define ZORVIK_FFMPEG_FUNCTIONS(X)                                                                                     \
    X(av_dict_free)                                                                                                    \
    X(av_dict_set)                                                                                                     \
    X(av_display_rotation_get)                                                                                         \
    X(av_find_best_stream)                                                                                             \
    X(av_frame_alloc)                                                                                                  \
    X(av_frame_free)                                                                                                   \
    X(av_frame_move_ref)                                                                                               \
    X(av_frame_unref)                                                                                                  \
    X(av_freep)                                                                                                        \
    X(av_image_alloc)                                                                                                  \
    X(av_log_set_level)                                                                                                \
    X(av_new_packet)                                                                                                   \
    X(av_packet_alloc)                                                                                                 \
    X(av_packet_free)                                                                                                  \
    X(av_packet_unref)                                                                                                 \
    X(av_read_frame)                                                                                                   \
    X(av_rescale_q)                                                                                                    \
    X(av_seek_frame)                                                                                                   \
    X(av_strerror)                                                                                                     \
    X(avcodec_alloc_context3)                                                                                          \
    X(avcodec_find_decoder)                                                                                            \
    X(avcodec_flush_buffers)                                                                                           \
    X(avcodec_free_context)                                                                                            \
    X(avcodec_open2)                                                                                                   \
    X(avcodec_parameters_to_context)                                                                                   \
    X(avcodec_receive_frame)                                                                                           \
    X(avcodec_send_packet)                                                                                             \
    X(avformat_alloc_context)                                                                                          \
    X(avformat_close_input)                                                                                            \
    X(avformat_find_stream_info)                                                                                       \
    X(avformat_open_input)                                                                                             \
    X(sws_freeContext)                                                                                                 \
    X(sws_getCachedContext)                                                                                            \
    X(sws_getContext)                                                                                                  \
    X(sws_scale)                                                                                                       \
    ZORVIK_FFMPEG_SIDE_DATA(X)

struct FFmpegLibrary
{
#define ZORVIK_FFMPEG_MEMBER(name) decltype(&::name) name = nullptr;
    ZORVIK_FFMPEG_FUNCTIONS(ZORVIK_FFMPEG_MEMBER)
#undef ZORVIK_FFMPEG_MEMBER

    // The table, opened on the first call (any thread, once); nullptr when a
    // library or one of its functions is missing.
    static const FFmpegLibrary *get();
    // Why get() returned nullptr; empty when it did not.
    static QString error();
    // Whether the libraries are open in this process (they stay open once they are).
    static bool isLoaded();
};
