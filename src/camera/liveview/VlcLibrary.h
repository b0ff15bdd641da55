#pragma once

#include <QString>
#include <QStringList>
#include <vlc/vlc.h>

// libvlc is opened the first time a live picture or a file plays through it,
// not linked into the application, so starts that never show video don't load
// it. Callers use its types from <vlc/vlc.h> and call through the table.
#define ZORVIK_LIBVLC_FUNCTIONS(X)                                                                                     \
    X(libvlc_dialog_set_callbacks)                                                                                     \
    X(libvlc_event_attach)                                                                                             \
    X(libvlc_log_set)                                                                                                  \
    X(libvlc_media_add_option)                                                                                         \
    X(libvlc_media_new_location)                                                                                       \
    X(libvlc_media_new_path)                                                                                           \
    X(libvlc_media_player_event_manager)                                                                               \
    X(libvlc_media_player_new)                                                                                         \
    X(libvlc_media_player_play)                                                                                        \
    X(libvlc_media_player_release)                                                                                     \
    X(libvlc_media_player_set_media)                                                                                   \
    X(libvlc_media_player_stop)                                                                                        \
    X(libvlc_media_release)                                                                                            \
    X(libvlc_media_tracks_get)                                                                                         \
    X(libvlc_media_tracks_release)                                                                                     \
    X(libvlc_new)                                                                                                      \
    X(libvlc_video_set_callbacks)                                                                                      \
    X(libvlc_video_set_format_callbacks)

struct VlcFunctions
{
#define ZORVIK_LIBVLC_MEMBER(name) decltype(&::name) name = nullptr;
    ZORVIK_LIBVLC_FUNCTIONS(ZORVIK_LIBVLC_MEMBER)
#undef ZORVIK_LIBVLC_MEMBER
};

// The process's one libvlc instance, created on first use (thread-safe) and
// kept for the life of the process. Its error dialogs are not shown: each one
// is posted as the notification "QUON_ERROR_DISPLAYERROR" with a map object
// holding "title" and "message" (each only when the dialog has it).
namespace VlcLibrary {
// The error-dialog notification the live picture posts.
inline QString errorNotificationName()
{
    return QStringLiteral("QUON_ERROR_DISPLAYERROR");
}

// libvlc's functions, opened on the first call (any thread, once); nullptr
// when libvlc can't be opened.
const VlcFunctions *functions();

// The options the instance is created with.
QStringList instanceOptions();
// nullptr when libvlc could not be opened or created (no plugins found, for example).
libvlc_instance_t *sharedInstance();
// Whether this libvlc can open rtsp:// itself (it needs its live555 module,
// which Debian's build lacks). Looked up once in libvlc's plugin folders.
bool hasRtspClient();
// Posts the error notification for a failed stream; any thread.
void postError(const QString &title, const QString &message);
} // namespace VlcLibrary
