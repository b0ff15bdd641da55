#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class QLoggingCategory;

// The files of ours the program opens (its settings, its records) are outside
// input as much as a peer's bytes: one may be damaged, or something else may
// stand in its place. Only a regular file is opened, never through a link and
// never waiting (a FIFO would block the opening thread for ever, a link would
// have a write land on the file it names, outside our folders). Anything else
// in its place is moved aside beside it, as "<name>.damaged", with a warning,
// and the defaults are used; the next write makes the file again. A file
// another user owns, or that group or others may write, is not read either:
// anyone could have put into it what it says.
namespace OwnFiles {

// A subsystem's logging category (lcApp, lcFirmware, … of Logging.h).
using LogCategory = const QLoggingCategory &(*)();

// The largest settings file read. The firmware record, whose release note
// comes in a reply of up to 8 MB, takes up to 16 MB as UTF-16, and the INI
// file's escapes of its bytes (a zero byte is "\0", another one "\xNN") up to
// four times that.
constexpr qint64 kMaxSettingsBytes = 64 * 1024 * 1024;

// What stands at path when it is no regular file ("a symbolic link", "a
// directory", "a FIFO", "no regular file"); empty for a regular file or none.
QString notARegularFile(const QString &path);
// Removes what stands at path, a directory with what it holds; a link goes,
// never what it names.
void removeEntry(const QString &path);
// Renames what stands at path to aside, the one there before going; a link is
// renamed itself, nothing is copied. What cannot be renamed is removed.
void moveAside(const QString &path, const QString &aside);
// Why the regular file at path is not to be read: another user's, or writable
// by group or others; empty for the user's own, or none.
QString untrusted(const QString &path);

// What to do with a file of ours that is not to be read.
enum class Untrusted {
    MoveAside,   // a file the program writes: moved aside as "<name>.untrusted"
    LeaveInPlace // a file the user writes: left as it is, for the user to mend
};

// Makes path fit for a reader that opens it by name (QSettings): no regular
// file, or one over maxBytes, is moved aside as damaged; an untrusted one is
// handled as untrusted says. Each leaves one warning in category, naming what
// the file is. True when path is now the user's own regular file, or nothing.
bool prepare(const QString &path, qint64 maxBytes, LogCategory category, const QString &what, Untrusted untrusted);

// Keeps a file of ours that prepare() accepted for the user alone (0600): made
// empty when missing, so that each later replace of it keeps that mode as
// QSaveFile does, or narrowed when others may read it.
void makePrivate(const QString &path);

// prepare() for a settings file that QSettings then opens by name, and a look
// at its values first: a line whose value QSettings would read without
// bounds (see IniValues) and that is damaged is taken out, one warning for
// each, the file as it was kept as "<name>.damaged"; the other values stay.
bool prepareSettings(const QString &path, LogCategory category, const QString &what, Untrusted untrusted);

// A file of ours read whole within maxBytes; nothing when there is none, or
// when prepare() would not have it (then moved aside with its warning).
std::optional<QByteArray> read(const QString &path, qint64 maxBytes, LogCategory category, const QString &what);

// The file at path was read but is damaged (why): moved aside as
// "<name>.damaged" with one warning, so that it counts as absent and the next
// write makes it again.
void setAside(const QString &path, const QString &why, LogCategory category, const QString &what);

} // namespace OwnFiles
