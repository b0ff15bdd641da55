#pragma once

#include <QString>
#include <QStringList>

struct libvlc_instance_t;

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

// The options the instance is created with.
QStringList instanceOptions();
// nullptr when libvlc could not be created (no plugins found, for example).
libvlc_instance_t *sharedInstance();
// Whether this libvlc can open rtsp:// itself (it needs its live555 module,
// which Debian's build lacks). Looked up once in libvlc's plugin folders.
bool hasRtspClient();
// Posts the error notification for a failed stream; any thread.
void postError(const QString &title, const QString &message);
} // namespace VlcLibrary
